// Trees of banks at the sizes real collections hold (combined banks, full backups, software RAM
// files, single banks), read by the installed program beside the tools that do the least a
// reader must: analyse -r beside find's stat walk, list -r beside cat of every byte. Each figure
// is the median of paired rounds, with the spread of the rounds' ratios.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bank_tree.h"
#include "launch.h"
#include "support/sim_app.h"

namespace {

constexpr int kPerFolder = 100;
constexpr int kRounds = 5;

int FilesWanted() {
  const char* v = std::getenv("BENCH_REAL_FILES");
  const int n = v ? std::atoi(v) : 100000;
  return n > 0 ? n : 100000;
}

struct Measured {
  bw::bench::Paired times;
  long peakKiB = 0;
};

Measured Figure(const std::vector<std::string>& ours, const std::vector<std::string>& anchor,
                const std::vector<int>& ourStatuses) {
  Measured m;
  m.times = bw::bench::PairedRounds(
      kRounds,
      [&] {
        const auto r = bw::bench::LaunchExpecting(ours, ourStatuses);
        m.peakKiB = std::max(m.peakKiB, r.maxRssKiB);
        return r.seconds;
      },
      [&] { return bw::bench::LaunchExpecting(anchor, {0}).seconds; });
  return m;
}

}  // namespace

int main() {
  try {
    const int files = FilesWanted();
    bw::test::TempDir dir;
    const std::string tree = (dir.Path() / "tree").string();
    const uint64_t bytes = bw::bench::WriteBankTree(tree, files, kPerFolder, bw::bench::RealSizeSamples());
    bw::bench::Installed installed(bw::bench::BuildDir());
    const std::string program = installed.Program();
    std::printf("bench_real_tree: %d real-size banks (%.1f MB, %.0f KB a file) in %d folders, median of %d paired rounds\n",
                files, static_cast<double>(bytes) / 1e6, static_cast<double>(bytes) / files / 1e3,
                (files + kPerFolder - 1) / kPerFolder, kRounds);

    const Measured analyse = Figure({program, "analyse", "-r", tree}, {"find", tree, "-type", "f", "-printf", "%s %t\n"}, {0});
    bw::bench::PrintBeside("analyse -r", analyse.times, "find -printf '%s %t\\n'", "s", 1.0);
    std::printf("%-34s peak memory %.1f MiB (goal < 16): %s\n", "", static_cast<double>(analyse.peakKiB) / 1024.0,
                analyse.peakKiB < 16 * 1024 ? "met" : "NOT met");

    // list -r reports a damaged or foreign bank with status 1 and goes on; the tree has none.
    const auto probe = bw::bench::Launch({program, "list", "-r", tree});
    if (probe.exitStatus == 2) {
      std::printf("list -r: this program has no recursive list\n");
    } else {
      const Measured list = Figure({program, "list", "-r", tree}, {"find", tree, "-type", "f", "-exec", "cat", "{}", "+"}, {0});
      bw::bench::PrintBeside("list -r", list.times, "find -exec cat {} +", "s", 1.5);
      std::printf("%-34s peak memory %.1f MiB\n", "", static_cast<double>(list.peakKiB) / 1024.0);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_real_tree: %s\n", e.what());
    return 1;
  }
}
