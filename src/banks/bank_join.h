// Banks put together: single bank messages joined into a combined bank or a full backup in the
// synth's own order, and a new combined bank of blank sounds for picked sounds to go into (pure).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "banks/library.h"

namespace bw::banks {

// Where a message goes in the synth's own dumps: performances, patches, wave sequences (each by
// memory bank: RAM1, RAM2, RAM3, CARD), then multimode setup, scales, performance map, global
// data, the second message of a two-message kind right after its first.
int SynthOrderRank(uint8_t type, std::optional<uint8_t> bank);

struct JoinPart {
  std::string file;               // where it came from, for messages
  std::vector<uint8_t> message;   // F0 .. F7
  uint8_t type = 0;
  std::optional<uint8_t> bank;
  uint8_t channelByte = 0;
};

struct Joined {
  std::vector<uint8_t> bytes;
  bool combined = false;  // exactly one performance, patch and wave sequence bank of one memory bank
  std::string refused;    // why nothing was joined, or empty
};
// The parts in the synth's order. Refused: two messages of one kind and memory bank, parts on
// different MIDI channels (the synth would take only some of them), nothing to join.
Joined JoinParts(std::vector<JoinPart> parts);

// A patch, performance or wave sequence as a new bank holds it where nothing was put: a blank
// name; a patch playing only ROM wave 0 (reference 32) on every oscillator, a performance whose
// part 1 plays RAM1 patch 3 (the synth's own blank), a sequence with no steps.
// The three banks of a combined bank of such blanks on one memory bank and channel.
Library BlankCombined(uint8_t bank, int channel);
// The banks' messages (encoded again) in the synth's order.
std::vector<uint8_t> CombinedBytes(const Library& library);

}  // namespace bw::banks
