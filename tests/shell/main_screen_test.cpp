// The main screen, the menus and the Select mark, as whole-screen dumps.
#include <gtest/gtest.h>

#include "shell/shell.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using test::RowColours;
using test::RowText;
using test::SimApp;

// Boots the program with no user input and compares the text of the menu bar, the top frame line,
// the titles on row 23 and the empty bottom line, with single cells sampled for colour.
TEST(MainScreen, DrawsBarFrameAndTitles) {
  SimApp sim;
  sim.Boot();
  auto rows = test::TextRows(sim.screen);
  EXPECT_EQ(rows[0], "File        Select      Configure                       Table     Note  F1=Info ");
  // The rows vector counts from 0, RowText from 1. A corner, 78 dashes and a corner fill the 80
  // columns.
  EXPECT_EQ(rows[1], "┌" + [] { std::string s; for (int i = 0; i < 78; ++i) s += "─"; return s; }() + "┐");
  EXPECT_EQ(RowText(sim.screen, 23, 3, 21), " Bankwright v.2.4 b");
  EXPECT_EQ(RowColours(sim.screen, 23, 3, 3), "E1");
  EXPECT_EQ(RowText(sim.screen, 23, 46, 75), " Korg Wavestation A/D Utility ");
  EXPECT_EQ(RowColours(sim.screen, 1, 1, 1), "07");
  EXPECT_EQ(RowColours(sim.screen, 25, 1, 1), "70");
  EXPECT_EQ(RowText(sim.screen, 25), std::string(80, ' '));
}

}  // namespace
}  // namespace bw
