// Terminal modes and the signal handlers that give the terminal back.
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <stdexcept>
#include <system_error>

namespace bw::platform::terminal {

namespace {

// The screen writer clears the alternate screen with its first frame.
constexpr std::string_view kEnterSequence =
    "\x1b[?1049h\x1b[?25l"
    "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";

constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kHandledSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGABRT,
                                   SIGBUS,  SIGFPE,  SIGILL,  SIGTSTP, SIGCONT, SIGWINCH};
constexpr size_t kHandledCount = sizeof(kHandledSignals) / sizeof(kHandledSignals[0]);

// What the signal handlers need, prepared before any of them can run. Signal handlers cannot
// be handed state, so this is the one piece of process-wide state of the terminal.
struct HandlerData {
  int inFd = -1;
  int outFd = -1;
  termios saved{};
  termios raw{};
  volatile sig_atomic_t entered = 0;
  int pipe[2] = {-1, -1};
  struct sigaction previous[kHandledCount]{};
};
HandlerData g;

// Only write and tcsetattr of prepared data: safe in a signal handler.
void RestoreNow() {
  if (!g.entered) return;
  size_t done = 0;
  while (done < kRestoreSequence.size()) {
    ssize_t n = write(g.outFd, kRestoreSequence.data() + done, kRestoreSequence.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  tcsetattr(g.inFd, TCSANOW, &g.saved);
  g.entered = 0;
}

void Notify(char c) {
  const int saved = errno;
  (void)!write(g.pipe[1], &c, 1);
  errno = saved;
}

void OnFatal(int sig) {
  RestoreNow();
  // SA_RESETHAND has put the default action back; it is taken when the handler returns.
  raise(sig);
}

void Install(int sig, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction sa{};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, previous);
}

void OnStop(int) {
  const int saved = errno;
  RestoreNow();
  Install(SIGTSTP, SIG_DFL, 0, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued, or never stopped (an orphaned process group ignores the stop): either way the
  // program takes the terminal back.
  Install(SIGTSTP, OnStop, SA_RESTART, nullptr);
  Notify('C');
  errno = saved;
}

void OnContinue(int) { Notify('C'); }
void OnWindowChange(int) { Notify('W'); }

}  // namespace

Terminal::Terminal(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {
  if (g.inFd != -1) throw std::logic_error("a terminal is already in use");
  if (pipe2(g.pipe, O_NONBLOCK | O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  g.inFd = inFd;
  g.outFd = outFd;
  for (size_t i = 0; i < kHandledCount; ++i) {
    const int sig = kHandledSignals[i];
    bool fatal = false;
    for (int f : kFatalSignals) fatal = fatal || f == sig;
    if (fatal) {
      Install(sig, OnFatal, SA_RESETHAND, &g.previous[i]);
    } else if (sig == SIGTSTP) {
      Install(sig, OnStop, SA_RESTART, &g.previous[i]);
    } else {
      Install(sig, sig == SIGCONT ? OnContinue : OnWindowChange, SA_RESTART, &g.previous[i]);
    }
  }
}

Terminal::~Terminal() {
  Leave();
  for (size_t i = 0; i < kHandledCount; ++i) sigaction(kHandledSignals[i], &g.previous[i], nullptr);
  close(g.pipe[0]);
  close(g.pipe[1]);
  g = HandlerData{};
}

void Terminal::Enter() {
  // Entering twice (a continue signal while the program still holds the terminal) would save
  // the alternate screen's cursor over the shell's one, so only a real entry writes the modes.
  if (g.entered) return;
  {
    if (tcgetattr(inFd_, &g.saved) != 0) throw std::system_error(errno, std::generic_category(), "tcgetattr");
    termios raw = g.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // Reads happen only after poll() says there is input, so each read returns at once.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g.raw = raw;
    g.entered = 1;
    if (tcsetattr(inFd_, TCSANOW, &raw) != 0) {
      g.entered = 0;
      throw std::system_error(errno, std::generic_category(), "tcsetattr");
    }
  }
  Write(std::string(kEnterSequence) + std::string(kAltModesOn));
}

void Terminal::Leave() { RestoreNow(); }

void Terminal::HandOver(int row, int column) {
  if (!g.entered) return;
  Write(std::string("\x1b[0m") + std::string(kMouseOff) + std::string(kAltModesBack) + "\x1b[" +
        std::to_string(row) + ";" + std::to_string(column) + "H\x1b[?25h");
  tcsetattr(inFd_, TCSANOW, &g.saved);
}

void Terminal::TakeBack() {
  if (!g.entered) {
    Enter();
    return;
  }
  // What was typed for the other program stays with it.
  tcsetattr(inFd_, TCSAFLUSH, &g.raw);
  Write(std::string(kMouseOn) + std::string(kAltModesOn) + "\x1b[?25l");
}

bool Terminal::Entered() const { return g.entered != 0; }

bool Terminal::Write(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(outFd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{outFd_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return true;
}

Terminal::Size Terminal::QuerySize() const {
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_row, ws.ws_col};
}

int Terminal::SignalFd() const { return g.pipe[0]; }

}  // namespace bw::platform::terminal
