// Two files compared sound by sound: per bank kind and slot, same, renamed, changed or only in
// one of them (pure).
#pragma once

#include <string_view>
#include <vector>

#include "banks/library.h"

namespace bw::banks {

enum class Verdict { Same, Renamed, Changed, OnlyInA, OnlyInB };
std::string_view VerdictText(Verdict v);  // "same", "renamed", "changed", "only in A", "only in B"

struct SoundComparison {
  SoundKind kind = SoundKind::Patch;
  int number = 0;
  const HeldBank* a = nullptr;  // nothing when only B holds the bank
  const HeldBank* b = nullptr;
  Verdict verdict = Verdict::Same;
};

// Banks pair by kind and memory bank; a kind held once on each side pairs whatever its bank, so
// a RAM1 bank compares with the same sounds kept as RAM2. A wave sequence compares by header,
// name and steps in play order, not by where its pool keeps them.
std::vector<SoundComparison> CompareLibraries(const Library& a, const Library& b);

}  // namespace bw::banks
