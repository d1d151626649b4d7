// The rule by which a typed MIDI channel entry is accepted.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "banks/formats.h"

namespace bw::banks {

// A whole number from 1 to 16, with optional leading blanks or zeros ("16", "05", " 5"), gives
// its value; anything else (a sign, a decimal point, characters after the number, no number)
// gives nothing.
std::optional<int> ParseChannelEntry(std::string_view entry);

// Where a raw bank of this kind carries a channel byte: offset 2 of the file, and in a
// two-message bank (Global Data, Performance Map, Multimode Setup) offset 2 of its second
// message too, which the synth checks as well. The second is given only where a Wavestation
// message really begins, so a foreign file of the same length keeps every byte but offset 2.
std::vector<uint64_t> ChannelByteOffsets(BankType type, std::span<const uint8_t> bank);

// What Change MIDI channel rewrites in a raw file: its kind's name for the "File type" line and
// the offsets of its channel bytes.
struct ChannelRewrite {
  std::string fileType;  // "Patch Bank", "Seq + Prf + Ptc Bank", "Full backup, 9 messages"
  bool backup = false;
  std::vector<uint64_t> offsets;
};

// A single bank (Patch to Scales, a single patch or performance dump) as ChannelByteOffsets
// gives it; a combined bank, and a file of no known length that is a full backup, at offset 2
// of every Wavestation message in it. Nothing for any other file, and for a combined bank's
// length that holds no Wavestation message, so a foreign file is never written.
std::optional<ChannelRewrite> PlanChannelRewrite(BankType type, std::span<const uint8_t> bytes);

}  // namespace bw::banks
