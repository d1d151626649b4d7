// Whole-screen text dumps for behaviour tests: characters as Unicode, colours as hex digits.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace bw::test {

// One line per row: the 80 characters of the row, code page 437 shown as Unicode. The folder
// shown on the main screen's bottom line has a test's temporary folder (different in every run)
// written as "TMP", so that screens of two runs compare.
std::vector<std::string> TextRows(const platform::TextScreen& s);
// A folder as the dumps show it: a test's temporary folder written as "TMP".
std::string DumpedFolder(const std::string& folder);
// The main screen's bottom frame line with the folder on it, as the dumps show it.
std::string FrameBottom(const std::string& folder);
// The same rows joined with newlines, for printing and whole-screen comparison.
std::string TextDump(const platform::TextScreen& s);
// One line per row of 80 pairs "fb" (foreground hex digit, background digit), space separated
// cells would be too wide, so each cell is two characters.
std::vector<std::string> ColourRows(const platform::TextScreen& s);
// Characters of one row from column first to last (inclusive), as Unicode.
std::string RowText(const platform::TextScreen& s, int row, int first = 1, int last = 80);
// Colours of one row's cells first..last, as "fb" pairs.
std::string RowColours(const platform::TextScreen& s, int row, int first = 1, int last = 80);

}  // namespace bw::test
