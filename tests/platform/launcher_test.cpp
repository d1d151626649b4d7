// The spawn launcher and the system clock.
#include "platform/posix/launcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/clock.h"

namespace bw::platform::posix {
namespace {

TEST(SpawnLauncher, ArgumentsPassIntactWithoutAShell) {
  SpawnLauncher launcher;
  // The test program exits with 0 when both strings are equal. A shell would split the text at the
  // space and semicolon and expand $HOME.
  EXPECT_EQ(launcher.Run("test", {"a b;c $HOME", "=", "a b;c $HOME"}), 0);
  // An unexpanded star differs from "x", so the exit status 1 comes back unchanged.
  EXPECT_EQ(launcher.Run("test", {"*", "=", "x"}), 1);
  EXPECT_EQ(launcher.Run("/bin/false", {}), 1);
}

TEST(SpawnLauncher, MissingProgramIsMinusOne) {
  SpawnLauncher launcher;
  // A bare name is searched for and a name with a slash is used as a path. Both give -1, which no
  // exit status can be.
  EXPECT_EQ(launcher.Run("bankwright-no-such-program", {}), -1);
  EXPECT_EQ(launcher.Run("/nonexistent/sxout", {"x"}), -1);
}

TEST(SpawnLauncher, TerminalIsHandedOverAroundTheChild) {
  SpawnLauncher launcher;
  std::vector<std::string> calls;
  launcher.beforeChild = [&] { calls.push_back("before"); };
  launcher.afterChild = [&] { calls.push_back("after"); };
  launcher.Run("true", {});
  // Even when nothing could be started the second hook has to run, or the terminal would stay
  // handed over.
  launcher.Run("bankwright-no-such-program", {});
  EXPECT_EQ(calls, (std::vector<std::string>{"before", "after", "before", "after"}));
}

// Ctrl-C goes to the whole foreground group: the child may die of it, the program must not.
TEST(SpawnLauncher, ProgramSurvivesInterruptsWhileTheChildRuns) {
  struct sigaction previous{};
  // With no new action given, sigaction only reads the current one, to compare after the runs.
  sigaction(SIGINT, nullptr, &previous);
  SpawnLauncher launcher;
  const std::string self = std::to_string(getpid());
  // The child signals this very process while Run waits for it; unless ignored, the signal would
  // end the test program.
  EXPECT_EQ(launcher.Run("kill", {"-INT", self}), 0);
  EXPECT_EQ(launcher.Run("kill", {"-QUIT", self}), 0);
  struct sigaction after{};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, previous.sa_handler);
}

// A child of this process, found in /proc; 0 when there is none yet.
pid_t FindChild() {
  // Reads each process's stat line, such as "12 (sleep) S 77", and takes the second field after
  // the name as the parent.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    // The name may itself contain spaces or parentheses, so the fields are counted from the last
    // one. Entries without a readable stat file are skipped.
    if (!std::getline(in, stat) || stat.rfind(')') == std::string::npos) continue;
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    if (parent == getpid()) return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
  }
  return 0;
}

TEST(SpawnLauncher, ChildStartsWithDefaultInterrupts) {
  SpawnLauncher launcher;
  // Run blocks until the child ends, so the signal has to come from a second thread started
  // beforehand. It looks every 10 ms, up to 500 times.
  std::thread interrupter([] {
    for (int i = 0; i < 500; ++i) {
      if (pid_t child = FindChild()) {
        kill(child, SIGINT);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  // Ignored in the program while the child runs, the interrupt still ends the child.
  EXPECT_EQ(launcher.Run("sleep", {"5"}), 128 + SIGINT);
  interrupter.join();
}

TEST(SystemClock, PauseShowsTheScreenFirstAndWaitsTheWholeTime) {
  SystemClock clock;
  int flushes = 0;
  clock.beforePause = [&] { ++flushes; };
  const int64_t start = clock.NowMs();
  clock.Pause(30);
  EXPECT_GE(clock.NowMs() - start, 30);
  EXPECT_EQ(flushes, 1);
  // A pause of zero still shows the screen.
  clock.Pause(0);
  EXPECT_EQ(flushes, 2);
}

}  // namespace
}  // namespace bw::platform::posix
