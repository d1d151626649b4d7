// Copy Sound and Rename Sound on the simulated platform: the report before anything is written,
// exactly the target record and its checksum written, Abort, refusals; by keys and by mouse.
#include <gtest/gtest.h>

#include <sstream>

#include "banks/records.h"
#include "banks/wsram.h"
#include "cli/cli.h"
#include "screens/commands.h"
#include "support/library_sim.h"
#include "support/screen_expect.h"

namespace bw {
namespace {

using fixtures::Bytes;
using test::SimApp;
namespace keys = platform::keys;

using test::ExpectOnlyChanged;
using test::kHeader;
using test::PatchChecksum;
using test::PatchNibbles;
using test::Range;
using test::SoundByKeys;
using test::SoundByMouse;

class LibraryCopy : public testing::Test {
 protected:
  LibraryCopy() {
    fixtures::WriteBytes(sim.Home("A.SYX"), original);
    fixtures::WriteBytes(sim.Home("B.SYX"), original);
  }
  // Opens item, then chooses a sound of the k-th file and a sound of the l-th file, by keys.
  void TwoSoundsByKeys(const std::string& item, int k, int first, int l, int second) {
    // The order is that of the screens' questions: source file, source sound, target file, target
    // sound. Giving k and l the same value stays inside one file.
    test::LibraryItemByKeys(sim, item);
    test::FileByKeys(sim, k);
    SoundByKeys(sim, first);
    test::FileByKeys(sim, l);
    SoundByKeys(sim, second);
  }
  // The same four choices with the pointer, for tests that expect the same outcome as by keys.
  void TwoSoundsByMouse(const std::string& item, int k, int first, int l, int second) {
    test::LibraryItemByMouse(sim, item);
    test::FileByMouse(sim, k);
    SoundByMouse(sim, first);
    test::FileByMouse(sim, l);
    SoundByMouse(sim, second);
  }
  // Reads the file anew on each call, so the result is what is on disk at that moment, before or
  // after a Run.
  Bytes A() { return fixtures::ReadBytes(sim.Home("A.SYX")); }
  Bytes B() { return fixtures::ReadBytes(sim.Home("B.SYX")); }

