// Programs started by tests: argument vector, captured output, bounded waits, signals.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/sim_app.h"

// Starts a program with its input from /dev/null and its output going to two files in a temporary
// folder, then polls for its end. Files, unlike pipes, don't fill up and stall the child while
// nobody reads. Ended, Wait, Signal and the destructor share reaped_: once the child has been
// collected, its process id may belong to another process and must not be signalled or waited for
// again.
extern char** environ;

namespace bw::test {

struct ChildResult {
  bool exited = false;  // false: killed by a signal, or by the test's time bound
  int status = -1;
  bool timedOut = false;
  std::string out;
  std::string err;
};

class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // posix_spawnp wants a null-terminated array of char pointers. These point into argv, which
    // must not change until the call returns.
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    spawnError_ = posix_spawnp(&pid_, program.c_str(), &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn leaves pid_ unspecified; -1 makes the other methods treat the child as
    // absent.
    if (spawnError_ != 0) pid_ = -1;
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  int SpawnError() const { return spawnError_; }
  pid_t Pid() const { return pid_; }
  void Signal(int signal) const {
    if (pid_ > 0 && !reaped_) kill(pid_, signal);
  }
  // True once the child has ended (it is then reaped).
  bool Ended(int* rawStatus = nullptr) {
    if (pid_ <= 0 || reaped_) return true;
    int st = 0;
    // WNOHANG gives 0 while the child still runs.
    if (waitpid(pid_, &st, WNOHANG) != pid_) return false;
    reaped_ = true;
    rawStatus_ = st;
    // The call that collects the child fills this in; later calls return true and leave it alone.
    if (rawStatus != nullptr) *rawStatus = st;
    return true;
  }
  // Waits at most timeout; a child still running then is killed.
  ChildResult Wait(std::chrono::milliseconds timeout) {
    ChildResult r;
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!Ended() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // One more look, so a child that ended during the last sleep is not reported as timed out.
    if (!Ended()) {
      r.timedOut = true;
      kill(pid_, SIGKILL);
      waitpid(pid_, &rawStatus_, 0);
      reaped_ = true;
    }
    r.exited = WIFEXITED(rawStatus_);
    r.status = r.exited ? WEXITSTATUS(rawStatus_) : -1;
    r.out = ReadFileText((dir_ / "out").string());
    r.err = ReadFileText((dir_ / "err").string());
    return r;
  }
  std::string ErrorOutput() const { return ReadFileText((dir_ / "err").string()); }

 private:
  // Members are built in this order, so the folder exists before dir_ refers to its path.
  TempDir dirValue_;
  const std::filesystem::path& dir_ = dirValue_.Path();
  pid_t pid_ = -1;
  int spawnError_ = 0;
  bool reaped_ = false;
  int rawStatus_ = 0;
};

}  // namespace bw::test
