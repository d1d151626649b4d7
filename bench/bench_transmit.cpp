// Wall and CPU time of the internal transmitter sending a Patch bank through the paced MPU-401 model,
// beside a bare loop that paces the same bytes and block pauses on the same wire clock.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "fixtures/wavestation.h"
#include "support/sim_app.h"
#include "screens/commands.h"
#include "midi/mpu_device.h"

namespace {

using namespace bw;

// Pauses and time readings come from the system, so a delay between blocks lasts its real length
// and counts in the wall time Run measures.
class RealClock : public platform::Clock {
 public:
  void Pause(int milliseconds) override {
    timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    // The sleep is relative, and a signal that cuts it short leaves the remaining time in ts, so
    // the next turn sleeps only the rest.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) != 0) {
    }
  }
  int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Figures {
  double wall = 0;
  double cpu = 0;
  size_t bytes = 0;
};

Figures Run(bool pacing, bool delay) {
  test::ConfigValues config;
  // The items stand in the order ReadConfiguration takes them: data port, command port, block
  // size, then the delay switch.
  config.sendex = std::string("816\r\n817\r\n1000\r\n") + (delay ? "1" : "0") + "\r\n";
  test::SimApp sim(config);
  const auto bank = fixtures::SyxFile(fixtures::BankType::Patch);
  fixtures::WriteBytes(sim.Work("PATCH.SYX"), bank);

  RealClock clock;
  midi::RealWireClock wire;
  midi::RecordingSink sink;
  const std::string userConfigDir = sim.app->userConfigDir;
  // App holds references to its platform, which cannot be pointed elsewhere, so the old one goes
  // before the port device it refers to is replaced, and a new one is built on the new device and
  // the real clock.
  sim.app.reset();
  sim.ports = std::make_unique<midi::MpuDevice>(816, 817, sink, pacing ? &wire : nullptr);
  sim.app = std::make_unique<App>(Platform{sim.screen, sim.input, *sim.disk, sim.files, sim.launcher, *sim.ports, clock});
  sim.app->userConfigDir = userConfigDir;
  sim.input.Key('x');

  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  sim.RunCommand([](App& app) { screens::InternalTransmitter(app, "PATCH.SYX"); });
  Figures f;
  f.cpu = CpuSeconds() - cpuStart;
  f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.bytes = sink.bytes.size();
  if (sink.bytes != bank) std::fprintf(stderr, "bench_transmit: the bank did not arrive intact\n");
  return f;
}

// The anchor: each byte at its wire time (320 us) and a 200 ms pause after every full block of
// 1000, with nothing else done.
Figures BareLoop(const fixtures::Bytes& bank) {
  midi::RealWireClock wire;
  midi::RecordingSink sink;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  // Due times are added up from one starting point rather than from each wake-up, so a late
  // wake-up does not push back the bytes after it.
  int64_t at = wire.NowUs();
  for (size_t i = 0; i < bank.size(); ++i) {
    at += 320;
    wire.SleepUntilUs(at);
    sink.Send(bank[i]);
    // After byte 1000, due at 320000 us, the next falls due at 520320 us.
    if ((i + 1) % 1000 == 0) at += 200000;
  }
  Figures f;
  f.cpu = CpuSeconds() - cpuStart;
  f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.bytes = sink.bytes.size();
  return f;
}

}  // namespace

int main() {
  // 29828 bytes take 9.545 s on the wire, and their 29 full blocks add 5.8 s, 15.345 s in all; the
  // last 828 bytes earn no pause.
  constexpr double kPhysical = 29828 * 320e-6 + 29 * 0.200;
  const Figures paced = Run(true, true);
  std::printf("Patch bank, block size 1000, delay on, wire pacing\n");
  std::printf("  wall %.3f s, physical %.3f s, off by %+.2f %% (goal within 1 %%)\n", paced.wall, kPhysical,
              100.0 * (paced.wall - kPhysical) / kPhysical);
  std::printf("  cpu  %.3f s, %.2f %% of the wall time (goal under 5 %%)\n", paced.cpu, 100.0 * paced.cpu / paced.wall);

  const Figures bare = BareLoop(fixtures::SyxFile(fixtures::BankType::Patch));
  std::printf("  beside a bare paced loop of the same bytes: wall %.3f s, cpu %.3f s (%.2f %%); program/loop wall %.4f\n",
              bare.wall, bare.cpu, 100.0 * bare.cpu / bare.wall, paced.wall / bare.wall);

  const Figures fast = Run(false, false);
  std::printf("Patch bank, delay off, no pacing: wall %.4f s, %.1f MB/s through the port protocol\n", fast.wall,
              static_cast<double>(fast.bytes) / fast.wall / 1e6);
  // The exit status rests on the byte counts alone; the timing goals are only printed.
  return paced.bytes == 29828 && fast.bytes == 29828 ? 0 : 1;
}
