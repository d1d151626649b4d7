// The Library menu's screens: Contents by keys and by mouse, Rename Sound, Compare.
#include <gtest/gtest.h>

#include "banks/library.h"
#include "fixtures/wavestation.h"
#include "screens/commands.h"
#include "screens/shell.h"
#include "support/bank_sim.h"
#include "support/screen_expect.h"

namespace bw {
namespace {

namespace keys = platform::keys;
using fixtures::BankType;
using fixtures::Bytes;
using test::RowColours;
using test::RowText;
using test::SimApp;

// Runs a Library command on the file chosen first in the selector, the left button let go after.
bool RunLibrary(SimApp& sim, void (*command)(App&), const std::function<void()>& script) {
  // Input is read in the order it is queued, so the file choice has to come before the command's
  // own script. A second call on the same sim starts the command afresh, on the first bank.
  test::ChooseFirstFile(sim);
  sim.input.Release(10, 4);
  script();
  // True means the command came back by itself; false means the script ran out while its screen
  // was still up.
  return sim.RunCommand([&](App& app) { command(app); });
}

std::string Row(std::string text) {
  // Pads with blanks to the full row. The length is counted in bytes, so this suits plain ASCII
  // text; the ruled line of box characters is built with Rep instead.
  text.resize(80, ' ');
  return text;
}

TEST(LibraryScreen, ContentsByKeysShowsOneBankAndTheReferencesUnderTheCursor) {
  SimApp sim;
  test::Place(sim, "LIB.SYX", fixtures::LibraryCombined());
  EXPECT_FALSE(RunLibrary(sim, screens::LibraryContents, [&] { sim.input.Extended(keys::kDown).Extended(keys::kDown); }));
  const auto& s = sim.screen;
  EXPECT_EQ(RowText(s, 1), Row(" Contents  RAM1 patch bank 1/3  LIB.SYX"));
  EXPECT_EQ(RowColours(s, 1, 1, 1), "07");
  // A column holds 18 sounds, in rows 3 to 20, so sound 18 starts the second column. The 35
  // patches end with number 34 in row 19, which leaves row 20 with sound 17 alone.
  EXPECT_EQ(RowText(s, 3), Row("  0 PATCH 01               18 PATCH 19"));
  EXPECT_EQ(RowText(s, 19), Row(" 16 PATCH 17               34 PATCH 35"));
  EXPECT_EQ(RowText(s, 20), Row(" 17 PATCH 18"));
  // Two Downs from sound 0 put the cursor on sound 2, in row 3 + 2 = 5. The foreground comes first
  // in a colour pair, so 17 is F1's row turned to blue on grey.
  EXPECT_EQ(RowColours(s, 5, 2, 25), test::Runs("17*24"));  // the cursor, reversed
  EXPECT_EQ(RowColours(s, 4, 2, 25), test::Runs("F1*24"));
  EXPECT_EQ(RowText(s, 21), test::Rep("─", 80));
  // The details wrap between words over rows 22 to 24. This row has 71 characters and " Crickets"
  // would fill column 80, so it moves down; the next has 73 and " CLAV_DSM" would need 82.
  EXPECT_EQ(RowText(s, 22), Row(" RAM1:patch:2  PATCH 03  quad  A: wave 2 EP Tine; B: expansion wave 367"));
  EXPECT_EQ(RowText(s, 23), Row(" Crickets [expansion wave (EX and A/D only)]; C: ROM 3 ResXwav; D: wave 8"));
  EXPECT_EQ(RowText(s, 24), Row(" CLAV_DSM"));
  EXPECT_EQ(RowColours(s, 22, 2, 2), "E1");
  EXPECT_EQ(RowText(s, 25), Row(" Arrows/click: sound   PgDn/PgUp or a click on row 1: next bank   ESC: close"));

  // PgDn: the performances, the cursor back on the first; End: the last; PgUp twice wraps round
  // to the wave sequences.
  SimApp next;
  test::Place(next, "LIB.SYX", fixtures::LibraryCombined());
  EXPECT_FALSE(RunLibrary(next, screens::LibraryContents, [&] {
    // Right jumps a whole column of 18, so the cursor goes 0, 18, 36, and Down makes it 37, which
    // is named PERF 38.
    next.input.Extended(keys::kPgDn).Extended(keys::kRight).Extended(keys::kRight).Extended(keys::kDown);
  }));
  EXPECT_EQ(RowText(next.screen, 1), Row(" Contents  RAM1 perf bank 2/3  LIB.SYX"));
  EXPECT_EQ(RowText(next.screen, 3, 54, 66), "36 PERF 37   ");
  EXPECT_EQ(RowText(next.screen, 22),
            Row(" RAM1:perf:37  PERF 38  series  part 1: RAM1 2 PATCH 03; part 2: ROM 5 Motion;"));
  SimApp seq;
  test::Place(seq, "LIB.SYX", fixtures::LibraryCombined());
  // One PgUp from bank 1 of 3 wraps to bank 3, and End goes to the last of its 32 sequences,
  // number 31.
  EXPECT_FALSE(RunLibrary(seq, screens::LibraryContents, [&] { seq.input.Extended(keys::kPgUp).Extended(keys::kEnd); }));
  EXPECT_EQ(RowText(seq.screen, 1), Row(" Contents  RAM1 seq bank 3/3  LIB.SYX"));
  EXPECT_EQ(RowText(seq.screen, 22), Row(" RAM1:seq:31  WSEQ 32  empty"));
}

TEST(LibraryScreen, ContentsByMouseMovesOnAClickAndClosesOnTheRightButton) {
  SimApp sim;
  test::Place(sim, "LIB.SYX", fixtures::LibraryCombined());
  EXPECT_FALSE(RunLibrary(sim, screens::LibraryContents, [&] { sim.input.Click(8, 30); }));
  // The second column covers screen columns 28 to 51, so a click at row 8, column 30 means sound
  // 18 + (8 - 3) = 23.
  EXPECT_EQ(RowColours(sim.screen, 8, 28, 51), test::Runs("17*24"));
  EXPECT_EQ(RowText(sim.screen, 22, 1, 30), " RAM1:patch:23  PATCH 24  quad");
  EXPECT_FALSE(RunLibrary(sim, screens::LibraryContents, [&] { sim.input.Click(1, 40); }));
  EXPECT_EQ(RowText(sim.screen, 1, 1, 30), " Contents  RAM1 perf bank 2/3 ");

  SimApp closing;
  test::Place(closing, "LIB.SYX", fixtures::LibraryCombined());
  // The right button ends the command, so this run returns true and the main screen has to be
  // back.
  EXPECT_TRUE(RunLibrary(closing, screens::LibraryContents, [&] { closing.input.Click(8, 30).RightPress(8, 30); }));
  EXPECT_EQ(test::TextRows(closing.screen), test::MainText());
}

TEST(LibraryScreen, RenameSoundAsksConfirmsAndChangesOnlyTheName) {
  SimApp sim;
  const Bytes bank = fixtures::LibraryCombined();
  test::Place(sim, "LIB.SYX", bank);
  EXPECT_TRUE(RunLibrary(sim, screens::LibraryRenameSound, [&] {
    // Down and Enter pick sound 1, then the name is typed. The confirm box starts on Abort, so
    // Left is needed to reach OK; the space answers the closing box.
    sim.input.Extended(keys::kDown).Key(keys::kEnter).Line("Bells").Extended(keys::kLeft).Key(keys::kEnter).Key(' ');
  }));
  const Bytes after = fixtures::ReadBytes(sim.Work("LIB.SYX"));
  banks::Library library = banks::ReadLibrary(after, 0);
  EXPECT_EQ(banks::SoundName(library.banks[0].Data(), banks::SoundKind::Patch, 1), "Bells");
  std::vector<size_t> diffs;
  for (size_t i = 0; i < bank.size(); ++i)
    if (bank[i] != after[i]) diffs.push_back(i);
  // Records start after 6 header bytes and take 852 nibbles each, so record 1 starts at 858 and
  // its 16 name bytes are the first 32 nibbles. The checksum follows the 35 records: 6 + 35 * 852
  // = 29826.
  for (size_t d : diffs) EXPECT_TRUE((d >= 6 + 852 && d < 6 + 852 + 32) || d == 29826) << d;
  EXPECT_TRUE(fixtures::MessagesValid(after));

  // Abort and ESC leave the file as it was.
  SimApp aborted;
  test::Place(aborted, "LIB.SYX", bank);
  // The same keys without Left leave the box on Abort.
  EXPECT_TRUE(RunLibrary(aborted, screens::LibraryRenameSound,
                         [&] { aborted.input.Key(keys::kEnter).Line("Other").Key(keys::kEnter); }));
  EXPECT_EQ(fixtures::ReadBytes(aborted.Work("LIB.SYX")), bank);
  EXPECT_TRUE(RunLibrary(aborted, screens::LibraryRenameSound, [&] { aborted.input.Key(keys::kEsc); }));
  EXPECT_EQ(fixtures::ReadBytes(aborted.Work("LIB.SYX")), bank);
}

TEST(LibraryScreen, ExtractSingleThenInsertSingleMovesOneRecord) {
  SimApp sim;
  const Bytes bank = fixtures::LibraryCombined();
  test::Place(sim, "LIB.SYX", bank);
  EXPECT_TRUE(RunLibrary(sim, screens::LibraryExtractSingle, [&] {
    sim.input.Extended(keys::kDown).Extended(keys::kDown).Key(keys::kEnter).Line("ONE.SYX").Key(' ');
  }));
  const Bytes single = fixtures::ReadBytes(sim.Work("ONE.SYX"));
  ASSERT_EQ(single.size(), 861u);
  // The data starts one byte later in a single dump than in a bank, at 7 instead of 6. The extra
  // header byte, at index 6, is the number of the sound, checked below.
  EXPECT_EQ(Bytes(single.begin() + 7, single.end() - 2), Bytes(bank.begin() + 6 + 852 * 2, bank.begin() + 6 + 852 * 3));
  EXPECT_EQ(single[6], 2);

  // Into patch 5: the single dump chosen in the selector (each key its own pointer reading),
  // OK by keys.
  test::ChooseFile(sim, "LIB.SYX", ".syx");
  sim.input.Release(10, 4);
  // The readings at row 25, column 80 have no button down and keep the pointer idle while the keys
  // walk to sound 5, so the clicks meant for the second selector stay queued behind them.
  for (int i = 0; i < 5; ++i) sim.input.Extended(keys::kDown).Mouse(25, 80, 0);
  sim.input.Key(keys::kEnter).Mouse(25, 80, 0);
  test::ChooseFile(sim, "ONE.SYX", ".syx");
  sim.input.Release(10, 4).Extended(keys::kLeft).Key(keys::kEnter).Key(' ');
  EXPECT_TRUE(sim.RunCommand([&](App& app) { screens::LibraryInsertSingle(app); }));
  const Bytes after = fixtures::ReadBytes(sim.Work("LIB.SYX"));
  // The record number inside the single dump is 2, yet the data lands in the chosen slot 5.
  EXPECT_EQ(Bytes(after.begin() + 6 + 852 * 5, after.begin() + 6 + 852 * 6), Bytes(bank.begin() + 6 + 852 * 2, bank.begin() + 6 + 852 * 3));
  EXPECT_TRUE(fixtures::MessagesValid(after));
}

TEST(LibraryScreen, CompareListsWhatDiffers) {
  SimApp sim;
  Bytes b = fixtures::LibraryCombined();
  banks::Library library = banks::ReadLibrary(b, 0);
  // The decoded record is 426 bytes, half its length in the file, and begins with the 16 name
  // bytes. Writing through the view alters the library alone; b follows when WriteBack encodes the
  // bank again.
  banks::WriteName(library.banks[0].Data().subspan(426 * 3, 16), "Bells");
  library.banks[0].changed = true;
  banks::WriteBack(b, library.banks[0]);
  test::Place(sim, "A.SYX", fixtures::LibraryCombined());
  test::Place(sim, "B.SYX", b);
  test::ChooseFile(sim, "A.SYX", ".syx");
  sim.input.Release(10, 4);
  test::ChooseFile(sim, "B.SYX", ".syx");
  EXPECT_FALSE(sim.RunCommand([&](App& app) { screens::LibraryCompare(app); }));
  EXPECT_EQ(RowText(sim.screen, 1), Row(" Compare  A: A.SYX  B: B.SYX"));
  EXPECT_EQ(RowText(sim.screen, 3), Row("  RAM1:patch:3  renamed: \"PATCH 04\" -> \"Bells\""));
  // An empty second row shows that the rename is the one difference listed; the checksum that
  // changed with it is not reported.
  EXPECT_EQ(RowText(sim.screen, 4), Row(""));
}

}  // namespace
}  // namespace bw
