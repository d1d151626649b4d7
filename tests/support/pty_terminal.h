// The built program in a pseudo-terminal, driven by real key and SGR mouse bytes and read back through libvterm.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/vterm_screen.h"

namespace bw::test {

// Writes the four configuration files of a program home folder into dir.
void WriteHomeConfiguration(const std::string& dir);

// The program's main screen is up: its title line on row 23.
inline bool MainScreenShown(const VtermScreen& s) {
  return s.RowText(23).find("Bankwright v.2.4 b") != std::string::npos;
}

class PtyTerminal {
 public:
  struct Options {
    std::string program;
    std::vector<std::string> args;
    std::string directory;
    std::map<std::string, std::string> env;  // added to TERM=xterm-256color LANG=C.UTF-8
    int rows = 25;
    int columns = 80;
  };

  explicit PtyTerminal(const Options& options);
  ~PtyTerminal();  // kills the program if it still runs
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Reads what the program writes for up to timeoutMs, until the condition holds.
  bool WaitFor(const std::function<bool(const VtermScreen&)>& condition, int timeoutMs = 5000);
  // Reads until nothing more comes for quietMs (or timeoutMs passes).
  void Settle(int quietMs = 100, int timeoutMs = 3000);
  // Reads once, waiting up to timeoutMs for output; false when none came.
  bool ReadSome(int timeoutMs);

  void Send(const std::string& bytes);
  // SGR mouse reports (rows and columns from 1).
  void Press(int row, int column, int button = 0);
  void Drag(int row, int column, int button = 0);
  void Release(int row, int column, int button = 0);
  void Hover(int row, int column);

  // Waits for the program to end; the raw wait status, or -1 after timeoutMs.
  int WaitExit(int timeoutMs = 5000);
  void Kill(int sig);
  void Resize(int rows, int columns);

  const VtermScreen& Screen() const { return screen_; }
  // Everything the program has written.
  const std::string& Output() const { return output_; }
  // The time the last bytes arrived.
  std::chrono::steady_clock::time_point LastOutputTime() const { return lastOutput_; }
  pid_t Pid() const { return pid_; }
  // The pseudo-terminal's settings before the program started, and now.
  const termios& InitialTermios() const { return initial_; }
  termios CurrentTermios() const;

 private:
  int master_ = -1;
  int slave_ = -1;  // kept open, so the settings can be read after the program has ended
  pid_t pid_ = -1;
  int status_ = -1;
  termios initial_{};
  VtermScreen screen_;
  std::string output_;
  std::chrono::steady_clock::time_point lastOutput_{};
};

// The termios fields that raw mode changes, equal in both.
bool SameTermios(const termios& a, const termios& b);

}  // namespace bw::test
