// Compare on the simulated platform: two files chosen one after the other, what differs listed
// a page at a time, by keys and by mouse.
#include <gtest/gtest.h>

#include "banks/library.h"
#include "screens/commands.h"
#include "support/library_sim.h"
#include "support/screen_expect.h"

namespace bw {
namespace {

using fixtures::Bytes;
using test::SimApp;
namespace keys = platform::keys;

// The combined fixture with the given patches renamed.
Bytes Renamed(const std::vector<int>& patches) {
  // The library holds decoded banks, apart from the file's bytes. The names go into the decoded
  // patch bank, banks[0], and reach b through WriteBack, which therefore has to come last.
  Bytes b = fixtures::LibraryCombined();
  banks::Library library = banks::ReadLibrary(b, 0);
  for (int n : patches)
    banks::WriteName(library.banks[0].Data().subspan(banks::NameOffset(banks::SoundKind::Patch, n), 16), "Bells");
  // Set by hand, because the names were written straight into the bank's data.
  library.banks[0].changed = true;
  banks::WriteBack(b, library.banks[0]);
  return b;
}

std::vector<std::string> CompareScreen(const Bytes& a, const Bytes& b, bool byMouse,
                                       const std::vector<uint8_t>& scans = {}) {
  // Both ways choose the same two entries of the file list, 0 for A.SYX and 1 for B.SYX, so their
  // screens can be held against one expected screen. The scans follow the second choice and so
  // reach the finished comparison. The input is queued first; Run then plays it.
  SimApp sim;
  fixtures::WriteBytes(sim.Home("A.SYX"), a);
  fixtures::WriteBytes(sim.Home("B.SYX"), b);
  if (byMouse) {
    test::LibraryItemByMouse(sim, "Compare");
    test::FileByMouse(sim, 0);
    test::FileByMouse(sim, 1);
  } else {
    test::LibraryItemByKeys(sim, "Compare");
    test::FileByKeys(sim, 0);
    test::FileByKeys(sim, 1);
  }
  for (uint8_t scan : scans) sim.input.Extended(scan);
  EXPECT_FALSE(sim.Run());
  return test::TextRows(sim.screen);
}

TEST(LibraryCompare, OneRenamedSoundIsListedAsTheCommandLineTellsIt) {
  // Starts from the main screen and clears rows 3 to 23, then fills in what Compare writes. Rows
  // count from 1 and the vector from 0, so row 3 is want[2].
  std::vector<std::string> want = test::MainText(test::kSimHome);
  for (int row = 3; row <= 23; ++row) want[static_cast<size_t>(row - 1)] = test::MainRow();
  want[2] = test::MainRow({{3, "Compare  A: A.SYX   B: B.SYX"}});
  // 117 is 35 patches, 50 performances and 32 wave sequences.
  want[3] = test::MainRow({{3, "1 of 117 sounds differ"}});
  // Slots count from 0 and the fixture's names from 1, so patch 3 was PATCH 04.
  want[4] = test::MainRow({{3, "RAM1:patch:3  renamed: \"PATCH 04\" -> \"Bells\""}});
  want[24] = " PgDn/PgUp, arrows: page 1 of 1   ESC: close";
  // Filled with blanks to the 80 columns of a screen row.
  want[24].resize(80, ' ');
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "keys");
    EXPECT_TRUE(test::ScreenIs(CompareScreen(fixtures::LibraryCombined(), Renamed({3}), mouse), want));
  }
}

// A changed sound shows both its names; a line too long for the screen writes the two slots of
// different banks with one kind and number.
TEST(LibraryCompare, AChangedSoundShowsBothNamesWithinTheWidth) {
  Bytes a = fixtures::LibraryCombined();
  Bytes b = fixtures::LibraryCombined();
  for (Bytes* file : {&a, &b}) {
    banks::Library library = banks::ReadLibrary(*file, 0);
    banks::HeldBank& patches = library.banks[0];
    // Patch 34 is the last of the 35, and both names have 15 characters, the longest a name can
    // be, which makes the line as long as it gets for this kind.
    banks::WriteName(patches.Data().subspan(banks::NameOffset(banks::SoundKind::Patch, 34), 16),
                     file == &a ? "Easy Riser Long" : "Wave Dance Long");
    if (file == &b) {
      // One flipped bit outside the name makes the sound itself differ; with the names alone the
      // line would say renamed instead of changed.
      patches.Data()[banks::RecordOffset(banks::SoundKind::Patch, 34) + 20] ^= 0x01;
      patches.message.header[5] = 1;  // RAM2
    }
    patches.changed = true;
    banks::WriteBack(*file, patches);
  }
  const std::vector<std::string> rows = CompareScreen(a, b, false);
  const std::string line = "RAM1/RAM2:patch:34  changed: \"Easy Riser Long\" -> \"Wave Dance Long\"";
  EXPECT_EQ(rows.at(4), test::MainRow({{3, line}}));
}

TEST(LibraryCompare, AFileWithItselfIsAllTheSameAndManyDifferencesArePaged) {
  const std::vector<std::string> same = CompareScreen(fixtures::LibraryCombined(), fixtures::LibraryCombined(), false);
  EXPECT_EQ(same[3], test::MainRow({{3, "All 117 sounds are the same"}}));
  EXPECT_EQ(same[4], test::MainRow());

  std::vector<int> many;
  for (int n = 0; n < 20; ++n) many.push_back(n);
  const std::vector<std::string> first = CompareScreen(fixtures::LibraryCombined(), Renamed(many), false);
  // A page lists 17 sounds, in rows 5 to 21. Patches 0 to 16 fill the first page, so first[20] is
  // patch 16.
  EXPECT_EQ(first[3], test::MainRow({{3, "20 of 117 sounds differ"}}));
  EXPECT_EQ(first[20], test::MainRow({{3, "RAM1:patch:16  renamed: \"PATCH 17\" -> \"Bells\""}}));
  EXPECT_EQ(first[24].substr(0, 33), " PgDn/PgUp, arrows: page 1 of 2  ");
  // There are two pages, so the second PgDn has nowhere to go and page 2 stays; it does not turn
  // round to page 1.
  const std::vector<std::string> second =
      CompareScreen(fixtures::LibraryCombined(), Renamed(many), false, {keys::kPgDn, keys::kPgDn});
  EXPECT_EQ(second[4], test::MainRow({{3, "RAM1:patch:17  renamed: \"PATCH 18\" -> \"Bells\""}}));
  // Patches 17, 18 and 19 take indexes 4 to 6, and the row after them is empty again.
  EXPECT_EQ(second[7], test::MainRow());
  EXPECT_EQ(second[24].substr(0, 33), " PgDn/PgUp, arrows: page 2 of 2  ");
  const std::vector<std::string> back =
      CompareScreen(fixtures::LibraryCombined(), Renamed(many), false, {keys::kPgDn, keys::kPgUp});
  // Compares whole screens, so nothing of page 2 may be left behind after PgUp.
  EXPECT_EQ(back, first);
}

}  // namespace
}  // namespace bw
