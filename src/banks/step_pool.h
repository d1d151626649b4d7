// Wave sequences inside the 8784-byte block: chains walked by their links, and a sequence
// taken out of one step store and relinked into another (pure).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace bw::banks {

// A file or bank that cannot be read or written as asked; the message says what is wrong.
class BankFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr size_t kSequenceHeaderLength = 16;
constexpr size_t kStepLength = 16;
constexpr size_t kStepPoolOffset = 512;
constexpr size_t kSequenceNamesOffset = 8528;
constexpr uint16_t kPoolSlots = 501;     // slot 0 is reserved and in no chain
constexpr uint16_t kUsableSteps = 500;
constexpr uint16_t kLoopStartMark = 0xFFFE;
constexpr uint16_t kNoLoopLink = 0xFFFF;

using Step = std::array<uint8_t, kStepLength>;

// A wave sequence block is 32 headers, then the step pool, then 32 names of 8 bytes. A bank
// message's block holds slots 0..500; a software RAM file's sounds are held in a wider block of
// the same shape, whose pool has room for every sequence at its own largest.
constexpr size_t kSequenceNamesLength = 256;
// The last slot of the block's pool (500 in a bank message's block).
uint16_t PoolLast(std::span<const uint8_t> block);
size_t SequenceNamesAt(size_t blockLength);
// The length of a block whose pool holds slots 0..last.
constexpr size_t SequenceBlockLength(uint16_t last) {
  return kStepPoolOffset + kStepLength * (static_cast<size_t>(last) + 1) + kSequenceNamesLength;
}

uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at);
void WriteU16(std::span<uint8_t> bytes, size_t at, uint16_t value);

// Whether a sequence header links to a first step; an empty sequence's link is 0, and its
// chain reads nothing of the steps.
bool LinksToStep(std::span<const uint8_t> header);

// Pool indices of sequence n's steps in play order: from the header's link along the forward
// links until 0. The walk stops at an index outside the pool (1..500) and at a step seen before,
// so any block gives a finite chain.
std::vector<uint16_t> WalkChain(std::span<const uint8_t> block, int n);

// Slots 1..500 reachable from any sequence; the rest are free whatever they hold.
std::vector<bool> UsedSlots(std::span<const uint8_t> block);
int FreeSteps(std::span<const uint8_t> block);

// Why each of the 32 sequences' chains is broken, empty for a sound one: a link outside the
// pool, a chain that comes back on itself or meets another, a loop or start-mod link naming no
// step of its chain. The same rule refuses such a block when it is converted.
std::vector<std::string> ChainFaults(std::span<const uint8_t> block);

// One sequence apart from any pool: header, name and steps in play order, with every link word
// local (1-based chain position): link 1, forward k+1 or 0, back k-1 or 0; a loop link or
// start-mod link that pointed into the chain names its position, FFFE and FFFF stay.
struct LooseSequence {
  std::array<uint8_t, kSequenceHeaderLength> header{};
  std::array<uint8_t, 8> name{};
  std::vector<Step> steps;
  bool operator==(const LooseSequence&) const = default;
};

// What relinking does with a broken chain. Mend, for banks already held: a walk stops at a
// link outside the store or at a step seen before in the chain, and a start-mod link or loop
// link naming no step of the chain becomes the first step or FFFF. Refuse, for outside input
// being converted: each of those, and a step two chains share, is a BankFault; a start-mod
// link of 0 stays 0.
enum class BrokenLinks { Mend, Refuse };

// The one relinking rule, for any step store: slot s at kStepLength * s of `steps`, links
// naming slots 1..last (`where` names the store in faults). TakeChain walks sequence n from
// its header's link and gives its header and steps with local links (name left blank);
// owner[s] is the sequence a slot belongs to (-1 none), kept across the chains of one store
// so that Refuse sees a shared step. An empty sequence keeps its header, with start-mod 0
// under Refuse.
LooseSequence TakeChain(std::span<const uint8_t> header, std::span<const uint8_t> steps, uint16_t last, int n,
                        std::span<int> owner, BrokenLinks mode, const char* where);
// Writes seq's header and steps at the given slots (one per step), local links made slots
// again. An empty sequence gets link 0 and, when given, emptyStartMod.
void PlaceChain(const LooseSequence& seq, std::span<uint8_t> header, std::span<uint8_t> steps,
                std::span<const uint16_t> slots, BrokenLinks mode, std::optional<uint16_t> emptyStartMod);

LooseSequence TakeSequence(std::span<const uint8_t> block, int n);

// Frees sequence n's old steps and places seq's steps into free slots of the pool, links made
// global again. False, and the block untouched, when the steps do not fit; needed and free
// then tell why (free counts the slots the old chain gives back).
struct PlaceResult {
  bool placed = false;
  int needed = 0;
  int free = 0;
};
PlaceResult PlaceSequence(std::span<uint8_t> block, int n, const LooseSequence& seq);

// Frees sequence n: header link 0, its slots returned to the pool (their bytes stay).
void ClearSequence(std::span<uint8_t> block, int n);

}  // namespace bw::banks
