// Parsing the typed form of a dump request.
#include "midi/requests.h"

#include <optional>

#include "banks/sysex.h"

namespace bw::midi {

// Splits the text at its first colon, checks the kind and then the bank, and builds the bytes only
// when both are accepted, so a failure leaves request untouched.
bool ParseRequest(const std::string& text, int channel, std::vector<uint8_t>& request, std::string& error) {
  auto colon = text.find(':');
  const banks::RequestKindInfo* kind = banks::FindRequestKind(text.substr(0, colon));
  if (!kind) {
    error = "unknown request kind \"" + text.substr(0, colon) +
            "\" (patch, performance, wave-sequence, system, multi, map, scales, all)";
    return false;
  }
  uint8_t bank = 0;
  // Without a colon the bank stays 0, even for a kind that has banks. With one, a kind that has
  // none is refused whatever follows.
  if (colon != std::string::npos) {
    std::optional<uint8_t> parsed = banks::ParseMemoryBank(text.substr(colon + 1));
    if (!kind->hasBank || !parsed) {
      error = kind->hasBank ? "unknown memory bank \"" + text.substr(colon + 1) + "\" (ram1, ram2, rom, card, ram3)"
                            : "a " + std::string(kind->word) + " request takes no bank";
      return false;
    }
    bank = *parsed;
  }
  request = banks::BuildDumpRequest(kind->kind, channel, bank);
  return true;
}

}  // namespace bw::midi
