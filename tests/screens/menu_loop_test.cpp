// The menu loop: which columns of the bar open what, button masks, keys typed while a menu is
// open, and the pointer rules of the pull-down menus as the user meets them.
#include <gtest/gtest.h>

#include "support/screen_expect.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using platform::keys::kEsc;
using platform::keys::kF1;
using test::MainText;
using test::SimApp;

// What the screen shows once the script has run out.
std::string Showing(const SimApp& sim) {
  // Code 213 is the top left corner of an open menu, and each menu hangs at the first column of
  // its own title. On the bare main screen row 2 has the page frame there instead.
  const auto& s = sim.screen;
  if (s.At(2, 1).ch == 213) return "File";
  if (s.At(2, 13).ch == 213) return "Select";
  if (s.At(2, 25).ch == 213) return "Configure";
  if (s.At(2, 37).ch == 213) return "Library";
  // The Table and About boxes both have a grey cell in column 15, so the letter at row 5, column
  // 18 tells them apart.
  if (s.At(4, 15).bg == 7 && s.At(5, 18).ch == 'R') return "Table";
  if (s.At(5, 18).ch == 'B' && s.At(5, 15).bg == 7) return "About";
  if (test::RowText(s, 12, 30, 50) == "Not Expected Error  !") return "Notes";  // no notes file here
  // The full comparison comes last, and a screen that fits nothing gets a name of its own, so it
  // can't pass for the main screen.
  if (test::TextRows(s) == MainText()) return "";
  return "something else";
}

// A column of the bar and the name Showing should give for it; the empty string stands for the
// unchanged main screen.
struct BarCase {
  int column;
  const char* opens;
};

TEST(MenuBar, LeftPressOnEachColumnOpensWhatItsTitleSays) {
  // The columns sit on both sides of each title's edges. Configure, for example, answers from 25
  // to 32 and no longer at 33, while About reaches to the last column, 80.
  const BarCase cases[] = {{1, "File"},       {4, "File"},      {5, ""},          {12, ""},
                           {13, "Select"},    {19, "Select"},   {20, ""},         {24, ""},
                           {25, "Configure"}, {32, "Configure"}, {33, ""},        {36, ""},
                           {37, "Library"},   {43, "Library"},   {44, ""},         {56, ""},
                           {57, "Table"},     {62, "Table"},    {63, "Table"},    {64, ""},
                           {66, ""},          {67, "Notes"},    {70, "Notes"},    {71, ""},
                           {72, ""},          {73, "About"},    {80, "About"}};
  for (const BarCase& c : cases) {
    SimApp sim;
    sim.input.Press(1, c.column);
    EXPECT_FALSE(sim.Run());
    EXPECT_EQ(Showing(sim), c.opens) << "column " << c.column;
  }
}

TEST(MenuBar, OtherButtonMasksOpenNothing) {
  // The left button is bit 1, and it has to be down alone: 3, 5 and 7 include it and still open
  // nothing.
  for (int buttons : {2, 3, 4, 5, 7}) {
    for (int column : {1, 13, 25, 37, 57, 67, 73}) {
      SimApp sim;
      sim.input.Mouse(1, column, buttons);
      EXPECT_FALSE(sim.Run());
      EXPECT_EQ(Showing(sim), "") << "buttons " << buttons << " column " << column;
    }
  }
}

TEST(MenuBar, PressBelowTheBarOpensNothing) {
  SimApp sim;
  // These columns would open File, Select and About in row 1, so here it is the row that rules
  // them out.
  sim.input.Press(2, 1).Press(3, 13).Press(25, 73);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(Showing(sim), "");
}

TEST(MenuBar, EscTypedWhileAMenuIsOpenEndsTheProgramOnceItCloses) {
  SimApp sim;
  // The pointer passes over Exit in row 12 with the button down, but lets go on the title. Nothing
  // is chosen, so the program can end through the waiting Esc alone.
  sim.input.Press(1, 1).Key(kEsc).Press(5, 5).Press(12, 5).Press(1, 2).Release(1, 2);
  ASSERT_TRUE(sim.Run());
  EXPECT_EQ(sim.exit.status, 0);
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), std::vector<std::string>(25, std::string(80, ' '))));
}

