// Move to Bank: a bank file put on another memory bank, with the references into the banks that
// move along rewritten.
#include <set>

#include "banks/sound_copy.h"
#include "banks/wsram.h"
#include "screens/commands.h"
#include "screens/library_view.h"
#include "screens/destination_choice.h"

namespace bw::screens {

// The file is loaded, checked and moved to the chosen bank in memory, and the count of rewritten
// references goes into the question put to the user. Only after OK is the document saved.
void LibraryMoveToBank(App& app) {
  std::optional<LibraryDocument> doc = ChooseLibraryFile(app, "Select bank file to move", LibraryUse::Edit);
  if (!doc) return;
  // Refused before a target is asked for, since this format has no memory bank to change.
  if (doc->format == banks::ContainerFormat::WSRAM) {
    ShowLines(app, {doc->shown + ": " + std::string(banks::kWsramHasNoMemoryBank)});
    return;
  }
  constexpr uint8_t kTargets[] = {banks::kRam1, banks::kRam2, banks::kRam3, banks::kCard};
  const std::optional<uint8_t> chosen = ChooseMemoryBank(app, "Move the file to memory bank:", kTargets);
  if (!chosen) return;
  const uint8_t target = *chosen;
  std::set<uint8_t> held;
  for (const banks::HeldBank& b : doc->library.banks) held.insert(b.bank);
  // Exactly one source bank is required, which also makes reading the first element of held valid
  // below. A file with RAM1 and RAM2 messages gives 2 and is refused, as is one with no banks.
  if (held.size() != 1) {
    ShowLines(app, {doc->shown + ": holds banks of " + std::to_string(held.size()) +
                    " memory banks; split it and move each bank file alone"});
    return;
  }
  const uint8_t from = *held.begin();
  // This changes the loaded document before the question; on Abort the local document is simply
  // dropped and the file stays as it was.
  const int rewritten = banks::MoveToBank(doc->library, target, false);
  const std::string line = doc->shown + ": moved from " + std::string(banks::BankWord(from)) + " to " +
                           std::string(banks::BankWord(target)) + ", " + std::to_string(doc->library.banks.size()) +
                           " bank messages, " + std::to_string(rewritten) + " references rewritten";
  if (!ConfirmLines(app, "Move to Bank", {line})) return;
  if (SaveLibraryDocument(app, *doc)) ReportDone(app);
}

}  // namespace bw::screens
