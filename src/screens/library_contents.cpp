// Library Contents: the sounds of a bank file, one bank at a time, with what each one plays.
#include "screens/audition.h"
#include "screens/commands.h"
#include "screens/library_marks.h"
#include "screens/library_view.h"
#include "screens/sound_editor.h"

namespace bw::screens {

void LibraryContents(App& app) {
  std::optional<LibraryDocument> doc = ChooseLibraryFile(app, "Select bank file to show");
  if (!doc) return;
  // a hears the highlighted sound on the synth, w stores it there, Enter edits it; Space marks
  // sounds for c (copied with what they play) and n (a new bank).
  SoundMarks marks;
  const SoundKeys keys{" PgDn:bank Enter:edit a:audition w:store Space:mark c:copy n:new bank ESC:close",
                       [&](uint8_t key, const SoundChoice& sound) {
                         if (key == 'a' || key == 'A') AuditionSound(app, *doc, sound);
                         else if (key == 'w' || key == 'W') StoreSound(app, *doc, sound);
                         else if (key == platform::keys::kEnter) EditSound(app, *doc, sound);
                         else return MarkKey(app, *doc, marks, key, sound);
                         return true;
                       },
                       [&](const SoundChoice& sound) { return marks.Has(sound); }, [&] { return marks.Note(); }};
  SoundsScreen(app, *doc, "Contents", false, std::nullopt, std::nullopt, &keys);
}

}  // namespace bw::screens
