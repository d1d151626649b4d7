// Entries refused or put in doubt are asked again at their step: an output that exists (replace
// it?), an output that is the source, a MIDI channel out of range, a wave sequence chosen for a
// single dump; and the software RAM conversion's name, title and result screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "banks/references.h"
#include "banks/wsram.h"
#include "screens/commands.h"
#include "support/bank_sim.h"
#include "support/library_sim.h"
#include "support/screen_expect.h"

namespace bw {
namespace {

using banks::BankType;
using banks::ContainerFormat;
using fixtures::Bytes;
using test::RowColours;
using test::RowText;
using test::SimApp;
namespace keys = platform::keys;

// The row spans columns 5 to 74: 69 cells of box and one of shadow. The blanks after the colon are
// the empty entry field, so a match also proves that no typed name was left behind.
const std::string kNameBoxRow = "│ Insert file name to generate          :                           │█";

// Gives true when the conversion ran to its end and false when it still waits for input. The tests
// use the false case to stop at a certain step and look at the screen.
bool RunConvert(SimApp& sim, ContainerFormat format) {
  return sim.RunCommand([format](App& app) {
    screens::SelectFormat(app, format);
    screens::ConvertBankFile(app);
  });
}

// The question over the file list, Abort focused; the name box gone.
void ExpectReplaceQuestion(const platform::TextScreen& s, std::string_view text) {
  // The box is centred on 80 columns. The 5 stands for two borders, two inner blanks and the
  // shadow: "OUT.syx exists: replace it?" has 27 characters, so (80 - 27 - 5) / 2 + 1 puts the
  // corner in column 25.
  test::ExpectBox(s, text, 11, (80 - static_cast<int>(text.size()) - 5) / 2 + 1);
  EXPECT_EQ(RowText(s, 20, 26, 34), "│  OK  │█");
  EXPECT_EQ(RowText(s, 20, 43, 52), "│ Abort │█");
  // Seven cells of one colour mark the focused button. OK, unfocused, has different colours at its
  // ends than in its middle, so the two checks together show where the focus is.
  EXPECT_EQ(RowColours(s, 20, 44, 50), test::Runs("67*7"));
  EXPECT_EQ(RowColours(s, 20, 27, 32), test::Runs("06 76*4 06"));
  // Row 14 is where the name box stood. It must be gone while the question is open.
  EXPECT_EQ(RowText(s, 14).find("Insert file name"), std::string::npos) << test::TextDump(s);
}

TEST(AskAgain, ConvertOntoAnExistingFileAsksFirstWithAbortFocused) {
  const Bytes converted = fixtures::SyxFile(BankType::Patch);
  struct Case {
    const char* what;
    std::function<void(platform::sim::SimInput&)> answer;
    const char* outContents;  // nullptr: the conversion
    bool newWritten;
  };
  // In the first two cases "old" must survive, since both Enter and ESC mean Abort, and only the
  // first goes on to write NEW.syx. In the last two OK is reached by moving the focus or by a
  // click in column 29, and OUT.syx must hold the conversion.
  const Case cases[] = {
      {"Enter is Abort, then another name", [](auto& in) { in.Key(keys::kEnter).Line("NEW"); }, "old", true},
      {"ESC is Abort, then ESC leaves the name", [](auto& in) { in.Key(keys::kEsc).Key(keys::kEsc); }, "old", false},
      {"Left and Enter are OK", [](auto& in) { in.Extended(keys::kLeft).Key(keys::kEnter); }, nullptr, false},
      {"a click on OK", [](auto& in) { in.Press(20, 29).Release(20, 29); }, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimApp sim;
    test::Place(sim, "PATCHES.SX", fixtures::SxFile(BankType::Patch));
    // The short text is no bank, so the file shows at once whether it was overwritten. The name
    // typed later is just "OUT": the conversion adds ".syx" and so meets this file.
    test::WriteFile(sim.Work("OUT.syx"), "old");
    test::ChooseFirstFile(sim);
    sim.input.Line("OUT");
    EXPECT_FALSE(RunConvert(sim, ContainerFormat::SX));
    ExpectReplaceQuestion(sim.screen, "OUT.syx exists: replace it?");

    // The first run stopped at the question and wrote nothing, so the folder is unchanged. Fresh
    // input replays the same steps, this time with an answer.
    sim.input = {};
    test::ChooseFirstFile(sim);
    sim.input.Line("OUT");
    c.answer(sim.input);
    // The return value is left unchecked because the cases end differently: some stop at the key
    // wait of the result, while the one with two ESC leaves at the name.
    RunConvert(sim, ContainerFormat::SX);
    if (c.outContents) {
      EXPECT_EQ(test::ReadFileText(sim.Work("OUT.syx")), c.outContents);
    } else {
      EXPECT_EQ(fixtures::ReadBytes(sim.Work("OUT.syx")), converted);
      test::ExpectBox(sim.screen, "Done !                ", 11, 27);
      // The question and its buttons are gone under the result.
      EXPECT_EQ(RowText(sim.screen, 20, 26, 34).find("OK"), std::string::npos) << test::TextDump(sim.screen);
    }
    EXPECT_EQ(std::filesystem::exists(sim.Work("NEW.syx")), c.newWritten);
    if (c.newWritten) {
      EXPECT_EQ(fixtures::ReadBytes(sim.Work("NEW.syx")), converted);
    }
  }
}

// After OK the result shows as it does when nothing was asked: the question leaves no trace and
// the name stays in its box under "Done !".
TEST(AskAgain, AfterOkTheResultIsTheOneWithoutAQuestion) {
  // Runs one conversion up to the result and returns its texts and colours, so that a run with the
  // question can be compared cell by cell with one that never asked.
  const auto done = [](bool existing, const std::function<void(platform::sim::SimInput&)>& answer) {
    SimApp sim;
    test::Place(sim, "PATCHES.SX", fixtures::SxFile(BankType::Patch));
    if (existing) test::WriteFile(sim.Work("OUT.syx"), "old");
    test::ChooseFirstFile(sim);
    sim.input.Line("OUT");
    answer(sim.input);
    EXPECT_FALSE(RunConvert(sim, ContainerFormat::SX));
    auto shown = std::pair{test::TextRows(sim.screen), test::ColourRows(sim.screen)};
    // Row 8 is the selector's path, each run's own folder.
    shown.first[7] = shown.second[7] = "";
    return shown;
  };
  const auto plain = done(false, [](auto&) {});
  // Makes sure that the reference itself still shows the name box, as otherwise two screens
  // lacking it would match. The text stops at "g" because the shadow of the "Done !" box covers
  // row 14 from column 28, and the box begins in column 5: 23 characters are left.
  EXPECT_NE(plain.first[13].find("│ Insert file name to g"), std::string::npos) << plain.first[13];
  for (const auto& answer : std::vector<std::function<void(platform::sim::SimInput&)>>{
           [](auto& in) { in.Extended(keys::kLeft).Key(keys::kEnter); },
           [](auto& in) { in.Press(20, 29).Release(20, 29); }}) {
    const auto replaced = done(true, answer);
    EXPECT_TRUE(test::ScreenIs(replaced.first, plain.first));
    EXPECT_TRUE(test::ScreenIs(replaced.second, plain.second));
  }
}

TEST(AskAgain, AfterAbortTheNameIsAskedAgainOverTheScreenAsItWas) {
  SimApp sim;
  test::Place(sim, "PATCHES.SX", fixtures::SxFile(BankType::Patch));
  test::WriteFile(sim.Work("OUT.syx"), "old");
  // The name box as it first shows, for the one asked again to be compared with.
  test::ChooseFirstFile(sim);
  // Only the file is chosen, so the command stops at the empty name box, which gives the reference
  // screen.
  EXPECT_FALSE(RunConvert(sim, ContainerFormat::SX));
  const std::vector<std::string> first = test::TextRows(sim.screen);
  const std::vector<std::string> firstColours = test::ColourRows(sim.screen);

  sim.input = {};
  test::ChooseFirstFile(sim);
  // The second Enter takes Abort, and the input ends there. Both runs use the same folder, so the
  // whole screen can be compared, the path row included.
  sim.input.Line("OUT").Key(keys::kEnter);
  EXPECT_FALSE(RunConvert(sim, ContainerFormat::SX));
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), first));
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(sim.screen), firstColours));
  EXPECT_EQ(RowText(sim.screen, 14, 5, 74), kNameBoxRow);
}