  // Members are initialised before the constructor's body runs, so sim and original are ready when
  // it writes the two files, although they are declared below it.
  SimApp sim;
  const Bytes original = fixtures::LibraryCombined();
};

TEST_F(LibraryCopy, ByKeysTheReportComesFirstThenOnlyTheTargetRecordIsWritten) {
  TwoSoundsByKeys("Copy Sound", 0, 5, 1, 2);
  EXPECT_FALSE(sim.Run());
  // Two kinds of references are reported. First comes what the copied patch itself plays, looked
  // up in both files because its sequence number now points into B.SYX. Then come the users of the
  // overwritten slot, performances 2 and 37. Long lines are wrapped and continued with a deeper
  // indent.
  const std::vector<std::string> box = {
      "│ ┌──────────────────────────────────────────────────────────────────────────┐ │",
      "│ │ Copy RAM1:patch:5 \"PATCH 06\" of A.SYX to RAM1:patch:2 of B.SYX           │█│",
      "│ │ References whose meaning changes:                                        │█│",
      "│ │   RAM1:patch:2 of B.SYX A plays RAM1:seq:5: \"WSEQ 06\" in A.SYX, \"WSEQ    │█│",
      "│ │     06\" in B.SYX                                                         │█│",
      "│ │   RAM1:perf:2 part 1 plays RAM1:patch:2: \"PATCH 03\" is replaced by       │█│",
      "│ │     \"PATCH 06\"                                                           │█│",
      "│ │   RAM1:perf:37 part 1 plays RAM1:patch:2: \"PATCH 03\" is replaced by      │█│",
      "│ │     \"PATCH 06\"                                                           │█│",
      "│ └──────────────────────────────────────────────────────────────────────────┘█│",
      "│  ████████████████████████████████████████████████████████████████████████████│",
  };
  // Two layers over the main screen: the report from row 4 and the buttons from row 19.
  std::vector<std::string> want = test::Over(test::MainText(), 4, box);
  want = test::Over(want, 19, {
      "│                        ┌──────┐         ┌───────┐                            │",
      "│                        │  OK  │█        │ Abort │█                           │",
      "│                        └──────┘█        └───────┘█                           │",
      "│                         ████████         █████████                           │",
  });
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), want));
  std::vector<std::string> colours = test::MainColourSpecs();
  colours[3] = "71*2 07*76 71*2";
  // Rows 5 to 13 are one column longer than the top row, 77 instead of 76, because the box's
  // shadow stands at their right. Row 14 is the shadow below it, which starts one column further
  // in.
  for (int row = 5; row <= 12; ++row) colours[static_cast<size_t>(row - 1)] = "71*2 07*77 71";
  colours[12] = "71*2 07*77 71";
  colours[13] = "71*3 07*76 71";
  // The OK and Abort buttons as the kit draws them, the focus on OK.
  colours[18] = "71*25 06*8 71*9 06*9 71*29";
  // The runs add up to 80: 25, then 9 for OK with its shadow, 8 between, 10 for Abort with its
  // shadow, and 28. The button in focus has 67 where the other has 76.
  colours[19] = "71*25 06 67*6 06*2 71*8 06*2 76*5 06*3 71*28";
  colours[20] = "71*25 06*9 71*8 06*10 71*28";
  colours[21] = "71*26 06*8 71*9 06*9 71*28";
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(sim.screen), test::RunRows(colours)));
  EXPECT_EQ(A(), original);
  EXPECT_EQ(B(), original);  // nothing is written before OK

  // Clears the script. The next Run starts from the main screen again, so the whole choice has to
  // be queued once more before the Enter that confirms it.
  sim.input = {};
  TwoSoundsByKeys("Copy Sound", 0, 5, 1, 2);
  sim.input.Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);
  EXPECT_EQ(A(), original);
  const Bytes b = B();
  // A data byte travels in the message as two bytes of four bits, so a record takes twice its
  // length in the file.
  const size_t record = 2 * banks::kPatchRecordLength;
  // Two checks belong together: nothing outside the record and the checksum differs, and the
  // record itself is now the source's, patch 5 in slot 2.
  ExpectOnlyChanged(original, b, PatchNibbles(2), record, PatchChecksum());
  EXPECT_EQ(Range(b, PatchNibbles(2), record), Range(original, PatchNibbles(5), record));
}

TEST_F(LibraryCopy, TheMouseCopiesTheSameAndAbortOrEscWritesNothing) {
  TwoSoundsByMouse("Copy Sound", 0, 5, 1, 2);
  // Row 20 is the middle line of the buttons. Abort spans columns 43 to 51 and OK columns 26 to
  // 33, so 45 and 28 fall inside them.
  sim.input.Press(20, 45).Release(20, 45);  // Abort
  EXPECT_FALSE(sim.Run());
  // After Abort the report is gone and the plain main screen is back.
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), test::MainText()));
  EXPECT_EQ(B(), original);

  sim.input = {};
  test::LibraryItemByKeys(sim, "Copy Sound");
  test::FileByKeys(sim, 0);
  SoundByKeys(sim, 5);
  test::FileByKeys(sim, 1);
  sim.input.Key(keys::kEsc);  // the target slot never chosen
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(B(), original);

  sim.input = {};
  TwoSoundsByMouse("Copy Sound", 0, 5, 1, 2);
  sim.input.Press(20, 28).Release(20, 28);  // OK
  EXPECT_FALSE(sim.Run());
  const size_t record = 2 * banks::kPatchRecordLength;
  EXPECT_EQ(Range(B(), PatchNibbles(2), record), Range(original, PatchNibbles(5), record));
  ExpectOnlyChanged(original, B(), PatchNibbles(2), record, PatchChecksum());
}

