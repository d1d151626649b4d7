// Recording SysEx from a MIDI input until it falls silent: the receive session of every front end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "midi/midi_input.h"

namespace bw::midi {

struct RecordLimits {
  int64_t waitMs = 20000;     // for the first SysEx byte
  int64_t silenceMs = 12000;  // after the last SysEx byte
  size_t maxBytes = 16u << 20;
};

struct Recording {
  std::vector<uint8_t> bytes;  // every SysEx byte, real-time bytes and other messages left out
  size_t messages = 0;         // ended with their F7
  bool stopped = false;        // the stop check ended it
  bool full = false;           // maxBytes came; the recording ends there
};

class Recorder {
 public:
  explicit Recorder(MidiInput& in) : in_(in) {}
  // After each piece that brought SysEx bytes: bytes and complete messages so far.
  std::function<void(size_t bytes, size_t messages)> progress;
  // Looked at every 10 ms at most; true ends the recording with what came.
  std::function<bool()> stop;

  Recording Run(const RecordLimits& limits);

 private:
  MidiInput& in_;
};

}  // namespace bw::midi