TEST(AskAgain, AnOutputThatIsTheSourceIsSaidAndTheNameAskedAgain) {
  SimApp sim;
  const Bytes source = fixtures::SxFile(BankType::Patch);
  test::Place(sim, "PATCHES.SX", source);
  // A hard link gives the source a second name, so comparing names would not reveal that both are
  // one file. Writing to OUT.syx would destroy the bank being read.
  std::filesystem::create_hard_link(sim.Work("PATCHES.SX"), sim.Work("OUT.syx"));
  test::ChooseFirstFile(sim);
  sim.input.Line("OUT");
  EXPECT_FALSE(RunConvert(sim, ContainerFormat::SX));
  EXPECT_EQ(RowText(sim.screen, 5, 5, 68), "The output would replace the bank file itself; type another name");
  test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);

  sim.input = {};
  test::ChooseFirstFile(sim);
  // The first blank passes the notice, after which the name is asked again and "NEW" is accepted.
  // The last blank answers the wait at the result, so the command ends.
  sim.input.Line("OUT").Key(' ').Line("NEW").Key(' ');
  EXPECT_TRUE(RunConvert(sim, ContainerFormat::SX));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("NEW.syx")), fixtures::SyxFile(BankType::Patch));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("PATCHES.SX")), source);
}

TEST(AskAgain, AChannelOutOfRangeIsSaidAndAskedAgain) {
  const Bytes wsram = fixtures::WsramFile();
  SimApp sim;
  test::Place(sim, "SOFT.WSRAM", wsram);
  test::ChooseFirstFile(sim);
  // The Enter after the name accepts the offered memory bank, kRam1 in the comparison further
  // down. Channel 17 is one above the highest MIDI channel, the blank passes the notice, and the
  // input ends at the box that must ask again.
  sim.input.Line("OUT").Key(keys::kEnter).Line("17").Key(' ');
  EXPECT_FALSE(RunConvert(sim, ContainerFormat::WSRAM));
  // The entry box again, empty, with the notice gone.
  EXPECT_EQ(RowText(sim.screen, 14, 22, 56), "│ Insert new MIDI Channel :      │█");
  EXPECT_EQ(RowText(sim.screen, 10).find("You must insert"), std::string::npos);
  // A refused channel must not leave a file behind, not even an empty one.
  EXPECT_EQ(test::Listing(sim.Work()), std::vector<std::string>{"SOFT.WSRAM"});

  sim.input = {};
  test::ChooseFirstFile(sim);
  // Enter goes on past the offer to list the references to other banks.
  sim.input.Line("OUT").Key(keys::kEnter).Line("17").Key(' ').Line("5").Key(keys::kEnter).Key(' ');
  EXPECT_TRUE(RunConvert(sim, ContainerFormat::WSRAM));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("OUT.syx")), banks::SyxFromWsram(wsram, banks::kRam1, 5).bytes);

  SimApp left;
  test::Place(left, "SOFT.WSRAM", wsram);
  test::ChooseFirstFile(left);
  // Zero is the refusal at the lower end, one below the first channel. ESC at the repeated
  // question leaves the whole conversion, back to the saved page and with nothing written.
  left.input.Line("OUT").Key(keys::kEnter).Line("0").Key(' ').Key(keys::kEsc);
  EXPECT_TRUE(RunConvert(left, ContainerFormat::WSRAM));
  EXPECT_TRUE(test::ShowsSavedPage(left.screen));
  EXPECT_EQ(test::Listing(left.Work()), std::vector<std::string>{"SOFT.WSRAM"});
}

