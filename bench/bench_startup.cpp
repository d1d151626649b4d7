// Start-up cost of one process: bankwright analyse FILE against amidi --version, each launched
// many times in turn; time and page faults per process.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fixtures/wavestation.h"
#include "launch.h"
#include "support/sim_app.h"

namespace {

using namespace bw::bench;

constexpr int kLaunches = 200;
constexpr int kRounds = 5;

struct Batch {
  double seconds = 0;
  long faults = 0;
  double cpuSeconds = 0;
};

// Launches the command kLaunches times; mean time and mean minor faults per process.
Batch RunBatch(const std::vector<std::string>& args) {
  Batch b;
  for (int i = 0; i < kLaunches; ++i) {
    const Launched r = LaunchExpecting(args, {0});
    b.seconds += r.seconds;
    b.faults += r.minorFaults;
    b.cpuSeconds += r.cpuSeconds;
  }
  b.seconds /= kLaunches;
  b.faults /= kLaunches;
  b.cpuSeconds /= kLaunches;
  return b;
}

}  // namespace

int main() {
  try {
    // Timed as installed, unless BANKWRIGHT_BINARY names another program.
    bw::bench::Installed installed(bw::bench::BuildDir());
    const std::string binary = std::getenv("BANKWRIGHT_BINARY") ? BinaryPath() : installed.Program();
    bw::test::TempDir dir;
    const std::string bank = (dir.Path() / "PATCH.SYX").string();
    bw::fixtures::WriteBytes(bank, bw::fixtures::SyxFile(bw::banks::BankType::Patch));
    long oursFaults = 0, amidiFaults = 0;
    std::vector<double> oursCpu, amidiCpu;
    const Paired p = PairedRounds(
        kRounds,
        [&] {
          const Batch b = RunBatch({binary, "analyse", bank});
          oursFaults = b.faults;
          oursCpu.push_back(b.cpuSeconds * 1000);
          return b.seconds * 1000;
        },
        [&] {
          const Batch b = RunBatch({"amidi", "--version"});
          amidiFaults = b.faults;
          amidiCpu.push_back(b.cpuSeconds * 1000);
          return b.seconds * 1000;
        });
    oursCpu.erase(oursCpu.begin());  // the warming round
    amidiCpu.erase(amidiCpu.begin());
    std::printf("bench_startup: %d launches a round, median of %d paired rounds\n", kLaunches, kRounds);
    PrintBeside("analyse FILE, per process", p, "amidi --version", "ms", 1.1);
    std::printf("%-34s %10ld      | %-26s %10ld\n", "page faults per process", oursFaults, "amidi --version", amidiFaults);
    // The processor time of each process, median of the rounds: the figure a busy machine moves least.
    PrintBeside("  CPU time per process", MedianOf(oursCpu), "amidi --version", MedianOf(amidiCpu), "ms", 1.1);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_startup: %s\n", e.what());
    return 1;
  }
}
