// Notices, button boxes and line entry.
#include "ui/dialog.h"

#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::ui {

using platform::KeyPress;
using platform::TextScreen;
namespace keys = platform::keys;

// Draws boxes and waits for the user's answer by key, mouse or typed line. The boxes all go
// through MessageBox; the waiting loops then read the shared Input, and Ctrl-C leaves them by
// throwing QuitRequested, except in line entry, where it only cancels. Drawing comes before
// waiting: Confirm draws its buttons and hands them to RunButtons, and AskLine places the cursor
// that LineEntry takes as its start.
void DrawBox(TextScreen& s, const Box& box) {
  MessageBox(s, box.text, box.row, box.column, box.colours);
}

uint8_t HitAKey(platform::Input& input) {
  bool pressed = false;
  for (;;) {
    // The pointer is read only while no key waits, so what follows the key keeps its clicks.
    if (const auto key = input.PollKey()) {
      if (!key->Extended() && key->code == kCtrlC) throw QuitRequested{};
      return key->Extended() ? 0 : key->code;
    }
    // A click takes two readings: one with a button down sets pressed, a later one with none down
    // answers. A button still held on entry counts as well, so its release ends the wait.
    if (input.ReadMouse().buttons != 0) pressed = true;
    else if (pressed) return 0;
  }
}

uint8_t HitAKey(TextScreen& s, platform::Input& input, const Box& prompt) {
  DrawBox(s, prompt);
  return HitAKey(input);
}

void ShowNotice(TextScreen& s, platform::Input& input, const Notice& notice) {
  if (!notice.message.text.empty()) DrawBox(s, notice.message);
  if (notice.bell) s.Bell();
  HitAKey(s, input, notice.prompt);
  if (notice.restore) s.RestorePage();
}

namespace {

// The text row of a button, blanks included, in its colours reversed. The cursor and colours
// stay as the boxes left them: what a screen writes next (a program's output) goes there.
void DrawFocus(TextScreen& s, const Box& box) {
  const int row = s.CursorRow(), column = s.CursorColumn(), fg = s.Foreground(), bg = s.Background();
  SetColours(s, Reversed(box.colours));
  // For " OK " at column 26 the reversed run covers columns 27 to 32, and the frame at 26 and 33
  // keeps its colours.
  s.Locate(box.row + 1, box.column + 1);
  s.WriteChar(255);
  s.Write(box.text);
  s.WriteChar(255);
  s.Locate(row, column);
  s.SetColours(fg, bg);
}

}  // namespace

void DrawButtons(TextScreen& s, const ButtonBox& box) {
  for (const Button& b : box.buttons) DrawBox(s, b.box);
}

int RunButtons(TextScreen& s, platform::Input& input, const ButtonBox& box, platform::MouseState* lastMouse) {
  size_t focus = box.focus;
  const size_t n = box.buttons.size();
  // The focus shows from the start, so Enter's button is known before any key is pressed.
  if (focus < n) DrawFocus(s, box.buttons[focus].box);
  // Drawing the old button's whole box again takes its reversal off, so one button at a time shows
  // the focus.
  const auto move = [&](size_t to) {
    DrawBox(s, box.buttons[focus].box);
    focus = to;
    DrawFocus(s, box.buttons[focus].box);
  };
  return RunEvents(input, [&](const Tick& t) -> std::optional<int> {
    // Stored before any answer or throw below, so the caller gets the reading of the turn that
    // decided.
    if (lastMouse) *lastMouse = t.mouse;
    if (t.Left())
      for (const Button& b : box.buttons)
        if (t.On(b.hitRow, b.hitFirst, b.hitLast)) return b.answer;
    if (t.Cancelled()) return box.escape;
    if (t.IsKey(kCtrlC)) throw QuitRequested{};
    // Without buttons there is no answer for Enter, and % n below would divide by zero; cancelling
    // still works because it is tested first.
    if (n == 0) return std::nullopt;
    if (t.IsKey(keys::kEnter)) return box.buttons[focus].answer;
    // The focus wraps at both ends: with two buttons, Right on 1 gives (1 + 1) % 2 = 0. Going back
    // adds n first because focus is unsigned and 0 - 1 would not be -1.
    if (t.IsExtended(keys::kRight) || t.IsKey(kTab)) move((focus + 1) % n);
    else if (t.IsExtended(keys::kLeft) || t.IsExtended(kShiftTab)) move((focus + n - 1) % n);
    return std::nullopt;
  });
}

