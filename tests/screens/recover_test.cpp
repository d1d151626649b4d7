// Error recovery: the two boxes, the restart that follows, and the way out when a
// configuration file stays missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/screen_expect.h"
#include "support/sim_app.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using platform::Files;
using platform::keys::kEsc;
using test::MainColourSpecs;
using test::MainText;
using test::Over;
using test::RowText;
using test::RunRows;
using test::SimApp;

// Rows 11 to 22 of the screen: the error box with its shadow takes the first four, the key prompt
// the last four, and the four between them are untouched main screen.
const std::vector<std::string> kBoxRows = {
    "│                          ┌───────────────────────┐                           │",
    "│                          │ Not Expected Error  ! │█                          │",
    "│                          └───────────────────────┘█                          │",
    "│                           █████████████████████████                          │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                        ┌────────────────────┐                                │",
    "│                        │ Hit a key continue │█                               │",
    "│                        └────────────────────┘█                               │",
    "│                         ██████████████████████                               │",
};

// Colour runs for the same twelve rows, each adding up to 80 columns. In the second row the runs
// are 27 + 2 + 21 + 3 + 27: the 21 are the message text, and the 3 after it take in a space, the
// border and the shadow.
const std::vector<std::string> kBoxColours = {
    "71*27 04*25 71*28", "71*27 04*2 E4*21 04*3 71*27", "71*27 04*26 71*27", "71*28 04*25 71*27",
    "71*80",             "71*80",                       "71*80",             "71*80",
    "71*25 03*22 71*33", "71*25 03*2 E3*18 03*3 71*32", "71*25 03*23 71*32", "71*26 03*22 71*32",
};

// Looks only at the text row of each box, borders and shadow included. That suits a failure on the
// first start, where the test makes no claim about what lies under the boxes.
bool ShowsTheBoxes(const SimApp& sim) {
  return RowText(sim.screen, 12, 28, 53) == "│ Not Expected Error  ! │█" &&
         RowText(sim.screen, 20, 26, 48) == "│ Hit a key continue │█";
}

TEST(RecoverFromError, MissingNotesFileShowsBothBoxesOverTheMainScreen) {
  SimApp sim;
  // SimApp starts without a notes file, so this press alone causes the error. With no further
  // input, Run returns false while the prompt is still waiting, and the boxes can be read from the
  // screen.
  sim.input.Press(1, 67);
  EXPECT_FALSE(sim.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), Over(MainText(), 11, kBoxRows)));
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(sim.screen), RunRows(Over(MainColourSpecs(), 11, kBoxColours))));
  EXPECT_EQ(sim.screen.BellCount(), 1);
}

TEST(RecoverFromError, AnyKeyRestartsEvenEscWhenNoConfigurationIsMissing) {
  // Esc at this prompt ends the program when a configuration file is missing. Here none is, so
  // both keys must lead to the same restart, and Run returns false because the program is still
  // going when the script is used up.
  for (uint8_t key : {uint8_t{'x'}, kEsc}) {
    SCOPED_TRACE(key);
    SimApp sim;
    // Choose .BLK, fail through the Note hot area, answer the box, open Select.
    sim.input.Press(1, 13).Press(5, 14).Release(5, 14);
    sim.input.Press(1, 67).Key(key).Release(10, 10).Press(1, 13);
    EXPECT_FALSE(sim.Run());
    // The mark is on the .SYX row again although .BLK was chosen before the error, so the choice
    // did not survive the restart.
    EXPECT_EQ(sim.screen.At(4, 14).ch, 251);
    EXPECT_EQ(test::CountCode(sim.screen, 251), 1);
    // Columns 28 to 53 are the 26 cells that held the error box's text row; blanks there mean the
    // box has been cleared away.
    EXPECT_EQ(RowText(sim.screen, 12, 28, 53), std::string(26, ' '));
    EXPECT_EQ(fs::current_path(), fs::path(sim.Home()));
  }
}

TEST(RecoverFromError, ReturnsToTheDefaultPathBeforeStartingAgain) {
  SimApp sim;
  test::WriteFile(sim.Home("bkwrt24b.txt"), "notes\r\n");
  // The notes are read from the default path, but the failure happens in the work folder:
  // the restart must find the configuration at home again.
  int opens = 0;
  // Only the first open of the notes fails, yet both move the process to the work folder. If the
  // restart did not go back to the default path, it would look for its configuration in the wrong
  // folder.
  sim.files.failHook = [&](Files::Op op, const std::string& path) {
    if (op == Files::Op::Open && path == sim.Home("bkwrt24b.txt")) {
      fs::current_path(sim.Work());
      return ++opens == 1;
    }
    return false;
  };
  // The first press fails, the key answers the prompt, and the second press opens the notes for
  // real. That gives the two opens checked below.
  sim.input.Press(1, 67).Key('x').Release(10, 10).Press(1, 67);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(RowText(sim.screen, 5, 1, 5), "notes");
}

