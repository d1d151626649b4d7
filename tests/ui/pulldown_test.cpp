// Pull-down menus: drawing with cut and padded items, and the pointer rules that choose or close.
#include <gtest/gtest.h>

#include "platform/sim/sim.h"
#include "support/screen_dump.h"
#include "ui/pulldown.h"

namespace bw {
namespace {

using platform::TextScreen;
using test::RowColours;
using test::RowText;

// Width 8 counts both edges, which leaves six cells for an item: the ten letters are cut to ABCDEF
// and "ab" gets four cells of padding.
TEST(DrawPullDown, CutsLongItemsAndPadsShortOnesWithBlanks) {
  TextScreen s;
  ui::DrawPullDown(s, 2, 8, {"ABCDEFGHIJ", "ab"}, 2, 3);
  EXPECT_EQ(RowText(s, 2, 3, 12), "╒══════╕  ");
  EXPECT_EQ(RowText(s, 3, 3, 12), "│ABCDEF│  ");
  EXPECT_EQ(RowText(s, 4, 3, 12), "│ab    │  ");
  EXPECT_EQ(RowText(s, 5, 3, 12), "╘══════╛  ");
  for (int c = 6; c <= 8; ++c) EXPECT_EQ(s.At(4, c).ch, 255) << c;
  EXPECT_EQ(s.At(3, 11).ch, 255);
  // The shadow is black on black, one column right of the frame (column 11) and one row below it
  // (row 6, columns 4 to 11), so it shows in the colours and not in the text.
  EXPECT_EQ(RowColours(s, 3, 2, 12), "70" "47" "070707070707" "47" "00" "70");
  EXPECT_EQ(RowColours(s, 5, 2, 12), "70" "4747474747474747" "00" "70");
  EXPECT_EQ(RowColours(s, 6, 2, 12), "70" "70" "0000000000000000" "70");
}

// The Select menu's geometry: items on rows 3..6, hit columns 13..40, title 13..19.
ui::PullDownLayout Select() {
  ui::PullDownLayout m;
  m.items = {"a", "b", "c", "d"};
  // From column 13 this puts the right edge on column 41, one past hitLast, so the pointer on that
  // edge counts as outside.
  m.width = 29;
  m.leftColumn = 13;
  m.titleFirst = 13;
  m.titleLast = 19;
  m.hitFirst = 13;
  m.hitLast = 40;
  return m;
}

struct Track {
  const char* name;
  std::vector<platform::MouseState> moves;
  std::optional<int> result;  // nothing: closed
  bool stillOpen = false;     // the moves end with the menu open
};

class TrackPullDown : public testing::TestWithParam<Track> {};

// A menu still open asks for another move and runs the script dry, hence the exception. Otherwise
// the script must be used up as well, which proves that the last move decided and no earlier one
// did.
TEST_P(TrackPullDown, ChoosesClosesOrKeepsReading) {
  const Track& t = GetParam();
  platform::sim::SimInput input;
  for (const auto& m : t.moves) input.Mouse(m.row, m.column, m.buttons);
  platform::MouseState mouse;
  if (t.stillOpen) {
    EXPECT_THROW(ui::TrackPullDown(input, mouse, Select()), platform::ScriptExhausted);
  } else {
    EXPECT_EQ(ui::TrackPullDown(input, mouse, Select()), t.result);
    EXPECT_TRUE(input.Exhausted());
  }
}

// The item number is the pointer's row less 2, so row 5 gives 3. A held button only drags over the
// items; the choice falls once no button is down. Row 1 is the title's, row 2 the top edge, and
// row 7 lies below the last item.
INSTANTIATE_TEST_SUITE_P(
    Rules, TrackPullDown,
    testing::Values(
        Track{"DragToThirdItemAndRelease", {{1, 14, 1}, {3, 14, 1}, {5, 14, 1}, {5, 14, 0}}, 3},
        Track{"DragBelowLastItemCloses", {{1, 14, 1}, {6, 14, 1}, {7, 14, 1}}, std::nullopt},
        Track{"ReleaseOnTopEdgeKeepsItOpen", {{1, 14, 1}, {2, 20, 0}}, std::nullopt, true},
        Track{"MoveOntoItemWithNoButtonChooses", {{1, 14, 1}, {2, 20, 0}, {2, 30, 0}, {4, 30, 0}}, 2},
        Track{"ReleaseOnTitleCloses", {{1, 14, 0}}, std::nullopt},
        Track{"LeftOfTitleClosesByColumn", {{1, 12, 1}}, std::nullopt},
        Track{"RightOfTitleWithButtonCloses", {{1, 20, 1}}, std::nullopt},
        Track{"RightOfTitleWithTwoButtonsKeepsReading", {{1, 20, 3}}, std::nullopt, true},
        Track{"TitleHeldKeepsReading", {{1, 19, 1}, {1, 13, 1}}, std::nullopt, true},
        Track{"TwoButtonsOverItemChooseNothing", {{4, 20, 3}, {5, 20, 2}}, std::nullopt, true},
        Track{"FrameColumn41ClosesSelect", {{3, 41, 1}}, std::nullopt},
        Track{"Column40StillChooses", {{6, 40, 0}}, 4}),
    [](const testing::TestParamInfo<Track>& p) { return std::string(p.param.name); });

TEST(PullDownMenu, PutsTheScreenBackAndLeavesThePointerHidden) {
  TextScreen s;
  // This text lies where the first item is drawn, so it survives only if the covered cells are put
  // back.
  s.Locate(3, 14);
  s.Write("underneath");
  platform::sim::SimInput input;
  input.ShowPointer();
  input.Mouse(3, 20, 1).Mouse(1, 14, 0);
  platform::MouseState mouse;
  EXPECT_EQ(ui::PullDownMenu(s, input, mouse, Select()), std::nullopt);
  EXPECT_EQ(RowText(s, 3, 14, 23), "underneath");
  EXPECT_EQ(s.At(2, 13).ch, ' ');
  EXPECT_FALSE(input.PointerVisible());
}

}  // namespace
}  // namespace bw
