// Two files compared sound by sound: per bank kind and slot, same, renamed, changed or only in
// one of them (pure).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "banks/library.h"

namespace bw::banks {

// NotCompared: the bank it pairs with on the other side is damaged past reading.
enum class Verdict { Same, Renamed, Changed, OnlyInA, OnlyInB, NotCompared };
// "same", "renamed", "changed", "only in A", "only in B", "not compared"
std::string_view VerdictText(Verdict v);

struct SoundComparison {
  SoundKind kind = SoundKind::Patch;
  int number = 0;
  const HeldBank* a = nullptr;  // nothing when only B holds the bank
  const HeldBank* b = nullptr;
  Verdict verdict = Verdict::Same;
  std::string brokenA, brokenB;  // why a wave sequence's chain is broken on that side, or empty
};

// Banks pair by kind and memory bank; a kind held once on each side pairs whatever its bank, so
// a RAM1 bank compares with the same sounds kept as RAM2. A wave sequence compares by header,
// name and steps in play order, not by where its pool keeps them; one whose chain is broken on
// either side compares by its bytes as stored (header, name, the steps its links reach), so a
// mended view never hides a difference. A bank damaged past reading pairs as a bank does, and
// the sounds of the bank it pairs with are not compared.
std::vector<SoundComparison> CompareLibraries(const Library& a, const Library& b);

}  // namespace bw::banks
