// Platform interfaces: text screen, keyboard and mouse, disk, files, program launch, ports, clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace bw::platform {

// Thrown by the simulated platform when a test script has run out of input.
// Deliberately not a std::exception, so error recovery never swallows it.
struct ScriptExhausted {};

// The terminal hung up or its input ended; the terminal has been given back. The program above
// the platform ends with this message.
struct TerminalLost : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

// The 80x25 text screen with two pages. Rows and columns count from 1.
// Text written is code page 437 bytes; nothing written ever scrolls the screen.
class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  using Page = std::array<Cell, kRows * kColumns>;

  TextScreen();

  void SetColours(int fg, int bg);
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }
  void Locate(int row, int column);
  // Writes at the cursor; the cursor moves right and wraps to the next row after column 80.
  void Write(std::string_view cp437);
  void WriteChar(uint8_t code, int count = 1);
  // Writes the text, then moves the cursor to column 1 of the next row.
  void WriteLine(std::string_view cp437);
  void Clear();
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  void SavePage();     // shown page -> page 1
  void RestorePage();  // page 1 -> shown page
  void Bell();
  int BellCount() const { return bells_; }

  // Shown while a line is typed; the real terminal shows a cursor there.
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool CursorVisible() const { return cursorVisible_; }

  const Cell& At(int row, int column) const { return shown_[Index(row, column)]; }
  const Cell& SavedAt(int row, int column) const { return saved_[Index(row, column)]; }
  const Page& Shown() const { return shown_; }

  // Called on every bell, so the terminal writer can emit BEL.
  std::function<void()> onBell;

 private:
  static int Index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
  void Put(uint8_t code);

  Page shown_{};
  Page saved_{};
  int fg_ = 7;
  int bg_ = 0;
  int row_ = 1;
  int column_ = 1;
  int bells_ = 0;
  bool cursorVisible_ = false;
};

struct MouseState {
  int row = 1;      // 1..25
  int column = 1;   // 1..80
  int buttons = 0;  // 1 left, 2 right, 4 middle
  bool operator==(const MouseState&) const = default;
};

// One key as the DOS keyboard buffer gives it: a character, or code 0 followed by a scan code.
struct KeyPress {
  uint8_t code = 0;
  uint8_t scan = 0;  // set when code is 0 (extended key)
  bool Extended() const { return code == 0; }
  bool operator==(const KeyPress&) const = default;
};

// What else may end Input::WaitFor besides keys, the mouse and signals.
struct Wake {
  int fd = -1;           // readable once news has come for the caller (an open MIDI input's)
  int64_t untilMs = -1;  // a deadline of the caller, on NowMs's clock (text.h); -1: none
};

// Keyboard and mouse. The keyboard is a buffer of bytes, as under DOS: an extended key
// occupies two bytes (0, scan code).
class Input {
 public:
  virtual ~Input() = default;
  // Reads one key without waiting: nothing, a character, or an extended key (both bytes).
  virtual std::optional<KeyPress> PollKey() = 0;
  // Reads one key without ever waiting, for work that looks at the keyboard between steps of
  // its own (a transfer): unlike PollKey, empty reads never lead to an idle wait.
  virtual std::optional<KeyPress> TakeKeyWhileBusy() { return PollKey(); }
  // Waits for one character (one byte of the buffer; an extended key yields 0, then its scan code).
  virtual uint8_t WaitChar() = 0;
  // For a loop that also waits on something outside the terminal (a MIDI input): shows the
  // screen, then waits until a key or a mouse report is there to be read, wake.fd is readable or
  // wake.untilMs has come, and reads no key. PollKey's own idle wait knows only the terminal.
  // Where time is simulated it returns at once, as long as something could end the wait.
  virtual void WaitFor(const Wake& wake) = 0;
  // Reads the pointer cell and the buttons held; never waits.
  virtual MouseState ReadMouse() = 0;
  // Counted pointer: each HidePointer needs one ShowPointer before it shows again.
  virtual void ShowPointer() = 0;
  virtual void HidePointer() = 0;
  virtual bool PointerVisible() const = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void Pause(int milliseconds) = 0;
  // Monotonic milliseconds, for bounding waits.
  virtual int64_t NowMs() = 0;
};

// Runs a program with an argument vector (never a shell) and waits for it.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // Returns the exit status, or -1 when the program could not be started.
  virtual int Run(const std::string& program, const std::vector<std::string>& args) = 0;
};

// One byte at an I/O port.
class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual uint8_t ReadPort(uint16_t port) = 0;
  virtual void WritePort(uint16_t port, uint8_t value) = 0;
};

}  // namespace bw::platform
