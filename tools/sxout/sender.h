// Sending one file's SysEx messages to a MIDI output, paced, with progress and a clean stop.
#pragma once

#include <string>

namespace sxout {

struct SendOptions {
  std::string file;
  std::string port;
  int sysexDelayMs = 0;
  int kilobyteDelayMs = 0;
};

// Returns the exit status: 0 sent, 1 nothing to send, 130 stopped by a signal.
// A file that cannot be read throws std::system_error; a MIDI failure MidiUnavailable.
int SendFile(const SendOptions& options);

}  // namespace sxout
