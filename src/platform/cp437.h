// Code page 437: the one table from screen codes to Unicode, and conversions both ways.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bw::platform {

extern const char32_t kCp437ToUnicode[256];

// UTF-8 of one screen code, as the terminal shows it.
std::string Cp437ToUtf8(uint8_t code);
std::string Cp437ToUtf8(std::string_view codes);
// ASCII stand-in of a screen code, for terminals without a UTF-8 locale.
char Cp437ToAscii(uint8_t code);
// Converts UTF-8 text (such as a file name) to screen codes, at most maxChars characters.
// Characters with no code page 437 form, control characters and invalid bytes become '?'.
std::string Utf8ToCp437(std::string_view utf8, size_t maxChars = std::string_view::npos);

}  // namespace bw::platform
