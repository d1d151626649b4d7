// Single patch and performance dumps inside a file, each held as the one sound it carries (pure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "banks/library.h"

namespace bw::banks {

// A single dump read as a bank that holds only its sound: the record at its number in data of a
// whole bank's size (the rest zero), so a sound's listing and references read it as they read a
// bank's. Never written back.
struct HeldSingle {
  HeldBank bank;
  int number = 0;
  size_t index = 0;  // the message's number in the file, from 1, as inspect numbers them
};

// The sound single patch (40) and performance (49) dumps of bytes[start..] whose number is one
// the synth has, in file order; a damaged one is left to the damage reports.
std::vector<HeldSingle> ReadSingles(std::span<const uint8_t> bytes, size_t start);

}  // namespace bw::banks
