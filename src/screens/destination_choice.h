// Where banks go: the memory bank buttons that Move to Bank, Receive SYSEX and Convert share,
// and the MIDI channel entry of Change MIDI CH and Convert.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/app.h"

namespace bw::screens {

// A box titled title with one button for each of banks (RAM1, RAM2, RAM3, ROM, CARD); the bank
// chosen, nothing on ESC or the right button. The page is restored afterwards.
std::optional<uint8_t> ChooseMemoryBank(App& app, std::string_view title, std::span<const uint8_t> banks);

// A MIDI channel typed in its box: the channel and the text as typed. Nothing on an empty entry
// or ESC; anything but 1 to 16 is refused by a notice and asked again. The page is left as it
// stands.
struct ChannelEntry {
  int channel = 1;
  std::string typed;
};
std::optional<ChannelEntry> AskMidiChannel(App& app);

}  // namespace bw::screens