TEST_F(LibraryCopy, InsideOneFileOnlyThatFileChangesAndNoReferenceMoves) {
  // Both choices come from entry 0, so A.SYX is source and target in one.
  TwoSoundsByKeys("Copy Sound", 0, 1, 0, 3);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 76),
            "Copy RAM1:patch:1 \"PATCH 02\" of A.SYX to RAM1:patch:3 of A.SYX          ");
  EXPECT_EQ(test::RowText(sim.screen, 6, 5, 37), "References whose meaning changes:");
  // Here the first reference listed is the user of the replaced slot. The copied patch finds the
  // same sequences in its own file, so it has no line of its own as it had between two files. The
  // first 40 characters are enough to name the user and the slot.
  EXPECT_EQ(test::RowText(sim.screen, 7, 5, 76).substr(0, 40), "  RAM1:perf:3 part 1 plays RAM1:patch:3:");
  sim.input = {};
  TwoSoundsByKeys("Copy Sound", 0, 1, 0, 3);
  sim.input.Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  // B.SYX was not part of the copy and must be untouched, while A.SYX has its slot 3 replaced by
  // its slot 1.
  EXPECT_EQ(B(), original);
  const size_t record = 2 * banks::kPatchRecordLength;
  ExpectOnlyChanged(original, A(), PatchNibbles(3), record, PatchChecksum());
  EXPECT_EQ(Range(A(), PatchNibbles(3), record), Range(original, PatchNibbles(1), record));
}

TEST_F(LibraryCopy, AWaveSequenceThatDoesNotFitTheTargetPoolIsRefusedAndNothingIsWritten) {
  // B.SYX becomes a lone sequence bank whose steps are nearly used up: of 500, five are free. The
  // sequence to be copied needs nine, so it cannot fit.
  const Bytes full = fixtures::Message(banks::kSequenceBankType, fixtures::NearlyFullSequences(20, "FULL"), 1, true, 0);
  fixtures::WriteBytes(sim.Home("B.SYX"), full);
  test::LibraryItemByKeys(sim, "Copy Sound");
  test::FileByKeys(sim, 0);
  sim.input.Extended(keys::kPgUp);  // the wave sequence bank, last of the three
  SoundByKeys(sim, 7);
  test::FileByKeys(sim, 1);
  SoundByKeys(sim, 21);
  sim.input.Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  // The message wraps at the width of the box. Its second row is indented by four and holds the
  // part that matters most here, that nothing was written.
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 76),
            "RAM1:seq:7 \"WSEQ 08\" needs 9 steps, and its bank has 5 free (500 in     ");
  EXPECT_EQ(test::RowText(sim.screen, 6, 5, 30), "    all); nothing written ");
  test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);
  EXPECT_EQ(fixtures::ReadBytes(sim.Home("B.SYX")), full);
}

TEST_F(LibraryCopy, ASequenceIntoARoomyPoolPlaysTheSameWaves) {
  test::LibraryItemByKeys(sim, "Copy Sound");
  test::FileByKeys(sim, 0);
  // From the first bank, PgUp goes round to the last, the wave sequences.
  sim.input.Extended(keys::kPgUp);
  SoundByKeys(sim, 7);
  test::FileByKeys(sim, 1);
  // No PgUp is needed for the target: its screen already stands on the bank of the same kind as
  // the chosen source.
  SoundByKeys(sim, 30);
  sim.input.Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);
  // Contents of the target shows the copy walking the source's waves.
  sim.input = {};
  test::LibraryItemByKeys(sim, "Contents");
  test::FileByKeys(sim, 1);
  // PgUp turns to the sequences, End goes to the last slot, 31, and Up to 30, where the copy was
  // put.
  sim.input.Extended(keys::kPgUp).Extended(keys::kEnd).Extended(keys::kUp);
  EXPECT_FALSE(sim.Run());
  // The slot is the target's, but name, step count and loop are those of the source, WSEQ 08.
  // Columns 3 to 45 are 43 characters, so the text breaks off after the first letter of the last
  // word.
  EXPECT_EQ(test::RowText(sim.screen, 18, 3, 45), "RAM1:seq:30  \"WSEQ 08\"  9 steps, loop 1-9 o");
  EXPECT_EQ(test::RowText(sim.screen, 19, 3, 30), "step 1: wave 70 ChromRes    ");
}

