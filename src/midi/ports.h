// MIDI ports for every front end: listing over every API, choosing, opening in and out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midi/midi_input.h"
#include "midi/midi_out.h"

namespace bw::midi {

// Every port of every compiled API (the dummy one left out), in RtMidi's API order; an API
// that cannot start (no ALSA sequencer, no JACK server) adds nothing. Outputs are the
// transmitter's list, numbered as the full-screen program's --midi-out takes them.
// api: "alsa" or "jack" keeps to that system (the numbers stay those of the whole list).
std::vector<MidiPort> ListMidiPorts(bool inputs, const std::string& api = {});

// "N" is the port numbered N; any other text the first port whose name holds it (case
// ignored); empty the first port. Nothing, with error set, when none fits.
std::optional<MidiPort> ChooseMidiPort(const std::vector<MidiPort>& ports, const std::string& selector,
                                       std::string& error);

std::string ApiWord(int api);  // "alsa", "jack"

// Why a port list may be empty, for the user: the MIDI systems that are running, or a question
// when none is: "No MIDI ports found on the running JACK server".
std::string NoPortsHint();

// The transmitter's MIDI output for a port of the output list.
std::unique_ptr<midi::MidiOutput> OpenMidiOutput(const MidiPort& port);

// A MIDI input port: every message as it comes, timed on platform::NowMs. Throws when it cannot be
// opened.
std::unique_ptr<MidiInput> OpenMidiInput(const MidiPort& port);
// A port of its own, named portName, that other programs connect to; the first API (of those
// api allows) that can make one is used.
std::unique_ptr<MidiInput> OpenOwnMidiInput(const std::string& portName, const std::string& api);

}  // namespace bw::midi
