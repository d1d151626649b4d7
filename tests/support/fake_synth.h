// The synthesizer's side of the JACK tests: an input that records what comes and an output it
// answers on, as virtual ports "synth-ear:listen" and "synth-voice:speak".
#pragma once

#include <RtMidi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "support/jack_server.h"

namespace bw::test {

class FakeSynth {
 public:
  using Bytes = std::vector<uint8_t>;
  FakeSynth() : in_(RtMidi::UNIX_JACK, "synth-ear", 4096), out_(RtMidi::UNIX_JACK, "synth-voice") {
    in_.ignoreTypes(false, true, true);
    in_.setCallback(&FakeSynth::OnMessage, this);
    OpenVirtualPortPatiently(in_, "listen");
    OpenVirtualPortPatiently(out_, "speak");
    blocked_.End();
  }
  Bytes Got() {
    std::lock_guard<std::mutex> lock(mutex_);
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
      out_.sendMessage(bytes.data() + at, std::min<size_t>(256, bytes.size() - at));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

 private:
  static void OnMessage(double, std::vector<unsigned char>* m, void* self) {
    auto* me = static_cast<FakeSynth*>(self);
    std::lock_guard<std::mutex> lock(me->mutex_);
    me->got_.insert(me->got_.end(), m->begin(), m->end());
  }
  // The ports are declared last so that they go first: the input's callback thread must never
  // outlive what the callback writes to.
  SignalsBlocked blocked_;
  std::mutex mutex_;
  Bytes got_;
  RtMidiIn in_;
  RtMidiOut out_;
};

}  // namespace bw::test
