// Recording SysEx from a MIDI input until it falls silent: the receive session of every front end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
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
  std::string lost;            // why the input went away, which ended the recording; empty if it did not
  bool openMessage = false;    // it ended inside a message (cut short: kept as far as it came)
};

class Recorder {
 public:
  explicit Recorder(MidiInput& in) : in_(in) {}
  // After each piece that brought SysEx bytes: bytes and complete messages so far.
  std::function<void(size_t bytes, size_t messages)> progress;
  // Looked at after every wait on the input; true ends the recording with what came.
  std::function<bool()> stop;
  // The longest wait on the input between two looks at stop: short for a flag a signal sets,
  // long where what stop looks at ends the input's wait by itself (a key on the full screen).
  int stepMs = 10;

  Recording Run(const RecordLimits& limits);

 private:
  MidiInput& in_;
};

}  // namespace bw::midi
