// The banks table panel: its text and colours, and what closes it.
#include <gtest/gtest.h>

#include "support/bank_sim.h"
#include "screens/commands.h"

namespace bw {
namespace {

using test::Repeat;
using test::RowColours;
using test::RowText;
using test::SimApp;

// True when the panel closed and the command returned, false when the scripted input ran out with
// the panel still open.
bool RunTable(SimApp& sim) {
  return sim.RunCommand([](App& app) { screens::BanksTableScreen(app); });
}

TEST(BanksTable, WholePanelWithSeparatorsColoursAndShadow) {
  SimApp sim;
  // The left button does not close the panel, so it is still on the screen when the input runs
  // out.
  sim.input.Mouse(12, 30, 1);
  EXPECT_FALSE(RunTable(sim));
  const auto& s = sim.screen;
  const std::string rows[] = {
      std::string(56, ' '),
      "   Recognizables  Banks  | Sx|<->|Syx|<- |BLK|XoR|WSR|  ",
      "   Patch Bank            | A | C | A | C | A | A |   |  ",
      "   Performance Bank      | A | C | A | C | A | A |   |  ",
      "   Wave Sequence Bank    | A | C | A | C | A | A |   |  ",
      "   Performance Map Bank  | A | C | A | C | A | A |   |  ",
      "   Global Data Bank      | A | C | A | C | A | A |   |  ",
      "   Multimode Setup Bank  | A | C | A | C | A | A |   |  ",
      "   Scales Bank           | A |   | A |   | A | A |   |  ",
      "   Ptc + Prf + Seq       |   |   | A |   |   |   |A C|  ",
      "   Single Patch          |   |   | A |   |   |   |   |  ",
      "   Single Performance    |   |   | A |   |   |   |   |  ",
      "   A: analysed    C: converted (WSR: to and from Syx)   ",  // the letters' legend
  };
  // The 13 strings fill screen rows 4 to 16, columns 15 to 70, which makes 56 cells a row.
  for (int i = 0; i < 13; ++i) {
    const int row = 4 + i;
    SCOPED_TRACE(row);
    EXPECT_EQ(RowText(s, row, 15, 70), rows[i]);
    std::string colours = Repeat(row <= 5 ? "E7" : "17", 56);
    // A colour takes two hex digits per cell, so the separator in column 40 sits at 2 * (40 - 15)
    // = 50 in the string. The blank top row and the legend in row 16 have no separators.
    if (row >= 5 && row <= 15)
      for (int column : {40, 44, 48, 52, 56, 60, 64, 68}) colours.replace(static_cast<size_t>(2 * (column - 15)), 2, "47");
    EXPECT_EQ(RowColours(s, row, 15, 70), colours);
    // The shadow lies one cell down and to the right: column 71 is dark from row 5 on, and row 17
    // from column 16 on. The corners at row 4 and at column 15 keep the background colour.
    EXPECT_EQ(RowColours(s, row, 71, 71), row == 4 ? "71" : "00");
    EXPECT_EQ(RowText(s, row, 14, 14), " ");
  }
  EXPECT_EQ(RowColours(s, 17, 16, 71), Repeat("00", 56));
  EXPECT_EQ(RowColours(s, 17, 15, 15), "71");
  EXPECT_EQ(RowText(s, 17, 16, 71), std::string(56, ' '));
  EXPECT_EQ(RowText(s, 18, 1, 80), RowText(s, 19, 1, 80));
}

// Each closing script begins with input that must be ignored, such as both buttons held or the
// letter q, and ends with the one that closes.
TEST(BanksTable, OnlyTheRightButtonAloneEscOrEnterClose) {
  struct Case {
    const char* what;
    std::function<void(platform::sim::SimInput&)> script;
    bool closes;
  };
  const Case cases[] = {
      {"left", [](auto& in) { in.Press(8, 30).Release(8, 30); }, false},
      {"left and right", [](auto& in) { in.Mouse(8, 30, 3).Mouse(8, 30, 3); }, false},
      {"middle", [](auto& in) { in.Mouse(8, 30, 4); }, false},
      {"other keys", [](auto& in) { in.Key('a').Key(9).Extended(platform::keys::kF1); }, false},
      {"right alone", [](auto& in) { in.Mouse(8, 30, 3).RightPress(3, 3); }, true},
      {"esc", [](auto& in) { in.Key('q').Key(platform::keys::kEsc); }, true},
      {"enter", [](auto& in) { in.Key('q').Key(platform::keys::kEnter); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimApp sim;
    sim.input.ShowPointer();  // as the menu loop leaves it
    c.script(sim.input);
    EXPECT_EQ(RunTable(sim), c.closes);
    // Nothing may be left in the script. Had an ignored event closed the panel, the one after it
    // would still be waiting here.
    EXPECT_TRUE(sim.input.Exhausted());
    EXPECT_EQ(test::ShowsSavedPage(sim.screen), c.closes);
    if (c.closes) {
      // These cells held the Patch Bank label, so blanks show that the page beneath was put back.
      EXPECT_EQ(RowText(sim.screen, 6, 15, 30), std::string(16, ' '));
      EXPECT_TRUE(sim.input.PointerVisible());
    }
  }
}

}  // namespace
}  // namespace bw
