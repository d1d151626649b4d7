// Helpers for the bank command tests: expected rows of the main screen, boxes, placed fixtures.
#pragma once

#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures/wavestation.h"
#include "support/sim_app.h"
#include "ui/grid_pager.h"

namespace bw::test {

// A row inside the main screen's frame with ASCII texts placed at their columns.
inline std::string MainRow(std::initializer_list<std::pair<int, std::string_view>> pieces = {}) {
  std::vector<std::string> cells(80, " ");
  cells[0] = cells[79] = "│";
  for (auto [column, text] : pieces)
    for (size_t i = 0; i < text.size(); ++i) cells[static_cast<size_t>(column - 1) + i] = std::string(1, text[i]);
  std::string row;
  for (auto& c : cells) row += c;
  return row;
}

// The rows of a MessageBox as the screen dump shows them, from its column to its shadow.
inline void ExpectBox(const platform::TextScreen& s, std::string_view text, int row, int column) {
  const int n = static_cast<int>(text.size());
  std::string dashes;
  for (int i = 0; i < n + 2; ++i) dashes += "─";
  std::string shadow;
  for (int i = 0; i < n + 4; ++i) shadow += "█";
  EXPECT_EQ(RowText(s, row, column, column + n + 3), "┌" + dashes + "┐");
  EXPECT_EQ(RowText(s, row + 1, column, column + n + 4), "│ " + std::string(text) + " │█");
  EXPECT_EQ(RowText(s, row + 2, column, column + n + 4), "└" + dashes + "┘█");
  EXPECT_EQ(RowText(s, row + 3, column + 1, column + n + 4), shadow);
}

inline std::string Repeat(std::string_view pair, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += pair;
  return out;
}

inline void Place(SimApp& sim, const std::string& name, const fixtures::Bytes& bytes) {
  fixtures::WriteBytes(sim.Work(name), bytes);
}

// Sets a file's last-write time to noon, local time, of the given day.
inline void SetDate(const std::string& path, int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

inline void CopyTemplates(SimApp& sim) {
  for (const char* name : {"PTC.C", "PRF.C", "WSQ.C", "MAP.C", "MMS.C"})
    std::filesystem::copy_file(std::string(BANKWRIGHT_SOURCE_DIR "/data/") + name, sim.Home(name),
                               std::filesystem::copy_options::overwrite_existing);
}

// Names in a directory, sorted, for checking that nothing else appeared.
inline std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// True when the shown page equals the saved main screen.
inline bool ShowsSavedPage(const platform::TextScreen& s) {
  for (int r = 1; r <= platform::TextScreen::kRows; ++r)
    for (int c = 1; c <= platform::TextScreen::kColumns; ++c)
      if (!(s.At(r, c) == s.SavedAt(r, c))) return false;
  return true;
}

// Chooses the first listed file of the selector.
inline void ChooseFirstFile(SimApp& sim) { sim.input.Press(10, 4); }

// Chooses a file by its name: a left press on the cell the listing gives it.
inline void ChooseFile(SimApp& sim, const std::string& name, const std::string& filter) {
  auto names = sim.disk->ListFiles(filter);
  ui::SortNames(names);
  auto it = std::find_if(names.begin(), names.end(), [&](auto& n) { return n.name == name; });
  ASSERT_NE(it, names.end()) << name;
  const int k = static_cast<int>(it - names.begin());
  sim.input.Press(10 + k % 10, 4 + 15 * (k / 10));
}

}  // namespace bw::test