// Swap Sounds exchanges the two sounds between two files, both written, exactly as the command
// line's copy --swap exchanges them; the box names both sounds first.
TEST_F(LibraryCopy, SwapExchangesBothSoundsAsTheCommandLineDoes) {
  TwoSoundsByKeys("Swap Sounds", 0, 5, 1, 2);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 76),
            "Exchange RAM1:patch:5 \"PATCH 06\" of A.SYX and RAM1:patch:2 \"PATCH 03\" of");
  EXPECT_EQ(test::RowText(sim.screen, 6, 5, 76), "    B.SYX" + std::string(63, ' '));
  // Both sounds' users are named: those of patch 2 in B.SYX and those of patch 5 in A.SYX.
  EXPECT_NE(test::TextDump(sim.screen).find("RAM1:perf:5 part 1 plays RAM1:patch:5: \"PATCH 06\" is replaced by"),
            std::string::npos);
  // The first run ended at the question, so both files must still be as they were.
  EXPECT_EQ(A(), original);
  EXPECT_EQ(B(), original);

  sim.input = {};
  TwoSoundsByKeys("Swap Sounds", 0, 5, 1, 2);
  sim.input.Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);

  // Fresh copies under other names, so the command line starts from the same content as the
  // screens did and the results can be compared byte for byte.
  fixtures::WriteBytes(sim.Home("C.SYX"), original);
  fixtures::WriteBytes(sim.Home("D.SYX"), original);
  std::ostringstream out, err;
  cli::Context context(out, err);
  // An ASSERT, as the files mean nothing if the command failed; its error text is then printed.
  ASSERT_EQ(cli::RunCommandLine({"bankwright", "copy", sim.Home("C.SYX"), "patch:5", sim.Home("D.SYX"), "patch:2",
                                 "--swap"},
                                context),
            0)
      << err.str();
  // Without this, the comparisons below would also hold if neither way had written anything.
  EXPECT_NE(A(), original);
  EXPECT_EQ(A(), fixtures::ReadBytes(sim.Home("C.SYX")));
  EXPECT_EQ(B(), fixtures::ReadBytes(sim.Home("D.SYX")));
}

// Uses the same two files and methods; the class of its own only gives the rename tests their own
// suite name.
class LibraryRename : public LibraryCopy {};

TEST_F(LibraryRename, ANewNameWritesOnlyTheNameAndItsChecksum) {
  test::LibraryItemByKeys(sim, "Rename Sound");
  test::FileByKeys(sim, 0);
  SoundByKeys(sim, 4);
  // Line types the name and ends the prompt. That brings up the report, and a further Enter, in
  // the second run below, is what confirms it.
  sim.input.Line("Glass Bells");
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 76), "Rename Sound in A.SYX" + std::string(51, ' '));
  EXPECT_EQ(test::RowText(sim.screen, 6, 5, 76), "RAM1:patch:4: \"PATCH 05\" renamed \"Glass Bells\"" + std::string(26, ' '));
  EXPECT_EQ(A(), original);
  sim.input = {};
  test::LibraryItemByKeys(sim, "Rename Sound");
  test::FileByKeys(sim, 0);
  SoundByKeys(sim, 4);
  sim.input.Line("Glass Bells").Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);
  // Offsets inside the decoded bank count double in the file, where a byte takes two. For the same
  // reason the 16 bytes of the name are 32 here.
  const size_t nameAt = kHeader + 2 * banks::NameOffset(banks::SoundKind::Patch, 4);
  ExpectOnlyChanged(original, A(), nameAt, 2 * 16, PatchChecksum());
  const Bytes a = A();
  std::string name;
  // The low four bits come first: G is 0x47, stored as 07 04, and 7 | (4 << 4) gives 0x47 back.
  for (size_t i = 0; i < 16; ++i) name += static_cast<char>(a[nameAt + 2 * i] | (a[nameAt + 2 * i + 1] << 4));
  // The name field is 16 bytes: the 11 characters typed, four blanks up to 15, and a zero at the
  // end.
  EXPECT_EQ(name, std::string("Glass Bells    ") + '\0');
}

