// Keyboard, mouse and screen output on the real terminal: the program's Input and its flushing.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/platform.h"
#include "platform/terminal/decoder.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/writer.h"

namespace bw::platform::terminal {

// The keyboard is a buffer of DOS bytes; mouse reports are queued and ReadMouse applies at most
// one per call. The screen is written out whenever the program is about to wait. When the
// terminal hangs up or input ends, the terminal is given back and TerminalLost is thrown.
class TerminalInput : public Input {
 public:
  static constexpr int kMinRows = TextScreen::kRows;
  static constexpr int kMinColumns = TextScreen::kColumns;

  TerminalInput(Terminal& terminal, TextScreen& screen, WriterOptions options);

  // Takes the terminal over and shows the screen (after a notice, when the terminal is small).
  void Start();

  std::optional<KeyPress> PollKey() override;
  std::optional<KeyPress> TakeKeyWhileBusy() override;
  uint8_t WaitChar() override;
  void WaitFor(const Wake& wake) override;
  MouseState ReadMouse() override;
  void ShowPointer() override;
  void HidePointer() override;
  bool PointerVisible() const override { return pointerLevel_ > 0; }

  // Writes what changed on the screen since the last flush, and any bell.
  void Flush();
  // Gives the terminal to another program, whose output shows over the screen, and takes it
  // back, repainting everything.
  void Suspend();
  void Resume();

 private:
  static constexpr size_t kCoalesceAbove = 64;

  // Before a read: once two reads in a row found nothing, flushes the screen and blocks until
  // input, a signal or the decoder's deadline, so an idle polling loop does not spin.
  void Poll();
  // Reads the terminal and the signal pipe, waiting up to timeoutMs (-1: until something comes)
  // or until alsoFd is readable.
  void Pump(int timeoutMs, int alsoFd = -1);
  void Queue(const InputEvent& event);
  void ApplyReport();
  // Shows a notice until the window is at least 80x25 again, then repaints everything.
  void EnsureSize();
  void Repaint();
  [[noreturn]] void Lost(const char* what);

  Terminal& terminal_;
  TextScreen& screen_;
  ScreenWriter writer_;
  InputDecoder decoder_;
  std::deque<uint8_t> keys_;
  std::deque<MouseState> reports_;
  MouseState mouse_{};
  bool mouseSeen_ = false;  // the pointer is drawn only once the terminal has told where it is
  int pointerLevel_ = 0;
  int emptyPolls_ = 0;
  bool waitingForKey_ = false;
  int bells_ = 0;
};

}  // namespace bw::platform::terminal
