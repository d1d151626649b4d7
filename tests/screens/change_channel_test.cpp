// Change MIDI channel: the one byte rewritten, the entries refused, the kinds and formats refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "banks/sysex.h"
#include "support/bank_sim.h"
#include "screens/commands.h"
#include "screens/shell.h"

namespace bw {
namespace {

using banks::BankType;
using banks::ContainerFormat;
using fixtures::Bytes;
using test::RowColours;
using test::RowText;
using test::SimApp;

// Chooses the first file and types the entry; the final key is left out so the last screen stays.
bool ChangeChannel(SimApp& sim, std::string_view entry, ContainerFormat format = ContainerFormat::SYX) {
  // File choice and entry are queued before the command runs, because the command reads its input
  // from this script.
  test::ChooseFirstFile(sim);
  sim.input.Line(entry);
  return sim.RunCommand([&](App& app) {
    screens::SelectFormat(app, format);
    screens::ChangeChannelCommand(app);
  });
}

// The channel is stored counting from zero on top of 0x30, so 16 becomes 0x30 + 15 = 0x3F. The
// file starts on channel 1, byte 0x30, which the screen shows as 01.
TEST(ChangeChannel, SixteenOnChannelOneChangesExactlyOneByte) {
  SimApp sim;
  const Bytes before = fixtures::SyxFile(BankType::Patch);
  test::Place(sim, "PATCHES.SYX", before);
  EXPECT_FALSE(ChangeChannel(sim, "16"));
  Bytes expected = before;
  expected[2] = 0x3F;
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("PATCHES.SYX")), expected);
  const auto& s = sim.screen;
  EXPECT_EQ(RowText(s, 3, 5, 48), "                         Change MIDI Channel");
  EXPECT_EQ(RowColours(s, 3, 30, 30), "F1");
  EXPECT_EQ(RowText(s, 4, 26, 47), "File type : Patch Bank");
  EXPECT_EQ(RowText(s, 5), test::MainRow({{26, "Current MIDI Channel: 01"}}));
  EXPECT_EQ(RowText(s, 6), test::MainRow({{26, "New MIDI Channel    : 16"}}));
  EXPECT_EQ(RowColours(s, 5, 26, 59), test::Repeat("E1", 34));
  test::ExpectBox(s, "Done !                ", 11, 27);
  test::ExpectBox(s, "Hit a key to continue", 19, 26);
  EXPECT_EQ(s.BellCount(), 1);
}

TEST(ChangeChannel, PromptAndEcho) {
  SimApp sim;
  test::Place(sim, "PATCHES.SYX", fixtures::SyxFile(BankType::Patch));
  test::ChooseFirstFile(sim);
  // Type leaves out the Enter that Line adds, so the command is still waiting in the entry field
  // and its echo can be checked.
  sim.input.Type("16");
  EXPECT_FALSE(sim.RunCommand([](App& app) { screens::ChangeChannelCommand(app); }));
  const auto& s = sim.screen;
  EXPECT_EQ(RowText(s, 5, 25, 54), "Select file to change channel:");
  EXPECT_EQ(RowText(s, 14, 22, 56), "│ Insert new MIDI Channel :  16  │█");
  EXPECT_EQ(RowColours(s, 14, 24, 49), test::Repeat("71", 26));
  EXPECT_EQ(RowColours(s, 14, 50, 52), test::Repeat("E1", 3));
  EXPECT_EQ(RowText(s, 10, 4, 15), "PATCHES.SYX_");
}

// Leading spaces and zeros are accepted and the number is read as decimal: "016" gives channel 16
// and 0x3F, where an octal reading would give 14 and 0x3D. Here the final key is supplied, so the
// command returns and the saved page is back.
TEST(ChangeChannel, AcceptedEntriesAndTheByteEachWrites) {
  struct Case {
    const char* entry;
    uint8_t byte;
  };
  for (const Case& c : {Case{"1", 0x30}, Case{"05", 0x34}, Case{" 9", 0x38}, Case{"016", 0x3F}, Case{"10", 0x39}}) {
    SCOPED_TRACE(c.entry);
    SimApp sim;
    test::Place(sim, "P.SYX", fixtures::SyxFile(BankType::Performance));
    sim.input.Key(' ');
    test::ChooseFirstFile(sim);
    sim.input.Line(c.entry).Key(' ');
    ASSERT_TRUE(sim.RunCommand([](App& app) {
      app.input.PollKey();
      screens::ChangeChannelCommand(app);
    }));
    Bytes expected = fixtures::SyxFile(BankType::Performance);
    expected[2] = c.byte;
    EXPECT_EQ(fixtures::ReadBytes(sim.Work("P.SYX")), expected);
    EXPECT_TRUE(test::ShowsSavedPage(sim.screen));
  }
}

TEST(ChangeChannel, EntryShownAsTyped) {
  SimApp sim;
  test::Place(sim, "P.SYX", fixtures::SyxFile(BankType::WaveSequence));
  EXPECT_FALSE(ChangeChannel(sim, "05"));
  EXPECT_EQ(RowText(sim.screen, 6), test::MainRow({{26, "New MIDI Channel    : 05"}}));
  EXPECT_EQ(RowText(sim.screen, 4, 26, 55), "File type : Wave Sequence Bank");
}

