// Copy Sound and Swap Sounds: one sound of a bank file into a slot of the same file or another,
// or two sounds exchanged, with the references whose meaning changes shown before anything is
// written.
#include "app/reference_names.h"
#include "banks/sound_copy.h"
#include "screens/commands.h"
#include "screens/library_view.h"

namespace bw::screens {

namespace {

void CopyOrSwap(App& app, bool swap) {
  const char* const verb = swap ? "Swap Sounds" : "Copy Sound";
  std::optional<LibraryDocument> source =
      ChooseLibraryFile(app, swap ? "Select file of the first sound" : "Select file to copy a sound from", LibraryUse::Edit);
  if (!source) return;
  const std::optional<SoundChoice> from = SoundsScreen(
      app, *source, std::string(verb) + (swap ? ": choose the first sound" : ": choose the sound to copy"), true);
  if (!from) return;
  std::optional<LibraryDocument> other =
      ChooseLibraryFile(app, swap ? "Select file of the other sound" : "Select file to copy the sound to", LibraryUse::Edit);
  if (!other) return;
  const bool same = other->path == source->path || app.platform.files.SameFile(other->path, source->path);
  // One file is edited once: the target slot is chosen among the source's own banks.
  LibraryDocument& target = same ? *source : *other;
  const std::optional<SoundChoice> to = SoundsScreen(
      app, target, std::string(verb) + (swap ? ": choose the sound to swap it with" : ": choose the slot to copy it into"),
      true, from->bank->kind);
  if (!to) return;
  const banks::SoundSlot fromEnd{&source->library, source->shown, from->bank, from->number};
  const banks::SoundSlot toEnd{&target.library, target.shown, to->bank, to->number};
  const std::vector<std::string> changes = banks::MeaningChanges(fromEnd, toEnd, swap, same, app::SharedReferenceNames());
  const auto quoted = [](const SoundChoice& c) {
    return "\"" + banks::SoundName(c.bank->Data(), c.bank->kind, c.number) + "\"";
  };
  const std::string heading = std::string(swap ? "Exchange " : "Copy ") + fromEnd.Text() + " " + quoted(*from) +
                              " of " + source->shown + (swap ? " and " : " to ") + toEnd.Text() +
                              (swap ? " " + quoted(*to) : "") + " of " + target.shown;
  std::vector<std::string> lines;
  if (changes.empty()) {
    lines.push_back("No reference changes its meaning.");
  } else {
    lines.push_back("References whose meaning changes:");
    for (const std::string& c : changes) lines.push_back("  " + c);
  }
  if (!ConfirmLines(app, heading, lines)) return;
  if (const std::string refusal = banks::CopySound(fromEnd, toEnd, swap); !refusal.empty()) {
    ShowLines(app, {refusal + "; nothing written"});
    return;
  }
  // An exchange between two files writes both or neither.
  const bool saved =
      swap && !same ? SaveLibraryDocuments(app, {&target, &*source}) : SaveLibraryDocument(app, target);
  if (saved) ReportDone(app);
}

}  // namespace

void LibraryCopySound(App& app) { CopyOrSwap(app, false); }
void LibrarySwapSounds(App& app) { CopyOrSwap(app, true); }

}  // namespace bw::screens
