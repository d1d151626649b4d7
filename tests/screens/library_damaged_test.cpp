// The Library screens on a damaged bank file: the damage told before anything else, and a file
// to edit or take a sound from refused, nothing written.
#include <gtest/gtest.h>

#include "screens/commands.h"
#include "support/library_sim.h"
#include "support/screen_expect.h"

namespace bw {
namespace {

using fixtures::Bytes;
using test::SimApp;
namespace keys = platform::keys;

// Flipping the lowest bit of one byte keeps the file's length, so the only fault the screens can
// report is the checksum of the first message.
Bytes BadChecksum() {
  Bytes b = fixtures::LibraryCombined();
  b[100] ^= 0x01;
  return b;
}

TEST(LibraryDamaged, EditingScreensRefuseTheFileNamingTheMessageAndTheFault) {
  for (const char* item : {"Rename Sound", "Copy Sound", "Move to Bank", "Extract Single", "Insert Single"}) {
    SCOPED_TRACE(item);
    SimApp sim;
    const Bytes bad = BadChecksum();
    fixtures::WriteBytes(sim.Home("A.SYX"), bad);
    test::LibraryItemByKeys(sim, item);
    test::FileByKeys(sim, 0);
    EXPECT_FALSE(sim.Run());
    // Columns 5 to 76 are 72 cells, and the 17 characters of text plus 55 spaces fill them, so
    // leftover text on the row would fail the check too.
    EXPECT_EQ(test::RowText(sim.screen, 5, 5, 76), "A.SYX is damaged:" + std::string(55, ' '));
    EXPECT_EQ(test::RowText(sim.screen, 6, 5, 76),
              "  message #1 at offset 0 (RAM1 patch bank): bad checksum" + std::string(16, ' '));
    EXPECT_EQ(test::RowText(sim.screen, 7, 5, 76),
              "Nothing is changed in a damaged file, nor a sound taken from it." + std::string(8, ' '));
    // The comparison is with the damaged bytes, so even a rewrite that only repaired the checksum
    // would fail here.
    EXPECT_EQ(fixtures::ReadBytes(sim.Home("A.SYX")), bad);
  }
}

TEST(LibraryDamaged, ShowingAFileTellsItsDamageThenItsSoundsAsStored) {
  SimApp sim;
  fixtures::WriteBytes(sim.Home("A.SYX"), BadChecksum());
  test::LibraryItemByKeys(sim, "Show Contents");
  test::FileByKeys(sim, 0);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 7, 5, 76), "Its sounds are shown as stored." + std::string(41, ' '));
  // The first run ends on the damage report; the second repeats the keys and adds a space to get
  // past it to the sounds.
  sim.input = {};
  test::LibraryItemByKeys(sim, "Show Contents");
  test::FileByKeys(sim, 0);
  sim.input.Key(' ');
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 4, 3, 18), "Patch bank RAM1 ");
}

}  // namespace
}  // namespace bw