// Covers both sides of the range (0 and 17), signs, letters and trailing characters. An entry of
// spaces alone is an error too, unlike the empty entry in the next test.
TEST(ChangeChannel, RefusedEntriesLeaveTheFileUntouched) {
  for (const char* entry : {"0", "17", "-3", "abc", "5x", "5.", "+5", "   "}) {
    SCOPED_TRACE(entry);
    SimApp sim;
    const Bytes before = fixtures::SyxFile(BankType::GlobalData);
    test::Place(sim, "G.SYX", before);
    EXPECT_FALSE(ChangeChannel(sim, entry));
    test::ExpectBox(sim.screen, "You must insert a 1 to 16 MIDI Channel number", 9, 13);
    test::ExpectBox(sim.screen, "Hit a key to continue", 14, 26);
    EXPECT_EQ(fixtures::ReadBytes(sim.Work("G.SYX")), before);
  }
}

// No key is queued to dismiss a box, so the true result shows that the command returned without
// putting one up.
TEST(ChangeChannel, EmptyEntryGoesBackWithoutAMessage) {
  SimApp sim;
  const Bytes before = fixtures::SyxFile(BankType::GlobalData);
  test::Place(sim, "G.SYX", before);
  EXPECT_TRUE(ChangeChannel(sim, ""));
  EXPECT_TRUE(test::ShowsSavedPage(sim.screen));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("G.SYX")), before);
}

// The synth takes each message on its own channel, so every message of the bank moves; a file
// of the same length whose second half is no Wavestation message keeps all but offset 2.
TEST(ChangeChannel, EveryMessageOfATwoMessageBankChanges) {
  struct Case {
    BankType type;
    size_t second;  // where the second message begins; 0 for a one-message bank
  };
  for (const Case& c : {Case{BankType::PerformanceMap, 521}, Case{BankType::GlobalData, 75},
                        Case{BankType::MultimodeSetup, 2761}, Case{BankType::Scales, 0}}) {
    SCOPED_TRACE(banks::ShortName(c.type));
    for (bool foreign : {false, true}) {
      SimApp sim;
      fixtures::DumpOptions o;
      // Channel 4 rather than the default, so that the old channel shown, 04, must have come from
      // the file.
      o.channel = 4;
      Bytes before = fixtures::SyxFile(c.type, o);
      // Overwrites the first byte of the second message, so a SysEx message no longer starts there
      // while the file length, and with it the recognised type, stays the same.
      if (foreign && c.second != 0) before[c.second] = 0x00;
      test::Place(sim, "B.SYX", before);
      EXPECT_FALSE(ChangeChannel(sim, "11"));
      Bytes expected = before;
      expected[2] = 0x3A;
      // The channel byte is at offset 2 of each message. For the performance map the second
      // message begins at 521, so byte 523 changes as well; 11 is written as 0x30 + 10 = 0x3A.
      if (c.second != 0 && !foreign) expected[c.second + 2] = 0x3A;
      EXPECT_EQ(fixtures::ReadBytes(sim.Work("B.SYX")), expected) << (foreign ? "foreign second half" : "");
      EXPECT_EQ(RowText(sim.screen, 5, 26, 49), "Current MIDI Channel: 04");
      const std::string line = "File type : " + std::string(banks::ShortName(c.type));
      // The last column is inclusive, so a line of n characters from column 26 ends at 25 + n.
      EXPECT_EQ(RowText(sim.screen, 4, 26, 25 + static_cast<int>(line.size())), line);
    }
  }
}

// The byte is written into the file itself: another user's file keeps its owner, mode, inode and
// hard links when root changes it, and a link leads to the file it names.
TEST(ChangeChannel, TheFileIsRewrittenInPlace) {
  SimApp sim;
  const Bytes before = fixtures::SyxFile(BankType::Patch);
  test::Place(sim, "P.SYX", before);
  const std::string path = sim.Work("P.SYX");
  // Giving a file to another owner takes root's privileges; without them the test stops here.
  ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  // The second name goes outside the work directory, so that the listing at the end can demand
  // P.SYX and nothing else, including no temporary file.
  ASSERT_EQ(::link(path.c_str(), (sim.Work("..") + "/hard.bin").c_str()), 0);
  struct stat was {};
  ASSERT_EQ(::stat(path.c_str(), &was), 0);
  EXPECT_FALSE(ChangeChannel(sim, "9"));
  struct stat now {};
  ASSERT_EQ(::stat(path.c_str(), &now), 0);
  // Writing a new file and renaming it over the old one would give a new inode and leave hard.bin
  // with the old bytes and a link count of 1. The same inode, two links and the new byte read
  // through hard.bin rule that out.
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_EQ(now.st_nlink, 2u);
  EXPECT_EQ(now.st_uid, 1234u);
  EXPECT_EQ(now.st_gid, 5678u);
  EXPECT_EQ(now.st_mode & 07777, 0664u);
  Bytes expected = before;
  expected[2] = 0x38;
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("../hard.bin")), expected);
  EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{"P.SYX"}));
}

