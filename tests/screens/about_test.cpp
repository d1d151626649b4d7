// The About box: its text and shadow, and which buttons and keys close it.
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

const std::vector<std::string> kAboutRows = {
    "│                Bankwright v.2.4 b                                            │",
    "│                Korg Wavestation A/D SysEx Utility                            │",
    "│                System exclusive Korg Wavestation A/D banks                   │",
    "│                convertion and analyses utility.                              │",
    "│                Current version convert and analise                           │",
    "│                following sysex format :                                      │",
    "│                MRB 500 Bulk Librarian - Roland - (.BLK)                      │",
    "│                RAW - Cakewalk - Twelve Tone System - (.SYX)                  │",
    "│                Master Track - (.SX)                                          │",
    "│                X-oR Sound Creation Station - (W?" "?)                           │",
    "│                Wavestation software RAM - (.WSRAM)                           │",
    "│                                                                              │",
    "│                Free software for Wavestation owners.                         │",
    "│                                                                              │",
    "│                Guide: Note on the menu bar, bankwright --help                │",
    "│                Alt+F: menus, F1: this box, ESC: close                        │",
};

// An entry describes one row as colour pairs with run lengths, a pair without a length being one
// cell, and the runs add up to 80: 14 + 49 + 1 + 16. There is one entry more than in kAboutRows,
// because the shadow has colours but no text: it is the 00 cell to the right of the box from the
// second row on, and the last row, whose run of 49 starts one column further right than the box.
const std::vector<std::string> kAboutColours = {
    "71*14 E7*49 71*17",    "71*14 47*49 00 71*16", "71*14 17*49 00 71*16", "71*14 17*49 00 71*16",
    "71*14 17*49 00 71*16", "71*14 17*49 00 71*16", "71*14 17*49 00 71*16", "71*14 17*49 00 71*16",
    "71*14 17*49 00 71*16", "71*14 17*49 00 71*16", "71*14 17*49 00 71*16", "71*14 17*49 00 71*16",
    "71*14 07*49 00 71*16", "71*14 07*49 00 71*16", "71*14 07*49 00 71*16", "71*14 07*49 00 71*16",
    "71*15 00*49 71*16",
};

// Both comparisons take in the full screen, so a cell changed outside the box fails the test as
// well.
void ExpectAboutShown(const SimApp& sim) {
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), Over(MainText(), 5, kAboutRows)));
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(sim.screen), RunRows(Over(MainColourSpecs(), 5, kAboutColours))));
}

TEST(AboutBox, OpensFromTheHotAreaAndFromF1) {
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "F1" : "F1=Info");
    SimApp sim;
    if (byKey) {
      sim.input.Extended(platform::keys::kF1);
    } else {
      sim.input.Press(1, 73);
    }
    // False means that the scripted input ran out while the program was still waiting for more, so
    // the screen is left as it was at that moment, with the box open.
    EXPECT_FALSE(sim.Run());
    ExpectAboutShown(sim);
    EXPECT_FALSE(sim.input.PointerVisible());
  }
}

// The name becomes the last part of the test's name, so it may hold only letters, digits and
// underscores. The script queues its events after the click that opens the box.
struct CloseCase {
  const char* name;
  std::function<void(platform::sim::SimInput&)> script;
  bool closes;
};

class AboutClose : public testing::TestWithParam<CloseCase> {};

TEST_P(AboutClose, OnlyTheRightButtonAloneEscOrEnterCloses) {
  SimApp sim;
  // The button goes down and up on the hot area first, so the box is open and no button is held
  // when the case's own events arrive.
  sim.input.Press(1, 73).Release(1, 73);
  GetParam().script(sim.input);
  EXPECT_FALSE(sim.Run());
  if (GetParam().closes) {
    EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), MainText()));
    EXPECT_TRUE(sim.input.PointerVisible());
  } else {
    ExpectAboutShown(sim);
  }
}

// The last number given to Mouse is a set of buttons: 3 is left and right together, which must not
// pass for the right button alone, and 4 is the middle one.
INSTANTIATE_TEST_SUITE_P(
    Rules, AboutClose,
    testing::Values(CloseCase{"LeftButton", [](auto& in) { in.Press(10, 30).Release(10, 30); }, false},
                    CloseCase{"BothButtons", [](auto& in) { in.Mouse(10, 30, 3); }, false},
                    CloseCase{"MiddleButton", [](auto& in) { in.Mouse(10, 30, 4); }, false},
                    CloseCase{"F1", [](auto& in) { in.Extended(platform::keys::kF1).Release(10, 30); }, false},
                    CloseCase{"OtherKey", [](auto& in) { in.Key('x').Release(10, 30); }, false},
                    CloseCase{"RightButton", [](auto& in) { in.RightPress(10, 30).Release(10, 30); }, true},
                    CloseCase{"Esc", [](auto& in) { in.Key(platform::keys::kEsc).Release(10, 30); }, true},
                    CloseCase{"Enter", [](auto& in) { in.Key(platform::keys::kEnter).Release(10, 30); }, true}),
    [](const testing::TestParamInfo<CloseCase>& p) { return std::string(p.param.name); });

// ESC closes the box and is used up there: the program goes on rather than ending.
TEST(AboutBox, EscThatClosesItDoesNotAlsoEndTheProgram) {
  SimApp sim;
  // The release after ESC hands the main screen one more event once the box is gone. Had the ESC
  // reached the main screen too, Run would report that the program ended.
  sim.input.Extended(platform::keys::kF1).Release(10, 30).Key(platform::keys::kEsc).Release(10, 30);
  EXPECT_FALSE(sim.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), MainText()));
}

}  // namespace
}  // namespace bw
