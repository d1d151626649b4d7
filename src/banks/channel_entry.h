// The rule by which a typed MIDI channel entry is accepted.
#pragma once

#include <optional>
#include <string_view>

namespace bw::banks {

// A whole number from 1 to 16, with optional leading blanks or zeros ("16", "05", " 5"), gives
// its value; anything else (a sign, a decimal point, characters after the number, no number)
// gives nothing.
std::optional<int> ParseChannelEntry(std::string_view entry);

}  // namespace bw::banks
