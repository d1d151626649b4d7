// The synthesizer's side of the JACK tests: an input that records what comes and an output it
// answers on, as ports "synth-ear:listen" and "synth-voice:speak" of clients of the test's own.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "support/jack_test_port.h"

namespace bw::test {

class FakeSynth {
 public:
  using Bytes = std::vector<uint8_t>;
  FakeSynth()
      : in_("synth-ear", "listen", JackTestPort::Direction::In),
        out_("synth-voice", "speak", JackTestPort::Direction::Out) {}
  // What came so far, as whole messages (timing clock and active sensing left out).
  Bytes Got() {
    std::lock_guard<std::mutex> lock(mutex_);
    const Bytes more = messages_.Add(in_.Take());
    got_.insert(got_.end(), more.begin(), more.end());
    return got_;
  }
  // Waits until at least count bytes came; false after seconds.
  bool WaitFor(size_t count, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (Got().size() < count) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Sends in pieces of 256 bytes, 2 ms apart, as a synth's interface delivers a long dump.
  void Say(const Bytes& bytes) {
    for (size_t at = 0; at < bytes.size(); at += 256) {
      out_.Send(bytes.data() + at, std::min<size_t>(256, bytes.size() - at));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

 private:
  std::mutex mutex_;
  MidiMessages messages_{false};
  Bytes got_;
  JackTestPort in_;
  JackTestPort out_;
};

}  // namespace bw::test
