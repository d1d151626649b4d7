// Small text helpers used across the layers: one strict UTF-8 coder, ASCII case folding, a
// monotonic millisecond clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bw::platform {

// One step of strict UTF-8 decoding (RFC 3629): overlong forms, surrogates and code points
// above U+10FFFF are invalid.
struct Utf8Step {
  enum class Kind { Char, Invalid, Incomplete };
  Kind kind = Kind::Invalid;
  char32_t code = 0;  // Char only
  size_t length = 1;  // bytes taken: the character, or the invalid bytes to drop (at least 1)
};
// Decodes the sequence at the start of text (which is not empty). Incomplete: text ends inside
// a sequence that is valid so far (length is then text.size()).
Utf8Step DecodeUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t code);
bool IsValidUtf8(std::string_view text);
// Invalid bytes become U+FFFD, one per maximal invalid part.
std::string ValidUtf8(std::string_view text);

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

// Milliseconds of the steady clock, for timeouts and progress.
int64_t NowMs();

}  // namespace bw::platform
