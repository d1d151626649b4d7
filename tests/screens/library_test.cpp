// The Library menu's screens: Contents by keys and by mouse, Rename Sound, Compare.
#include <gtest/gtest.h>

#include "banks/library.h"
#include "banks/references.h"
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
  test::ChooseFirstFile(sim);
  sim.input.Release(10, 4);
  script();
  return sim.RunCommand([&](App& app) { command(app); });
}

std::string Row(std::string text) {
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
  EXPECT_EQ(RowText(s, 3), Row("  0 PATCH 01               18 PATCH 19"));
  EXPECT_EQ(RowText(s, 19), Row(" 16 PATCH 17               34 PATCH 35"));
  EXPECT_EQ(RowText(s, 20), Row(" 17 PATCH 18"));
  EXPECT_EQ(RowColours(s, 5, 2, 25), test::Runs("17*24"));  // the cursor, reversed
  EXPECT_EQ(RowColours(s, 4, 2, 25), test::Runs("F1*24"));
  EXPECT_EQ(RowText(s, 21), test::Rep("─", 80));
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
    next.input.Extended(keys::kPgDn).Extended(keys::kRight).Extended(keys::kRight).Extended(keys::kDown);
  }));
  EXPECT_EQ(RowText(next.screen, 1), Row(" Contents  RAM1 perf bank 2/3  LIB.SYX"));
  EXPECT_EQ(RowText(next.screen, 3, 54, 66), "36 PERF 37   ");
  EXPECT_EQ(RowText(next.screen, 22),
            Row(" RAM1:perf:37  PERF 38  series  part 1: RAM1 2 PATCH 03; part 2: ROM 5 Motion;"));
  SimApp seq;
  test::Place(seq, "LIB.SYX", fixtures::LibraryCombined());
  EXPECT_FALSE(RunLibrary(seq, screens::LibraryContents, [&] { seq.input.Extended(keys::kPgUp).Extended(keys::kEnd); }));
  EXPECT_EQ(RowText(seq.screen, 1), Row(" Contents  RAM1 seq bank 3/3  LIB.SYX"));
  EXPECT_EQ(RowText(seq.screen, 22), Row(" RAM1:seq:31  WSEQ 32  empty"));
}

TEST(LibraryScreen, ContentsByMouseMovesOnAClickAndClosesOnTheRightButton) {
  SimApp sim;
  test::Place(sim, "LIB.SYX", fixtures::LibraryCombined());
  EXPECT_FALSE(RunLibrary(sim, screens::LibraryContents, [&] { sim.input.Click(8, 30); }));
  EXPECT_EQ(RowColours(sim.screen, 8, 28, 51), test::Runs("17*24"));
  EXPECT_EQ(RowText(sim.screen, 22, 1, 30), " RAM1:patch:23  PATCH 24  quad");
  EXPECT_FALSE(RunLibrary(sim, screens::LibraryContents, [&] { sim.input.Click(1, 40); }));
  EXPECT_EQ(RowText(sim.screen, 1, 1, 30), " Contents  RAM1 perf bank 2/3 ");

  SimApp closing;
  test::Place(closing, "LIB.SYX", fixtures::LibraryCombined());
  EXPECT_TRUE(RunLibrary(closing, screens::LibraryContents, [&] { closing.input.Click(8, 30).RightPress(8, 30); }));
  EXPECT_EQ(test::TextRows(closing.screen), test::MainText());
}

TEST(LibraryScreen, RenameSoundAsksConfirmsAndChangesOnlyTheName) {
  SimApp sim;
  const Bytes bank = fixtures::LibraryCombined();
  test::Place(sim, "LIB.SYX", bank);
  EXPECT_TRUE(RunLibrary(sim, screens::LibraryRenameSound, [&] {
    sim.input.Extended(keys::kDown).Key(keys::kEnter).Line("Bells").Extended(keys::kLeft).Key(keys::kEnter).Key(' ');
  }));
  const Bytes after = fixtures::ReadBytes(sim.Work("LIB.SYX"));
  banks::Library library = banks::ReadLibrary(after, 0);
  EXPECT_EQ(banks::SoundName(library.banks[0].Data(), banks::SoundKind::Patch, 1), "Bells");
  std::vector<size_t> diffs;
  for (size_t i = 0; i < bank.size(); ++i)
    if (bank[i] != after[i]) diffs.push_back(i);
  for (size_t d : diffs) EXPECT_TRUE((d >= 6 + 852 && d < 6 + 852 + 32) || d == 29826) << d;
  EXPECT_TRUE(fixtures::MessagesValid(after));

  // Abort and ESC leave the file as it was.
  SimApp aborted;
  test::Place(aborted, "LIB.SYX", bank);
  EXPECT_TRUE(RunLibrary(aborted, screens::LibraryRenameSound,
                         [&] { aborted.input.Key(keys::kEnter).Line("Other").Key(keys::kEnter); }));
  EXPECT_EQ(fixtures::ReadBytes(aborted.Work("LIB.SYX")), bank);
  EXPECT_TRUE(RunLibrary(aborted, screens::LibraryRenameSound, [&] { aborted.input.Key(keys::kEsc); }));
  EXPECT_EQ(fixtures::ReadBytes(aborted.Work("LIB.SYX")), bank);
}

