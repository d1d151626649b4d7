// Move to Bank: a bank file put on another memory bank, with the references into the banks that
// move along rewritten.
#include <set>

#include "banks/sound_copy.h"
#include "screens/commands.h"
#include "screens/library_view.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

void LibraryMoveToBank(App& app) {
  using namespace ui::colour;
  auto& s = app.screen;
  std::optional<LibraryDocument> doc = ChooseLibraryFile(app, "Select bank file to move");
  if (!doc) return;
  ui::MessageBox(s, "Move the file to memory bank:                  ", 9, 14, kBlue, kLightGrey);
  constexpr uint8_t kTargets[] = {banks::kRam1, banks::kRam2, banks::kRam3, banks::kCard};
  ui::ButtonBox buttons;
  for (size_t i = 0; i < 4; ++i) {
    const int column = 14 + 14 * static_cast<int>(i);
    static const std::string kWords[] = {" RAM1 ", " RAM2 ", " RAM3 ", " CARD "};
    buttons.buttons.push_back({{kWords[i], 13, column, kBrown, kLightGrey}, 14, column + 1, column + 8,
                               static_cast<int>(kTargets[i])});
  }
  buttons.escape = -1;
  ui::DrawButtons(s, buttons);
  app.input.ShowPointer();
  const int answer = ui::RunButtons(s, app.input, buttons);
  app.input.HidePointer();
  s.RestorePage();
  if (answer < 0) return;
  const uint8_t target = static_cast<uint8_t>(answer);
  std::set<uint8_t> held;
  for (const banks::HeldBank& b : doc->library.banks) held.insert(b.bank);
  if (held.size() != 1) {
    ShowLines(app, {doc->shown + ": holds banks of " + std::to_string(held.size()) +
                    " memory banks; split it and move each bank file alone"});
    return;
  }
  const uint8_t from = *held.begin();
  const int rewritten = banks::MoveToBank(doc->library, target, false);
  const std::string line = doc->shown + ": moved from " + std::string(banks::BankWord(from)) + " to " +
                           std::string(banks::BankWord(target)) + ", " + std::to_string(doc->library.banks.size()) +
                           " bank messages, " + std::to_string(rewritten) + " references rewritten";
  if (!ConfirmLines(app, "Move to Bank", {line})) return;
  SaveLibraryDocument(app, *doc);
  ReportDone(app);
}

}  // namespace bw::screens
