// Parsing the typed form of a dump request.
#include "midi/requests.h"

#include <optional>

#include "banks/sysex.h"
#include "midi/synth_slots.h"

namespace bw::midi {

// Two colons mean one sound, built here byte by byte; otherwise the text is KIND or KIND:BANK and
// BuildDumpRequest makes the message. request is written only on success.
bool ParseRequest(const std::string& text, int channel, std::vector<uint8_t>& request, std::string& error) {
  // KIND:BANK:N asks for one sound.
  const size_t first = text.find(':');
  const size_t second = first == std::string::npos ? std::string::npos : text.find(':', first + 1);
  if (second != std::string::npos) {
    const std::string kind = text.substr(0, first);
    const bool patch = kind == "patch";
    if (!patch && kind != "performance" && kind != "perf") {
      error = "one sound is asked for as patch BANK:N or performance BANK:N, not \"" + kind + "\"";
      return false;
    }
    // The length second - first takes in the second colon, and the kind goes between bank and
    // number: patch:ram1:5 is parsed as ram1:patch:5.
    const std::optional<SynthSlot> slot =
        ParseSynthSlot(text.substr(first + 1, second - first) + (patch ? "patch:" : "perf:") + text.substr(second + 1), error);
    if (!slot) return false;
    // Channels count from 1: channel 1 gives 0x30 and 16 gives 0x3F; the mask keeps the low four
    // bits, so 17 wraps to 0x30.
    request = {0xF0, 0x42, static_cast<uint8_t>(0x30 + ((channel - 1) & 0x0F)), 0x28, static_cast<uint8_t>(patch ? 0x10 : 0x19),
               slot->bank, static_cast<uint8_t>(slot->number), 0xF7};
    return true;
  }
  auto colon = text.find(':');
  const banks::RequestKindInfo* kind = banks::FindRequestKind(text.substr(0, colon));
  if (!kind) {
    error = "unknown request kind \"" + text.substr(0, colon) +
            "\" (patch, performance, wave-sequence, system, multi, map, scales, all)";
    return false;
  }
  // Stays 0 when no bank is typed, even for a kind that has banks.
  uint8_t bank = 0;
  if (colon != std::string::npos) {
    std::optional<uint8_t> parsed = banks::ParseMemoryBank(text.substr(colon + 1));
    // A kind without banks refuses even a valid bank name.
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
