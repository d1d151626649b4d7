// One SysEx message as the subcommands describe it (inspect, receive): the verdict its text
// line ends with, and its JSON object.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "banks/sysex.h"
#include "cli/json.h"

namespace bw::cli {

// A byte as two upper-case hex digits: "0A".
std::string HexByte(unsigned value);
// The MIDI channel of a message that has one, 1 to 16.
std::optional<int> MessageChannel(const banks::SysexMessage& m);
// "ok", "not a Wavestation message" or "FAULTS: a; b".
std::string MessageVerdict(const banks::SysexMessage& m);
// The message's object: index (from 1), place, type, channel, bank, checksum, faults and, when
// names is set, the names it holds (an empty list otherwise).
Json MessageJson(const banks::SysexMessage& m, size_t index, bool names);

}  // namespace bw::cli
