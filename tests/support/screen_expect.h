// Expected screens for the shell's behaviour tests: whole-screen text and colour dumps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/screen_dump.h"

namespace bw::test {

// Colour rows written as runs: "71*2 E1*19 71*59" is two cells of 7 on 1, nineteen of 14 on 1,
// fifty-nine of 7 on 1. A pair without a count stands for one cell.
inline std::string Runs(std::string_view row) {
  std::string out;
  size_t pos = 0;
  while (pos < row.size()) {
    while (pos < row.size() && row[pos] == ' ') ++pos;
    if (pos >= row.size()) break;
    std::string pair(row.substr(pos, 2));
    pos += 2;
    int count = 1;
    if (pos < row.size() && row[pos] == '*') {
      count = 0;
      for (++pos; pos < row.size() && row[pos] >= '0' && row[pos] <= '9'; ++pos) count = count * 10 + (row[pos] - '0');
    }
    for (int i = 0; i < count; ++i) out += pair;
  }
  return out;
}

inline std::vector<std::string> RunRows(const std::vector<std::string>& runs) {
  std::vector<std::string> rows;
  for (const auto& s : runs) rows.push_back(Runs(s));
  return rows;
}

// Every row, the last included, ends in a newline, just as in TextDump; the expected and actual
// dumps would otherwise differ at the end.
inline std::string Joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const auto& r : rows) out += r + "\n";
  return out;
}

// Compares screens row by row; a failure lists only the rows that differ, unescaped.
inline testing::AssertionResult ScreenIs(const std::vector<std::string>& actual,
                                         const std::vector<std::string>& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  auto failure = testing::AssertionFailure();
  for (size_t r = 0; r < std::max(actual.size(), expected.size()); ++r) {
    // The lists may differ in length: a row that only one side has is reported against "(none)"
    // instead of being read out of range.
    const std::string got = r < actual.size() ? actual[r] : "(none)";
    const std::string want = r < expected.size() ? expected[r] : "(none)";
    // Rows are reported from 1, as the screen counts them, so index 22 appears as row 23.
    if (got != want) failure << "row " << r + 1 << "\n  got:  [" << got << "]\n  want: [" << want << "]\n";
  }
  return failure;
}

// The actual side of a whole-screen colour comparison, in the format of MainColourDump.
inline std::string ColourDump(const platform::TextScreen& s) { return Joined(ColourRows(s)); }

// Repeats a (possibly multi-byte) character.
inline std::string Rep(std::string_view ch, int count) {
  std::string out;
  // The count is in characters, not bytes: a box-drawing line repeated 3 times takes 9 bytes in
  // UTF-8. Zero or less gives an empty string.
  for (int i = 0; i < count; ++i) out += ch;
  return out;
}

// Cells of the whole screen holding the code.
inline int CountCode(const platform::TextScreen& s, uint8_t code) {
  int n = 0;
  // Compares the raw character code of the cell, before any conversion to Unicode; each match adds
  // 1.
  for (const auto& cell : s.Shown()) n += cell.ch == code;
  return n;
}

// The folders a SimApp's program starts in, as the dumps show them: home for a whole run, work
// for one command.
inline const std::string kSimHome = "TMP/home";
inline const std::string kSimWork = "TMP/work";

// The main screen as StartUp draws it, the folder on its frame the given one (the current
// directory unless told).
inline std::vector<std::string> MainText(const std::string& folder = std::filesystem::current_path().string()) {
  std::vector<std::string> rows = {
      "File        Select      Configure   Library             Table     Note  F1=Info ",
      "┌──────────────────────────────────────────────────────────────────────────────┐",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│  Bankwright v.2.4 b                         Korg Wavestation A/D Utility     │",
      FrameBottom(folder),
      "                                                                                ",
  };
  return rows;
}

inline std::vector<std::string> MainColourSpecs() {
  std::vector<std::string> runs(25, "71*80");
  runs[0] = "07*80";
  runs[22] = "71*2 E1*19 71*59";
  runs[24] = "70*80";
  return runs;
}

// The main screen with rows from firstRow on replaced.
inline std::vector<std::string> Over(std::vector<std::string> base, int firstRow, const std::vector<std::string>& rows) {
  // firstRow counts from 1: two rows placed at firstRow 5 replace indexes 4 and 5. The replacement
  // must fit inside base, since nothing is appended and the index is not checked.
  for (size_t i = 0; i < rows.size(); ++i) base[static_cast<size_t>(firstRow - 1) + i] = rows[i];
  return base;
}

inline std::string MainTextDump(const std::string& folder = std::filesystem::current_path().string()) {
  return Joined(MainText(folder));
}
inline std::string MainColourDump() { return Joined(RunRows(MainColourSpecs())); }

}  // namespace bw::test