// From SYX a combined bank goes to a software RAM file: the title says so while the name is
// typed, a typed ".wsram" is not doubled, and the result stands on the main screen alone.
TEST(AskAgain, SoftwareRamConvertNamesItsTargetAndClearsTheScreenBeforeDone) {
  const Bytes wsram = fixtures::WsramFile();
  SimApp sim;
  // The hardware bank is made from the software RAM file, so converting it back must give exactly
  // the bytes it came from. The comparison with wsram below rests on this round trip.
  test::Place(sim, "HARD.SYX", banks::SyxFromWsram(wsram, 0, 1).bytes);
  test::ChooseFirstFile(sim);
  // Type, unlike Line, sends no Enter, so the run stops with the name still in its box and the
  // title can be checked at that moment.
  sim.input.Type("aqback.wsram");
  EXPECT_FALSE(RunConvert(sim, ContainerFormat::SYX));
  const std::string title = "     Conversion  :  [ Cakewalk (.SYX) ] to [ Software RAM (.WSRAM) ]";
  EXPECT_EQ(RowText(sim.screen, 3), test::MainRow({{5, title}}));
  EXPECT_EQ(RowText(sim.screen, 14, 47, 58), "aqback.wsram");

  sim.input = {};
  test::ChooseFirstFile(sim);
  sim.input.Line("aqback.wsram").Key(keys::kEnter);  // no list of the references to other banks
  EXPECT_FALSE(RunConvert(sim, ContainerFormat::SYX));
  EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{"HARD.SYX", "aqback.wsram"}));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("aqback.wsram")), wsram);
  // Row 6 counts the references to other banks, in the command line's words.
  const std::vector<std::string> want = test::Over(test::MainText(), 3, {
      test::MainRow({{5, title}}),
      test::MainRow({{26, "File type : Seq + Prf + Ptc Bank"}}),
      test::MainRow({{26, "Generated file: aqback.wsram          "}}),
      test::TextRows(sim.screen)[5],
      test::MainRow(),
      test::MainRow(),
      test::MainRow(),
      test::MainRow(),
      "│                         ┌────────────────────────┐                           │",
      "│                         │ Done !                 │█                          │",
      "│                         └────────────────────────┘█                          │",
      "│                          ██████████████████████████                          │",
      test::MainRow(),
      test::MainRow(),
      test::MainRow(),
      test::MainRow(),
      "│                        ┌───────────────────────┐                             │",
      "│                        │ Hit a key to continue │█                            │",
      "│                        └───────────────────────┘█                            │",
      "│                         █████████████████████████                            │",
  });
  // Row 6 was copied from the screen itself and so always matches; the other rows are compared
  // with fixed text. The bare rows 7 to 10 and 15 to 18 prove that the file list and the name box
  // were cleared before the result was drawn.
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), want));
}

