// Copy Sound: one sound of a bank file into a slot of the same file or another, with the
// references whose meaning changes shown before anything is written.
#include <filesystem>

#include "app/reference_names.h"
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
  std::error_code ec;
  const bool same = other->path == source->path || std::filesystem::equivalent(other->path, source->path, ec);
  // One file is edited once: the target slot is chosen among the source's own banks.
  LibraryDocument& target = same ? *source : *other;
  const std::optional<SoundChoice> to =
      SoundsScreen(app, target, "Copy Sound: choose the slot to copy it into", true, from->bank->kind);
  if (!to) return;
  const banks::SoundEnd fromEnd{&source->library, source->shown, from->bank, from->number};
  const banks::SoundEnd toEnd{&target.library, target.shown, to->bank, to->number};
  const std::vector<std::string> changes =
      banks::CopyChanges(fromEnd, toEnd, same, false, app::SharedReferenceNames(), ScreenName);
  std::string heading = banks::CopyText(fromEnd, toEnd, false, ScreenName);
  heading[0] = 'C';
  std::vector<std::string> lines;
  if (changes.empty()) {
    lines.push_back("No reference changes its meaning.");
  } else {
    lines.push_back("References whose meaning changes:");
    for (const std::string& c : changes) lines.push_back("  " + c);
  }
  if (!ConfirmLines(app, heading, lines)) return;
  if (const std::optional<std::string> refusal = banks::CopySound(fromEnd, toEnd, false, ScreenName)) {
    ShowLines(app, {*refusal});
    return;
  }
  SaveLibraryDocument(app, target);
  ReportDone(app);
}

}  // namespace bw::screens
