// The bytes send puts on the wire and the clocked loop that paces them onto a MIDI output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "midi/mpu_device.h"

namespace bw::midi {

// The largest file send and sxout take: many times any dump of the synth, and read whole it
// stays far below 64 MiB with its copies. A larger file is refused before it is read.
constexpr uint64_t kMaxSendFileBytes = 16u << 20;

// "NAME: too large to send (N bytes; at most 16777216)"
std::string TooLargeText(const std::string& name, uint64_t length);

struct SendData {
  platform::Bytes bytes;      // every message from F0 on, with an F7 added to each that lacks its own
  std::vector<size_t> ends;   // where each message ends in bytes
  size_t addedF7 = 0;         // messages closed with an added F7
  size_t skippedBytes = 0;    // bytes outside every message, not sent
};

// The SysEx messages of file[start..], by the transmitter's rule for cutting and closing them.
SendData CollectSysex(std::span<const uint8_t> file, size_t start);

struct Pacing {
  int rate = 3125;  // bytes per second
  int block = 0;    // pause after every block bytes (0: no pauses)
  int delay = 0;    // milliseconds of each pause
  size_t piece = 0;      // with pieceDelay: pause after every piece bytes of a message, from its start
  int pieceDelay = 0;    // milliseconds
  int messageDelay = 0;  // milliseconds after each message but the last
};

struct PacedResult {
  size_t sent = 0;
  bool closedWithF7 = false;  // stopped inside a message, which was ended with an F7
};

// Sends data at the pace until it is all out or Ctrl-C stops it, pausing after every block;
// the output's SysEx pieces are never cut short for a pause. progress(sent, secondsLeft) after
// each piece. Failures of the output throw;
// result.sent then tells how far it got.
void SendPaced(midi::MidiSink& out, const SendData& data, const Pacing& pacing,
               const std::function<void(size_t, double)>& progress, PacedResult& result);

}  // namespace bw::midi