TEST(MenuBar, F1TypedWhileAMenuIsOpenOpensTheAboutBoxOnceItCloses) {
  SimApp sim;
  // Letting go at column 14 of the bar is still on Select's title, so the menu closes without a
  // choice and F1 is read next.
  sim.input.Press(1, 13).Extended(kF1).Press(4, 20).Release(1, 14);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(Showing(sim), "About");
}

TEST(MenuBar, EscAndF1OnTheMainScreen) {
  SimApp sim;
  sim.input.Key('a').Extended(kF1).Key(kEsc).Release(10, 10).Key(kEsc);
  ASSERT_TRUE(sim.Run());
  EXPECT_EQ(sim.exit.status, 0);
  EXPECT_EQ(sim.exit.message, "");
}

// Select's mark row after the script, with the menu opened once more at the end.
int MarkRowAfter(const std::function<void(platform::sim::SimInput&)>& script) {
  SimApp sim;
  script(sim.input);
  // Reopening the menu makes the mark visible. A result of 4 means the script chose nothing, since
  // .SYX in row 4 is marked at the start; 0 means no item row has the mark.
  sim.input.Press(1, 13);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::CountCode(sim.screen, 251), 1);
  for (int row = 3; row <= 7; ++row)
    if (sim.screen.At(row, 14).ch == 251) return row;
  return 0;
}

TEST(PullDown, DragBelowTheLastItemChoosesNothing) {
  // Row 8 is the bottom edge, one below the last item in row 7.
  EXPECT_EQ(MarkRowAfter([](auto& in) { in.Press(1, 13).Press(7, 14).Press(8, 14).Release(8, 14); }), 4);
}

TEST(PullDown, ReleaseOnTheTopEdgeKeepsItOpenAndMovingOntoAnItemChoosesIt) {
  SimApp sim;
  sim.input.Press(1, 13).Release(2, 20);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(Showing(sim), "Select");
  // Release also serves as a pointer reading with no button down. Once the menu stays open, merely
  // arriving on row 5 that way chooses it.
  EXPECT_EQ(MarkRowAfter([](auto& in) { in.Press(1, 13).Release(2, 20).Release(2, 30).Release(5, 30); }), 5);
}

TEST(PullDown, ReleaseOnTheTitleAloneClosesIt) {
  SimApp sim;
  sim.input.Press(1, 13).Release(1, 13);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(Showing(sim), "");
}

TEST(PullDown, TwoButtonsOverAnItemChooseNothingUntilBothAreUp) {
  // Going from both buttons to the right one alone is not yet a release; the choice falls when the
  // mask reaches 0.
  EXPECT_EQ(MarkRowAfter([](auto& in) { in.Press(1, 13).Mouse(3, 20, 3).Mouse(3, 20, 2).Release(3, 20); }), 3);
  EXPECT_EQ(MarkRowAfter([](auto& in) { in.Press(1, 13).Mouse(3, 20, 3).Press(1, 13).Release(1, 13); }), 4);
}

TEST(PullDown, SelectClosesOnItsRightFrameColumn) {
  // Select spans columns 13 to 41. Its right frame column does not count as part of an item, but
  // column 40 just inside does.
  EXPECT_EQ(MarkRowAfter([](auto& in) { in.Press(1, 13).Press(3, 41).Release(3, 41); }), 4);
  EXPECT_EQ(MarkRowAfter([](auto& in) { in.Press(1, 13).Press(3, 40).Release(3, 40); }), 3);
}

TEST(PullDown, DraggingAlongTheBarClosesOneMenuAndOpensTheNext) {
  SimApp sim;
  // The same reading is given twice because the first one closes Select and the next one opens
  // Configure.
  sim.input.Press(1, 13).Press(1, 26).Press(1, 26);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(Showing(sim), "Configure");
}

TEST(PullDown, ConfigureItemsSpanBothFrameColumns) {
  // Columns 25 and 46 are the menu's own frame, and both choose here, unlike Select's right edge.
  // Column 47, tried below, is the shadow and chooses nothing.
  for (int column : {25, 46}) {
    SimApp sim;
    sim.input.Press(1, 25).Press(4, column).Release(4, column);
    EXPECT_FALSE(sim.Run());
    EXPECT_EQ(test::RowText(sim.screen, 5, 25, 49), "│   MIDI Configuration   ") << column;
  }
  SimApp sim;
  sim.input.Press(1, 25).Press(4, 47).Release(4, 47);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(Showing(sim), "");
}

}  // namespace
}  // namespace bw
