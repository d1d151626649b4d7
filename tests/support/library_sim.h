// Driving the Library menu on the simulated platform: items opened by keys or by the mouse,
// files chosen in the selector, and file contents compared byte for byte.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "banks/records.h"
#include "screens/shell.h"
#include "support/bank_sim.h"

namespace bw::test {

using platform::keys::kAltL;
using platform::keys::kAltS;

// Opens a Library item with Alt+L, Down to it, Enter.
inline void LibraryItemByKeys(SimApp& sim, const std::string& item) {
  const int row = *screens::MenuItemRow("Library", item);
  sim.input.Extended(kAltL);
  for (int r = 3; r < row; ++r) sim.input.Extended(platform::keys::kDown);
  sim.input.Key(platform::keys::kEnter);
}

// Opens a Library item with a press on the title and one on the item.
inline void LibraryItemByMouse(SimApp& sim, const std::string& item) {
  const int row = *screens::MenuItemRow("Library", item);
  sim.input.Press(1, 37).Mouse(row, 40, 1).Release(row, 40);
}

// Chooses the k-th file (0-based, in the selector's order) by keys: Down to it, Enter.
inline void FileByKeys(SimApp& sim, int k) {
  for (int i = 0; i <= k; ++i) sim.input.Extended(platform::keys::kDown);
  sim.input.Key(platform::keys::kEnter);
}

// Chooses the k-th file by a click on its cell.
inline void FileByMouse(SimApp& sim, int k) { sim.input.Press(10 + k % 10, 4 + 15 * (k / 10)).Release(10 + k % 10, 4 + 15 * (k / 10)); }

// The row and column of sound n's cell on the sounds screen.
inline int SoundRow(int n) { return 5 + n % 13; }
inline int SoundColumn(int n) { return 3 + 19 * (n / 13); }

// Offsets at which two byte strings of one length differ.
inline std::vector<size_t> Differences(const fixtures::Bytes& a, const fixtures::Bytes& b) {
  std::vector<size_t> at;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

constexpr size_t kHeader = 6;           // F0 42 3n 28 type bank
constexpr size_t kPatchMessage = 29828;  // the first message of the combined fixture

// Raw offsets of a patch record's nibbles inside the combined fixture.
inline size_t PatchNibbles(int n) { return kHeader + 2 * banks::RecordOffset(banks::SoundKind::Patch, n); }
inline size_t PatchChecksum() { return kPatchMessage - 2; }

inline fixtures::Bytes Range(const fixtures::Bytes& b, size_t at, size_t length) { return fixtures::Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + length)); }

// Every differing byte lies in [first, first + length) or is the checksum; every message still checks.
inline void ExpectOnlyChanged(const fixtures::Bytes& before, const fixtures::Bytes& after, size_t first, size_t length, size_t checksum) {
  ASSERT_EQ(before.size(), after.size());
  for (size_t at : Differences(before, after))
    EXPECT_TRUE((at >= first && at < first + length) || at == checksum) << "byte " << at << " changed";
  EXPECT_TRUE(fixtures::MessagesValid(after));
}

// Sound n chosen on the sounds screen by keys: Home, Down to it, Enter.
inline void SoundByKeys(SimApp& sim, int n) {
  sim.input.Extended(platform::keys::kHome);
  for (int i = 0; i < n; ++i) sim.input.Extended(platform::keys::kDown);
  sim.input.Key(platform::keys::kEnter);
}

// Sound n chosen by the mouse: a click moves the highlight onto it, a second one chooses it.
inline void SoundByMouse(SimApp& sim, int n) {
  sim.input.Click(SoundRow(n), SoundColumn(n) + 4).Click(SoundRow(n), SoundColumn(n) + 4);
}

}  // namespace bw::test
