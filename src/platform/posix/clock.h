// The real clock: monotonic time and poll-based pauses that show the screen first.
#pragma once

#include <functional>

#include "platform/platform.h"

namespace bw::platform::posix {

class SystemClock : public Clock {
 public:
  // Pauses the whole time asked for, signals notwithstanding.
  void Pause(int milliseconds) override;
  int64_t NowMs() override;

  // Called before every pause, so what was drawn is on the terminal while the program waits.
  std::function<void()> beforePause;
};

}  // namespace bw::platform::posix
