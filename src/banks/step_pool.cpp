// Wave sequence chains: walked by links, taken out with local links, placed into slots.
#include "banks/step_pool.h"

#include <algorithm>
#include <string>

#include "banks/records.h"

namespace bw::banks {

namespace {

// The headers open the block, 16 bytes each, so sequence 2 has its header at byte 32.
size_t HeaderAt(int n) { return kSequenceHeaderLength * static_cast<size_t>(n); }

// Offsets inside a header and a step.
constexpr size_t kLink = 0, kStartModLink = 2;
// These are byte positions of 16-bit words, high byte first. The slot number 0 ends a chain in
// either direction.
constexpr size_t kForward = 0, kBack = 2, kLoopLink = 4;

}  // namespace

// Worked out from the block's length so that the wider blocks go through the same code. For 8784
// bytes, 8784 - 768 leaves 8016, which is 501 slots, and the last is 500. A block with no room for
// slots gives 0.
uint16_t PoolLast(std::span<const uint8_t> block) {
  const size_t fixed = kStepPoolOffset + kSequenceNamesLength;
  const size_t slots = block.size() > fixed ? (block.size() - fixed) / kStepLength : 0;
  return static_cast<uint16_t>(slots > 0 ? slots - 1 : 0);
}

// Counted back from the end, because a larger pool pushes the names further out. For 8784 bytes
// this is 8528.
size_t SequenceNamesAt(size_t blockLength) { return blockLength - kSequenceNamesLength; }

// High byte first: 01 F4 reads as 500. The caller must make sure that both bytes lie inside the
// span.
uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void WriteU16(std::span<uint8_t> bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

namespace {

std::string SequenceText(int n) { return "wave sequence " + std::to_string(n + 1); }

[[noreturn]] void Fail(const std::string& text) { throw BankFault(text); }

// Slots of sequence n's chain from `first` along the forward links, marked in owner.
std::vector<uint16_t> Walk(std::span<const uint8_t> steps, uint16_t first, uint16_t last, int n,
                           std::span<int> owner, BrokenLinks mode, const char* where) {
  const bool refuse = mode == BrokenLinks::Refuse;
  std::vector<uint16_t> chain;
  // Each slot is marked before its link is followed, so a chain that returns on itself meets its
  // own mark. The walk therefore ends after at most `last` steps.
  for (uint16_t slot = first; slot != 0; slot = ReadU16(steps, kStepLength * slot + kForward)) {
    // This test has to come first, because owner has no entry for a slot beyond last.
    if (slot > last) {
      if (!refuse) break;
      Fail(SequenceText(n) + ": link " + std::to_string(slot) + " is outside " + where + " (1-" +
           std::to_string(last) + ")");
    }
    if (owner[slot] == n) {
      if (!refuse) break;
      Fail(SequenceText(n) + ": its chain comes back to step slot " + std::to_string(slot));
    }
    // Under Mend a slot marked by another sequence is walked all the same, and its mark passes to
    // sequence n.
    if (refuse && owner[slot] >= 0) {
      Fail(SequenceText(n) + ": step slot " + std::to_string(slot) + " is also in " + SequenceText(owner[slot]));
    }
    owner[slot] = n;
    chain.push_back(slot);
  }
  return chain;
}

// The view starts at slot 0, although no chain uses it, so that slot s lies at kStepLength * s
// without a correction.
std::span<const uint8_t> Pool(std::span<const uint8_t> block) {
  return block.subspan(kStepPoolOffset, kStepLength * (static_cast<size_t>(PoolLast(block)) + 1));
}

}  // namespace

bool LinksToStep(std::span<const uint8_t> header) { return ReadU16(header, kLink) != 0; }

std::vector<uint16_t> WalkChain(std::span<const uint8_t> block, int n) {
  const uint16_t last = PoolLast(block);
  // A fresh table for each call means that only this sequence's own marks can stop the walk, not
  // those of another that shares a step.
  std::vector<int> owner(static_cast<size_t>(last) + 1, -1);
  return Walk(Pool(block), ReadU16(block, HeaderAt(n) + kLink), last, n, owner, BrokenLinks::Mend, "the step pool");
}

std::vector<bool> UsedSlots(std::span<const uint8_t> block) {
  // Indexed by slot number. Entry 0 stays false, since a walk ends at 0 without recording it.
  std::vector<bool> used(static_cast<size_t>(PoolLast(block)) + 1, false);
  for (int n = 0; n < kSequenceCount; ++n)
    for (uint16_t slot : WalkChain(block, n)) used[slot] = true;
  return used;
}

int FreeSteps(std::span<const uint8_t> block) {
  const std::vector<bool> used = UsedSlots(block);
  // The count starts at entry 1 because slot 0 is reserved and would otherwise pass for a free
  // step.
  return static_cast<int>(std::count(used.begin() + 1, used.end(), false));
}

std::vector<std::string> ChainFaults(std::span<const uint8_t> block) {
  const uint16_t last = PoolLast(block);
  // One table serves all the sequences, which is how a shared step comes to light. The later
  // sequence gets the blame: if sequences 2 and 5 share slot 40, entry 5 says that it is also in
  // wave sequence 3, numbered from 1.
  std::vector<int> owner(static_cast<size_t>(last) + 1, -1);
  std::vector<std::string> faults;
  for (int n = 0; n < kSequenceCount; ++n) {
    try {
      // The chain is taken out just to see whether it throws; the result is dropped. Marks set
      // before a throw stay in owner for the sequences after it.
      TakeChain(block.subspan(HeaderAt(n), kSequenceHeaderLength), Pool(block), last, n, owner, BrokenLinks::Refuse,
                "the step pool");
      faults.emplace_back();
    } catch (const BankFault& e) {
      faults.emplace_back(e.what());
    }
  }
  return faults;
}

LooseSequence TakeChain(std::span<const uint8_t> header, std::span<const uint8_t> steps, uint16_t last, int n,
                        std::span<int> owner, BrokenLinks mode, const char* where) {
  const bool refuse = mode == BrokenLinks::Refuse;
  LooseSequence seq;
  std::copy_n(header.begin(), seq.header.size(), seq.header.begin());
  const std::vector<uint16_t> chain = Walk(steps, ReadU16(header, kLink), last, n, owner, mode, where);
  // Under Mend this is also reached when the first link lies outside the store. The header is then
  // returned as it was, and PlaceChain is what sets its link to 0.
  if (chain.empty()) {
    if (refuse) WriteU16(seq.header, kStartModLink, 0);  // an empty sequence's start-mod link means nothing
    return seq;
  }
  // Chain position (1-based) of each slot, 0 for a slot outside the chain.
  std::vector<uint16_t> position(static_cast<size_t>(last) + 1, 0);
  // If the chain runs through slots 7, 3 and 9, then position[7] is 1, position[3] is 2 and
  // position[9] is 3.
  for (size_t k = 0; k < chain.size(); ++k) position[chain[k]] = static_cast<uint16_t>(k + 1);
  // A stored link can be any 16-bit number, so one beyond the table is answered with 0, the same
  // as a slot outside the chain.
  auto positionOf = [&](uint16_t slot) { return slot <= last ? position[slot] : uint16_t{0}; };

  WriteU16(seq.header, kLink, 1);
  const uint16_t startMod = ReadU16(seq.header, kStartModLink);
  uint16_t startModAt = positionOf(startMod);
  // Under Refuse a start-mod link of 0 passes both branches and stays 0; under Mend it becomes
  // step 1.
  if (startModAt == 0) {
    if (!refuse) startModAt = 1;
    else if (startMod != 0)
      Fail(SequenceText(n) + ": start-mod link " + std::to_string(startMod) + " is not a step of the sequence");
  }
  WriteU16(seq.header, kStartModLink, startModAt);
  const uint16_t count = static_cast<uint16_t>(chain.size());
  for (uint16_t k = 1; k <= count; ++k) {
    Step step;
    // The whole step is copied first, and then just its link words are rewritten, so its other
    // bytes come through unchanged.
    std::copy_n(steps.begin() + static_cast<std::ptrdiff_t>(kStepLength * chain[k - 1]), kStepLength, step.begin());
    WriteU16(step, kForward, k < count ? static_cast<uint16_t>(k + 1) : 0);
    WriteU16(step, kBack, static_cast<uint16_t>(k - 1));
    const uint16_t loop = ReadU16(step, kLoopLink);
    // The two marks are not slot numbers. Sent through positionOf they would count as broken
    // links, and FFFE would be lost under Mend or refused.
    if (loop != kLoopStartMark && loop != kNoLoopLink) {
      const uint16_t at = positionOf(loop);
      if (at == 0 && refuse) {
        Fail(SequenceText(n) + " step " + std::to_string(k) + ": loop link " + std::to_string(loop) +
             " is not a step of the sequence");
      }
      WriteU16(step, kLoopLink, at == 0 ? kNoLoopLink : at);
    }
    seq.steps.push_back(step);
  }
  return seq;
}

// The caller must give at least one slot per step, each within steps and none of them 0. Neither
// the number of slots nor their range is checked here.
void PlaceChain(const LooseSequence& seq, std::span<uint8_t> header, std::span<uint8_t> steps,
                std::span<const uint16_t> slots, BrokenLinks mode, std::optional<uint16_t> emptyStartMod) {
  const bool refuse = mode == BrokenLinks::Refuse;
  std::copy(seq.header.begin(), seq.header.end(), header.begin());
  if (seq.steps.empty()) {
    WriteU16(header, kLink, 0);
    if (emptyStartMod) WriteU16(header, kStartModLink, *emptyStartMod);
    return;
  }
  const uint16_t count = static_cast<uint16_t>(seq.steps.size());
  // Local position p (1..count) lives in slots[p - 1]; anything else has no place.
  auto slotAt = [&](uint16_t p, uint16_t otherwise) {
    // Position p counts from 1 and slots from 0, hence the p - 1.
    if (p >= 1 && p <= count) return slots[p - 1];
    if (refuse) Fail("a wave sequence link names no step of its chain");
    return otherwise;
  };
  WriteU16(header, kLink, slots[0]);
  const uint16_t startModAt = ReadU16(seq.header, kStartModLink);
  // Under Refuse, 0 means that there is no start-mod step and is written back as 0, so it must not
  // reach slotAt, which would throw. Under Mend a position outside the chain becomes the first
  // slot.
  WriteU16(header, kStartModLink, refuse && startModAt == 0 ? 0 : slotAt(startModAt, slots[0]));
  for (uint16_t k = 1; k <= count; ++k) {
    std::span<uint8_t> step = steps.subspan(kStepLength * slots[k - 1], kStepLength);
    std::copy(seq.steps[k - 1].begin(), seq.steps[k - 1].end(), step.begin());
    // With three steps going to slots 4, 8 and 12, the second lands in slot 8 with forward link 12
    // and back link 4. The first step's back link and the last step's forward link are 0.
    WriteU16(step, kForward, k < count ? slots[k] : 0);
    WriteU16(step, kBack, k > 1 ? slots[k - 2] : 0);
    const uint16_t loop = ReadU16(step, kLoopLink);
    if (loop != kLoopStartMark && loop != kNoLoopLink) WriteU16(step, kLoopLink, slotAt(loop, kNoLoopLink));
  }
}

LooseSequence TakeSequence(std::span<const uint8_t> block, int n) {
  const uint16_t last = PoolLast(block);
  std::vector<int> owner(static_cast<size_t>(last) + 1, -1);
  LooseSequence seq = TakeChain(block.subspan(HeaderAt(n), kSequenceHeaderLength), Pool(block), last, n, owner,
                                BrokenLinks::Mend, "the step pool");
  // TakeChain leaves the name blank because names lie apart from the headers and steps, so it is
  // added here.
  std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(SequenceNamesAt(block.size()) + 8 * static_cast<size_t>(n)),
              seq.name.size(), seq.name.begin());
  return seq;
}

PlaceResult PlaceSequence(std::span<uint8_t> block, int n, const LooseSequence& seq) {
  // Slots in the chains of the other sequences stay taken, even one a broken block shares with n.
  const uint16_t last = PoolLast(block);
  std::vector<bool> used(static_cast<size_t>(last) + 1, false);
  for (int m = 0; m < kSequenceCount; ++m)
    if (m != n)
      for (uint16_t slot : WalkChain(block, m)) used[slot] = true;
  std::vector<uint16_t> slots;
  // Free slots are gathered in rising order from 1. Those of n's old chain are among them unless
  // another sequence also reaches them.
  for (uint16_t s = 1; s <= last; ++s)
    if (!used[s]) slots.push_back(s);
  // Both counts are filled in before the fit test so that a refused placement can report them.
  PlaceResult result{false, static_cast<int>(seq.steps.size()), static_cast<int>(slots.size())};
  // Nothing has been written up to here, which is what leaves the block untouched when the steps
  // do not fit.
  if (seq.steps.size() > slots.size()) return result;
  // The lowest free slots are used. They may overlay n's old steps, which does no harm to seq
  // because it holds its own copies.
  slots.resize(seq.steps.size());
  PlaceChain(seq, block.subspan(HeaderAt(n), kSequenceHeaderLength),
             block.subspan(kStepPoolOffset, kStepLength * (static_cast<size_t>(last) + 1)), slots, BrokenLinks::Mend,
             std::nullopt);
  std::copy(seq.name.begin(), seq.name.end(),
            block.begin() + static_cast<std::ptrdiff_t>(SequenceNamesAt(block.size()) + 8 * static_cast<size_t>(n)));
  result.placed = true;
  return result;
}

// Just the link is cleared; the rest of the header and the name stay. With no link to follow,
// UsedSlots no longer reaches the steps through this sequence.
void ClearSequence(std::span<uint8_t> block, int n) { WriteU16(block, HeaderAt(n) + kLink, 0); }

}  // namespace bw::banks
