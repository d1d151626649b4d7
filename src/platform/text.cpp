// Strict UTF-8, ASCII case folding and the steady clock.
#include "platform/text.h"

#include <chrono>

namespace bw::platform {

// Decodes, checks, repairs and encodes UTF-8, with ASCII case folding and a clock alongside.
// IsValidUtf8 and ValidUtf8 walk their text by calling DecodeUtf8 on what is left and moving on by
// the length it returns, which is at least 1, so both loops end. DecodeUtf8 reads the first byte
// unchecked, so text must not be empty. The functions share no state.
Utf8Step DecodeUtf8(std::string_view text) {
  const auto b = static_cast<uint8_t>(text[0]);
  if (b < 0x80) return {Utf8Step::Kind::Char, b, 1};
  size_t length = 0;
  char32_t code = 0;
  // The second byte's range rules out overlong forms, surrogates and values above U+10FFFF.
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    code = b & 0x0F;
    // E0 9F BF would spell 0x7FF, which fits in two bytes, so after E0 the second byte starts at
    // A0. ED A0 80 would spell the surrogate 0xD800, so after ED it stops at 9F.
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    code = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (size_t k = 1; k < length; ++k) {
    if (k >= text.size()) return {Utf8Step::Kind::Incomplete, 0, text.size()};
    const auto c = static_cast<uint8_t>(text[k]);
    // The byte that failed is not counted in the length, so it is decoded afresh: E2 82 41 gives
    // one invalid step of 2 bytes, then the letter A.
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return {Utf8Step::Kind::Invalid, 0, k};
    // Six bits join per byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (c & 0x3F);
  }
  return {Utf8Step::Kind::Char, code, length};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    Utf8Step s = DecodeUtf8(text.substr(i));
    if (s.kind != Utf8Step::Kind::Char) return false;
    i += s.length;
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    Utf8Step s = DecodeUtf8(text.substr(i));
    if (s.kind == Utf8Step::Kind::Char) {
      out.append(text.substr(i, s.length));
    } else {
      // U+FFFD in UTF-8. A sequence cut off by the end of text also becomes just one, since its
      // length covers the rest.
      out += "\xEF\xBF\xBD";
    }
    i += s.length;
  }
  return out;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

int64_t NowMs() {
  using namespace std::chrono;
  // The steady clock's epoch is arbitrary, so only differences between two results mean anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace bw::platform
