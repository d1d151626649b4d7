// SIGINT as a flag the transfer loops poll, and an interruptible pause.
#include "midi/interrupt.h"

#include <time.h>

#include <algorithm>

namespace bw::midi {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) { gInterrupted = 1; }

}  // namespace

InterruptGuard::InterruptGuard(std::initializer_list<int> signals) : signals_(signals), old_(signals.size()) {
  gInterrupted = 0;
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  // Restarted calls: a signal may land on any thread, and the MIDI libraries' threads take a
  // read cut short for a server gone. Sleeps and polls are cut short all the same.
  sa.sa_flags = SA_RESTART;
  for (size_t i = 0; i < signals_.size(); ++i) ::sigaction(signals_[i], &sa, &old_[i]);
}

InterruptGuard::~InterruptGuard() {
  for (size_t i = 0; i < signals_.size(); ++i) ::sigaction(signals_[i], &old_[i], nullptr);
}

bool InterruptGuard::Interrupted() { return gInterrupted != 0; }

void PauseMs(int ms) {
  while (ms > 0 && !InterruptGuard::Interrupted()) {
    int step = std::min(ms, 10);
    timespec ts{0, static_cast<long>(step) * 1000000L};
    ::nanosleep(&ts, nullptr);
    ms -= step;
  }
}

}  // namespace bw::midi
