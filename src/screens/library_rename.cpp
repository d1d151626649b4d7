// Rename Sound: one sound of a bank file given a new name, written in place.
#include "platform/cp437.h"
#include "screens/commands.h"
#include "screens/library_view.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

// A sound is chosen, its new name asked for until it is valid or left empty, and the name field
// overwritten inside the loaded bank, which is then saved with the document.
void LibraryRenameSound(App& app) {
  auto& s = app.screen;
  std::optional<LibraryDocument> doc = ChooseLibraryFile(app, "Select file to rename a sound in", LibraryUse::Edit);
  if (!doc) return;
  const std::optional<SoundChoice> choice = SoundsScreen(app, *doc, "Rename Sound: choose the sound", true);
  if (!choice) return;
  banks::HeldBank& bank = *choice->bank;
  const size_t width = banks::NameWidth(bank.kind);
  // One character less than the field is allowed: a field of 16 bytes would take a name of 15.
  const int limit = static_cast<int>(width - 1);
  const std::string slot = banks::SlotText(bank.kind, bank.bank, choice->number);
  const std::string old = banks::SoundName(bank.Data(), bank.kind, choice->number);
  const std::string full = "The name is full: at most " + std::to_string(limit) + " characters";
  // Taken before any box is drawn, so that each new try starts from the same screen.
  const ui::ScreenSnapshot before(s);
  std::string typed;
  for (;;) {
    // What is renamed and how long its name may be, above the entry.
    ui::MessageBox(s, slot + " \"" + old + "\": a new name of at most " + std::to_string(limit) + " characters", 9, 5,
                   ui::palette::kEntryBox);
    // The callback writes the warning when the entry is full, and otherwise blanks of the same
    // length to wipe it.
    typed = ui::AskLine(s, app.input, {"Insert new sound name  :                 ", 13, 5, 31, limit}, [&](bool isFull) {
      ui::WriteAt(s, 17, 6, isFull ? ui::palette::kValue : ui::palette::kScreenText, isFull ? full : std::string(full.size(), ' '));
    });
    s.RestorePage();
    // An empty entry leaves with nothing changed.
    if (typed.empty()) return;
    if (banks::ValidName(typed, width)) break;
    // Said, then asked again.
    ShowLines(app, {"'" + typed + "': a " + std::string(banks::SoundKindWord(bank.kind)) + " name is at most " +
                        std::to_string(limit) + " printable ASCII characters"});
    before.Restore(s);
  }
  if (!ConfirmLines(app, "Rename Sound in " + doc->shown, {slot + ": \"" + old + "\" renamed \"" + typed + "\""}))
    return;
  // The subspan is a view of just this sound's name field, so the write lands in the bank's own
  // data and cannot run into its neighbours. It comes after OK, so Abort leaves the bank
  // untouched.
  banks::WriteName(bank.Data().subspan(banks::NameOffset(bank.kind, choice->number, bank.Data().size()), width), typed);
  bank.changed = true;
  if (SaveLibraryDocument(app, *doc)) ReportDone(app);
}

}  // namespace bw::screens
