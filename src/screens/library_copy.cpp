// Copy Sound: one sound of a bank file into a slot of the same file or another, with the
// references whose meaning changes shown before anything is written.
#include "app/reference_names.h"
#include "banks/sound_copy.h"
#include "screens/commands.h"
#include "screens/library_view.h"

namespace bw::screens {

void LibraryCopySound(App& app) {
  std::optional<LibraryDocument> source = ChooseLibraryFile(app, "Select file to copy a sound from");
  if (!source) return;
  const std::optional<SoundChoice> from = SoundsScreen(app, *source, "Copy Sound: choose the sound to copy", true);
  if (!from) return;
  std::optional<LibraryDocument> other = ChooseLibraryFile(app, "Select file to copy the sound to");
  if (!other) return;
  const bool same = other->path == source->path || app.platform.files.SameFile(other->path, source->path);
  // One file is edited once: the target slot is chosen among the source's own banks.
  LibraryDocument& target = same ? *source : *other;
  const std::optional<SoundChoice> to =
      SoundsScreen(app, target, "Copy Sound: choose the slot to copy it into", true, from->bank->kind);
  if (!to) return;
  const banks::SoundSlot fromEnd{&source->library, source->shown, from->bank, from->number};
  const banks::SoundSlot toEnd{&target.library, target.shown, to->bank, to->number};
  const std::vector<std::string> changes = banks::MeaningChanges(fromEnd, toEnd, false, same, app::SharedReferenceNames());
  const std::string heading = "Copy " + fromEnd.Text() + " \"" +
                              banks::SoundName(from->bank->Data(), from->bank->kind, from->number) + "\" of " +
                              source->shown + " to " + toEnd.Text() + " of " + target.shown;
  std::vector<std::string> lines;
  if (changes.empty()) {
    lines.push_back("No reference changes its meaning.");
  } else {
    lines.push_back("References whose meaning changes:");
    for (const std::string& c : changes) lines.push_back("  " + c);
  }
  if (!ConfirmLines(app, heading, lines)) return;
  if (const std::string refusal = banks::CopySound(fromEnd, toEnd, false); !refusal.empty()) {
    ShowLines(app, {refusal + "; nothing written"});
    return;
  }
  SaveLibraryDocument(app, target);
  ReportDone(app);
}

}  // namespace bw::screens
