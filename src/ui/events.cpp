// Key waits that answer Ctrl-C, and the initials letters jump to.
#include "ui/events.h"

namespace bw::ui {

uint8_t WaitKey(platform::Input& input) {
  const uint8_t c = input.WaitChar();
  if (c == kCtrlC) throw QuitRequested{};
  // An extended key is taken whole: its scan code must not stay behind as a typed character.
  if (c == 0) input.WaitChar();
  return c;
}

platform::KeyPress WaitKeyPress(platform::Input& input) {
  const uint8_t c = input.WaitChar();
  if (c == kCtrlC) throw QuitRequested{};
  if (c != 0) return {c, 0};
  return {0, input.WaitChar()};
}

uint8_t Initial(const std::string& text) {
  for (char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    // Blanks, the check mark and the dot of an extension come before the letter that counts.
    if (c != ' ' && c != 255 && c != 251 && c != '.') return Upper(c);
  }
  return 0;
}

}  // namespace bw::ui
