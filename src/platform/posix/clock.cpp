// Monotonic time and pauses.
#include "platform/posix/clock.h"

#include <poll.h>

#include <chrono>

namespace bw::platform::posix {

int64_t SystemClock::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::Pause(int milliseconds) {
  if (beforePause) beforePause();
  const int64_t end = NowMs() + (milliseconds > 0 ? milliseconds : 0);
  for (int64_t now = NowMs(); now < end; now = NowMs()) poll(nullptr, 0, static_cast<int>(end - now));
}

}  // namespace bw::platform::posix