// A configuration file that cannot be read any more once the program runs: leaving the notes
// viewer restarts, the restart fails, and the boxes come back for every retry.
TEST(RecoverFromError, UnreadableConfigurationAfterStartRetriesThenEscEnds) {
  SimApp sim;
  test::WriteFile(sim.Home("bkwrt24b.txt"), "notes\r\n");
  int reads = 0;
  sim.files.failHook = [&](Files::Op op, const std::string& path) {
    // The order of the conditions matters: reads goes up only when midi.cfg is opened, whatever
    // its directory. The first open succeeds so that the program can start, and each later one
    // fails.
    return op == Files::Op::Open && fs::path(path).filename() == "midi.cfg" && ++reads > 1;
  };
  // Esc here leaves the viewer, and the restart it causes fails with the first bell. The 'x' tries
  // again and fails with the second bell; the last Esc then ends the program with status 1.
  sim.input.Press(1, 67).Key(kEsc);
  sim.input.Key('x');
  sim.input.Key(kEsc);
  ASSERT_TRUE(sim.Run());
  EXPECT_EQ(sim.screen.BellCount(), 2);
  EXPECT_EQ(sim.exit.status, 1);
  EXPECT_NE(sim.exit.message.find("midi.cfg cannot be read"), std::string::npos) << sim.exit.message;
  EXPECT_EQ(sim.exit.message.find('\n'), std::string::npos);
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), std::vector<std::string>(25, std::string(80, ' '))));
}

TEST(MissingConfiguration, FoundInTheUserConfigurationDirectory) {
  SimApp sim;
  fs::remove(sim.Home("midi.cfg"));
  fs::create_directories(sim.app->userConfigDir);
  // With the copy at home removed, the values on the screen can only come from this file. 33 and 5
  // are its first and third items.
  test::WriteFile(sim.app->userConfigDir + "/midi.cfg", "33,44,5\r\n");
  sim.input.Press(1, 25).Press(4, 30).Release(4, 30);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(RowText(sim.screen, 10, 26, 45), "Sysex delay     : 33");
  EXPECT_EQ(RowText(sim.screen, 12, 26, 44), "MIDI port number: 5");
}

TEST(MissingConfiguration, EscEndsWithAMessageNamingTheFile) {
  for (const char* name : {"config.cfg", "midi.cfg", "intsend.cfg", "sendex.cfg"}) {
    SCOPED_TRACE(name);
    SimApp sim;
    fs::remove(sim.Home(name));
    sim.input.Key(kEsc);
    ASSERT_TRUE(sim.Run());
    EXPECT_EQ(sim.exit.status, 1);
    EXPECT_EQ(sim.exit.message, std::string("bankwright: configuration file ") + name +
                                    " is missing (not in the current directory " + sim.Home() + " nor " +
                                    sim.app->userConfigDir + ")");
    // One bell means a single failed start: Esc ends the program without another try.
    EXPECT_EQ(sim.screen.BellCount(), 1);
  }
}

TEST(MissingConfiguration, BoxesOnTheFirstStartAndAnotherKeyTriesAgain) {
  SimApp sim;
  fs::remove(sim.Home("sendex.cfg"));
  // The key causes a second start, which fails in the same way. Hence two bells, and a prompt
  // still waiting when the script ends.
  sim.input.Key('x');
  EXPECT_FALSE(sim.Run());
  EXPECT_TRUE(ShowsTheBoxes(sim));
  EXPECT_EQ(sim.screen.BellCount(), 2);
}

TEST(MissingConfiguration, ComesBackAndTheProgramStarts) {
  SimApp sim;
  int attempts = 0;
  sim.files.failHook = [&](Files::Op, const std::string& path) {
    // Any kind of operation on intsend.cfg counts, and the first two fail. Both are used up by the
    // first start, as the single bell shows, so the start after 'x' gets through. The Esc that
    // follows is then the normal way out, with status 0 instead of 1.
    return fs::path(path).filename() == "intsend.cfg" && ++attempts <= 2;
  };
  sim.input.Key('x').Key(kEsc);
  ASSERT_TRUE(sim.Run());
  EXPECT_EQ(sim.exit.status, 0);
  EXPECT_EQ(sim.screen.BellCount(), 1);
}

// The default path is read first: a later file missing where the program started sends the
// recovery there, where the restart finds every file.
TEST(MissingConfiguration, RecoveryGoesToTheDefaultPathAlreadyRead) {
  SimApp sim;
  // Each file is copied to the work folder before it is removed at home. Only config.cfg stays at
  // home, so the first start gets as far as reading the default path and then misses the next
  // file.
  for (const char* name : {"config.cfg", "midi.cfg", "intsend.cfg", "sendex.cfg"}) {
    fs::copy_file(sim.Home(name), sim.Work() + "/" + name);
    if (std::string(name) != "config.cfg") fs::remove(sim.Home(name));
  }
  test::WriteFile(sim.Home("config.cfg"), sim.Work() + "\r\n");
  // The copy must name the work folder as well, because the restart reads this one and the last
  // check expects the program to stay there.
  test::WriteFile(sim.Work() + "/config.cfg", sim.Work() + "\r\n");
  sim.input.Key('x').Key(kEsc);
  ASSERT_TRUE(sim.Run());
  EXPECT_EQ(sim.exit.status, 0);
  EXPECT_EQ(sim.screen.BellCount(), 1);
  EXPECT_EQ(fs::current_path(), fs::path(sim.Work()));
}

TEST(MissingConfiguration, TooFewItemsIsReportedTheSameWay) {
  test::ConfigValues config;
  // Two items are too few for this file. The file exists, so the message names it without listing
  // the directories searched.
  config.sendex = "816,817\r\n";
  SimApp sim(config);
  sim.input.Key(kEsc);
  ASSERT_TRUE(sim.Run());
  EXPECT_EQ(sim.exit.status, 1);
  EXPECT_EQ(sim.exit.message, "bankwright: configuration file sendex.cfg has too few items");
}

}  // namespace
}  // namespace bw
