// Moves of whole sounds on the command line: a sound copied with what it plays.
#pragma once

#include <string>
#include <vector>

#include "banks/sound_deps.h"
#include "cli/common.h"
#include "cli/library_file.h"

namespace bw::cli {

struct WholeCopyRequest {
  std::string source, sourceSlot, target, targetSlot;  // targetSlot may be empty: a free slot
  std::vector<std::string> into;                       // [BANK:]KIND:N[-M] slots to use
  bool dryRun = false, strict = false, json = false, force = false;
};
int RunCopyWithDeps(const WholeCopyRequest& request, Context& context);

// The --into ranges resolved in a file: Refusal 2 for a range that is not one, 1 when the file
// holds no such bank.
banks::TargetSlots ParseTargetSlots(app::BankDocument& file, const std::vector<std::string>& ranges);

// The references whose meaning a copy changes, under their heading (none without --json when
// there are none); with --strict any of them refuses the copy (Refusal 1).
void TellMeaningChanges(Context& context, bool json, bool strict, const std::vector<std::string>& changes);

// "  RAM1:patch:12 "Soft EP" -> RAM2:patch:30" lines of a copy, and their JSON.
std::vector<std::string> PlacedLines(const banks::WholeCopy& copy);
Json PlacedJson(const banks::WholeCopy& copy);

}  // namespace bw::cli
