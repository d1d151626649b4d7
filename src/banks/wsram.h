// The software instrument's RAM file (.wsram): one bank of performances, patches and wave
// sequences as plain bytes, each sequence in its own step area; reading, writing, and the
// move to and from the synthesizer's bank messages (pure).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <string>
#include <vector>

#include "banks/library.h"
#include "banks/pieces.h"
#include "banks/records.h"
#include "banks/step_pool.h"

namespace bw::banks {

constexpr size_t kWsramPerformancesOffset = 16;
constexpr size_t kWsramPatchesOffset = 9066;
constexpr size_t kWsramHeadersOffset = 23976;
constexpr size_t kWsramAreasOffset = 24488;
constexpr size_t kWsramNamesOffset = 155560;
constexpr size_t kWsramAreaSlots = 256;  // slot 0 is filler
constexpr size_t kWsramMaxSteps = 255;
constexpr size_t kPoolMaxSteps = kUsableSteps;
// A software RAM file's sequences held as one bank: a pool with room for all 32 at their largest.
constexpr uint16_t kWideSequenceLast = kSequenceCount * kWsramMaxSteps;
constexpr size_t kWideSequenceBlockLength = SequenceBlockLength(kWideSequenceLast);

// A software RAM file is one memory of the software instrument: there is no memory bank in it
// to move its sounds to (converting it to SYX chooses one).
inline constexpr std::string_view kWsramHasNoMemoryBank =
    "a software RAM file has no memory bank to move to; convert it to SYX on the bank wanted";

using StepBytes = Step;

// One wave sequence apart from any pool, as read with BrokenLinks::Refuse: links are chain
// positions (header link 1, 0 when empty), the start-mod link a position or 0.
using ChainedSequence = LooseSequence;

// One bank of each kind: the decoded record data of the 4D and 4C messages and the sequences.
struct WsramBank {
  std::vector<uint8_t> performances;  // 50 x 181
  std::vector<uint8_t> patches;       // 35 x 426
  std::vector<ChainedSequence> sequences;  // 32
  std::array<uint8_t, 2> fileMark{0x01, 0x06};  // bytes 8-9 of a .wsram, kept as read
};

// Refuses (BankFault) a wrong mark or length, a link outside the sequence's area, a chain that
// comes back on itself, and a loop or start-mod link outside its chain.
WsramBank ReadWsram(std::span<const uint8_t> file);
// Refuses a sequence of more than 255 steps.
std::vector<uint8_t> WriteWsram(const WsramBank& bank);

// The sequences of an 8784-byte wave sequence block (or a wide one), each walked from its link
// along the forward links; refuses a link outside the pool (1..500), a chain that loops or meets
// another one, and loop or start-mod links outside their chain.
std::vector<ChainedSequence> ChainsFromBlock(std::span<const uint8_t> block);
// The block with the chains laid out one after another from pool slot 1; refuses more than
// 500 steps in all, saying how many are needed.
std::vector<uint8_t> BlockFromChains(const std::vector<ChainedSequence>& sequences);
size_t StepCount(const std::vector<ChainedSequence>& sequences);

// A reference from a performance part to a patch, or from a patch oscillator to a sequence,
// by memory bank code (0 RAM 1, 1 RAM 2, 2 ROM, 3 CARD, 4 RAM 3).
struct BankReference {
  enum class From { Part, Oscillator } from;
  int sound;   // performance or patch number, 0-based
  int slot;    // part 0-7 or oscillator 0-3
  uint8_t bank;
  int target;  // patch or sequence number
};
// The references that are in play: used parts, and the oscillators the patch structure uses
// that play a sequence.
std::vector<BankReference> References(const WsramBank& bank);
// Rewrites every part bank and every sequence reference of an oscillator (in play or not) that
// names memory bank `from` so that it names `to`; gives how many changed. Patch targets of
// parts follow fromPatches, sequence targets of oscillators fromSequences.
int RewriteBanks(WsramBank& bank, uint8_t fromPatches, uint8_t fromSequences, uint8_t to);

// As the sound commands write slots: "RAM1:perf:2 part 2 plays RAM2:patch:4", "RAM1:patch:0 A
// plays RAM3:seq:7"; ownBank is the memory bank of the sound that refers.
std::string ReferenceText(const BankReference& reference, uint8_t ownBank);

// What the front ends say of a move's references into banks the file does not stand for, which
// are kept as they are: "57 references to other banks, kept as they are".
std::string OtherBankReferencesText(size_t count);

// What a move between a .wsram and bank messages did.
struct BankMove {
  std::vector<uint8_t> bytes;  // the file written
  size_t steps = 0;            // wave sequence steps in all
  int rewritten = 0;           // bank references rewritten to keep pointing at the moved sounds
  std::vector<BankReference> outside;  // RAM references in play to sounds the file does not hold
  uint8_t patchBank = 0, performanceBank = 0, sequenceBank = 0;  // of the source messages
  uint8_t fileBank = 0;  // the memory bank the written file's sounds stand in
};

// Each of those references in words: "RAM1:perf:0 part 1 plays RAM2:patch:0", followed by
// " (the file's own sound of that number)" where its bank is the one the written file stands
// for, so that it plays the file's own sound. Each fits a screen line of 76 characters.
std::vector<std::string> OtherBankReferenceTexts(const BankMove& move);

// A .wsram as one combined bank: performance, patch and wave sequence messages on memory bank
// `bank` and the channel; references to the file's own bank (0) follow it to `bank`.
BankMove SyxFromWsram(std::span<const uint8_t> file, uint8_t bank, int channel);

// SysEx bytes to take bank messages from, and the name to report them by.
struct MessageSource {
  std::span<const uint8_t> bytes;
  std::string name;
};
// A .wsram from the performance, patch and wave sequence bank messages of the sources (one
// file may be all three). With `bank` the messages of that memory bank are taken, else a file
// must hold one bank of the kind. References to a source message's own bank are rewritten to
// bank 0, so that they point inside the file.
BankMove WsramFromSyx(const MessageSource& performances, const MessageSource& patches,
                      const MessageSource& sequences, std::optional<uint8_t> bank);

// A software RAM file's sounds as a Library holds them: performance, patch and wave sequence
// banks on RAM1 (the bank its own references name), channel 1, the sequences in a wide block so
// that the file is worked on as it is, whatever its steps in all. WsramFromLibrary makes the
// file again from those banks, with the bytes 8-9 given; only a move into a bank message needs
// the 500-step pool.
Library LibraryFromWsram(const WsramBank& sounds);
std::vector<uint8_t> WsramFromLibrary(const Library& library, const std::array<uint8_t, 2>& fileMark);

// What Analyse tells of a software RAM file: how many sounds of each kind, and how many of
// the wave sequences have steps and how many steps they have in all.
struct WsramSummary {
  size_t performances = 0, patches = 0, sequences = 0;
  size_t sequencesWithSteps = 0, steps = 0;
};
WsramSummary SummaryOf(const WsramBank& bank);
// The summary of a file of the given length read in pieces: its mark, the sequence headers and
// the step area of each sequence that has steps, never the sounds. Refuses (BankFault) what
// ReadWsram refuses, in the same words.
WsramSummary SummariseWsram(uint64_t length, const PieceAt& at);

// The names (as shown) and step counts of a bank, for listings.
struct BankListing {
  std::vector<std::string> performances, patches, sequences;
  std::vector<size_t> sequenceSteps;
};
BankListing ListBank(const WsramBank& bank);
// "50 performances, 35 patches, 32 wave sequences" and "7 with steps, 28 steps".
std::string CountsText(const WsramSummary& summary);
std::string StepsText(const WsramSummary& summary);
inline std::string CountsText(const WsramBank& bank) { return CountsText(SummaryOf(bank)); }
inline std::string StepsText(const WsramBank& bank) { return StepsText(SummaryOf(bank)); }

}  // namespace bw::banks
