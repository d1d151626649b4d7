// The real keyboard and mouse: polling with an idle governor, signals, and flushing before waits.
#include "platform/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include "platform/text.h"


namespace bw::platform::terminal {

namespace {

constexpr uint8_t kCtrlZ = 26;

// Reads what the signal handlers have written to the pipe.
void ReadSignalPipe(int fd, bool& resized, bool& continued) {
  char buf[64];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      resized = resized || buf[i] == 'W';
      continued = continued || buf[i] == 'C';
    }
  }
}

}  // namespace

TerminalInput::TerminalInput(Terminal& terminal, TextScreen& screen, WriterOptions options)
    : terminal_(terminal), screen_(screen), writer_(options), decoder_(options.utf8) {
  screen_.onBell = [this] { ++bells_; };
}

void TerminalInput::Start() {
  terminal_.Enter();
  EnsureSize();
}

void TerminalInput::Poll() {
  if (emptyPolls_ >= 2) {
    Flush();
    Pump(-1);
  } else {
    Pump(0);
  }
}

std::optional<KeyPress> TerminalInput::PollKey() {
  if (keys_.empty()) Poll();
  if (keys_.empty()) {
    ++emptyPolls_;
    return std::nullopt;
  }
  emptyPolls_ = 0;
  KeyPress key{keys_.front(), 0};
  keys_.pop_front();
  if (key.code == 0 && !keys_.empty()) {
    key.scan = keys_.front();
    keys_.pop_front();
  }
  return key;
}

std::optional<KeyPress> TerminalInput::TakeKeyWhileBusy() {
  if (keys_.empty()) Pump(0);
  if (keys_.empty()) return std::nullopt;
  KeyPress key{keys_.front(), 0};
  keys_.pop_front();
  if (key.code == 0 && !keys_.empty()) {
    key.scan = keys_.front();
    keys_.pop_front();
  }
  return key;
}

uint8_t TerminalInput::WaitChar() {
  if (keys_.empty()) {
    // The mouse moves while the program waits for a key; its reports do not end the wait.
    while (!reports_.empty()) ApplyReport();
    waitingForKey_ = true;
    struct EndWait {
      bool& flag;
      ~EndWait() { flag = false; }
    } endWait{waitingForKey_};
    while (keys_.empty()) {
      Flush();
      Pump(-1);
    }
  }
  const uint8_t c = keys_.front();
  keys_.pop_front();
  emptyPolls_ = 0;
  return c;
}

void TerminalInput::WaitFor(const Wake& wake) {
  // A key or a report already waiting ends the wait at once; so does a lone ESC coming due.
  if (!keys_.empty() || !reports_.empty()) return;
  Flush();
  int timeout = -1;
  if (wake.untilMs >= 0) {
    const int64_t now = NowMs();
    timeout = wake.untilMs > now ? static_cast<int>(std::min<int64_t>(wake.untilMs - now, 1 << 30)) : 0;
  }
  Pump(timeout, wake.fd);
  emptyPolls_ = 0;  // the caller has waited: its next look at the keyboard is not idle
}

void TerminalInput::ApplyReport() {
  mouse_ = reports_.front();
  reports_.pop_front();
  mouseSeen_ = true;
}

MouseState TerminalInput::ReadMouse() {
  if (reports_.empty()) Poll();
  if (reports_.empty()) {
    ++emptyPolls_;
    return mouse_;
  }
  emptyPolls_ = 0;
  ApplyReport();
  return mouse_;
}

void TerminalInput::ShowPointer() {
  if (pointerLevel_ < 1) ++pointerLevel_;
}

void TerminalInput::HidePointer() { --pointerLevel_; }

void TerminalInput::Pump(int timeoutMs, int alsoFd) {
  // The caller's descriptor only ends the wait; it is the caller's to read.
  pollfd fds[3] = {{terminal_.InputFd(), POLLIN, 0}, {terminal_.SignalFd(), POLLIN, 0}, {alsoFd, POLLIN, 0}};
  const nfds_t count = alsoFd >= 0 ? 3 : 2;
  int timeout = timeoutMs;
  if (auto deadline = decoder_.Deadline()) {
    const int64_t left = *deadline > NowMs() ? *deadline - NowMs() : 0;
    if (timeout < 0 || left < timeout) timeout = static_cast<int>(left);
  }
  int n = poll(fds, count, timeout);
  // A signal cut the wait short: its byte is in the pipe now.
  if (n < 0 && errno == EINTR) n = poll(fds, count, 0);
  if (n < 0) Lost("cannot poll the terminal");
  bool resized = false;
  bool continued = false;
  if (n > 0 && (fds[1].revents & POLLIN)) ReadSignalPipe(fds[1].fd, resized, continued);
  if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buf[4096];
    const ssize_t got = read(fds[0].fd, buf, sizeof buf);
    if (got > 0) {
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(got)), NowMs());
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      Lost("the terminal was closed");
    }
  }
  decoder_.Expire(NowMs());
  for (const InputEvent& e : decoder_.Take()) Queue(e);
  if (continued) terminal_.Enter();
  if (resized || continued) EnsureSize();
}

