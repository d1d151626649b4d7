// The memory bank buttons that Move to Bank, Receive SYSEX and Convert share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "app/app.h"

namespace bw::screens {

// A box titled title with one button for each of banks (RAM1, RAM2, RAM3, ROM, CARD); the bank
// chosen, nothing on ESC or the right button. The page is restored afterwards.
std::optional<uint8_t> ChooseMemoryBank(App& app, std::string_view title, std::span<const uint8_t> banks);

}  // namespace bw::screens
