// Extract Single, Insert Single and Move to Bank on the simulated platform: the files written,
// byte for byte, and the refusals that write nothing.
#include <gtest/gtest.h>

#include "banks/library.h"
#include "banks/references.h"
#include "screens/commands.h"
#include "support/library_sim.h"
#include "support/screen_expect.h"

namespace bw {
namespace {

using fixtures::Bytes;
using test::SimApp;
namespace keys = platform::keys;

// Drives the Library commands end to end. A run queues the keys or clicks that pick a command, a
// file and a sound or bank, lets the simulated program read them until the script is used up, then
// compares screen text and file bytes with what was there before. Each fixture keeps one simulated
// program whose home directory holds the files between runs, so a test can stop at the confirm box
// first and repeat the command with OK. Sounds are counted from 0 but named from 1, so slot 7
// holds PATCH 08.
class LibrarySingle : public testing::Test {
 protected:
  // The body runs after both members are built, so original already has its bytes although it is
  // declared last.
  LibrarySingle() { fixtures::WriteBytes(sim.Home("BANK.SYX"), original); }
  Bytes Read(const std::string& name) { return fixtures::ReadBytes(sim.Home(name)); }
  void Extract(int sound, const std::string& typed) {
    // The old script is dropped first, or input left over from an earlier run would be read by
    // this one.
    sim.input = {};
    test::LibraryItemByKeys(sim, "Extract Single");
    test::FileByKeys(sim, 0);
    test::SoundByKeys(sim, sound);
    sim.input.Line(typed);
    // Run gives false when the script runs out with the program still going, and true when the
    // program has ended.
    EXPECT_FALSE(sim.Run());
  }
  // Inserts the k-th file of the selector into sound n of BANK.SYX, pressing OK when ok.
  void Insert(int sound, int k, bool ok) {
    sim.input = {};
    test::LibraryItemByKeys(sim, "Insert Single");
    test::FileByKeys(sim, 0);
    test::SoundByKeys(sim, sound);
    test::FileByKeys(sim, k);
    // Without this Enter the run ends at the confirm box, or at the refusal shown in its place.
    if (ok) sim.input.Key(keys::kEnter);
    EXPECT_FALSE(sim.Run());
  }

  SimApp sim;
  const Bytes original = fixtures::LibraryCombined();
};

TEST_F(LibrarySingle, ExtractThenInsertIntoTheSameSlotGivesTheSameFileAndIntoAnotherOnlyThatRecord) {
  Extract(3, "P3");
  EXPECT_EQ(test::RowText(sim.screen, 5, 26, 47), "Generated file: P3.syx");
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);
  const Bytes single = Read("P3.syx");
  // 861 is 7 header bytes, 852 nibbles for the 426 bytes of a patch record, and 2 closing bytes.
  ASSERT_EQ(single.size(), 861u);
  EXPECT_EQ(single[4], 0x40);
  const std::optional<banks::DecodedMessage> decoded = banks::DecodeMessage(single);
  ASSERT_TRUE(decoded);
  banks::Library library = banks::ReadLibrary(original, 0);
  // This is a view into the bank's decoded data, so library has to outlive the comparison below.
  const auto patch3 = library.banks[0].Data().subspan(banks::RecordOffset(banks::SoundKind::Patch, 3), banks::kPatchRecordLength);
  EXPECT_EQ(decoded->data, Bytes(patch3.begin(), patch3.end()));
  EXPECT_EQ(Read("BANK.SYX"), original);

  // BANK.SYX is file 0 in the selector and P3.syx file 1. Putting the record back where it came
  // from must reproduce the whole file, checksum included.
  Insert(3, 1, true);
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);
  EXPECT_EQ(Read("BANK.SYX"), original);

  Insert(7, 1, false);  // the confirm box first, nothing written yet
  // Columns 5 to 76 are 72 cells: 27 characters of text and 45 blanks, so anything left over on
  // the row would fail.
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 76), "Insert Single into BANK.SYX" + std::string(45, ' '));
  EXPECT_EQ(test::RowText(sim.screen, 6, 5, 76),
            "RAM1:patch:7: \"PATCH 08\" is replaced by \"PATCH 04\" from P3.syx" + std::string(10, ' '));
  EXPECT_EQ(Read("BANK.SYX"), original);
  Insert(7, 1, true);
  // The file stores each byte as two nibbles, hence twice the decoded length. Two stretches may
  // differ from the original: the nibbles of record 7 and the checksum of the patch bank.
  const size_t record = 2 * banks::kPatchRecordLength;
  test::ExpectOnlyChanged(original, Read("BANK.SYX"), test::PatchNibbles(7), record, test::PatchChecksum());
  EXPECT_EQ(test::Range(Read("BANK.SYX"), test::PatchNibbles(7), record),
            test::Range(original, test::PatchNibbles(3), record));
}

TEST_F(LibrarySingle, RefusalsWriteNothing) {
  // A wave sequence has no single dump.
  sim.input = {};
  test::LibraryItemByKeys(sim, "Extract Single");
  test::FileByKeys(sim, 0);
  // PgUp on the first bank wraps round to the last, the wave sequences. No file name is queued,
  // because the refusal comes before one is asked for.
  sim.input.Extended(keys::kPgUp);
  test::SoundByKeys(sim, 2);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 72), "A wave sequence has no single dump; only patches and performances do");
  test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);

  // The output may not be the bank file itself.
  Extract(3, "BANK.SYX");
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 68), "The output would replace the bank file itself; type another name");
  // No run so far may have touched the bank, so this also covers the wave sequence refusal above.
  EXPECT_EQ(Read("BANK.SYX"), original);

  // A file that is not a single dump of the slot's kind.
  fixtures::WriteBytes(sim.Home("OTHER.SYX"), fixtures::LibraryBank(banks::BankType::Patch));
  // OTHER.SYX holds a whole patch bank: the right kind of sound, but not a single dump.
  Insert(3, 1, false);
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 59), "OTHER.SYX: not a single patch dump (type 40, 861 bytes)");
  EXPECT_EQ(Read("BANK.SYX"), original);
}