ButtonBox OkAbort(bool focusOnAbort) {
  ButtonBox b;
  b.buttons = {{{" OK ", 19, 26, palette::kButton}, 20, 27, 32, kOk},
               {{"Abort", 19, 43, palette::kButton}, 20, 44, 52, kAbort}};
  b.focus = focusOnAbort ? 1 : 0;
  b.escape = kAbort;
  return b;
}

bool Confirm(TextScreen& s, platform::Input& input, bool focusOnAbort, platform::MouseState* lastMouse) {
  const ButtonBox box = OkAbort(focusOnAbort);
  DrawButtons(s, box);
  return RunButtons(s, input, box, lastMouse) == kOk;
}

std::string LineEntry(TextScreen& s, platform::Input& input, int maxLength,
                      const std::function<void(bool full)>& onFull) {
  std::string line;
  // Later positions are counted from this start plus the line's length, so onFull may draw
  // elsewhere and move the cursor.
  const int startRow = s.CursorRow();
  const int startColumn = s.CursorColumn();
  const int fg = s.Foreground(), bg = s.Background();
  bool saidFull = false;
  // Reports changes only: saidFull holds the last state told, so typing on against a full line
  // does not call onFull again.
  const auto tell = [&](bool full) {
    if (!onFull || full == saidFull) return;
    saidFull = full;
    onFull(full);
    s.SetColours(fg, bg);
    s.Locate(startRow, startColumn + static_cast<int>(line.size()));
  };
  s.SetCursorVisible(true);
  // A destructor hides the cursor on each return and also when a wait or onFull throws.
  struct HideCursor {
    TextScreen& s;
    ~HideCursor() { s.SetCursorVisible(false); }
  } hide{s};
  for (;;) {
    const uint8_t c = input.WaitChar();
    if (c == 0) {
      input.WaitChar();  // the scan code of an extended key: no editing keys beyond Backspace
      continue;
    }
    if (c == kCtrlC || c == keys::kEsc) return {};
    if (c == keys::kEnter) return line;
    if (c == keys::kBackspace || c == 127) {
      if (!line.empty()) {
        line.pop_back();
        // Writing the blank moves the cursor on, so it is placed twice: with startColumn 30 and
        // three characters left, both calls go to column 33.
        s.Locate(startRow, startColumn + static_cast<int>(line.size()));
        s.WriteChar(' ');
        s.Locate(startRow, startColumn + static_cast<int>(line.size()));
        tell(false);
      }
      continue;
    }
    if (c < 32) continue;
    if (static_cast<int>(line.size()) >= maxLength) {
      tell(true);
      continue;
    }
    line += static_cast<char>(c);
    s.WriteChar(c);
    if (static_cast<int>(line.size()) == maxLength) tell(true);
  }
}

std::string AskLine(TextScreen& s, platform::Input& input, const EntryPrompt& prompt,
                    const std::function<void(bool full)>& onFull) {
  MessageBox(s, prompt.text, prompt.row, prompt.column, palette::kEntryBox);
  // The mark leaves the cursor one cell to its right and the colours at kValue; LineEntry starts
  // there and echoes in them.
  WriteAt(s, prompt.row + 1, prompt.markColumn, palette::kValue, " ");
  return LineEntry(s, input, prompt.maxLength, onFull);
}

}  // namespace bw::ui
