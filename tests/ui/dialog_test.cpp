// The dialog kit's event loop: button boxes answered by the pointer and the keys, the focus
// drawn only once a key moves it, and line entry's Ctrl-C.
#include <gtest/gtest.h>

#include <functional>

#include "platform/sim/sim.h"
#include "support/screen_dump.h"
#include "ui/dialog.h"

namespace bw {
namespace {

namespace keys = platform::keys;
using platform::sim::SimInput;

// Three buttons in a row: answers 10, 20, 30; ESC and the right button give 0.
ui::ButtonBox Three(size_t focus) {
  ui::ButtonBox b;
  b.buttons = {{{"One", 5, 10, ui::palette::kButton}, 6, 11, 15, 10}, {{"Two", 5, 20, ui::palette::kButton}, 6, 21, 25, 20},
               {{"Six", 5, 30, ui::palette::kButton}, 6, 31, 35, 30}};
  b.focus = focus;
  b.escape = 0;
  return b;
}

struct Case {
  const char* name;
  size_t focus;
  std::function<void(SimInput&)> script;
  int answer;
};

TEST(RunButtons, AnswersByPointerAndKeys) {
  const Case cases[] = {
      {"press on a button", 0, [](SimInput& in) { in.Press(6, 23); }, 20},
      {"press beside every button", 0, [](SimInput& in) { in.Press(6, 16).Press(7, 11).Press(6, 35); }, 30},
      {"two buttons held do nothing", 0, [](SimInput& in) { in.Mouse(6, 11, 3).Press(6, 31); }, 30},
      {"right button", 1, [](SimInput& in) { in.RightPress(1, 1); }, 0},
      {"ESC", 1, [](SimInput& in) { in.Key(keys::kEsc); }, 0},
      {"Enter on the starting focus", 1, [](SimInput& in) { in.Key(keys::kEnter); }, 20},
      {"Right", 0, [](SimInput& in) { in.Extended(keys::kRight).Key(keys::kEnter); }, 20},
      {"Right wraps", 2, [](SimInput& in) { in.Extended(keys::kRight).Key(keys::kEnter); }, 10},
      {"Left wraps", 0, [](SimInput& in) { in.Extended(keys::kLeft).Key(keys::kEnter); }, 30},
      {"Tab and Shift+Tab", 0, [](SimInput& in) { in.Key(9).Key(9).Extended(15).Key(keys::kEnter); }, 20},
      {"other keys are dropped", 0, [](SimInput& in) { in.Key('x').Extended(keys::kF1).Key(keys::kEnter); }, 10},
      // The step acts on the pointer first: a key taken with a deciding press is not used.
      {"a press decides before the key of its turn", 0, [](SimInput& in) { in.Key(keys::kEsc).Press(6, 31); }, 30},
  };
  for (const Case& c : cases) {
    platform::TextScreen s;
    SimInput in;
    c.script(in);
    EXPECT_EQ(ui::RunButtons(s, in, Three(c.focus)), c.answer) << c.name;
  }
}

TEST(RunButtons, TheFocusShowsFromTheStartAndMovesWithTheKeys) {
  platform::TextScreen s;
  const ui::ButtonBox box = Three(0);
  ui::DrawButtons(s, box);
  SimInput in;
  in.Press(9, 9).Release(9, 9);
  EXPECT_THROW(ui::RunButtons(s, in, box), platform::ScriptExhausted);
  // One's text row, blanks included, reversed before any key; Six as drawn.
  EXPECT_EQ(test::RowColours(s, 6, 10, 16), "06" "67" "67" "67" "67" "67" "06");
  EXPECT_EQ(test::RowText(s, 6, 10, 16), "│ One │");
  const std::string unfocused = test::RowColours(s, 6, 30, 36);
  EXPECT_EQ(unfocused, "06" "06" "76" "76" "76" "06" "06");

  ui::DrawButtons(s, box);
  in.Extended(keys::kRight);
  EXPECT_THROW(ui::RunButtons(s, in, box), platform::ScriptExhausted);
  // Two reversed; One back as drawn.
  EXPECT_EQ(test::RowColours(s, 6, 20, 26), "06" "67" "67" "67" "67" "67" "06");
  EXPECT_EQ(test::RowColours(s, 6, 10, 16), unfocused);
  EXPECT_EQ(test::RowText(s, 6, 20, 26), "│ Two │");
}

TEST(RunButtons, CtrlCAsksToEndTheProgram) {
  platform::TextScreen s;
  SimInput in;
  in.Key(3);
  EXPECT_THROW(ui::RunButtons(s, in, Three(0)), ui::QuitRequested);
}

TEST(LineEntry, CtrlCGivesAnEmptyEntryAndOtherwiseTheLineAsTyped) {
  platform::TextScreen s;
  SimInput in;
  in.Type("abc").Key(3);
  EXPECT_EQ(ui::LineEntry(s, in, 10), "");
  EXPECT_FALSE(s.CursorVisible());
  in.Type("abc").Key(keys::kBackspace).Extended(keys::kLeft).Type("de").Key(keys::kEnter);
  s.Locate(1, 1);
  EXPECT_EQ(ui::LineEntry(s, in, 3), "abd");
}

TEST(Notice, DrawsBothBoxesRingsWaitsAndPutsThePageBack) {
  platform::TextScreen s;
  s.SavePage();
  SimInput in;
  in.Key('k');
  ui::ShowNotice(s, in, {{"Message", 3, 3, ui::palette::kErrorBox}, {"Hit a key to continue", 8, 3, ui::palette::kPlainPromptBox}, true});
  EXPECT_EQ(s.BellCount(), 1);
  EXPECT_EQ(s.At(4, 5).ch, ' ');  // restored
  // An extended key answers it whole: nothing of it is left to be read as a character.
  in.Extended(platform::keys::kUp).Key('z');
  ui::ShowNotice(s, in, {{"Message", 3, 3, ui::palette::kErrorBox}, {"Hit", 8, 3, ui::palette::kPlainPromptBox}});
  EXPECT_EQ(in.WaitChar(), 'z');
  in.Key(3);
  EXPECT_THROW(ui::ShowNotice(s, in, {{"Message", 3, 3, ui::palette::kErrorBox}, {"Hit", 8, 3, ui::palette::kPlainPromptBox}}), ui::QuitRequested);
}

}  // namespace
}  // namespace bw
