// The main screen, the three pull-down menus and the Select mark, as whole-screen dumps.
#include <gtest/gtest.h>

#include "support/screen_expect.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using test::MainColourSpecs;
using test::MainText;
using test::Over;
using test::RunRows;
using test::SimApp;

// Checks what the user sees at rest and with a menu open, by comparing all 25 rows of 80 cells
// twice, once as text and once as colours. Expected menu screens are built by laying the menu's
// rows over those of the main screen, so a stray change outside the menu fails too. A script that
// ends with a press leaves the menu open for inspection, while a release on an item chooses it.
// The Select and File tests then follow choices through to the moved mark or the ended program.
TEST(MainScreen, BarFrameAndTitlesInTheirColours) {
  SimApp sim;
  EXPECT_FALSE(sim.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), MainText()));
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(sim.screen), RunRows(MainColourSpecs())));
  // The bar is filled with code 255, the frame inside too.
  EXPECT_EQ(sim.screen.At(1, 80).ch, 255);
  // Code 255 looks as blank as a space, so the codes are read from the cells themselves. Row 25
  // lies below the frame and has ordinary spaces.
  EXPECT_EQ(sim.screen.At(12, 40).ch, 255);
  EXPECT_EQ(sim.screen.At(25, 1).ch, ' ');
  EXPECT_TRUE(sim.input.PointerVisible());
}

// One menu and the rows it alters. Both lists start at row 2 and run one row past the menu's
// bottom edge, because the shadow falls there; rows beyond the lists are expected to match the
// main screen.
struct MenuCase {
  const char* name;
  int pressColumn;
  std::vector<std::string> text;     // rows from 2 on
  std::vector<std::string> colours;  // rows from 2 on, as runs
};

class OpenMenu : public testing::TestWithParam<MenuCase> {};

TEST_P(OpenMenu, HangsFromTheBarWithItsShadow) {
  const MenuCase& c = GetParam();
  SimApp sim;
  // The button is never released, so the script ends with the menu still hanging open.
  sim.input.Press(1, c.pressColumn);
  EXPECT_FALSE(sim.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), Over(MainText(), 2, c.text)));
  // Colours are written as runs: 47*18 is 18 cells of foreground 4 on background 7. The runs of a
  // row have to add up to 80, as in 47 07*16 47 00 71*61, which is 1 + 16 + 1 + 1 + 61.
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(sim.screen), RunRows(Over(MainColourSpecs(), 2, c.colours))));
  // The page underneath is the clean main screen, put back when the menu closes.
  EXPECT_EQ(sim.screen.SavedAt(2, 1).ch, 218);
}

// The shadow lies one cell right and one row down. The File menu covers columns 1 to 18, so its
// top row has no shadow, the rows below have it in column 19, and row 14 has it in columns 2 to
// 19. The lambda turns the name field into the test's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Menus, OpenMenu,
    testing::Values(
        MenuCase{"File",
                 1,
                 {
                     "╒════════════════╕─────────────────────────────────────────────────────────────┐",
                     "│Change Drive    │                                                             │",
                     "│Change Directory│                                                             │",
                     "│Convert         │                                                             │",
                     "│Analyse         │                                                             │",
                     "│Change MIDI CH  │                                                             │",
                     "│Send SYSEX      │                                                             │",
                     "│Delete          │                                                             │",
                     "│Rename          │                                                             │",
                     "│Split           │                                                             │",
                     "│Exit         ESC│                                                             │",
                     "╘════════════════╛                                                             │",
                     "│                                                                              │",
                 },
                 {"47*18 71*62", "47 07*16 47 00 71*61", "47 07*16 47 00 71*61", "47 07*16 47 00 71*61",
                  "47 07*16 47 00 71*61", "47 07*16 47 00 71*61", "47 07*16 47 00 71*61", "47 07*16 47 00 71*61",
                  "47 07*16 47 00 71*61", "47 07*16 47 00 71*61", "47 07*16 47 00 71*61", "47*18 00 71*61",
                  "71 00*18 71*61"}},
        MenuCase{"Select",
                 13,
                 {
                     "┌───────────╒═══════════════════════════╕──────────────────────────────────────┐",
                     "│           │  .SX  (Master Tracks)     │                                      │",
                     "│           │√ .SYX (RAW - Cakewalk)    │                                      │",
                     "│           │  .BLK (MRB 500 Roland)    │                                      │",
                     "│           │  .W?? (X-oR)              │                                      │",
                     "│           │  .WSR (Software RAM)      │                                      │",
                     "│           ╘═══════════════════════════╛                                      │",
                     "│                                                                              │",
                 },
                 {"71*12 47*29 71*39", "71*12 47 07*27 47 00 71*38", "71*12 47 07*27 47 00 71*38",
                  "71*12 47 07*27 47 00 71*38", "71*12 47 07*27 47 00 71*38", "71*12 47 07*27 47 00 71*38",
                  "71*12 47*29 00 71*38",
                  "71*13 00*29 71*38"}},
        MenuCase{"Configure",
                 25,
                 {
                     "┌───────────────────────╒════════════════════╕─────────────────────────────────┐",
                     "│                       │ Set Default Path   │                                 │",
                     "│                       │ MIDI Configuration │                                 │",
                     "│                       │ MIDI Ports         │                                 │",
                     "│                       ╘════════════════════╛                                 │",
                     "│                                                                              │",
                 },
                 {"71*24 47*22 71*34", "71*24 47 07*20 47 00 71*33", "71*24 47 07*20 47 00 71*33",
                  "71*24 47 07*20 47 00 71*33", "71*24 47*22 00 71*33", "71*25 00*22 71*33"}}),
    [](const testing::TestParamInfo<MenuCase>& p) { return std::string(p.param.name); });