TEST(AskAgain, ExtractSingleShowsTheSoundsAgainAfterAWaveSequenceAndAsksBeforeReplacing) {
  SimApp sim;
  const Bytes bank = fixtures::LibraryCombined();
  fixtures::WriteBytes(sim.Home("BANK.SYX"), bank);
  test::LibraryItemByKeys(sim, "Extract Single");
  test::FileByKeys(sim, 0);
  // PgUp goes from the bank shown first to the wave sequence bank, the third of three. A sequence
  // cannot be extracted as a single dump, so choosing number 2 brings a notice, which the blank
  // passes.
  sim.input.Extended(keys::kPgUp);
  test::SoundByKeys(sim, 2);
  sim.input.Key(' ');
  EXPECT_FALSE(sim.Run());
  // Back on the wave sequence bank, the refused sequence highlighted.
  EXPECT_EQ(RowText(sim.screen, 4, 3, 40), "Wave sequence bank RAM1   bank 3 of 3 ");
  EXPECT_EQ(RowColours(sim.screen, 7, 3, 3), "17");
  EXPECT_EQ(RowText(sim.screen, 18, 3, 13), "RAM1:seq:2 ");

  // Then a patch is chosen and written; a second extract onto that name asks first.
  sim.input = {};
  test::LibraryItemByKeys(sim, "Extract Single");
  test::FileByKeys(sim, 0);
  sim.input.Extended(keys::kPgUp);
  test::SoundByKeys(sim, 2);
  // After the refusal the list is still open on the sequences, so one PgDn is enough to reach a
  // bank with patches, without choosing the file again.
  sim.input.Key(' ').Extended(keys::kPgDn);
  test::SoundByKeys(sim, 3);
  sim.input.Line("P3").Key(' ');
  EXPECT_FALSE(sim.Run());
  const Bytes single = fixtures::ReadBytes(sim.Home("P3.syx"));
  // Fixes the full size of a single patch dump, and so proves that one sound was written and not a
  // bank.
  EXPECT_EQ(single.size(), 861u);

  sim.input = {};
  test::LibraryItemByKeys(sim, "Extract Single");
  test::FileByKeys(sim, 0);
  // This is a different sound from the one in P3.syx, so if the abort below failed to stop the
  // write, the comparison with the first extract would show it.
  test::SoundByKeys(sim, 5);
  sim.input.Line("P3");
  EXPECT_FALSE(sim.Run());
  test::ExpectBox(sim.screen, "P3.syx exists: replace it?", 11, 25);
  sim.input = {};
  test::LibraryItemByKeys(sim, "Extract Single");
  test::FileByKeys(sim, 0);
  test::SoundByKeys(sim, 5);
  // Enter takes Abort, which returns to the name, and ESC leaves the name. Both P3.syx and the
  // bank it came from must then be as they were.
  sim.input.Line("P3").Key(keys::kEnter).Key(keys::kEsc);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(fixtures::ReadBytes(sim.Home("P3.syx")), single);
  EXPECT_EQ(fixtures::ReadBytes(sim.Home("BANK.SYX")), bank);
}

