// Port lists over every API of the MIDI system, the choice among them, and opening them.
#include "midi/ports.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "midi/backend.h"
#include "midi/midi_out.h"
#include "midi/port_choice.h"

namespace bw::midi {

namespace {

// Numbers the MIDI ports, picks one from what the user typed, and opens it. Inputs come from the
// backend and outputs from the transmitter's own list; both are numbered from 1 before any API
// filter. An output is later opened by that number alone, while an input is opened from its whole
// MidiPort, so the numbers of an output list must reach OpenMidiOutput unchanged.
constexpr const char* kClientName = "bankwright";

}  // namespace


std::string ApiWord(int api) { return Backend().ApiWord(api); }

std::string NoPortsHint() {
  std::vector<std::string> why;
  try {
    FindMidiOutputs(&why);
  } catch (const std::exception&) {
    why.clear();
  }
  // A system that is up but has no ports says "API: no MIDI outputs".
  std::string running;
  for (const auto& [label, words] : {std::pair{"ALSA", "ALSA sequencer"}, std::pair{"JACK", "JACK server"}}) {
    if (std::find(why.begin(), why.end(), std::string(label) + ": no MIDI outputs") == why.end()) continue;
    running += (running.empty() ? "the running " : " and the running ") + std::string(words);
  }
  if (running.empty()) return "No MIDI ports found (is an ALSA sequencer or a JACK server running?)";
  return "No MIDI ports found on " + running;
}

std::vector<MidiPort> ListMidiPorts(bool inputs, const std::string& only) {
  std::vector<MidiPort> out;
  if (inputs) {
    out = Backend().ListInputs();
    for (size_t i = 0; i < out.size(); ++i) out[i].number = i + 1;
  } else {
    const std::vector<MidiOutputEntry> entries = FindMidiOutputs();
    for (size_t i = 0; i < entries.size(); ++i)
      out.push_back({entries[i].api, entries[i].index, i + 1, entries[i].port, entries[i].name});
  }
  std::erase_if(out, [&](const MidiPort& p) { return !only.empty() && ApiWord(p.api) != only; });
  return out;
}

std::optional<MidiPort> ChooseMidiPort(const std::vector<MidiPort>& ports, const std::string& selector,
                                       std::string& error) {
  std::vector<PortName> names;
  for (const MidiPort& p : ports) names.push_back({p.number, p.name});
  const PortChoice choice = ChoosePort(names, selector);
  switch (choice.fault) {
    // The index is a position in ports, not a port number, and ChoosePort sets it whenever it
    // reports no fault.
    case PortChoice::Fault::None: return ports[*choice.index];
    case PortChoice::Fault::NoPorts: error = "no MIDI port found (is an ALSA sequencer or a JACK server running?)"; break;
    case PortChoice::Fault::NoNumber: error = "there is no port " + selector + " (see bankwright ports)"; break;
    case PortChoice::Fault::NoName: error = "no port's name holds \"" + selector + "\" (see bankwright ports)"; break;
  }
  return std::nullopt;
}

// The output is opened as listed, without listing again (a JACK client each time); the backend
// finds it by its name, so a list whose numbers have moved since opens the same port or none.
std::unique_ptr<MidiOutput> OpenMidiOutput(const MidiPort& port) {
  const MidiOutputEntry entry{port.listed.empty() ? port.name : port.listed, port.name, port.api, port.index};
  return MidiOutput::Open(entry, kClientName);
}

std::unique_ptr<MidiInput> OpenMidiInput(const MidiPort& port) { return Backend().OpenInput(port); }

std::unique_ptr<MidiInput> OpenOwnMidiInput(const std::string& portName, const std::string& api) {
  return Backend().OpenOwnInput(portName, api);
}

}  // namespace bw::midi
