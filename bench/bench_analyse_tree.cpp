// bankwright analyse -r over a tree of 10,000 generated banks, against find -printf '%s\n' on the same
// tree; and the program over 100,000 small banks against find -printf '%s %t\n', which does the
// same stat work per file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank_tree.h"
#include "cli/cli.h"
#include "launch.h"
#include "support/sim_app.h"

namespace {

namespace fs = std::filesystem;
using bw::banks::BankType;
using bw::banks::ContainerFormat;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 10000;
constexpr int kPerFolder = 100;
constexpr int kRounds = 5;
constexpr int kSmallFiles = 100000;
constexpr int kSmallRounds = 5;

double RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = Clock::now();
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // analyse gives 0 on a tree of recognised banks; anything else means the run went wrong.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
  return seconds;
}

double AnalyseInProcess(const std::string& tree, bool json) {
  std::ofstream out("/dev/null");
  std::ostringstream err;
  bw::cli::Context context(out, err);
  std::vector<std::string> args = {"bankwright", "analyse", "-r", tree};
  if (json) args.push_back("--json");
  auto start = Clock::now();
  int status = bw::cli::RunCommandLine(args, context);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (status != 0) throw std::runtime_error("analyse gave status " + std::to_string(status) + ": " + err.str());
  return seconds;
}

template <typename F>
double Best(F&& run) {
  run();  // a first round warms the caches
  double best = 1e9;
  for (int i = 0; i < kRounds; ++i) best = std::min(best, run());
  return best;
}

}  // namespace

// Optional argument: a bankwright binary with subcommands, timed as a separate program too
// (by default the one beside this benchmark).
int main(int argc, char** argv) {
  try {
    bw::test::TempDir dir;
    const std::string tree = (dir.Path() / "tree").string();
    const uint64_t bytes = bw::bench::WriteBankTree(tree, kFiles, kPerFolder, bw::bench::BankSamples());
    double find = Best([&] { return RunProgram({"find", tree, "-type", "f", "-printf", "%s\n"}); });
    double human = Best([&] { return AnalyseInProcess(tree, false); });
    double json = Best([&] { return AnalyseInProcess(tree, true); });
    std::printf("bench_analyse_tree: %d files (%.1f MB) in %d folders, best of %d rounds\n", kFiles, static_cast<double>(bytes) / 1e6,
                kFiles / kPerFolder, kRounds);
    std::printf("find -printf '%%s\\n'     %.3f s  %8.0f files/s\n", find, kFiles / find);
    std::printf("analyse -r (in process)  %.3f s  %8.0f files/s  %.2f of find's rate\n", human, kFiles / human, find / human);
    std::printf("analyse -r --json        %.3f s  %8.0f files/s  %.2f of find's rate\n", json, kFiles / json, find / json);
    bool met = find / human >= 1.0 / 3.0;
    // The program given, or the one beside this benchmark in the build directory.
    std::string binary = argc > 1 ? argv[1] : "";
    if (binary.empty()) {
      const auto beside = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bankwright";
      if (std::filesystem::exists(beside)) binary = beside.string();
    }
    if (!binary.empty()) {
      double program = Best([&] { return RunProgram({binary, "analyse", "-r", tree}); });
      std::printf("%s analyse -r  %.3f s  %8.0f files/s  %.2f of find's rate\n", binary.c_str(), program,
                  kFiles / program, find / program);
      met = met && find / program >= 1.0 / 3.0;
    }
    std::printf("goal: at least a third of find's rate: %s\n", met ? "met" : "NOT met");

    // The large tree: small banks only, as a collection of single programs and settings is.
    if (binary.empty()) throw std::runtime_error("no bankwright program to time");
    const std::string small = (dir.Path() / "small").string();
    const uint64_t smallBytes = bw::bench::WriteBankTree(small, kSmallFiles, kPerFolder, bw::bench::BankSamples(4096));
    const auto paired = bw::bench::PairedRounds(
        kSmallRounds,
        [&] { return bw::bench::LaunchExpecting({binary, "analyse", "-r", small}, {0}).seconds; },
        [&] { return bw::bench::LaunchExpecting({"find", small, "-type", "f", "-printf", "%s %t\n"}, {0}).seconds; });
    std::printf("%d small banks (%.1f MB) in %d folders, median of %d paired rounds\n", kSmallFiles,
                static_cast<double>(smallBytes) / 1e6, kSmallFiles / kPerFolder, kSmallRounds);
    bw::bench::PrintBeside("analyse -r, 100,000 banks", paired.ours, "find -printf '%s %t\\n'", paired.anchor, "s", 1.0);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_analyse_tree: %s\n", e.what());
    return 1;
  }
}
