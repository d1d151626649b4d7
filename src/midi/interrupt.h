// The one stop flag of every transfer: set by Ctrl-C (or the signals given) while a guard is alive.
#pragma once

#include <csignal>
#include <initializer_list>
#include <vector>

namespace bw::midi {

class InterruptGuard {
 public:
  explicit InterruptGuard(std::initializer_list<int> signals = {SIGINT});
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
  static bool Interrupted();

 private:
  std::vector<int> signals_;
  std::vector<struct sigaction> old_;
};

// Sleeps up to ms milliseconds, waking early on Ctrl-C.
void PauseMs(int ms);

}  // namespace bw::midi
