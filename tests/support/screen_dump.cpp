// Screen dumps.
#include "support/screen_dump.h"

#include "platform/cp437.h"

namespace bw::test {

// Turns screen cells into strings, with rows and columns counted from 1. RowText and RowColours
// each convert an inclusive run of columns in one row; the whole-screen functions call them for
// rows 1 to kRows with the default columns, and TextDump ends every row with a newline.
std::string RowText(const platform::TextScreen& s, int row, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) out += platform::Cp437ToUtf8(s.At(row, c).ch);
  return out;
}

std::string RowColours(const platform::TextScreen& s, int row, int first, int last) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (int c = first; c <= last; ++c) {
    // The mask keeps the index within the sixteen digits: 14 on 1 gives "E1".
    out += kHex[s.At(row, c).fg & 15];
    out += kHex[s.At(row, c).bg & 15];
  }
  return out;
}

std::vector<std::string> TextRows(const platform::TextScreen& s) {
  std::vector<std::string> rows;
  for (int r = 1; r <= platform::TextScreen::kRows; ++r) rows.push_back(RowText(s, r));
  return rows;
}

std::string TextDump(const platform::TextScreen& s) {
  std::string out;
  for (auto& r : TextRows(s)) out += r + "\n";
  return out;
}

std::vector<std::string> ColourRows(const platform::TextScreen& s) {
  std::vector<std::string> rows;
  for (int r = 1; r <= platform::TextScreen::kRows; ++r) rows.push_back(RowColours(s, r));
  return rows;
}

}  // namespace bw::test
