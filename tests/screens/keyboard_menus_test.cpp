// The main screen and its menus worked from the keyboard alone: Alt codes, F10, the highlighted
// item and every key that moves it, choosing, closing, and Ctrl-C.
#include <gtest/gtest.h>

#include <functional>

#include "screens/shell.h"
#include "support/screen_expect.h"
#include "support/sim_app.h"

namespace bw {
namespace {

namespace keys = platform::keys;
using test::MainText;
using test::SimApp;

using keys::kAltC;
using keys::kAltF;
using keys::kAltL;
using keys::kAltN;
using keys::kAltS;
using keys::kAltT;
using keys::kF10;
using keys::kCtrlC;

struct Shown {
  std::vector<std::string> text;
  std::vector<std::string> colours;
};

Shown ScreenAfter(const std::function<void(platform::sim::SimInput&)>& script) {
  SimApp sim;
  script(sim.input);
  EXPECT_FALSE(sim.Run());
  return {test::TextRows(sim.screen), test::ColourRows(sim.screen)};
}

// The menu whose title starts at titleColumn as the pointer opens it, with item `row` (1..n)
// highlighted: its text between the frame lines in light grey on black.
Shown MenuWithHighlight(int titleColumn, int width, int item) {
  Shown s = ScreenAfter([&](auto& in) { in.Press(1, titleColumn); });
  std::string& row = s.colours[static_cast<size_t>(2 + item - 1)];
  for (int c = titleColumn + 1; c <= titleColumn + width - 2; ++c) row.replace(static_cast<size_t>(2 * (c - 1)), 2, "70");
  return s;
}

struct Walk {
  const char* name;
  std::vector<std::vector<uint8_t>> keys;  // each {code} or {0, scan}
  int titleColumn;
  int width;
  int item;
};

class KeyboardMenu : public testing::TestWithParam<Walk> {};

TEST_P(KeyboardMenu, ShowsTheMenuWithItsHighlightedItem) {
  const Walk& w = GetParam();
  const Shown got = ScreenAfter([&](auto& in) {
    for (const auto& k : w.keys) k.size() == 1 ? in.Key(k[0]) : in.Extended(k[1]);
  });
  const Shown want = MenuWithHighlight(w.titleColumn, w.width, w.item);
  EXPECT_TRUE(test::ScreenIs(got.text, want.text));
  EXPECT_TRUE(test::ScreenIs(got.colours, want.colours));
}

const std::vector<uint8_t> Down{0, keys::kDown}, Up{0, keys::kUp}, Home{0, keys::kHome}, End{0, keys::kEnd},
    Left{0, keys::kLeft}, Right{0, keys::kRight}, AltF{0, kAltF}, AltS{0, kAltS}, AltC{0, kAltC}, AltL{0, kAltL};

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardMenu,
    testing::Values(Walk{"AltFOpensFileOnItsFirstItem", {AltF}, 1, 18, 1},
                    Walk{"F10OpensFile", {{0, kF10}}, 1, 18, 1},
                    Walk{"AltSOpensSelect", {AltS}, 13, 29, 1},
                    Walk{"AltCOpensConfigure", {AltC}, 25, 22, 1},
                    Walk{"DownMoves", {AltF, Down, Down}, 1, 18, 3},
                    Walk{"UpFromTheFirstWrapsToTheLast", {AltF, Up}, 1, 18, 10},
                    Walk{"DownFromTheLastWrapsToTheFirst", {AltF, Up, Down}, 1, 18, 1},
                    Walk{"EndAndHome", {AltF, End, Home, Down, End}, 1, 18, 10},
                    Walk{"LetterGoesToTheNextItemBeginningWithIt", {AltF, {'c'}, {'C'}, {'c'}}, 1, 18, 5},
                    Walk{"LetterWrapsRoundTheItems", {AltF, End, {'c'}}, 1, 18, 1},
                    Walk{"LetterOfTheOnlyItemStaysOnIt", {AltF, {'d'}, {'d'}}, 1, 18, 7},
                    Walk{"SelectItemsGoByTheLetterAfterTheDot", {AltS, {'b'}}, 13, 29, 3},
                    Walk{"SelectLetterSkipsTheMark", {AltS, {'s'}}, 13, 29, 2},
                    Walk{"LetterWithNoItemStays", {AltF, Down, {'q'}}, 1, 18, 2},
                    Walk{"RightGoesToTheNextMenu", {AltF, Down, Right}, 13, 29, 1},
                    Walk{"AltLOpensLibrary", {AltL}, 37, 22, 1},
                    Walk{"LeftFromFileWrapsToLibrary", {AltF, Left}, 37, 22, 1},
                    Walk{"RightFromConfigureGoesToLibrary", {AltC, Right}, 37, 22, 1},
                    Walk{"RightFromLibraryWrapsToFile", {AltC, Right, Right}, 1, 18, 1}),
    [](const testing::TestParamInfo<Walk>& p) { return std::string(p.param.name); });

TEST(KeyboardMenu, EscClosesTheMenuAndLeavesTheProgramRunning) {
  const Shown got = ScreenAfter([](auto& in) { in.Extended(kAltF).Extended(keys::kDown).Key(keys::kEsc); });
  EXPECT_TRUE(test::ScreenIs(got.text, MainText(test::kSimHome)));
  EXPECT_TRUE(test::ScreenIs(got.colours, test::RunRows(test::MainColourSpecs())));
}

TEST(KeyboardMenu, EnterChoosesTheHighlightedItem) {
  // Select .BLK by keys, then open Select by keys again: the mark is on .BLK's row.
  SimApp sim;
  sim.input.Extended(kAltS).Extended(keys::kDown).Extended(keys::kDown).Key(keys::kEnter).Extended(kAltS);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::CountCode(sim.screen, 251), 1);
  EXPECT_EQ(sim.screen.At(5, 14).ch, 251);
  // Configure's first item by Enter opens the default path entry.
  SimApp entry;
  entry.input.Extended(kAltC).Key(keys::kEnter);
  EXPECT_FALSE(entry.Run());
  EXPECT_EQ(test::RowText(entry.screen, 9, 22, 40), "Insert Default Path");
}