// A file another program changed while it was open here is not written over: the screen says so
// and the other program's change stays.
TEST_F(LibraryCopy, AFileChangedWhileOpenIsNotWrittenOver) {
  const Bytes theirs = fixtures::SyxFile(fixtures::BankType::Patch);
  bool changed = false;
  // Plays the other program. When the screens' own file layer comes to create a file for A.SYX,
  // which is after the bank was read and the name confirmed, the hook first puts different content
  // there. The flag makes it do so once, and returning false means that the operation itself is
  // not made to fail.
  sim.files.failHook = [&](platform::Files::Op op, const std::string& path) {
    if (op == platform::Files::Op::Create && path.ends_with("A.SYX") && !changed) {
      changed = true;
      fixtures::WriteBytes(sim.Home("A.SYX"), theirs);
    }
    return false;
  };
  test::LibraryItemByKeys(sim, "Rename Sound");
  test::FileByKeys(sim, 0);
  SoundByKeys(sim, 4);
  sim.input.Line("Glass Bells").Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  // Shows that the hook really ran; otherwise the test would not have tried the case at all.
  EXPECT_TRUE(changed);
  std::string shown;
  // Joins the rows, so the message is found on whichever row it stands.
  for (const std::string& row : test::TextRows(sim.screen)) shown += row.substr(5, 72);
  EXPECT_NE(shown.find("A.SYX: changed by another program since it was read; nothing written"), std::string::npos)
      << shown;
  EXPECT_EQ(A(), theirs);
}

// The screens' writes take the same lock as the command line's: a file another program holds
// longer than the wait is said to be busy and left as it is.
TEST_F(LibraryCopy, ABusyFileIsSaidSoAndLeftAlone) {
  platform::Files other;
  // The lock is held through a second Files object, standing for another program, and lasts until
  // held goes out of scope at the end of the test.
  const platform::Files::Lock held = other.LockForWriting({sim.Home("A.SYX")});
  // A short wait keeps the test quick, and it is also the 0.1 s that the message names.
  sim.files.lockWait = std::chrono::milliseconds(100);
  test::LibraryItemByKeys(sim, "Rename Sound");
  test::FileByKeys(sim, 0);
  SoundByKeys(sim, 4);
  sim.input.Line("Glass Bells").Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  std::string shown;
  for (const std::string& row : test::TextRows(sim.screen)) shown += row;
  // The text looked for stops at "nothing" because the message is too long for one row of the box
  // and goes on in the next.
  EXPECT_NE(shown.find("A.SYX: busy, another program is writing it (waited 0.1 s); nothing"), std::string::npos)
      << shown;
  EXPECT_EQ(A(), original);
}

// With .WSR selected the Library works on a software RAM file as the combined bank it stands
// for and writes a software RAM file back: only the name's bytes change.
TEST(LibraryRenameSoftwareRam, OnlyTheNameChangesInTheSoftwareRamFile) {
  SimApp sim;
  const Bytes wsram = fixtures::WsramFile();
  fixtures::WriteBytes(sim.Home("RAM1.WSRAM"), wsram);
  sim.input.Extended(test::kAltS).Extended(keys::kUp).Key(keys::kEnter);  // .WSR, the last row
  test::LibraryItemByKeys(sim, "Rename Sound");
  test::FileByKeys(sim, 0);
  SoundByKeys(sim, 4);  // of the first bank shown, the performances
  sim.input.Line("Glass Bells").Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);
  // The expected file is the old one with 16 bytes replaced. Unlike in a SYSEX message, the offset
  // is not doubled and the characters are copied as they are. No other byte may differ, so no
  // checksum is expected to change either.
  Bytes want = wsram;
  const std::string name = std::string("Glass Bells    ") + '\0';
  std::copy(name.begin(), name.end(),
            want.begin() + static_cast<std::ptrdiff_t>(banks::kWsramPerformancesOffset +
                                                       banks::NameOffset(banks::SoundKind::Performance, 4)));
  EXPECT_EQ(fixtures::ReadBytes(sim.Home("RAM1.WSRAM")), want);
}

