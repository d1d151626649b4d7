// Screen dumps.
#include "support/screen_dump.h"

#include <filesystem>
#include <regex>

#include "platform/cp437.h"

namespace bw::test {

// Turns a simulated text screen into strings that tests can compare, row by row, as characters or
// as colour digits. TextRows builds on RowText, and on the bottom frame line it swaps a temporary
// folder for its short form through FrameBottom and DumpedFolder, so that runs compare.
std::string DumpedFolder(const std::string& folder) {
  // The greedy start takes in the parent directories too, so /tmp/bankwright-test-42/home becomes
  // TMP/home.
  static const std::regex kTemporary("[^ ]*/bankwright-test-[0-9]+");
  return std::regex_replace(folder, kTemporary, "TMP");
}

std::string FrameBottom(const std::string& folder) {
  const std::string shown = DumpedFolder(folder);
  std::string row = "└─ " + shown + " ";
  // TMP/home has 8 characters, so the line runs from column 13 to 79 and the corner lands on 80.
  for (int column = 5 + static_cast<int>(shown.size()); column < 80; ++column) row += "─";
  return row + "┘";
}

std::string RowText(const platform::TextScreen& s, int row, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) out += platform::Cp437ToUtf8(s.At(row, c).ch);
  return out;
}

std::string RowColours(const platform::TextScreen& s, int row, int first, int last) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (int c = first; c <= last; ++c) {
    out += kHex[s.At(row, c).fg & 15];
    out += kHex[s.At(row, c).bg & 15];
  }
  return out;
}

std::vector<std::string> TextRows(const platform::TextScreen& s) {
  std::vector<std::string> rows;
  for (int r = 1; r <= platform::TextScreen::kRows; ++r) rows.push_back(RowText(s, r));
  // "└─ FOLDER ───┘": the folder up to the blank before the line goes on, rebuilt as the dumps
  // show it.
  std::string& bottom = rows[23];
  const std::string start = "└─ ";
  const size_t end = bottom.find(" ─", start.size());
  if (bottom.starts_with(start) && end != std::string::npos) {
    const std::string folder = bottom.substr(start.size(), end - start.size());
    // Shortening the path alone would leave the row narrower than the screen, so the whole line is
    // redrawn.
    if (folder.find("bankwright-test-") != std::string::npos) bottom = FrameBottom(folder);
  }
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
