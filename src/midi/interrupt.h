// Ctrl-C during a transfer: a flag set by SIGINT while a guard is alive.
#pragma once

#include <csignal>

namespace bw::midi {

class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
  static bool Interrupted();

 private:
  struct sigaction old_ {};
};

// Sleeps up to ms milliseconds, waking early on Ctrl-C.
void PauseMs(int ms);

}  // namespace bw::midi