// The prompt names the sound and its limit, and says when the name is full.
TEST_F(LibraryRename, ThePromptShowsTheOldNameAndTheLimitAndSaysWhenTheNameIsFull) {
  const std::string info = "RAM1:patch:4 \"PATCH 05\": a new name of at most 15 characters";
  const std::string full = "The name is full: at most 15 characters";
  // One way of typing and what the prompt must look like afterwards: the text in the field, and
  // whether the notice of a full name is up.
  struct Case {
    const char* what;
    std::function<void(platform::sim::SimInput&)> typing;
    std::string shown;
    bool full;
  };
  // The second and third cases type the 16 letters A to P. Fifteen are taken and P is refused, so
  // Backspace then removes O, not P, and 14 are left.
  const Case cases[] = {
      {"a short name", [](auto& in) { in.Type("Glass"); }, "Glass", false},
      {"fifteen fill it, a sixteenth is refused", [](auto& in) { in.Type("ABCDEFGHIJKLMNOP"); }, "ABCDEFGHIJKLMNO",
       true},
      {"Backspace makes room again", [](auto& in) { in.Type("ABCDEFGHIJKLMNOP").Key(keys::kBackspace); },
       "ABCDEFGHIJKLMN", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same program object serves all the cases. The script is cleared for each, and since no
    // case confirms a name, they all find the file unchanged.
    sim.input = {};
    test::LibraryItemByKeys(sim, "Rename Sound");
    test::FileByKeys(sim, 0);
    SoundByKeys(sim, 4);
    c.typing(sim.input);
    EXPECT_FALSE(sim.Run());
    const auto& s = sim.screen;
    test::ExpectBox(s, info, 9, 5);
    // The field is 17 columns wide whatever was typed; the blanks after the text make up the
    // difference.
    EXPECT_EQ(test::RowText(s, 14, 5, 50), "│ Insert new sound name  : " + c.shown + std::string(17 - c.shown.size(), ' ') + "│█");
    // Looks at the row in both states, so the notice has to be gone, text and colour, once
    // Backspace has made room.
    EXPECT_EQ(test::RowText(s, 17), test::MainRow({{6, c.full ? full : ""}}));
    EXPECT_EQ(test::RowColours(s, 17, 6, 6), c.full ? "E1" : "71");
    // The frame is in column 5 and the label takes columns 7 to 31, so the first letter stands in
    // 32 and the cursor right after the last one: 37 for Glass.
    EXPECT_EQ(s.CursorColumn(), 32 + static_cast<int>(c.shown.size()));
  }
  EXPECT_EQ(A(), original);
}

TEST_F(LibraryRename, ANameThatIsNotPrintableAsciiIsRefusedAndAskedAgain) {
  test::LibraryItemByKeys(sim, "Rename Sound");
  test::FileByKeys(sim, 0);
  SoundByKeys(sim, 4);
  // 0x82 is é in the PC's character set, outside ASCII. Enter gets the name refused, the blank
  // answers "Hit a key to continue", and the prompt is back. It starts empty, as the name is then
  // Bells with nothing of the refused one before it.
  sim.input.Type("Caf").Key(0x82).Key(keys::kEnter).Key(' ').Line("Bells");
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 6, 5, 76), "RAM1:patch:4: \"PATCH 05\" renamed \"Bells\"" + std::string(32, ' '));
  EXPECT_EQ(A(), original);
}

TEST_F(LibraryRename, ANameThatIsNotPrintableAsciiIsRefused) {
  test::LibraryItemByKeys(sim, "Rename Sound");
  test::FileByKeys(sim, 0);
  SoundByKeys(sim, 4);
  // The same typing, but the script ends at the refusal, so its message is still on the screen to
  // be read.
  sim.input.Type("Caf").Key(0x82).Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 76),
            "'Café': a patch name is at most 15 printable ASCII characters" + std::string(11, ' '));
  test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);
  EXPECT_EQ(A(), original);
}

}  // namespace
}  // namespace bw