void TerminalInput::Queue(const InputEvent& event) {
  if (!event.mouse) {
    if (event.keyBytes.size() == 1 && event.keyBytes[0] == kCtrlZ) {
      // Raw mode sends Ctrl-Z as a byte; it suspends the program as it would in cooked mode.
      raise(SIGTSTP);
      return;
    }
    keys_.insert(keys_.end(), event.keyBytes.begin(), event.keyBytes.end());
    return;
  }
  // Reports before the key that ends a key wait only move the pointer.
  if (waitingForKey_ && keys_.empty()) {
    mouse_ = *event.mouse;
    mouseSeen_ = true;
    return;
  }
  // A program busy elsewhere lets hover reports pile up: keep the first and the latest report
  // of each button state, so every press and release is still seen where it happened.
  const size_t n = reports_.size();
  if (n >= kCoalesceAbove && reports_[n - 1].buttons == event.mouse->buttons &&
      reports_[n - 2].buttons == event.mouse->buttons) {
    reports_.back() = *event.mouse;
    return;
  }
  reports_.push_back(*event.mouse);
}

void TerminalInput::EnsureSize() {
  // What the mouse did while the notice showed: the last report, applied before the repaint so
  // that a button let go meanwhile is seen as let go.
  std::optional<MouseState> lastReport;
  bool noticeShown = false;
  for (;;) {
    const Terminal::Size size = terminal_.QuerySize();
    const bool known = size.rows > 0 && size.columns > 0;
    if (!known || (size.rows >= kMinRows && size.columns >= kMinColumns)) break;
    const std::string notice = "\x1b[0m\x1b[H\x1b[2JBankwright needs a terminal of at least 80x25;\r\nthis one is " +
                               std::to_string(size.columns) + "x" + std::to_string(size.rows) +
                               ".\r\nPlease make the window larger.";
    if (!terminal_.Write(notice)) Lost("the terminal was closed");
    noticeShown = true;
    // Until the size changes, what is typed is read and dropped, and clicks only move the pointer.
    bool resized = false;
    bool continued = false;
    while (!resized && !continued) {
      pollfd fds[2] = {{terminal_.InputFd(), POLLIN, 0}, {terminal_.SignalFd(), POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        Lost("cannot poll the terminal");
      }
      if (fds[1].revents & POLLIN) ReadSignalPipe(fds[1].fd, resized, continued);
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        const ssize_t got = read(fds[0].fd, buf, sizeof buf);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) Lost("the terminal was closed");
        if (got > 0) decoder_.Feed(std::string_view(buf, static_cast<size_t>(got)), NowMs());
        for (const InputEvent& e : decoder_.Take())
          if (e.mouse) lastReport = e.mouse;
      }
    }
    if (continued) terminal_.Enter();
  }
  if (noticeShown) {
    // A lone ESC or half a sequence typed at the notice must not become a key afterwards.
    decoder_.Discard();
    if (lastReport) Queue(InputEvent{{}, lastReport});
  }
  Repaint();
}

// The next flush, before the program next waits, clears the screen and writes every cell.
void TerminalInput::Repaint() { writer_.Invalidate(); }

void TerminalInput::Flush() {
  std::optional<CellPos> pointer;
  if (PointerVisible() && mouseSeen_) pointer = CellPos{mouse_.row, mouse_.column};
  std::optional<CellPos> cursor;
  if (screen_.CursorVisible()) cursor = CellPos{screen_.CursorRow(), screen_.CursorColumn()};
  std::string out = writer_.Render(screen_.Shown(), pointer, cursor);
  out.append(static_cast<size_t>(bells_), '\a');
  bells_ = 0;
  if (!out.empty() && !terminal_.Write(out)) Lost("the terminal was closed");
}

void TerminalInput::Suspend() {
  // The screen as it stands, then the other program's output over it from the cursor on.
  Flush();
  terminal_.HandOver(screen_.CursorRow(), screen_.CursorColumn());
}

void TerminalInput::Resume() {
  terminal_.TakeBack();
  EnsureSize();
}

void TerminalInput::Lost(const char* what) {
  terminal_.Leave();
  throw TerminalLost(what);
}

}  // namespace bw::platform::terminal