// A file another program holds locked longer than the wait is left as it is, and said so.
TEST(ChangeChannel, ABusyFileIsSaidSoAndLeftAlone) {
  SimApp sim;
  const Bytes before = fixtures::SyxFile(BankType::Patch);
  test::Place(sim, "P.SYX", before);
  platform::Files other;
  // Taken through a second Files object to stand for the other program. The lock must be held
  // while the command runs, so held has to outlive the call.
  const platform::Files::Lock held = other.LockForWriting({sim.Work("P.SYX")});
  // Shortens the wait to keep the test quick; the message reports this same value as 0.1 s.
  sim.files.lockWait = std::chrono::milliseconds(100);
  EXPECT_FALSE(ChangeChannel(sim, "9"));
  EXPECT_NE(RowText(sim.screen, 5).find("P.SYX: busy, another program is writing it (waited 0.1 s);"),
            std::string::npos)
      << RowText(sim.screen, 5);
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("P.SYX")), before);
}

// Channel bytes run from 0x30 to 0x3F, so 0x50 has no channel to show. That does not stop the
// change: the new channel 2 is still written, as 0x31.
TEST(ChangeChannel, OldByteOutsideTheChannelsShowsNotAvailable) {
  SimApp sim;
  Bytes bank = fixtures::SyxFile(BankType::Patch);
  bank[2] = 0x50;
  test::Place(sim, "P.SYX", bank);
  EXPECT_FALSE(ChangeChannel(sim, "2"));
  EXPECT_EQ(RowText(sim.screen, 5), test::MainRow({{26, "Current MIDI Channel: N/A"}}));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("P.SYX"))[2], 0x31);
}

// Every Wavestation message of a combined bank and of a full backup moves to the new channel;
// nothing else changes.
TEST(ChangeChannel, EveryMessageOfACombinedBankAndABackupChanges) {
  struct Case {
    Bytes bytes;
    const char* fileType;
  };
  for (const Case& c : {Case{fixtures::LibraryCombined(), "File type : Seq + Prf + Ptc Bank"},
                        Case{fixtures::FullBackup(), "File type : Full backup, 9 messages"}}) {
    SCOPED_TRACE(c.fileType);
    SimApp sim;
    test::Place(sim, "C.SYX", c.bytes);
    EXPECT_FALSE(ChangeChannel(sim, "5"));
    Bytes expected = c.bytes;
    // The offsets come from walking the original bytes, and just the byte at offset 2 of each
    // message is altered in the copy. Comparing the whole file then catches a message that was
    // missed as well as a byte changed elsewhere.
    for (const banks::SysexMessage& m : banks::WalkSysex(c.bytes, 0).messages) expected[m.offset + 2] = 0x34;
    EXPECT_EQ(fixtures::ReadBytes(sim.Work("C.SYX")), expected);
    EXPECT_EQ(RowText(sim.screen, 4, 26, 25 + static_cast<int>(std::string_view(c.fileType).size())), c.fileType);
    EXPECT_EQ(RowText(sim.screen, 5), test::MainRow({{26, "Current MIDI Channel: 01"}}));
    test::ExpectBox(sim.screen, "Done !                ", 11, 27);
  }
}

// One file has the exact length of a combined bank but holds no SysEx message, so length alone
// must not be enough. The other has 1000 bytes, a length that is not recognised.
TEST(ChangeChannel, UnknownLengthsAndAForeignCombinedLengthAreNotRecognised) {
  Bytes odd(1000, 0x30);
  Bytes foreign(banks::kCombinedLength, 0x30);
  for (const Bytes& bytes : {foreign, odd}) {
    SimApp sim;
    test::Place(sim, "C.SYX", bytes);
    EXPECT_FALSE(ChangeChannel(sim, "3"));
    test::ExpectBox(sim.screen, "Not recognizabled file!", 11, 27);
    EXPECT_EQ(fixtures::ReadBytes(sim.Work("C.SYX")), bytes);
    // The row that would show the current channel is blank, so the refusal comes before any
    // channel is displayed.
    EXPECT_EQ(RowText(sim.screen, 5, 24, 55), std::string(32, ' '));
  }
}

// No file is placed and no input queued, since the refusal must come first. The blank cells in row
// 7 show that no file list was drawn.
TEST(ChangeChannel, OtherFormatsAreRefusedBeforeAnyFileIsChosen) {
  for (ContainerFormat format : {ContainerFormat::SX, ContainerFormat::BLK, ContainerFormat::XOR}) {
    SimApp sim;
    EXPECT_FALSE(sim.RunCommand([&](App& app) {
      screens::SelectFormat(app, format);
      screens::ChangeChannelCommand(app);
    }));
    test::ExpectBox(sim.screen, "You can't change MIDI Channel to selected file format    ", 9, 13);
    test::ExpectBox(sim.screen, "Hit a key to continue", 16, 26);
    EXPECT_EQ(RowText(sim.screen, 7, 3, 12), std::string(10, ' '));
    EXPECT_EQ(sim.input.MouseReads(), 1);  // the prompt's own look: no file was asked for
  }
}

}  // namespace
}  // namespace bw
