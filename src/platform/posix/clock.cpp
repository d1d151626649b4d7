// Monotonic time and pauses.
#include "platform/posix/clock.h"

#include <poll.h>

#include <chrono>

#include "platform/text.h"

namespace bw::platform::posix {

int64_t SystemClock::NowMs() { return platform::NowMs(); }

void SystemClock::Pause(int milliseconds) {
  if (beforePause) beforePause();
  const int64_t end = NowMs() + (milliseconds > 0 ? milliseconds : 0);
  // A signal can end poll early, so each turn waits only for what is left: interrupted 30 ms into
  // 100, the next poll gets 70.
  for (int64_t now = NowMs(); now < end; now = NowMs()) poll(nullptr, 0, static_cast<int>(end - now));
}

}  // namespace bw::platform::posix
