// Idle cost in a pseudo-terminal: wake-ups per second of the program at its main screen beside
// htop's in the same 30 seconds, and the program's CPU share there and with a menu held open.
// A wake-up is counted as a voluntary context switch of any of the process's threads (from
// /proc/PID/task/*/status): each blocking wait that returns is one; preemption is not counted.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "launch.h"
#include "program_in_pty.h"

namespace {

constexpr int kWakeSeconds = 30;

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

// Voluntary context switches of every thread of a process so far.
long ContextSwitches(pid_t pid) {
  long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream in(task.path() / "status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

// Reads the output of every terminal for seconds of wall time, so that none blocks on writing.
double ReadFor(std::vector<bw::test::PtyTerminal*> ptys, double seconds) {
  const auto t0 = std::chrono::steady_clock::now();
  const auto end = t0 + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end)
    for (auto* pty : ptys) pty->ReadSome(50);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Share of one core the program used over seconds of wall time, while its output is read.
double CpuShare(bw::test::PtyTerminal& pty, int seconds) {
  const double cpu0 = CpuSeconds(pty.Pid());
  const double wall = ReadFor({&pty}, seconds);
  return (CpuSeconds(pty.Pid()) - cpu0) / wall;
}

}  // namespace

int main() {
  try {
    bw::bench::ProgramAtMainScreen program;
    auto& pty = *program.pty;
    pty.Hover(12, 40);
    pty.Settle();

    const std::string htopPath = bw::bench::FindInPath("htop");
    if (htopPath.empty()) throw std::runtime_error("htop is not installed (tools/install-deps.sh installs it)");
    bw::test::TempDir htopHome;
    bw::test::PtyTerminal::Options o;
    o.program = htopPath;
    o.directory = htopHome.Path().string();
    o.env = {{"HOME", htopHome.Path().string()}, {"XDG_CONFIG_HOME", htopHome.Path().string()}};
    bw::test::PtyTerminal htop(o);
    htop.Settle(500);

    const long ours0 = ContextSwitches(pty.Pid());
    const long htop0 = ContextSwitches(htop.Pid());
    const double wall = ReadFor({&pty, &htop}, kWakeSeconds);
    const double ours = double(ContextSwitches(pty.Pid()) - ours0) / wall;
    const double anchor = double(ContextSwitches(htop.Pid()) - htop0) / wall;
    std::printf("bench_terminal_idle: wake-ups per second over the same %d s (voluntary context switches)\n", kWakeSeconds);
    std::printf("%-34s %10.2f /s   | %-26s %10.2f /s   | goal <= 1 /s: %s\n", "idle at the main screen", ours,
                "htop idle", anchor, ours <= 1.0 ? "met" : "NOT met");
    htop.Send("q");
    htop.WaitExit();

    std::printf("idle CPU at the main screen, 10 s:   %.3f%% of one core  (goal <= 1%%)\n", 100 * CpuShare(pty, 10));
    pty.Press(1, 2);
    pty.Settle();
    std::printf("idle CPU with the File menu open, 5 s: %.3f%% of one core\n", 100 * CpuShare(pty, 5));
    pty.Release(1, 2);
    pty.Settle();
    pty.Send("\x1b");
    pty.WaitExit();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_terminal_idle: %s\n", e.what());
    return 1;
  }
}
