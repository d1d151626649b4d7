// Converts 1000 SX Patch banks to SYX through the command's code path and with tail, and compares;
// then the built program launched once per file, as a shell loop runs it, and once for all of
// them (convert FILE... -d DIR), each beside tail per file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/bank_copy.h"
#include "banks/conversion.h"
#include "fixtures/wavestation.h"
#include "launch.h"
#include "support/sim_app.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 1000;
constexpr int kRounds = 5;

std::string Name(const fs::path& dir, const char* stem, int i, const char* ext) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%04d.%s", stem, i, ext);
  return (dir / buf).string();
}

double ConvertAll(bw::platform::Files& files, const fs::path& dir) {
  auto start = Clock::now();
  for (int i = 0; i < kFiles; ++i) {
    const std::string source = Name(dir, "BANK", i, "SX");
    auto plan = bw::banks::PlanConversion(bw::banks::ConversionDirection::SxToSyx, files.Length(source));
    if (!plan) throw std::runtime_error("not recognised: " + source);
    bw::app::WriteConversion(files, *plan, source, "", Name(dir, "OURS", i, "syx"));
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time of the tail processes since it was last taken.
double gTailCpu = 0;

void RunTail(const std::string& source, const std::string& target) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const char* argv[] = {"tail", "-c", "+619", source.c_str(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, "/usr/bin/tail", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start /usr/bin/tail");
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("tail failed on " + source);
  gTailCpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double TailAll(const fs::path& dir) {
  auto start = Clock::now();
  for (int i = 0; i < kFiles; ++i) RunTail(Name(dir, "BANK", i, "SX"), Name(dir, "TAIL", i, "syx"));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  try {
    bw::test::TempDir dir;
    const bw::fixtures::Bytes bank = bw::fixtures::SxFile(bw::banks::BankType::Patch);
    for (int i = 0; i < kFiles; ++i) bw::fixtures::WriteBytes(Name(dir.Path(), "BANK", i, "SX"), bank);
    bw::platform::Files files;
    std::vector<double> ours, tail;
    // The first round writes new files; the later ones replace them, which is flushed to disk
    // before the rename so that the replaced file is never lost.
    double oursNew = 0, tailNew = 0;
    for (int round = 0; round < kRounds + 1; ++round) {
      double o = ConvertAll(files, dir.Path());
      double t = TailAll(dir.Path());
      if (round == 0) {
        oursNew = o;
        tailNew = t;
      } else {
        ours.push_back(o);
        tail.push_back(t);
      }
    }
    for (int i = 0; i < kFiles; i += 97)
      if (bw::fixtures::ReadBytes(Name(dir.Path(), "OURS", i, "syx")) != bw::fixtures::ReadBytes(Name(dir.Path(), "TAIL", i, "syx")))
        throw std::runtime_error("outputs differ at file " + std::to_string(i));
    const double bestOurs = *std::min_element(ours.begin(), ours.end());
    const double bestTail = *std::min_element(tail.begin(), tail.end());
    const double mb = kFiles * 29828.0 / 1e6;
    std::printf("bench_convert: %d SX Patch banks to SYX, best of %d replacing rounds\n", kFiles, kRounds);
    std::printf("convert  %.3f s  %.0f files/s  %.1f MB/s\n", bestOurs, kFiles / bestOurs, mb / bestOurs);
    std::printf("tail     %.3f s  %.0f files/s  %.1f MB/s\n", bestTail, kFiles / bestTail, mb / bestTail);
    std::printf("new outputs: convert %.3f s, tail %.3f s, ratio %.2f (goal >= 0.90): %s\n", oursNew, tailNew,
                tailNew / oursNew, tailNew / oursNew >= 0.9 ? "met" : "NOT met");
    const double ratio = bestTail / bestOurs;
    std::printf("replacing outputs (flushed before rename): ratio %.2f\n", ratio);

    // Timed as installed, unless BANKWRIGHT_BINARY names another program.
    bw::bench::Installed installed(bw::bench::BuildDir());
    const std::string binary = std::getenv("BANKWRIGHT_BINARY") ? bw::bench::BinaryPath() : installed.Program();
    // Each round writes new outputs, as a loop into a fresh folder does: replacing a file costs a
    // flush to disk first (so a crash never leaves neither file), which tail's truncation skips;
    // the in-process figures above show that cost apart.
    std::vector<double> progCpu, tailCpu;
    auto launchAll = [&] {
      for (int i = 0; i < kFiles; ++i) std::filesystem::remove(Name(dir.Path(), "PROG", i, "syx"));
      double cpu = 0;
      auto start = Clock::now();
      for (int i = 0; i < kFiles; ++i)
        cpu += bw::bench::LaunchExpecting(
                   {binary, "convert", Name(dir.Path(), "BANK", i, "SX"), "-o", Name(dir.Path(), "PROG", i, "syx")}, {0})
                   .cpuSeconds;
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      progCpu.push_back(cpu);
      return seconds;
    };
    auto tailAll = [&] {
      gTailCpu = 0;
      const double seconds = TailAll(dir.Path());
      tailCpu.push_back(gTailCpu);
      return seconds;
    };
    const auto paired = bw::bench::PairedRounds(kRounds, launchAll, tailAll);
    progCpu.erase(progCpu.begin());  // the warming round
    tailCpu.erase(tailCpu.begin());
    for (int i = 0; i < kFiles; i += 97)
      if (bw::fixtures::ReadBytes(Name(dir.Path(), "PROG", i, "syx")) != bw::fixtures::ReadBytes(Name(dir.Path(), "TAIL", i, "syx")))
        throw std::runtime_error("the program's output differs from tail's at file " + std::to_string(i));
    std::printf("%d files, one process each, median of %d paired rounds\n", kFiles, kRounds);
    bw::bench::PrintBeside("convert, a process a file", paired, "tail -c +619, a process a file", "s", 1.1);
    // The processes' own processor time, median of the rounds: the figure a busy machine moves least.
    bw::bench::PrintBeside("  CPU time of the processes", bw::bench::MedianOf(progCpu), "tail -c +619, a process a file",
                           bw::bench::MedianOf(tailCpu), "s", 1.1);

    // The same files in one process: convert BANK*.SX -d DIR, into a fresh folder each round.
    const fs::path batchDir = dir.Path() / "batch";
    std::vector<std::string> batchArgs = {binary, "convert"};
    for (int i = 0; i < kFiles; ++i) batchArgs.push_back(Name(dir.Path(), "BANK", i, "SX"));
    batchArgs.insert(batchArgs.end(), {"-d", batchDir.string()});
    auto batchAll = [&] {
      fs::remove_all(batchDir);
      fs::create_directories(batchDir);
      return bw::bench::LaunchExpecting(batchArgs, {0}).seconds;
    };
    const auto batch = bw::bench::PairedRounds(kRounds, batchAll, [&] { return TailAll(dir.Path()); });
    for (int i = 0; i < kFiles; i += 97)
      if (bw::fixtures::ReadBytes(Name(batchDir, "BANK", i, "syx")) != bw::fixtures::ReadBytes(Name(dir.Path(), "TAIL", i, "syx")))
        throw std::runtime_error("the batch's output differs from tail's at file " + std::to_string(i));
    std::printf("%d files in one process, median of %d paired rounds\n", kFiles, kRounds);
    bw::bench::PrintBeside("convert FILE... -d DIR, one process", batch, "tail -c +619, a process a file", "s", 0.2);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_convert: %s\n", e.what());
    return 1;
  }
}
