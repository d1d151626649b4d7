// The failures of MIDI ports that every front end reports.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace bw::midi {

// No output or input could be opened, or one broke down.
struct MidiUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The output took no data for the stall bound, or its server went away.
struct MidiStalled : MidiUnavailable {
  using MidiUnavailable::MidiUnavailable;
  size_t taken = 0;  // bytes the output had taken from this sender
};

// An open input went away: its server shut down or the port it listened to disappeared.
struct MidiLost : MidiUnavailable {
  using MidiUnavailable::MidiUnavailable;
};

// How long an output may take nothing before a send gives up on it.
constexpr int kStallBoundMs = 2000;

// "the MIDI output stopped taking data after N of M bytes"
inline std::string StalledText(size_t sent, size_t total) {
  return "the MIDI output stopped taking data after " + std::to_string(sent) + " of " + std::to_string(total) +
         " bytes";
}

}  // namespace bw::midi
