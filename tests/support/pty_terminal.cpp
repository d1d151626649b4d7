// Pseudo-terminal harness: start, feed, read back, signal and reap the program under test.
#include "support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

// Runs a program on its own pseudo-terminal and plays its user: input goes to the master side, and
// the program's output is read there, kept raw and fed to the emulated screen. ReadSome is the
// only reader, so the other waiting methods call it as they wait; a full output buffer would
// otherwise stall the program. The constructor starts the child, WaitExit reaps it and records its
// status, and the destructor kills and reaps a child that has no status yet.
extern char** environ;

namespace bw::test {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll would take a negative timeout as waiting without end.
int MsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// "LC_" has no equals sign so that it matches the whole family: an inherited LC_ALL would override
// the LANG set for the child.
bool Replaced(const std::string& entry) {
  for (const char* name : {"TERM=", "LANG=", "LC_", "COLORTERM=", "LANGUAGE="})
    if (entry.rfind(name, 0) == 0) return true;
  return false;
}

// The report carries the column before the row: button 0 at row 5, column 10 with 'M' gives ESC
// [<0;10;5M. A final 'm' means release.
std::string Mouse(int button, int row, int column, char final) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) + final;
}

}  // namespace

void WriteHomeConfiguration(const std::string& dir) {
  const std::pair<const char*, std::string> files[] = {
      {"config.cfg", dir + "\r\n"},
      {"midi.cfg", "10\r\n20\r\n1\r\n"},
      {"intsend.cfg", "1\r\n"},
      {"sendex.cfg", "816\r\n817\r\n1000\r\n1\r\n"},
  };
  for (const auto& [name, text] : files) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << text;
    // A failed open leaves the stream in a failed state, so this test covers that as well.
    if (!out) throw std::runtime_error("cannot write " + dir + "/" + name);
  }
}

PtyTerminal::PtyTerminal(const Options& options) : screen_(options.rows, options.columns) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
    throw std::system_error(errno, std::generic_category(), "openpty");
  // A copy of the master inherited by the program would keep the terminal alive after this side
  // closes it.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &initial_);

  // Everything the child needs is built before fork.
  std::vector<std::string> argStrings{options.program};
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  std::vector<std::string> envStrings;
  // A variable given in options.env replaces the inherited one (getenv takes the first).
  auto given = [&options](const std::string& entry) {
    return options.env.count(entry.substr(0, entry.find('='))) != 0;
  };
  for (char** e = environ; *e; ++e)
    if (!Replaced(*e) && !given(*e)) envStrings.emplace_back(*e);
  envStrings.emplace_back("TERM=xterm-256color");
  envStrings.emplace_back("LANG=C.UTF-8");
  for (const auto& [k, v] : options.env) envStrings.push_back(k + "=" + v);
  std::vector<char*> argv, envp;
  // These pointers go into the strings' own buffers, so neither string vector may change between
  // here and execve.
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  const std::string dir = options.directory;

  pid_ = fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid_ == 0) {
    // Only a session leader without a controlling terminal can acquire one, so setsid has to come
    // before TIOCSCTTY.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (slave_ > 2) close(slave_);
    // The test runner may ignore or block signals; the program must start as from a shell.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP}) signal(sig, SIG_DFL);
    // Crash signals in tests leave no core files behind.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    // No PATH search is done, so the program must be given by path. Failure ends in _exit, which
    // skips the exit handlers and stdio buffers copied from the test process; 127 means no exec,
    // 126 no directory.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // With a non-blocking master, Send gets EAGAIN on a full input queue and can read output instead
  // of hanging in write.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
  // A reaped pid may already belong to another process, so it is signalled only while no status is
  // stored.
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

bool PtyTerminal::ReadSome(int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[65536];
  const ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  lastOutput_ = Clock::now();
  output_.append(buf, static_cast<size_t>(n));
  screen_.Feed(std::string_view(buf, static_cast<size_t>(n)));
  return true;
}

bool PtyTerminal::WaitFor(const std::function<bool(const VtermScreen&)>& condition, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Tested before the deadline, so a timeout of 0 still checks the screen once and the last read
    // is still judged.
    if (condition(screen_)) return true;
    if (MsLeft(end) == 0) return false;
    ReadSome(std::min(MsLeft(end), 50));
  }
}

void PtyTerminal::Settle(int quietMs, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Each chunk of output restarts the quiet period; a program writing every 50 ms holds a 100 ms
  // Settle until timeoutMs.
  while (MsLeft(end) > 0 && ReadSome(std::min(quietMs, MsLeft(end)))) {
  }
}

void PtyTerminal::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      ReadSome(10);
    } else {
      throw std::system_error(errno, std::generic_category(), "write to the pseudo-terminal");
    }
  }
}

void PtyTerminal::Press(int row, int column, int button) { Send(Mouse(button, row, column, 'M')); }
// 32 marks motion in an SGR report, so dragging button 0 sends 32; Hover's 35 is that plus 3, no
// button.
void PtyTerminal::Drag(int row, int column, int button) { Send(Mouse(button + 32, row, column, 'M')); }
void PtyTerminal::Release(int row, int column, int button) { Send(Mouse(button, row, column, 'm')); }
void PtyTerminal::Hover(int row, int column) { Send(Mouse(35, row, column, 'M')); }

int PtyTerminal::WaitExit(int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (status_ == -1) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      status_ = raw;
      break;
    }
    if (MsLeft(end) == 0) return -1;
    ReadSome(std::min(MsLeft(end), 20));
  }
  // Output written just before the end may still be in the terminal's buffer.
  while (ReadSome(0)) {
  }
  return status_;
}

void PtyTerminal::Kill(int sig) { kill(pid_, sig); }

void PtyTerminal::Resize(int rows, int columns) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  // The emulated screen changes first, so what the program redraws on SIGWINCH is parsed at the
  // new size.
  screen_.Resize(rows, columns);
  ioctl(master_, TIOCSWINSZ, &ws);
}

termios PtyTerminal::CurrentTermios() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace bw::test
