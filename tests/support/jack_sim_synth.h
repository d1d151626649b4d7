// The simulated synth on JACK: what comes to "synth-ear:listen" goes into its memory, and what
// it answers leaves through "synth-voice:speak", from a thread of its own.
#pragma once

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "midi/sim_synth.h"
#include "support/jack_test_port.h"

namespace bw::test {

class JackSimSynth {
 public:
  JackSimSynth()
      : in_("synth-ear", "listen", JackTestPort::Direction::In),
        out_("synth-voice", "speak", JackTestPort::Direction::Out) {
    synth_.FillDistinct(11);
    worker_ = std::thread([this] { Work(); });
  }
  ~JackSimSynth() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    worker_.join();
  }
  // The memory as it stands, once what came has been taken.
  std::vector<uint8_t> Memory() {
    std::lock_guard<std::mutex> lock(mutex_);
    return synth_.Memory();
  }
  // Changes how the synth behaves, between the messages it takes.
  template <typename F>
  void Set(F&& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(synth_);
  }
  size_t Messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return synth_.messages.size();
  }

 private:
  void Work() {
    for (;;) {
      in_.WaitForInput(20);
      std::lock_guard<std::mutex> lock(mutex_);
      if (done_) return;
      for (uint8_t byte : messages_.Add(in_.Take())) synth_.Send(byte);
      // The simulated clock runs ahead to each answer; the real wire time is the JACK server's.
      // A long dump goes in pieces of 256 bytes, 2 ms apart, as a synth's interface delivers it
      // (a JACK MIDI buffer holds far less than a bank).
      for (const midi::MidiPiece& piece : synth_.Output().Take(60000)) {
        for (size_t at = 0; at < piece.bytes.size(); at += 256) {
          out_.Send(piece.bytes.data() + at, std::min<size_t>(256, piece.bytes.size() - at));
          if (piece.bytes.size() > 256) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      }
    }
  }

  std::mutex mutex_;
  bool done_ = false;
  midi::SimSynth synth_;
  MidiMessages messages_{false};
  JackTestPort in_;
  JackTestPort out_;
  std::thread worker_;
};

}  // namespace bw::test
