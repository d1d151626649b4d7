// bankwright inspect of a 4 GiB sparse file against wc -l on it (time and peak memory), and
// inspect -r over 10,000 generated banks against a Python loop reading every file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bank_tree.h"
#include "launch.h"
#include "support/sim_app.h"

namespace {

using namespace bw::bench;

constexpr off_t kSparseBytes = off_t{4} << 30;
constexpr int kSparseRounds = 5;
constexpr int kFiles = 10000;
constexpr int kPerFolder = 100;
constexpr int kTreeRounds = 5;

// Reads every file under a folder once, as a script that looks at each bank would.
constexpr const char* kReadLoop =
    "import os, sys\n"
    "for root, dirs, files in os.walk(sys.argv[1]):\n"
    "    for name in files:\n"
    "        with open(os.path.join(root, name), 'rb') as f:\n"
    "            f.read()\n";

}  // namespace

int main() {
  try {
    const std::string binary = BinaryPath();
    bw::test::TempDir dir;

    const std::string sparse = (dir.Path() / "HUGE.SYX").string();
    const int fd = open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, kSparseBytes) != 0) throw std::runtime_error("cannot make the sparse file");
    close(fd);
    // A file of zeros holds no Wavestation message: status 3 is the expected answer.
    Launched oursMax, wcMax;
    const Paired sparseTimes = PairedRounds(
        kSparseRounds,
        [&] {
          const Launched r = LaunchExpecting({binary, "inspect", sparse}, {3});
          oursMax.maxRssKiB = std::max(oursMax.maxRssKiB, r.maxRssKiB);
          return r.seconds;
        },
        [&] {
          const Launched r = LaunchExpecting({"wc", "-l", sparse}, {0});
          wcMax.maxRssKiB = std::max(wcMax.maxRssKiB, r.maxRssKiB);
          return r.seconds;
        });
    std::printf("bench_inspect: a 4 GiB sparse file, median of %d paired rounds\n", kSparseRounds);
    PrintBeside("inspect, 4 GiB sparse: time", sparseTimes, "wc -l", "s", 1.5);
    std::printf("%-34s %10.1f MiB  | %-26s %10.1f MiB  | goal <= 64 MiB: %s\n", "inspect, 4 GiB sparse: peak RSS",
                static_cast<double>(oursMax.maxRssKiB) / 1024, "wc -l", static_cast<double>(wcMax.maxRssKiB) / 1024,
                oursMax.maxRssKiB <= 64 * 1024 ? "met" : "NOT met");
    std::filesystem::remove(sparse);

    const std::string tree = (dir.Path() / "tree").string();
    const uint64_t bytes = WriteBankTree(tree, kFiles, kPerFolder, BankSamples());
    const Paired treeTimes = PairedRounds(
        kTreeRounds, [&] { return LaunchExpecting({binary, "inspect", "-r", tree}, {0}).seconds; },
        [&] { return LaunchExpecting({"python3", "-c", kReadLoop, tree}, {0}).seconds; });
    std::printf("%d banks (%.1f MB) in %d folders, median of %d paired rounds\n", kFiles,
                static_cast<double>(bytes) / 1e6, kFiles / kPerFolder, kTreeRounds);
    PrintBeside("inspect -r, 10,000 banks", treeTimes.ours, "Python loop reading each", treeTimes.anchor, "s", 0.5);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_inspect: %s\n", e.what());
    return 1;
  }
}
