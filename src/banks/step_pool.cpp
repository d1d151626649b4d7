// Wave sequence chains: walked by links, taken out with local links, placed into free slots.
#include "banks/step_pool.h"

#include <algorithm>
#include <map>

#include "banks/records.h"

namespace bw::banks {

namespace {

size_t HeaderAt(int n) { return kSequenceHeaderLength * static_cast<size_t>(n); }
size_t StepAt(uint16_t slot) { return kStepPoolOffset + kStepLength * slot; }

// Offsets inside a header and a step.
constexpr size_t kLink = 0, kStartModLink = 2;
constexpr size_t kForward = 0, kBack = 2, kLoopLink = 4;

}  // namespace

uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void WriteU16(std::span<uint8_t> bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

std::vector<uint16_t> WalkChain(std::span<const uint8_t> block, int n) {
  std::vector<uint16_t> chain;
  std::array<bool, kPoolSlots> seen{};
  uint16_t at = ReadU16(block, HeaderAt(n) + kLink);
  while (at != 0 && at < kPoolSlots && !seen[at]) {
    seen[at] = true;
    chain.push_back(at);
    at = ReadU16(block, StepAt(at) + kForward);
  }
  return chain;
}

std::array<bool, kPoolSlots> UsedSlots(std::span<const uint8_t> block) {
  std::array<bool, kPoolSlots> used{};
  for (int n = 0; n < kSequenceCount; ++n)
    for (uint16_t slot : WalkChain(block, n)) used[slot] = true;
  return used;
}

int FreeSteps(std::span<const uint8_t> block) {
  std::array<bool, kPoolSlots> used = UsedSlots(block);
  return static_cast<int>(std::count(used.begin() + 1, used.end(), false));
}

LooseSequence TakeSequence(std::span<const uint8_t> block, int n) {
  LooseSequence seq;
  std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(HeaderAt(n)), seq.header.size(), seq.header.begin());
  std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(kSequenceNamesOffset + 8 * static_cast<size_t>(n)),
              seq.name.size(), seq.name.begin());
  const std::vector<uint16_t> chain = WalkChain(block, n);
  if (chain.empty()) return seq;  // an empty sequence keeps its header as stored
  std::map<uint16_t, uint16_t> position;
  for (size_t k = 0; k < chain.size(); ++k) position[chain[k]] = static_cast<uint16_t>(k + 1);
  auto local = [&](uint16_t slot, uint16_t otherwise) {
    auto it = position.find(slot);
    return it == position.end() ? otherwise : it->second;
  };
  WriteU16(seq.header, kLink, 1);
  WriteU16(seq.header, kStartModLink, local(ReadU16(seq.header, kStartModLink), 1));
  const uint16_t count = static_cast<uint16_t>(chain.size());
  for (uint16_t k = 1; k <= count; ++k) {
    Step step;
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(StepAt(chain[k - 1])), kStepLength, step.begin());
    WriteU16(step, kForward, k < count ? static_cast<uint16_t>(k + 1) : 0);
    WriteU16(step, kBack, static_cast<uint16_t>(k - 1));
    const uint16_t loop = ReadU16(step, kLoopLink);
    if (loop != kLoopStartMark && loop != kNoLoopLink) WriteU16(step, kLoopLink, local(loop, kNoLoopLink));
    seq.steps.push_back(step);
  }
  return seq;
}

PlaceResult PlaceSequence(std::span<uint8_t> block, int n, const LooseSequence& seq) {
  // Slots in the chains of the other sequences stay taken, even one a broken block shares with n.
  std::array<bool, kPoolSlots> used{};
  for (int m = 0; m < kSequenceCount; ++m)
    if (m != n)
      for (uint16_t slot : WalkChain(block, m)) used[slot] = true;
  std::vector<uint16_t> slots;
  for (uint16_t s = 1; s < kPoolSlots; ++s)
    if (!used[s]) slots.push_back(s);
  PlaceResult result{false, static_cast<int>(seq.steps.size()), static_cast<int>(slots.size())};
  if (seq.steps.size() > slots.size()) return result;
  slots.resize(seq.steps.size());
  const uint16_t count = static_cast<uint16_t>(slots.size());
  // Local position p (1..count) lives in slots[p - 1]; anything else has no place.
  auto global = [&](uint16_t p, uint16_t otherwise) { return p >= 1 && p <= count ? slots[p - 1] : otherwise; };

  std::array<uint8_t, kSequenceHeaderLength> header = seq.header;
  if (count > 0) {
    WriteU16(header, kLink, slots[0]);
    WriteU16(header, kStartModLink, global(ReadU16(header, kStartModLink), slots[0]));
  } else {
    WriteU16(header, kLink, 0);
  }
  std::copy(header.begin(), header.end(), block.begin() + static_cast<std::ptrdiff_t>(HeaderAt(n)));
  std::copy(seq.name.begin(), seq.name.end(),
            block.begin() + static_cast<std::ptrdiff_t>(kSequenceNamesOffset + 8 * static_cast<size_t>(n)));
  for (uint16_t k = 1; k <= count; ++k) {
    Step step = seq.steps[k - 1];
    WriteU16(step, kForward, k < count ? slots[k] : 0);
    WriteU16(step, kBack, k > 1 ? slots[k - 2] : 0);
    const uint16_t loop = ReadU16(step, kLoopLink);
    if (loop != kLoopStartMark && loop != kNoLoopLink) WriteU16(step, kLoopLink, global(loop, kNoLoopLink));
    std::copy(step.begin(), step.end(), block.begin() + static_cast<std::ptrdiff_t>(StepAt(slots[k - 1])));
  }
  result.placed = true;
  return result;
}

void ClearSequence(std::span<uint8_t> block, int n) { WriteU16(block, HeaderAt(n) + kLink, 0); }

}  // namespace bw::banks