class LibraryMove : public testing::Test {
 protected:
  // Each Right steps one button on from the starting one, so button 1 is RAM2. The first Enter
  // takes the bank, the second answers the confirm box.
  void Move(int button, bool ok) {
    sim.input = {};
    test::LibraryItemByKeys(sim, "Move to Bank");
    test::FileByKeys(sim, 0);
    for (int i = 0; i < button; ++i) sim.input.Extended(keys::kRight);
    sim.input.Key(keys::kEnter);
    if (ok) sim.input.Key(keys::kEnter);
    EXPECT_FALSE(sim.Run());
  }
  SimApp sim;
};

TEST_F(LibraryMove, TheBankBytesAndTheReferencesIntoTheMovedBanksChange) {
  const Bytes original = fixtures::LibraryCombined();
  fixtures::WriteBytes(sim.Home("BANK.SYX"), original);
  Move(1, false);  // RAM2
  EXPECT_EQ(test::RowText(sim.screen, 6, 5, 76).substr(0, 46), "BANK.SYX: moved from RAM1 to RAM2, 3 bank mess");
  EXPECT_EQ(fixtures::ReadBytes(sim.Home("BANK.SYX")), original);
  Move(1, true);
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);
  const Bytes moved = fixtures::ReadBytes(sim.Home("BANK.SYX"));
  EXPECT_TRUE(fixtures::MessagesValid(moved));
  const banks::Library library = banks::ReadLibrary(moved, 0);
  ASSERT_EQ(library.banks.size(), 3u);
  // Header byte 5 names the memory bank, and it has to change in all three messages: patches,
  // performances and wave sequences.
  for (const banks::HeldBank& b : library.banks) EXPECT_EQ(b.message.header[5], banks::kRam2);
  // Perf 3 part 1 played RAM1 patch 3 of this file: now RAM2; its ROM part stays on ROM.
  const banks::HeldBank* perfs = library.Find(banks::SoundKind::Performance, banks::kRam2);
  ASSERT_NE(perfs, nullptr);
  const auto parts = banks::DecodePerformance(perfs->Data().subspan(banks::RecordOffset(banks::SoundKind::Performance, 3),
                                                                    banks::kPerformanceRecordLength)).parts;
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].bank, banks::kRam2);
  EXPECT_EQ(parts[1].bank, banks::kRom);
}

TEST_F(LibraryMove, TheMouseChoosesTheBankAndAbortWritesNothing) {
  const Bytes original = fixtures::LibraryCombined();
  fixtures::WriteBytes(sim.Home("BANK.SYX"), original);
  const auto byMouse = [&](int okOrAbortColumn) {
    sim.input = {};
    test::LibraryItemByMouse(sim, "Move to Bank");
    test::FileByMouse(sim, 0);
    sim.input.Press(14, 58).Release(14, 58);  // CARD
    sim.input.Press(20, okOrAbortColumn).Release(20, okOrAbortColumn);
    EXPECT_FALSE(sim.Run());
  };
  // Abort runs first, so that OK then starts from the same unmoved file.
  byMouse(45);  // Abort
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), test::MainText()));
  EXPECT_EQ(fixtures::ReadBytes(sim.Home("BANK.SYX")), original);
  byMouse(28);  // OK
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);
  for (const banks::HeldBank& b : banks::ReadLibrary(fixtures::ReadBytes(sim.Home("BANK.SYX")), 0).banks)
    EXPECT_EQ(b.message.header[5], banks::kCard);
}

TEST_F(LibraryMove, ABackupIsRefusedAndESCLeavesTheFile) {
  const Bytes backup = fixtures::FullBackup();
  fixtures::WriteBytes(sim.Home("FULL.SYX"), backup);
  // The Enter queued by Move is used up on the bank buttons. The refusal follows it, so its box is
  // still waiting for a key when the script ends.
  Move(0, false);
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 76).substr(0, 58), "FULL.SYX: holds banks of 2 memory banks; split it and move");
  test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);
  sim.input = {};
  test::LibraryItemByKeys(sim, "Move to Bank");
  test::FileByKeys(sim, 0);
  sim.input.Key(keys::kEsc);
  EXPECT_FALSE(sim.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), test::MainText()));
  EXPECT_EQ(fixtures::ReadBytes(sim.Home("FULL.SYX")), backup);
}

// A software RAM file is refused before any bank is asked for: it has no memory bank to move.
TEST_F(LibraryMove, ASoftwareRamFileIsRefused) {
  const Bytes wsram = fixtures::WsramFile();
  fixtures::WriteBytes(sim.Home("RAM1.WSRAM"), wsram);
  // Up on the first row of the Select menu wraps to the last. The selector starts out on .SYX, so
  // the file type has to be changed before the file can be picked as number 0.
  sim.input.Extended(test::kAltS).Extended(keys::kUp).Key(keys::kEnter);  // .WSR, the last row
  test::LibraryItemByKeys(sim, "Move to Bank");
  test::FileByKeys(sim, 0);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 76).substr(0, 64),
            "RAM1.WSRAM: a software RAM file has no memory bank to move to; c");
  test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);
  EXPECT_EQ(fixtures::ReadBytes(sim.Home("RAM1.WSRAM")), wsram);
}

}  // namespace
}  // namespace bw