TEST(AskAgain, SplitAsksOnceWhenAnyTargetExists) {
  SimApp sim;
  test::Place(sim, "C.SYX", fixtures::SyxFile(BankType::Combined));
  // Two of the split's targets exist, each holding its own name as text. The question names the
  // first and counts the other, hence "and 1 more".
  for (const char* name : {"%patch%.syx", "%seq%.syx"}) test::WriteFile(sim.Work(name), name);
  // The file is chosen by name, because the two targets also end in .syx and stand in the same
  // list.
  test::ChooseFile(sim, "C.SYX", ".syx");
  EXPECT_FALSE(sim.RunCommand(screens::SplitCombinedBank));
  test::ExpectBox(sim.screen, "%patch%.syx and 1 more exist: replace them?", 11, 17);
  EXPECT_EQ(RowColours(sim.screen, 20, 44, 50), test::Runs("67*7"));

  sim.input = {};
  test::ChooseFile(sim, "C.SYX", ".syx");
  sim.input.Key(keys::kEnter);
  EXPECT_TRUE(sim.RunCommand(screens::SplitCombinedBank));
  EXPECT_TRUE(test::ShowsSavedPage(sim.screen));
  EXPECT_EQ(test::ReadFileText(sim.Work("%patch%.syx")), "%patch%.syx");
  // Abort stops the whole split: even the performance file, which was not there before and would
  // have replaced nothing, must not be written.
  EXPECT_FALSE(std::filesystem::exists(sim.Work("%perf%.syx")));

  sim.input = {};
  test::ChooseFile(sim, "C.SYX", ".syx");
  // One click on OK covers both existing files, with no second question, and the blank passes the
  // result. The patch file must then equal a patch bank built on its own.
  sim.input.Press(20, 29).Release(20, 29).Key(' ');
  EXPECT_TRUE(sim.RunCommand(screens::SplitCombinedBank));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("%patch%.syx")), fixtures::SyxFile(BankType::Patch));
  EXPECT_TRUE(std::filesystem::exists(sim.Work("%perf%.syx")));
}

}  // namespace
}  // namespace bw