TEST(LibraryScreen, CompareListsWhatDiffers) {
  SimApp sim;
  Bytes b = fixtures::LibraryCombined();
  banks::Library library = banks::ReadLibrary(b, 0);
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
  EXPECT_EQ(RowText(sim.screen, 4), Row(""));
}

TEST(LibraryScreen, CopySoundByKeysAndByMouseShowsTheReportThenWritesTheTargetOnly) {
  const Bytes bank = fixtures::LibraryCombined();
  const auto record = [](const Bytes& b, int n) { return Bytes(b.begin() + 6 + 852 * n, b.begin() + 6 + 852 * (n + 1)); };
  {
    SCOPED_TRACE("keys");
    // Patch 1 onto patch 3 of the same file; performances 3 and 38 play patch 3.
    // A screen reads the pointer once a key: each key gets a pointer reading of its own, so the
    // press that chooses the next file is not read by the screen before.
    const auto script = [](SimApp& sim, bool confirm) {
      const auto idle = [&] { sim.input.Mouse(25, 80, 0); };
      sim.input.Extended(keys::kDown);
      idle();
      sim.input.Key(keys::kEnter);
      idle();
      test::ChooseFirstFile(sim);
      sim.input.Release(10, 4);
      for (int i = 0; i < 3; ++i) {
        sim.input.Extended(keys::kDown);
        idle();
      }
      sim.input.Key(keys::kEnter);
      if (confirm) sim.input.Extended(keys::kLeft).Key(keys::kEnter).Key(' ');
    };
    SimApp shown;
    test::Place(shown, "LIB.SYX", bank);
    EXPECT_FALSE(RunLibrary(shown, screens::LibraryCopySound, [&] { script(shown, false); }));
    EXPECT_EQ(RowText(shown.screen, 4, 5, 74), Row("Copy RAM1:patch:1 \"PATCH 02\" to RAM1:patch:3").substr(0, 70));
    EXPECT_EQ(RowText(shown.screen, 5, 5, 37), "References whose meaning changes:");
    EXPECT_EQ(RowText(shown.screen, 6, 5, 74),
              Row("  RAM1:perf:3 part 1 plays RAM1:patch:3: \"PATCH 04\" is replaced by \"PATCH 02\"").substr(0, 70));
    EXPECT_EQ(RowText(shown.screen, 20, 27, 32), "  OK  ");
    EXPECT_EQ(fixtures::ReadBytes(shown.Work("LIB.SYX")), bank);  // nothing before OK

    SimApp sim;
    test::Place(sim, "LIB.SYX", bank);
    EXPECT_TRUE(RunLibrary(sim, screens::LibraryCopySound, [&] { script(sim, true); }));
    const Bytes after = fixtures::ReadBytes(sim.Work("LIB.SYX"));
    EXPECT_EQ(record(after, 3), record(bank, 1));
    for (int n : {0, 1, 2, 4}) EXPECT_EQ(record(after, n), record(bank, n));
  }
  {
    SCOPED_TRACE("mouse");
    SimApp sim;
    test::Place(sim, "LIB.SYX", bank);
    test::Place(sim, "TO.SYX", fixtures::LibraryBank(BankType::Patch, {.memoryBank = 1}));
    // Source: a click on patch 4 (row 7), another to choose it; target: patch 20, OK by mouse.
    test::ChooseFile(sim, "LIB.SYX", ".syx");
    sim.input.Release(10, 4).Click(7, 5).Click(7, 5);
    test::ChooseFile(sim, "TO.SYX", ".syx");
    sim.input.Release(10, 4).Click(5, 30).Click(5, 30).Click(20, 28).Key(' ');
    EXPECT_TRUE(sim.RunCommand([&](App& app) { screens::LibraryCopySound(app); }));
    const Bytes after = fixtures::ReadBytes(sim.Work("TO.SYX"));
    EXPECT_EQ(record(after, 20), record(bank, 4));
    EXPECT_EQ(record(after, 19), record(fixtures::LibraryBank(BankType::Patch, {.memoryBank = 1}), 19));
    EXPECT_TRUE(fixtures::MessagesValid(after));
    EXPECT_EQ(fixtures::ReadBytes(sim.Work("LIB.SYX")), bank);
  }
}

TEST(LibraryScreen, MoveToBankRewritesBankBytesAndReferences) {
  SimApp sim;
  test::Place(sim, "LIB.SYX", fixtures::LibraryCombined());
  EXPECT_TRUE(RunLibrary(sim, screens::LibraryMoveToBank, [&] { sim.input.Click(14, 30).Key(' '); }));
  banks::Library moved = banks::ReadLibrary(fixtures::ReadBytes(sim.Work("LIB.SYX")), 0);
  for (const banks::SoundBank& b : moved.banks) EXPECT_EQ(b.bank, banks::kRam2);
  EXPECT_EQ(moved.banks[1].Data()[181 * 3 + 37], banks::kRam2);  // perf 3 part 1, RAM1 before

  SimApp backup;
  test::Place(backup, "BACKUP.SYX", fixtures::FullBackup());
  EXPECT_TRUE(RunLibrary(backup, screens::LibraryMoveToBank, [&] { backup.input.Key(' '); }));
  EXPECT_EQ(fixtures::ReadBytes(backup.Work("BACKUP.SYX")), fixtures::FullBackup());
}

}  // namespace
}  // namespace bw
