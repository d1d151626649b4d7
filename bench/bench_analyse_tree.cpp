// bankwright analyse -r over a tree of 10,000 generated banks, against find -printf '%s\n' on the same tree.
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

#include "cli/cli.h"
#include "fixtures/wavestation.h"
#include "support/sim_app.h"

namespace {

namespace fs = std::filesystem;
using bw::banks::BankType;
using bw::banks::ContainerFormat;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 10000;
constexpr int kPerFolder = 100;
constexpr int kRounds = 5;

// Every kind in every container it exists in, X-oR files included, taken in turn.
struct Sample {
  std::string ext;
  bw::fixtures::Bytes bytes;
};

std::vector<Sample> Samples() {
  std::vector<Sample> out;
  const BankType kinds[] = {BankType::Patch,      BankType::Performance,    BankType::WaveSequence,
                            BankType::PerformanceMap, BankType::GlobalData, BankType::MultimodeSetup,
                            BankType::Scales,     BankType::Combined};
  for (ContainerFormat f : {ContainerFormat::SX, ContainerFormat::SYX, ContainerFormat::BLK}) {
    for (BankType k : kinds) {
      if (!bw::banks::BankLength(k, f)) continue;
      out.push_back({f == ContainerFormat::SX ? "sx" : f == ContainerFormat::SYX ? "syx" : "blk",
                     bw::fixtures::BankFile(f, k)});
    }
  }
  for (BankType k : {BankType::Patch, BankType::GlobalData}) {
    out.push_back({bw::fixtures::XorExtension(k), bw::fixtures::XorFile(k)});
  }
  return out;
}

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
    std::vector<Sample> samples = Samples();
    uint64_t bytes = 0;
    for (int i = 0; i < kFiles; ++i) {
      const Sample& s = samples[static_cast<size_t>(i) % samples.size()];
      char name[64];
      std::snprintf(name, sizeof name, "/d%03d/bank%05d.%s", i / kPerFolder, i, s.ext.c_str());
      fs::create_directories(fs::path(tree + name).parent_path());
      bw::fixtures::WriteBytes(tree + name, s.bytes);
      bytes += s.bytes.size();
    }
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
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_analyse_tree: %s\n", e.what());
    return 1;
  }
}
