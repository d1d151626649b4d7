// Where the internal transmitter's port I/O goes in the real program.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "midi/midi_errors.h"
#include "platform/platform.h"

namespace bw::midi {

// Chosen by options of the program, or the environment:
//   --midi-out NAME|N       BANKWRIGHT_MIDI_OUT   MIDI output (number as listed, 1-based, or a name part)
//   --mpu-direct            BANKWRIGHT_MPU=direct direct port access to a real MPU-401 card (Linux x86)
//   --no-pacing             BANKWRIGHT_PACING=off send as fast as the output takes bytes
struct PortOptions {
  std::string midiOut;
  bool direct = false;
  bool pacing = true;
  // The output chosen in the program (its MIDI Ports screen), asked for at each opening when
  // midiOut is empty; an empty answer is the first output.
  std::function<std::string()> chosenOutput{};
};

// Reads the environment's defaults; options given on the command line override them after.
PortOptions PortOptionsFromEnvironment();

// The MPU-401 as the program sees it. Opening the MIDI output is deferred to the first port
// access, so a program without MIDI still starts; when no output can be opened, port access
// throws MidiUnavailable, which the transmitter turns into a message box.
std::unique_ptr<platform::PortIo> MakeRealPorts(const PortOptions& options, platform::Clock& clock);

// The MIDI outputs, numbered from 1 in this order.
std::vector<std::string> ListMidiOutputs();

}  // namespace bw::midi
