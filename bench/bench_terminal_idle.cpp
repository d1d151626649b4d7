// Idle CPU of the program in a pseudo-terminal: at the main screen, and with a menu held open.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "program_in_pty.h"

namespace {

// User plus system CPU time of a process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;  // fields 3..13
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Share of one core the program used over seconds of wall time, while its output is read.
double CpuShare(bw::test::PtyTerminal& pty, int seconds) {
  const double cpu0 = CpuSeconds(pty.Pid());
  const auto t0 = std::chrono::steady_clock::now();
  const auto end = t0 + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) pty.ReadSome(100);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return (CpuSeconds(pty.Pid()) - cpu0) / wall;
}

}  // namespace

int main() {
  bw::bench::ProgramAtMainScreen program;
  auto& pty = *program.pty;
  pty.Hover(12, 40);
  pty.Settle();
  std::printf("idle CPU at the main screen, 10 s:   %.3f%% of one core  (goal <= 1%%)\n", 100 * CpuShare(pty, 10));
  pty.Press(1, 2);
  pty.Settle();
  std::printf("idle CPU with the File menu open, 5 s: %.3f%% of one core\n", 100 * CpuShare(pty, 5));
  pty.Release(1, 2);
  pty.Settle();
  pty.Send("\x1b");
  pty.WaitExit();
  return 0;
}
