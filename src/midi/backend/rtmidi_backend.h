// The module's MIDI system: RtMidi's port lists, inputs and ALSA outputs, JACK outputs through
// libjack. Used only inside the module; the program reaches it through the C table.
#pragma once

#include "midi/backend.h"

namespace bw::midi {

MidiBackend& RtMidiSystem();

}  // namespace bw::midi
