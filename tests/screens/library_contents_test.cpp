// The Library menu and its Contents screen on the simulated platform, by keys and by mouse.
#include <gtest/gtest.h>

#include <filesystem>

#include "banks/records.h"
#include "banks/references.h"
#include "screens/commands.h"
#include "support/library_sim.h"
#include "support/screen_expect.h"

namespace bw {
namespace {

using test::SimApp;
namespace keys = platform::keys;

// What a run left on the screen, one entry per row from the top: row 1 is index 0. Both lists are
// taken at the same moment, so text[n] and colours[n] describe one row.
struct Shown {
  std::vector<std::string> text;
  std::vector<std::string> colours;
};

// The whole program with files in its home (the folder it starts in), run until the script ends.
Shown After(const std::vector<std::pair<std::string, fixtures::Bytes>>& files, const std::function<void(SimApp&)>& script) {
  // The files are written before the script, and the script only queues input; nothing happens on
  // the screen until Run. The rows are copied out at the end because the simulated program goes
  // away with this function.
  SimApp sim;
  for (const auto& [name, bytes] : files) fixtures::WriteBytes(sim.Home(name), bytes);
  script(sim);
  EXPECT_FALSE(sim.Run());
  return {test::TextRows(sim.screen), test::ColourRows(sim.screen)};
}

TEST(LibraryMenu, AltLAndThePointerOpenItAtColumn37WithTheFileMenusLook) {
  const Shown byKey = After({}, [](SimApp& sim) { sim.input.Extended(test::kAltL); });
  // Row first, then column. The press opens the menu with no item highlighted, which is where it
  // differs from Alt-L below.
  const Shown byMouse = After({}, [](SimApp& sim) { sim.input.Press(1, 37); });
  // Laid over the main screen from row 2 on: the top border, the 13 items in rows 3 to 15 and the
  // bottom border in row 16.
  const std::vector<std::string> text = test::Over(test::MainText(test::kSimHome), 2, {
      "┌───────────────────────────────────╒════════════════════╕─────────────────────┐",
      "│                                   │Contents            │                     │",
      "│                                   │Edit Sound          │                     │",
      "│                                   │Copy Sound          │                     │",
      "│                                   │Swap Sounds         │                     │",
      "│                                   │Rename Sound        │                     │",
      "│                                   │Extract Single      │                     │",
      "│                                   │Insert Single       │                     │",
      "│                                   │Move to Bank        │                     │",
      "│                                   │Compare             │                     │",
      "│                                   │Receive SYSEX       │                     │",
      "│                                   │Find Sound          │                     │",
      "│                                   │Index Folder        │                     │",
      "│                                   │New Bank from Marked│                     │",
      "│                                   ╘════════════════════╛                     │",
  });
  std::vector<std::string> colours = test::MainColourSpecs();
  // A run is a colour and how many columns it covers, one if no count is given, and a row's runs
  // add up to 80: 36 + 22 + 22 here. The first digit is the foreground and the second the
  // background.
  colours[1] = "71*36 47*22 71*22";
  for (int row = 3; row <= 15; ++row) colours[static_cast<size_t>(row - 1)] = "71*36 47 07*20 47 00 71*21";
  // The 00 runs are the menu's shadow. It lies one column to the right and one row down, so row 17
  // has 37 columns before it where the menu has 36.
  colours[15] = "71*36 47*22 00 71*21";
  colours[16] = "71*37 00*22 71*21";
  // The pointer's screen is compared first, because colours[2] is then changed to the highlighted
  // row that only the keyboard's screen has. The highlight swaps the item's two digits, 07 to 70.
  EXPECT_TRUE(test::ScreenIs(byMouse.text, text));
  EXPECT_TRUE(test::ScreenIs(byMouse.colours, test::RunRows(colours)));
  // The keyboard opens it with the first item highlighted.
  colours[2] = "71*36 47 70*20 47 00 71*21";
  EXPECT_TRUE(test::ScreenIs(byKey.text, text));
  EXPECT_TRUE(test::ScreenIs(byKey.colours, test::RunRows(colours)));
}

const std::vector<std::string>& PerformanceBankText() {
  // Built once and shared by the keys test and the mouse test, which have to end on the same
  // screen. The 50 performances run down columns of 13, so three columns are full and the fourth
  // holds 11. Slots count from 0 and names from 1: slot 14 is PERF 15.
  static const std::vector<std::string> rows = {
      "File        Select      Configure   Library             Table     Note  F1=Info ",
      "┌──────────────────────────────────────────────────────────────────────────────┐",
      "│ Contents                                                                     │",
      "│ Performance bank RAM1   bank 2 of 3   BANK.SYX                               │",
      "│  0 PERF 01         13 PERF 14         26 PERF 27         39 PERF 40          │",
      "│  1 PERF 02         14 PERF 15         27 PERF 28         40 PERF 41          │",
      "│  2 PERF 03         15 PERF 16         28 PERF 29         41 PERF 42          │",
      "│  3 PERF 04         16 PERF 17         29 PERF 30         42 PERF 43          │",
      "│  4 PERF 05         17 PERF 18         30 PERF 31         43 PERF 44          │",
      "│  5 PERF 06         18 PERF 19         31 PERF 32         44 PERF 45          │",
      "│  6 PERF 07         19 PERF 20         32 PERF 33         45 PERF 46          │",
      "│  7 PERF 08         20 PERF 21         33 PERF 34         46 PERF 47          │",
      "│  8 PERF 09         21 PERF 22         34 PERF 35         47 PERF 48          │",
      "│  9 PERF 10         22 PERF 23         35 PERF 36         48 PERF 49          │",
      "│ 10 PERF 11         23 PERF 24         36 PERF 37         49 PERF 50          │",
      "│ 11 PERF 12         24 PERF 25         37 PERF 38                             │",
      "│ 12 PERF 13         25 PERF 26         38 PERF 39                             │",
      "│ RAM1:perf:14  \"PERF 15\"  series                                              │",
      "│ part 1: RAM1 14 PATCH 15                                                     │",
      "│ FX1: Reverse Gate                                                            │",
      "│ FX2: Medium Hall                                                             │",
      "│                                                                              │",
      "│                                                                              │",
      test::FrameBottom(test::kSimHome),
      " PgDn:bank Enter:edit a:audition w:store Space:mark c:copy n:new bank ESC:close ",
  };
  return rows;
}

std::vector<std::string> PerformanceBankColours() {
  // Begins with 25 rows in the plain colour and replaces those that differ. The index is the row
  // less one, so runs[2] is row 3.
  std::vector<std::string> runs(25, "71*80");
  runs[0] = "07*80";
  runs[2] = "71*2 F1*8 71*70";
  runs[3] = "71*2 E1*76 71*2";
  // Rows 5 to 15 have sounds in four columns. Rows 16 and 17 have three, as the last column ends
  // after 11 sounds, and their final run grows from 18 to 37 to keep the row at 80.
  for (int row = 5; row <= 17; ++row)
    runs[static_cast<size_t>(row - 1)] = row <= 15 ? "71*2 E1*3 71*16 E1*3 71*16 E1*3 71*16 E1*3 71*18"
                                                    : "71*2 E1*3 71*16 E1*3 71*16 E1*3 71*37";
  // Has to follow the loop, which would otherwise put the plain row back. Slot 14 is 13 + 1:
  // second column, second row, hence row 6 and index 5. The highlight covers number and name as
  // one run of 18.
  runs[5] = "71*2 E1*3 71*16 17*18 71 E1*3 71*16 E1*3 71*18";  // sound 14 highlighted
  runs[17] = "71*2 F1*76 71*2";
  // The references of the sound have two halves of 37 columns with one between them: 2 + 37 + 1 +
  // 37 + 3 = 80.
  for (int row = 19; row <= 23; ++row) runs[static_cast<size_t>(row - 1)] = "71*2 B1*37 71 B1*37 71*3";
  runs[24] = "70*80";
  return test::RunRows(runs);
}

TEST(LibraryContents, KeysTurnToTheNextBankAndMoveOntoASoundShowingItsReferences) {
  const Shown got = After({{"BANK.SYX", fixtures::LibraryCombined()}}, [](SimApp& sim) {
    test::LibraryItemByKeys(sim, "Contents");
    test::FileByKeys(sim, 0);
    // The screen opens on slot 0 of the patch bank. PgDn turns to the performances, Down goes to
    // slot 1, and Right crosses one column of 13 to slot 14.
    sim.input.Extended(keys::kPgDn).Extended(keys::kDown).Extended(keys::kRight);
  });
  EXPECT_TRUE(test::ScreenIs(got.text, PerformanceBankText()));
  EXPECT_TRUE(test::ScreenIs(got.colours, PerformanceBankColours()));
}

TEST(LibraryContents, TheMouseGivesTheSameScreen) {
  const Shown got = After({{"BANK.SYX", fixtures::LibraryCombined()}}, [](SimApp& sim) {
    test::LibraryItemByMouse(sim, "Contents");
    test::FileByMouse(sim, 0);
    // A click on the bank's line in row 4 turns to the next bank, as PgDn does. The second click
    // lands five columns into the cell of sound 14, on its name rather than its number.
    sim.input.Click(4, 10).Click(test::SoundRow(14), test::SoundColumn(14) + 5);
  });
  EXPECT_TRUE(test::ScreenIs(got.text, PerformanceBankText()));
  EXPECT_TRUE(test::ScreenIs(got.colours, PerformanceBankColours()));
}

TEST(LibraryContents, EscAndTheRightButtonCloseToTheMainScreen) {
  for (bool esc : {true, false}) {
    SCOPED_TRACE(esc ? "ESC" : "right button");
    const Shown got = After({{"BANK.SYX", fixtures::LibraryCombined()}}, [&](SimApp& sim) {
      test::LibraryItemByKeys(sim, "Contents");
      test::FileByKeys(sim, 0);
      // Moves off the first sound before closing, so both ways out are tried from a screen that
      // has already been redrawn.
      sim.input.Extended(keys::kDown);
      if (esc) sim.input.Key(keys::kEsc);
      else sim.input.Release(10, 10).Release(10, 10).RightPress(10, 10).Release(10, 10);
    });
    // The whole main screen is compared, text and colours, so a row that Contents left behind
    // would show.
    EXPECT_TRUE(test::ScreenIs(got.text, test::MainText(test::kSimHome)));
    EXPECT_TRUE(test::ScreenIs(got.colours, test::RunRows(test::MainColourSpecs())));
  }
}

TEST(LibraryContents, ABackupTurnsThroughItsFiveSoundBanksBothWays) {
  struct Case {
    std::vector<uint8_t> scans;
    const char* bankLine;
  };
  // The backup has nine messages, but multi, scales, map and global are no sound banks, which
  // leaves five to turn through. The turning goes round at the ends: PgUp on bank 1 gives bank 5,
  // and PgDn from there gives bank 1 again.
  const Case cases[] = {
      {{}, "Performance bank RAM1   bank 1 of 5   FULL.SYX"},
      {{keys::kPgDn}, "Performance bank RAM2   bank 2 of 5   FULL.SYX"},
      {{keys::kPgDn, keys::kPgDn, keys::kPgDn}, "Patch bank RAM2   bank 4 of 5   FULL.SYX"},
      {{keys::kPgUp}, "Wave sequence bank RAM1   bank 5 of 5   FULL.SYX"},
      {{keys::kPgUp, keys::kPgDn}, "Performance bank RAM1   bank 1 of 5   FULL.SYX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bankLine);
    const Shown got = After({{"FULL.SYX", fixtures::FullBackup()}}, [&](SimApp& sim) {
      test::LibraryItemByKeys(sim, "Contents");
      test::FileByKeys(sim, 0);
      for (uint8_t scan : c.scans) sim.input.Extended(scan);
    });
    // Filled to 76 columns; with the frame and a blank on either side that makes the 80 of the
    // row.
    std::string line = c.bankLine;
    line.resize(76, ' ');
    EXPECT_EQ(got.text[3], "│ " + line + " │");
  }
}

TEST(LibraryContents, ALongSequenceShowsNineStepsAndHowManyMore) {
  // The sequence bank is changed while still decoded and only then wrapped into a message, so the
  // message is made from the changed block.
  fixtures::Bytes block = fixtures::LibraryDecoded(banks::BankType::WaveSequence);
  std::vector<uint16_t> slots, waves;
  // Twelve steps in slots 300 to 311, with stored wave numbers 40 to 51. The screen gives a number
  // 32 lower: 40 is shown as wave 8, and 45, the sixth, as wave 13.
  for (uint16_t k = 0; k < 12; ++k) {
    slots.push_back(static_cast<uint16_t>(300 + k));
    waves.push_back(static_cast<uint16_t>(40 + k));
  }
  fixtures::PutSequence(block, 20, slots, waves, "LONG");
  const fixtures::Bytes file = fixtures::Message(banks::kSequenceBankType, block, 1, true, banks::kRam1);
  const Shown got = After({{"SEQ.SYX", file}}, [](SimApp& sim) {
    test::LibraryItemByKeys(sim, "Contents");
    test::FileByKeys(sim, 0);
    // Right goes from slot 0 to 13, and seven times Down reaches 20, the slot the long sequence
    // was put in.
    sim.input.Extended(keys::kRight).Extended(keys::kDown).Extended(keys::kDown)
        .Extended(keys::kDown).Extended(keys::kDown).Extended(keys::kDown).Extended(keys::kDown).Extended(keys::kDown);
  });
  EXPECT_EQ(got.text[17], test::MainRow({{3, "RAM1:seq:20  \"LONG\"  12 steps, loop 1-12 off"}}));
  // Five rows of two halves give ten places. The steps run down the left half and then the right,
  // so step 5 ends the left and step 6 heads the right. The tenth place is needed for the count,
  // which leaves nine steps and 12 - 9 = 3 more. The first and last of these rows are enough to
  // show it.
  EXPECT_EQ(test::Joined({got.text[18], got.text[22]}),
            test::Joined({test::MainRow({{3, "step 1: wave 8 CLAV_DSM"}, {41, "step 6: wave 13 PipeOrg2"}}),
                          test::MainRow({{3, "step 5: wave 12 PipeOrg1"}, {41, "and 3 more"}})}));
}

// A reference too long for half a row takes the whole width, so its mark is never cut; the
// others keep their halves in reading order. One the original model cannot play is light red.
TEST(LibraryContents, AReferenceTheOriginalModelCannotPlayIsMarkedInLightRedAcrossTheWidth) {
  const Shown got = After({{"BANK.SYX", fixtures::LibraryCombined()}}, [](SimApp& sim) {
    test::LibraryItemByKeys(sim, "Contents");
    test::FileByKeys(sim, 0);
    sim.input.Extended(keys::kDown).Extended(keys::kDown);  // patch 2, a quad: B plays an expansion wave
  });
  // Rows 19 to 23, the end of the range being exclusive. A stands alone, since B after it needs a
  // whole row; C and D then share one, and two rows stay empty.
  EXPECT_EQ(test::Joined({got.text.begin() + 18, got.text.begin() + 23}),
            test::Joined({test::MainRow({{3, "A: wave 2 EP Tine"}}),
                          test::MainRow({{3, "B: expansion wave 367 Crickets [expansion wave (EX and A/D only)]"}}),
                          test::MainRow({{3, "C: ROM 3 ResXwav"}, {41, "D: wave 8 CLAV_DSM"}}), test::MainRow(),
                          test::MainRow()}));
  // B's row is a single run of 75 columns, the two halves and the gap between them, in C1, light
  // red on the same background. The other rows keep their two halves, even where they are empty.
  EXPECT_EQ(test::Joined({got.colours.begin() + 18, got.colours.begin() + 23}),
            test::Joined(test::RunRows({"71*2 B1*37 71 B1*37 71*3", "71*2 C1*75 71*3", "71*2 B1*37 71 B1*37 71*3",
                                        "71*2 B1*37 71 B1*37 71*3", "71*2 B1*37 71 B1*37 71*3"})));
}

TEST(LibraryContents, AFileWithoutSoundBanksIsNotRecognised) {
  SimApp sim;
  // A hundred bytes of 0x11 hold no F0, so there is no message to find in them.
  fixtures::WriteBytes(sim.Home("JUNK.SYX"), fixtures::Bytes(100, 0x11));
  test::LibraryItemByKeys(sim, "Contents");
  test::FileByKeys(sim, 0);
  EXPECT_FALSE(sim.Run());
  test::ExpectBox(sim.screen, "Not recognizabled file!", 11, 27);
  test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);
}

TEST(LibraryContents, AFileFarLargerThanASynthsMemoryIsRefusedUnread) {
  SimApp sim;
  // The file begins as a good combined bank and is then stretched, so its size is the reason left
  // for refusing it.
  fixtures::WriteBytes(sim.Home("BIG.SYX"), fixtures::LibraryCombined());
  // The constant is unsigned long long because 5 << 30, which is 5368709120, does not fit in a
  // 32-bit int.
  std::filesystem::resize_file(sim.Home("BIG.SYX"), 5ull << 30);  // sparse: nothing is on disk
  test::LibraryItemByKeys(sim, "Contents");
  test::FileByKeys(sim, 0);
  EXPECT_FALSE(sim.Run());
  // Columns 5 to 76 are 72 characters. The message has 71, and the added blank fills the last. The
  // limit it names, 16777216, is 16 MiB.
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 76),
            "BIG.SYX: too large for the Library (5368709120 bytes; at most 16777216)" + std::string(1, ' '));
  test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);
}

}  // namespace
}  // namespace bw
