// The controlling terminal: raw mode, alternate screen, mouse modes, and their undoing on exit and signals.
#pragma once

#include <string_view>

namespace bw::platform::terminal {

// Alt and Meta sending ESC (modes 1036 and 1039), so that Alt+letter arrives as ESC and the
// letter even in a terminal that would set the eighth bit; their old values are saved first
// (XTSAVE) and put back on the way out (XTRESTORE). Terminals without these modes ignore them.
inline constexpr std::string_view kAltModesOn = "\x1b[?1036;1039s\x1b[?1036;1039h";
inline constexpr std::string_view kAltModesBack = "\x1b[?1036;1039r";

// The bytes that give the terminal back: colours reset, each mouse mode off, the Alt modes as
// they were, cursor shown, alternate screen left.
inline constexpr std::string_view kRestoreSequence =
    "\x1b[0m\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1036;1039r\x1b[?25h\x1b[?1049l";

// One terminal per process: the signal handlers restore it from prepared data, so only one
// can be installed at a time.
class Terminal {
 public:
  Terminal(int inFd, int outFd);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Raw mode, alternate screen, cursor hidden, mouse modes 1000, 1002, 1003 and
  // 1006 each in its own sequence, the Alt modes. Again after a stop or a child program: sent anew.
  void Enter();
  // Everything Enter did is undone; the terminal is as it was found.
  void Leave();
  bool Entered() const;

  // For a program run from the screen: the terminal's own line mode, the cursor shown at row and
  // column, colours reset, mouse reports off and the Alt modes as they were, but the alternate
  // screen kept, so that what the
  // program writes shows over the screen as it was. TakeBack undoes it; when a stop has given the
  // terminal back meanwhile, it enters afresh.
  void HandOver(int row, int column);
  void TakeBack();

  // Writes all bytes; false when the terminal cannot take them (hung up).
  bool Write(std::string_view bytes);

  struct Size {
    int rows = 0;
    int columns = 0;
  };
  // The window size; zeros when the terminal does not tell.
  Size QuerySize() const;

  int InputFd() const { return inFd_; }
  // Readable when a signal needs the program's attention: 'W' window size changed, 'C' continued.
  int SignalFd() const;

 private:
  int inFd_;
  int outFd_;
};

}  // namespace bw::platform::terminal
