// Dump requests as a user types them: "patch:ram2", "system", "all".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bw::midi {

// KIND[:BANK] on channel 1..16 -> the request's bytes; false with error set when the text is
// none. The kinds and banks are those of banks::RequestKinds and banks::ParseMemoryBank.
// patch:BANK:N and performance:BANK:N ask for one sound (single requests 10 and 19).
bool ParseRequest(const std::string& text, int channel, std::vector<uint8_t>& request, std::string& error);

}  // namespace bw::midi
