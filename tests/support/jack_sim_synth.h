// The simulated synth on JACK: what comes to "synth-ear:listen" goes into its memory, and what
// it answers leaves through "synth-voice:speak", from a thread of its own.
#pragma once

#include <RtMidi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "midi/sim_synth.h"
#include "support/jack_server.h"

namespace bw::test {

class JackSimSynth {
 public:
  JackSimSynth() : in_(RtMidi::UNIX_JACK, "synth-ear", 4096), out_(RtMidi::UNIX_JACK, "synth-voice") {
    synth_.FillDistinct(11);
    in_.ignoreTypes(false, true, true);
    in_.setCallback(&JackSimSynth::OnMessage, this);
    OpenVirtualPortPatiently(in_, "listen");
    OpenVirtualPortPatiently(out_, "speak");
    worker_ = std::thread([this] { Work(); });
    blocked_.End();
  }
  ~JackSimSynth() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    worker_.join();
    in_.cancelCallback();
    in_.closePort();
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
  static void OnMessage(double, std::vector<unsigned char>* m, void* self) {
    auto* me = static_cast<JackSimSynth*>(self);
    {
      std::lock_guard<std::mutex> lock(me->mutex_);
      me->incoming_.insert(me->incoming_.end(), m->begin(), m->end());
    }
    me->wake_.notify_all();
  }
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return done_ || !incoming_.empty(); });
      if (done_) return;
      while (!incoming_.empty()) {
        synth_.Send(incoming_.front());
        incoming_.pop_front();
      }
      // The simulated clock runs ahead to each answer; the real wire time is the JACK server's.
      // A long dump goes in pieces of 256 bytes, 2 ms apart, as a synth's interface delivers it
      // (a JACK MIDI buffer holds far less than a bank).
      for (const midi::MidiPiece& piece : synth_.Output().Take(60000)) {
        for (size_t at = 0; at < piece.bytes.size(); at += 256) {
          out_.sendMessage(piece.bytes.data() + at, std::min<size_t>(256, piece.bytes.size() - at));
          if (piece.bytes.size() > 256) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      }
    }
  }

  SignalsBlocked blocked_;  // first: the ports' threads start with the process's signals blocked
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<uint8_t> incoming_;
  bool done_ = false;
  midi::SimSynth synth_;
  RtMidiIn in_;
  RtMidiOut out_;
  std::thread worker_;
};

}  // namespace bw::test
