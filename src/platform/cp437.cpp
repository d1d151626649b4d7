// Code page 437 table and conversions.
#include "platform/cp437.h"

#include <unordered_map>

#include "platform/text.h"

namespace bw::platform {

// 0x00-0x1F and 0x7F show as their code page 437 glyphs; 0 and 255 show as plain spaces.
const char32_t kCp437ToUnicode[256] = {
#include "platform/cp437_table.inc"
};

namespace {

// Built on first use and never freed, so it stays valid while other statics are destroyed at exit.
const std::unordered_map<char32_t, uint8_t>& ReverseTable() {
  static const auto* table = [] {
    auto* t = new std::unordered_map<char32_t, uint8_t>();
    // Starts at 0x80 because Utf8ToCp437 handles ASCII itself, and leaves out 255, which shows as
    // a plain space. The glyphs of codes below 0x20 are not entered either, so text holding them
    // turns into '?'.
    for (int i = 0x80; i < 255; ++i) t->emplace(kCp437ToUnicode[i], static_cast<uint8_t>(i));
    return t;
  }();
  return *table;
}

}  // namespace

std::string Cp437ToUtf8(uint8_t code) {
  std::string out;
  AppendUtf8(out, kCp437ToUnicode[code]);
  return out;
}

std::string Cp437ToUtf8(std::string_view codes) {
  std::string out;
  out.reserve(codes.size());
  // char may be signed; without the cast, codes from 0x80 up could index before the table.
  for (char c : codes) AppendUtf8(out, kCp437ToUnicode[static_cast<uint8_t>(c)]);
  return out;
}

char Cp437ToAscii(uint8_t code) {
  if (code >= 32 && code < 127) return static_cast<char>(code);
  switch (code) {
    case 196: case 205: case 223: case 220: return '-';
    case 179: case 186: return '|';
    case 218: case 191: case 192: case 217: case 213: case 184: case 212: case 190:
    case 201: case 187: case 200: case 188: return '+';
    case 219: case 178: case 177: case 176: return '#';
    case 251: return 'v';
    case 24: return '^';
    case 25: return 'v';
    case 0: case 255: return ' ';
    // Control codes without a case above become spaces, other codes '?': 7 gives ' ', 130 gives
    // '?'.
    default: return code < 32 || code == 127 ? ' ' : '?';
  }
}

std::string Utf8ToCp437(std::string_view utf8, size_t maxChars) {
  std::string out;
  size_t i = 0;
  // maxChars limits the codes written, not the UTF-8 bytes read, as each decoded step adds exactly
  // one code.
  while (i < utf8.size() && out.size() < maxChars) {
    Utf8Step step = DecodeUtf8(utf8.substr(i));
    i += step.length;
    const char32_t cp = step.code;
    if (step.kind != Utf8Step::Kind::Char || cp < 0x20 || cp == 0x7F) {
      out += '?';
    } else if (cp < 0x7F) {
      out += static_cast<char>(cp);
    } else {
      auto it = ReverseTable().find(cp);
      out += it == ReverseTable().end() ? '?' : static_cast<char>(it->second);
    }
  }
  return out;
}

}  // namespace bw::platform