TEST(MainScreen, ClosingAMenuPutsTheMainScreenBack) {
  SimApp sim;
  // The button is held from the title down to an item and back, then let go on the title, which
  // closes the menu without choosing anything.
  sim.input.Press(1, 1).Press(5, 5).Press(1, 2).Release(1, 2);
  EXPECT_FALSE(sim.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), MainText()));
  EXPECT_TRUE(sim.input.PointerVisible());
}

// After choosing item k of Select and opening the menu again, the mark stands on row 2 + k alone.
TEST(SelectMenu, MarkFollowsEveryChoice) {
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    // A new program for each k starts with the mark on .SYX again, so no choice carries over from
    // the round before.
    SimApp sim;
    // Items start at row 3, so item k is on row 2 + k; k = 2 gives row 4, where the mark stands
    // from the start. The last press reopens the menu to show the result.
    sim.input.Press(1, 13).Press(2 + k, 14).Release(2 + k, 14).Press(1, 13);
    EXPECT_FALSE(sim.Run());
    // Code 251 is the tick. Counting it over the whole screen catches an old mark that was not
    // taken away when the new one was drawn.
    EXPECT_EQ(test::CountCode(sim.screen, 251), 1);
    EXPECT_EQ(sim.screen.At(2 + k, 14).ch, 251);
  }
}

TEST(SelectMenu, ChoosingTheMarkedItemAgainChangesNothing) {
  SimApp sim;
  // Row 4 is .SYX, marked from the start. It is chosen twice with the menu opened in between, so a
  // mark that toggled would be missing after the first choice or the second.
  sim.input.Press(1, 13).Press(4, 20).Release(4, 20).Press(1, 13).Press(4, 20).Release(4, 20).Press(1, 13);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::CountCode(sim.screen, 251), 1);
  EXPECT_EQ(sim.screen.At(4, 14).ch, 251);
}

TEST(FileMenu, ExitLeavesAClearedScreen) {
  SimApp sim;
  // The ten File items fill rows 3 to 12, which puts Exit on row 12.
  sim.input.Press(1, 1).Press(12, 5).Release(12, 5);
  // The checks below read the exit result, which has a meaning once the program has ended, so the
  // test stops here if Run gives false.
  ASSERT_TRUE(sim.Run());
  EXPECT_EQ(sim.exit.status, 0);
  EXPECT_EQ(sim.exit.message, "");
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), std::vector<std::string>(25, std::string(80, ' '))));
  // Colour 70 is grey on black, so the blue page has to be gone as well as its text.
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(sim.screen), RunRows(std::vector<std::string>(25, "70*80"))));
}

}  // namespace
}  // namespace bw