TEST(KeyboardMenu, PressOnAnItemChoosesItAndElsewhereClosesTheMenu) {
  SimApp sim;
  // Each key reaches the program with the pointer reading after it: a still pointer first.
  sim.input.Extended(kAltS).Release(10, 10).Press(3, 20).Release(3, 20).Extended(kAltS);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(sim.screen.At(3, 14).ch, 251);
  const Shown closed = ScreenAfter([](auto& in) { in.Extended(kAltF).Release(10, 10).Press(20, 60).Release(20, 60); });
  EXPECT_TRUE(test::ScreenIs(closed.text, MainText(test::kSimHome)));
}

TEST(KeyboardMenu, ExitItemEndsTheProgram) {
  SimApp sim;
  sim.input.Extended(kAltF).Extended(keys::kEnd).Key(keys::kEnter);
  ASSERT_TRUE(sim.Run());
  EXPECT_EQ(sim.exit.status, 0);
}

TEST(MainScreenKeys, AltTAndAltNOpenTheTableAndTheNotes) {
  SimApp table;
  table.input.Extended(kAltT);
  EXPECT_FALSE(table.Run());
  EXPECT_EQ(test::RowText(table.screen, 5, 18, 30), "Recognizables");
  SimApp notes;
  notes.input.Extended(kAltN);
  EXPECT_FALSE(notes.Run());
  // No notes file in a fresh home: the viewer fails into the error box, as a click on Note does.
  SimApp clicked;
  clicked.input.Press(1, 67);
  EXPECT_FALSE(clicked.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(notes.screen), test::TextRows(clicked.screen)));
}

// Ctrl-C ends the program cleanly, as ESC on the main screen does: status 0, a blank screen.
TEST(CtrlC, EndsTheProgramFromTheMainScreenAMenuAndADialog) {
  const std::vector<std::pair<const char*, std::function<void(platform::sim::SimInput&)>>> places = {
      {"main screen", [](auto& in) { in.Key(kCtrlC); }},
      {"keyboard menu", [](auto& in) { in.Extended(kAltF).Extended(keys::kDown).Key(kCtrlC); }},
      {"MIDI configuration", [](auto& in) { in.Extended(kAltC).Extended(keys::kDown).Key(keys::kEnter).Key(kCtrlC); }},
      {"About box", [](auto& in) { in.Extended(keys::kF1).Key(kCtrlC); }},
      {"file selector", [](auto& in) { in.Extended(kAltF).Type("a").Key(keys::kEnter).Key(kCtrlC); }},
  };
  for (const auto& [place, script] : places) {
    SCOPED_TRACE(place);
    SimApp sim;
    script(sim.input);
    ASSERT_TRUE(sim.Run());
    EXPECT_EQ(sim.exit.status, 0);
    EXPECT_EQ(sim.exit.message, "");
    EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), std::vector<std::string>(25, std::string(80, ' '))));
  }
}

// At the error box Ctrl-C ends the program too; with a configuration file missing it ends as
// ESC does there, with status 1 and the message naming the file.
TEST(CtrlC, AtTheErrorBox) {
  SimApp missing;
  std::filesystem::remove(missing.Home("midi.cfg"));
  missing.input.Key(kCtrlC);
  ASSERT_TRUE(missing.Run());
  EXPECT_EQ(missing.exit.status, 1);
  EXPECT_NE(missing.exit.message.find("midi.cfg is missing"), std::string::npos) << missing.exit.message;

  SimApp noNotes;  // Note without a notes file fails into the box
  noNotes.input.Extended(kAltN).Key(kCtrlC);
  ASSERT_TRUE(noNotes.Run());
  EXPECT_EQ(noNotes.exit.status, 0);
  EXPECT_EQ(noNotes.exit.message, "");
}

TEST(CtrlC, CancelsALineEntryAsAnEmptyEntryWould) {
  // Set Default Path with something typed, then Ctrl-C: nothing is written, the main screen is back.
  SimApp sim;
  sim.input.Extended(kAltC).Key(keys::kEnter).Type("/nowhere").Key(kCtrlC);
  EXPECT_FALSE(sim.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), MainText()));
  EXPECT_FALSE(std::filesystem::exists("/nowhere/config.cfg"));
  EXPECT_FALSE(sim.screen.CursorVisible());
}

}  // namespace
}  // namespace bw
