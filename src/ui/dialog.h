// Dialogs declared as boxes and buttons: notices, button boxes such as OK/Abort, line entry.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::ui {

// A one-line framed box (MessageBox) at its top-left cell: its text in colours.fg on colours.bg.
struct Box {
  std::string_view text;
  int row = 1;
  int column = 1;
  Colours colours = palette::kPromptBox;
};

void DrawBox(platform::TextScreen& s, const Box& box);

inline constexpr std::string_view kHitAKey = "Hit a key to continue";
// The same one blank wider, as the notices of Send and Split show it.
inline constexpr std::string_view kHitAKeyWide = "Hit a key to continue ";

// The hit-a-key prompt: one key (an extended key taken whole) or one click of either mouse
// button anywhere, answered when the button is released, so a mouse alone always goes on. A
// release without a press seen here (the end of the click that led to the prompt) is no
// answer. Gives the key's character, 0 for an extended key or a click; Ctrl-C ends the program.
uint8_t HitAKey(platform::Input& input);
// The same after drawing the prompt's box.
uint8_t HitAKey(platform::TextScreen& s, platform::Input& input, const Box& prompt);

// A message (none when its text is empty: the screen above says it), then its "Hit a key to
// continue" box, a bell when asked, the hit-a-key prompt's answer, and (unless told otherwise)
// the saved page back.
struct Notice {
  Box message;
  Box prompt;
  bool bell = false;
  bool restore = true;
};

void ShowNotice(platform::TextScreen& s, platform::Input& input, const Notice& notice);

// A button: its box, the cells of row hitRow from hitFirst to hitLast that a left press
// presses, and the answer it gives.
struct Button {
  Box box;
  int hitRow = 1;
  int hitFirst = 1;
  int hitLast = 1;
  int answer = 0;
};

// Buttons answered by the left button on one of them, or by the keys: Left, Right, Tab and
// Shift+Tab move a focus between them, Enter presses the focused one, ESC and the right button
// give the escape answer. The focused button shows its text row reversed from the start; the
// others keep their colours.
struct ButtonBox {
  std::vector<Button> buttons;
  size_t focus = 0;  // where the focus starts
  int escape = 0;
};

void DrawButtons(platform::TextScreen& s, const ButtonBox& box);
// Runs the buttons until one answers; the last pointer reading is left in lastMouse when given.
int RunButtons(platform::TextScreen& s, platform::Input& input, const ButtonBox& box,
               platform::MouseState* lastMouse = nullptr);

// The OK and Abort buttons of the confirm boxes, below a message.
inline constexpr int kOk = 1;
inline constexpr int kAbort = 0;
ButtonBox OkAbort(bool focusOnAbort);

// Draws the OK/Abort buttons and waits for an answer: true for OK. The pointer is the
// caller's to show and hide.
bool Confirm(platform::TextScreen& s, platform::Input& input, bool focusOnAbort,
             platform::MouseState* lastMouse = nullptr);

// Reads a line typed at the cursor, echoed in the screen's current colours: printable
// characters, Backspace, Enter. Never longer than maxLength characters. ESC and Ctrl-C cancel
// the entry as an empty one would; extended keys are ignored. onFull, when given, is told when the
// line reaches maxLength (true) and when it is no longer full (false),
// so that the screen can say so; the cursor and the echo's colours are put back after it.
std::string LineEntry(platform::TextScreen& s, platform::Input& input, int maxLength,
                      const std::function<void(bool full)>& onFull = {});

// A question in an entry box with the answer typed inside it: the box in the entry colours,
// the entry mark (a blank in the value colours) at markColumn of the box's text row, and the
// line read from the cell after the mark as LineEntry reads it. Empty when the user left it
// (ESC, Ctrl-C or an empty line).
struct EntryPrompt {
  std::string_view text;
  int row = 1;
  int column = 1;
  int markColumn = 1;
  int maxLength = 1;
};

std::string AskLine(platform::TextScreen& s, platform::Input& input, const EntryPrompt& prompt,
                    const std::function<void(bool full)>& onFull = {});

}  // namespace bw::ui
