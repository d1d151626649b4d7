// A full backup on the File menu's screens: Analyse names it, Split writes one file per bank
// and lists them.
#include <gtest/gtest.h>

#include "banks/formats.h"
#include "screens/commands.h"
#include "screens/shell.h"
#include "support/bank_sim.h"
#include "support/screen_expect.h"

namespace bw {
namespace {

using fixtures::Bytes;
using test::MainRow;
using test::RowText;
using test::SimApp;

// The messages of a byte string, each from its F0 to its F7.
std::vector<Bytes> Messages(const Bytes& b) {
  // Expects complete messages: from an F0 the inner search runs on until it meets an F7. Bytes
  // outside a message are passed over.
  std::vector<Bytes> out;
  for (size_t i = 0; i < b.size(); ++i) {
    if (b[i] != 0xF0) continue;
    size_t end = i;
    while (b[end] != 0xF7) ++end;
    // The end of an iterator range is exclusive, so end + 1 takes the F7 in: an F0 at 0 and an F7
    // at 9 give ten bytes.
    out.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(i), b.begin() + static_cast<std::ptrdiff_t>(end + 1));
    i = end;
  }
  return out;
}

TEST(LibraryBackup, AnalyseNamesAFullBackupAsItsBankType) {
  SimApp sim;
  test::Place(sim, "FULL.SYX", fixtures::FullBackup());
  test::ChooseFirstFile(sim);
  EXPECT_FALSE(sim.RunCommand([](App& app) { screens::AnalyseCommand(app); }));
  // The value starts at 29 with a blank, over the label's last blank, so its digits stand in
  // column 30 like the values of the other rows.
  EXPECT_EQ(RowText(sim.screen, 6), MainRow({{10, "File length       : "}, {29, " 117102 bytes"}}));
  EXPECT_EQ(RowText(sim.screen, 8),
            MainRow({{10, "Bank type         : "}, {30, "Korg Wavestation A/D - Full backup, 9 messages"}}));
  // Every memory bank the backup holds.
  EXPECT_EQ(RowText(sim.screen, 10), MainRow({{10, "Memory bank       : "}, {30, "RAM 1, RAM 2"}}));
}

TEST(LibraryBackup, SplitWritesOneFilePerBankAndListsThem) {
  SimApp sim;
  const Bytes backup = fixtures::FullBackup();
  test::Place(sim, "FULL.SYX", backup);
  test::ChooseFirstFile(sim);
  EXPECT_FALSE(sim.RunCommand([](App& app) { screens::SplitCombinedBank(app); }));
  const std::vector<Bytes> m = Messages(backup);
  // An ASSERT, since m[0], m[3] and m[4] are read below and must exist.
  ASSERT_EQ(m.size(), 9u);
  EXPECT_EQ(RowText(sim.screen, 4), MainRow({{25, "Filetype: Full backup, 9 messages"}}));
  // In the order of the messages in the backup: names[i] is the file that message i goes to.
  const char* const names[] = {"perf-ram1.syx", "perf-ram2.syx", "patch-ram1.syx", "patch-ram2.syx", "seq-ram1.syx",
                                "multi.syx", "scales.syx", "map.syx", "global.syx"};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(RowText(sim.screen, 6 + i), MainRow({{25, "Generated file: " + std::string(names[i]) + std::string(10, ' ')}}));
  // Nine names fill rows 6 to 14; an empty row 15 shows that the list ends there without a count
  // of more.
  EXPECT_EQ(RowText(sim.screen, 15), MainRow());
  EXPECT_EQ(test::Listing(sim.Work()),
            (std::vector<std::string>{"FULL.SYX", "global.syx", "map.syx", "multi.syx", "patch-ram1.syx", "patch-ram2.syx",
                                      "perf-ram1.syx", "perf-ram2.syx", "scales.syx", "seq-ram1.syx"}));
  // A written file is its message byte for byte, F0 and F7 included. The three looked at are
  // names[0], names[3] and names[4], hence m[0], m[3] and m[4].
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("perf-ram1.syx")), m[0]);
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("patch-ram2.syx")), m[3]);
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("seq-ram1.syx")), m[4]);
  test::ExpectBox(sim.screen, "Hit a key to continue", 17, 26);
}

TEST(LibraryBackup, MoreFilesThanRowsEndWithHowManyMore) {
  SimApp sim;
  Bytes backup = fixtures::FullBackup();
  const Bytes patches = fixtures::LibraryDecoded(banks::BankType::Patch);
  const Bytes sequences = fixtures::LibraryDecoded(banks::BankType::WaveSequence);
  // Two banks times two kinds add four messages to the nine, 13 in all. The bank numbers must lead
  // to file names not yet taken, or the count of 14 files at the end would fall short.
  for (uint8_t bank : {uint8_t{3}, uint8_t{4}}) {
    const Bytes p = fixtures::Message(0x4C, patches, 1, true, bank);
    const Bytes q = fixtures::Message(0x54, sequences, 1, true, bank);
    backup.insert(backup.end(), p.begin(), p.end());
    backup.insert(backup.end(), q.begin(), q.end());
  }
  test::Place(sim, "FULL.SYX", backup);
  test::ChooseFirstFile(sim);
  EXPECT_FALSE(sim.RunCommand([](App& app) { screens::SplitCombinedBank(app); }));
  EXPECT_EQ(RowText(sim.screen, 4), MainRow({{25, "Filetype: Full backup, 13 messages"}}));
  EXPECT_EQ(RowText(sim.screen, 14), MainRow({{25, "Generated file: global.syx          "}}));
  // Rows 6 to 14 still hold nine names, and the row after them counts the rest: 13 - 9 = 4.
  EXPECT_EQ(RowText(sim.screen, 15), MainRow({{25, "and 4 more"}}));
  EXPECT_EQ(test::Listing(sim.Work()).size(), 14u);  // all 13 written, and the backup
}

}  // namespace
}  // namespace bw
