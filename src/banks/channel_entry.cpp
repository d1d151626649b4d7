// Channel entry parsing: digits only after leading blanks, value 1 to 16.
#include "banks/channel_entry.h"

namespace bw::banks {

std::optional<int> ParseChannelEntry(std::string_view entry) {
  size_t i = 0;
  while (i < entry.size() && entry[i] == ' ') ++i;
  if (i == entry.size()) return std::nullopt;
  int value = 0;
  for (; i < entry.size(); ++i) {
    char c = entry[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 16) return std::nullopt;
  }
  if (value < 1) return std::nullopt;
  return value;
}

}  // namespace bw::banks
