// What the command line and the screens read and tell alike: a single dump's record, a sound's
// record in its bank, and one line per compared sound (pure).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "banks/compare.h"
#include "banks/library.h"

namespace bw::banks {

// How a sound name is written into a text (the command line shows it as UTF-8, a screen as it is).
using ShowName = std::function<std::string(const std::string&)>;

// The record of a single dump file: exactly one single patch (40) or performance (49) message of
// the kind and nothing else. error tells why not; damaged when the message itself is faulty.
struct SingleRecord {
  std::vector<uint8_t> record;
  std::string error;
  bool damaged = false;
};
SingleRecord ReadSingleRecord(std::span<const uint8_t> bytes, SoundKind kind);
std::string_view SingleDumpWords(SoundKind kind);  // "a single patch dump (type 40, 861 bytes)"

// A record of a patch or performance inside its bank's data.
std::span<uint8_t> RecordSpan(HeldBank& bank, int n);

// "RAM1:patch:3  renamed: "Old" -> "New"", "RAM1:perf:2 / RAM2:perf:2  same: "Name"",
// "RAM1:patch:0  changed: "Easy Riser" -> "Wave Dance"" (both names wherever they differ). A line
// longer than width writes two slots of different banks as "RAM1/RAM2:perf:2".
std::string ComparisonLine(const SoundComparison& c, const ShowName& show, size_t width = std::string::npos);

}  // namespace bw::banks
