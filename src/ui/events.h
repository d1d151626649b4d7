// The one event loop of every dialog: each turn takes a key if one is waiting, then reads the
// pointer. A step acts on the pointer first, so a key typed with a deciding click is left alone.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace bw::ui {

using platform::keys::kCtrlC;
using platform::keys::kF10;
using platform::keys::kShiftTab;
using platform::keys::kTab;

// Thrown when Ctrl-C asks to end the program; the program ends as ESC on the main screen ends it.
// Not a std::exception, so that error recovery never takes it for a failure.
struct QuitRequested {};

// What one turn of the loop saw.
struct Tick {
  platform::MouseState mouse;
  std::optional<platform::KeyPress> key;

  bool Left() const { return mouse.buttons == 1; }
  bool Right() const { return mouse.buttons == 2; }
  bool On(int row, int first, int last) const {
    return mouse.row == row && mouse.column >= first && mouse.column <= last;
  }
  bool IsKey(uint8_t code) const { return key && !key->Extended() && key->code == code; }
  bool IsExtended(uint8_t scan) const { return key && key->Extended() && key->scan == scan; }
  // The way out of every screen and dialog: the right button, or ESC.
  bool Cancelled() const { return Right() || IsKey(platform::keys::kEsc); }
  // The character typed, or 0 for an extended key or none.
  uint8_t Char() const { return key && !key->Extended() ? key->code : 0; }
};

// Turns until step gives an answer: step(const Tick&) returns std::optional<T>.
template <typename Step>
auto RunEvents(platform::Input& input, Step&& step) {
  for (;;) {
    Tick t;
    t.key = input.PollKey();
    t.mouse = input.ReadMouse();
    if (auto answer = step(t)) return *answer;
  }
}

// One key from the keyboard: its character, or 0 for an extended key (taken whole); Ctrl-C
// ends the program.
uint8_t WaitKey(platform::Input& input);

// A key from the keyboard: the character, or the scan code of an extended key with extended
// set; Ctrl-C ends the program.
platform::KeyPress WaitKeyPress(platform::Input& input);

// Upper-case form of an ASCII letter; other codes as they are.
inline uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// The first character of a name or an item past blanks, the check mark and a leading dot,
// upper-cased: the letter that jumps to it.
uint8_t Initial(const std::string& text);

}  // namespace bw::ui
