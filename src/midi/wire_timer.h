// The MIDI wire's timing, shared by the paced sender and the MPU-401 model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace bw::midi {

// When the bytes handed to a wire are on it, at rate bytes a second. Bytes handed on soon after
// the wire fell idle (within catchUpUs) are counted from when it fell idle, so a sender that
// wakes late now and then makes that time up instead of stretching the transfer; a longer gap is
// the sender's own pause, and the wire starts afresh.
class WireTimer {
 public:
  static constexpr int64_t kCatchUpUs = 20000;

  explicit WireTimer(int rate = 3125, int64_t catchUpUs = kCatchUpUs) : rate_(rate), catchUpUs_(catchUpUs) {}

  // count bytes handed on at nowUs; gives when the first of them starts on the wire.
  int64_t Take(int64_t nowUs, size_t count) {
    const int64_t free = FreeUs();
    if (!started_ || nowUs - free >= catchUpUs_) {
      started_ = true;
      anchorUs_ = nowUs;
      bytes_ = 0;
    }
    const int64_t start = FreeUs();
    bytes_ += count;
    return start;
  }
  // How many bytes may be handed on at nowUs without any starting before its time (at least
  // one when the wire has fallen idle).
  size_t Due(int64_t nowUs) const {
    const int64_t free = FreeUs();
    if (!started_ || nowUs - free >= catchUpUs_) return 1;
    if (nowUs < free) return 0;
    return static_cast<size_t>((nowUs - free) * rate_ / 1000000) + 1;
  }
  // The sender paused on purpose: the next bytes start afresh, however short the pause was.
  void Paused() { started_ = false; }
  // When the wire is idle again.
  int64_t FreeUs() const {
    return started_ ? anchorUs_ + static_cast<int64_t>(bytes_) * 1000000 / rate_ : std::numeric_limits<int64_t>::min() / 2;
  }

 private:
  int64_t rate_;
  int64_t catchUpUs_;
  bool started_ = false;
  int64_t anchorUs_ = 0;
  size_t bytes_ = 0;
};

}  // namespace bw::midi
