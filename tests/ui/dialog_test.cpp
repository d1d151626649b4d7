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
// The entry prompt of the kit: the question's box, the answer typed after its mark in the
// value colours, and every way of leaving it giving nothing.
TEST(AskLine, TypesAfterTheMarkInsideTheBoxAndLeavingGivesNothing) {
  const ui::EntryPrompt prompt{"Name:        ", 5, 10, 18, 4};
  struct Way {
    const char* name;
    std::function<void(SimInput&)> script;
    std::string answer;
  };
  const Way ways[] = {
      {"Typed", [](SimInput& in) { in.Line("ab"); }, "ab"},
      {"CutAtTheLength", [](SimInput& in) { in.Line("abcdef"); }, "abcd"},
      {"Esc", [](SimInput& in) { in.Type("ab").Key(keys::kEsc); }, ""},
      {"CtrlC", [](SimInput& in) { in.Type("ab").Key(3); }, ""},
      {"EmptyLine", [](SimInput& in) { in.Key(keys::kEnter); }, ""},
  };
  for (const Way& w : ways) {
    platform::TextScreen s;
    SimInput in;
    w.script(in);
    EXPECT_EQ(ui::AskLine(s, in, prompt), w.answer) << w.name;
    EXPECT_EQ(test::RowText(s, 6, 10, 13), "│ Na") << w.name;
    // Box text LightGrey on blue; the mark yellow on blue.
    EXPECT_EQ(test::RowColours(s, 6, 12, 13), "7171") << w.name;
    EXPECT_EQ(test::RowColours(s, 6, 18, 18), "E1") << w.name;
  }
  // The answer is echoed after the mark in the mark's colours.
  platform::TextScreen s;
  SimInput in;
  in.Line("ab");
  ui::AskLine(s, in, prompt);
  EXPECT_EQ(test::RowText(s, 6, 18, 21), " ab ");
  EXPECT_EQ(test::RowColours(s, 6, 18, 21), "E1E1E171");
}

// The way out of every dialog: the right button or ESC, nothing else.
TEST(Tick, CancelledByTheRightButtonOrEscAlone) {
  const auto tick = [](int buttons, std::optional<platform::KeyPress> key) {
    ui::Tick t;
    t.mouse.buttons = buttons;
    t.key = key;
    return t;
  };
  EXPECT_TRUE(tick(2, std::nullopt).Cancelled());
  EXPECT_TRUE(tick(0, platform::KeyPress{keys::kEsc, 0}).Cancelled());
  EXPECT_FALSE(tick(1, std::nullopt).Cancelled());
  EXPECT_FALSE(tick(0, std::nullopt).Cancelled());
  EXPECT_FALSE(tick(0, platform::KeyPress{'q', 0}).Cancelled());
  // An extended key whose scan code is ESC's character code is no ESC.
  EXPECT_FALSE(tick(0, platform::KeyPress{0, keys::kEsc}).Cancelled());
}

}  // namespace bw
