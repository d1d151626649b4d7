// Shared by the benchmarks: programs launched with an argument vector and timed with their
// resource use, paired rounds against an anchor, and the line that prints both figures.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bw::bench {

// The program beside this benchmark in the build directory, unless BANKWRIGHT_BINARY says otherwise.
inline std::string BinaryPath() {
  if (const char* path = std::getenv("BANKWRIGHT_BINARY")) return path;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bankwright").string();
}

// The full path of a program found in PATH; empty when there is none.
inline std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

struct Launched {
  double seconds = 0;
  long maxRssKiB = 0;     // peak resident memory
  long minorFaults = 0;   // page faults served without I/O
  double cpuSeconds = 0;  // user and system time: unlike the wall time, not stretched by a busy machine
  int exitStatus = -1;    // -1 when ended by a signal
};

// Runs argv[0] (searched in PATH when it has no slash) with standard output sent to out
// (replaced) and standard input and error to /dev/null, and waits for it.
inline Launched Launch(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error("cannot wait for " + args[0]);
  }
  Launched r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.maxRssKiB = usage.ru_maxrss;
  r.minorFaults = usage.ru_minflt;
  r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Like Launch, but a program that does not end with one of the statuses given is an error.
inline Launched LaunchExpecting(const std::vector<std::string>& args, std::vector<int> statuses,
                                const std::string& out = "/dev/null") {
  Launched r = Launch(args, out);
  if (std::find(statuses.begin(), statuses.end(), r.exitStatus) == statuses.end())
    throw std::runtime_error(args[0] + " " + (args.size() > 1 ? args[1] : "") + " ended with status " +
                             std::to_string(r.exitStatus));
  return r;
}

inline double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Program and anchor timed in turn, round after round, after one warming round of each; the
// medians, so that a noisy moment hits both alike.
struct Paired {
  double ours = 0;
  double anchor = 0;
  double lowRatio = 0;   // the spread of the rounds' own ratios
  double highRatio = 0;
};
inline Paired PairedRounds(int rounds, const std::function<double()>& ours, const std::function<double()>& anchor) {
  ours();
  anchor();
  std::vector<double> a, b, ratios;
  for (int i = 0; i < rounds; ++i) {
    if (i % 2 == 0) {
      a.push_back(ours());
      b.push_back(anchor());
    } else {
      b.push_back(anchor());
      a.push_back(ours());
    }
    ratios.push_back(b.back() > 0 ? a.back() / b.back() : 0);
  }
  return {MedianOf(a), MedianOf(b), *std::min_element(ratios.begin(), ratios.end()),
          *std::max_element(ratios.begin(), ratios.end())};
}

// One figure beside its anchor, their ratio and whether the goal (ratio at most goal) is met.
inline void PrintBeside(const char* figure, double ours, const char* anchorName, double anchor, const char* unit,
                        double goal) {
  const double ratio = anchor > 0 ? ours / anchor : 0;
  std::printf("%-34s %10.3f %-4s | %-26s %10.3f %-4s | ratio %6.3f (goal <= %.2f): %s\n", figure, ours, unit,
              anchorName, anchor, unit, ratio, goal, ratio <= goal ? "met" : "NOT met");
}

// The same, with the spread of the rounds' ratios.
inline void PrintBeside(const char* figure, const Paired& p, const char* anchorName, const char* unit, double goal) {
  PrintBeside(figure, p.ours, anchorName, p.anchor, unit, goal);
  std::printf("%-34s rounds' ratios from %.3f to %.3f\n", "", p.lowRatio, p.highRatio);
}

// The programs installed into a scratch prefix as `cmake --install` lays them out, so that they
// are timed as a user runs them (data and MIDI module found as installed), not as the linker
// has just written them. The prefix is removed with the object.
class Installed {
 public:
  explicit Installed(const std::string& buildDir) {
    char name[] = "/tmp/bankwright-bench-XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("cannot make a scratch prefix");
    prefix_ = name;
    LaunchExpecting({"cmake", "--install", buildDir, "--prefix", prefix_}, {0});
    ::sync();
  }
  ~Installed() {
    std::error_code ignored;
    std::filesystem::remove_all(prefix_, ignored);
  }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
  std::string Program(const std::string& name = "bankwright") const { return prefix_ + "/bin/" + name; }

 private:
  std::string prefix_;
};

// The build directory this benchmark was built in.
inline std::string BuildDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

}  // namespace bw::bench
