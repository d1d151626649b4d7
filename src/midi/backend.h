// The MIDI system behind the MIDI layer: port lists and open ports. It lives in a module of its
// own, loaded the first time a port is listed or opened, so that a run that never touches MIDI
// never loads the MIDI libraries; the program reaches it through the C table of backend_abi.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "midi/midi_input.h"

namespace bw::midi {

struct MidiOutputEntry {
  std::string name;  // as listed: the port's name and its API, "rx:in (JACK)"
  std::string port;  // the port's own name
  int api = 0;       // the MIDI system's own number for its API
  unsigned index = 0;
};

struct MidiPort {
  int api = 0;
  unsigned index = 0;   // within its API
  size_t number = 0;    // in the list of every API, from 1: what --in and --out take
  std::string name;
  std::string listed;   // an output's name as listed, with its API: "rx:in (JACK)"
};

// An open output that takes whole messages or SysEx pieces.
class RawMidiOutput {
 public:
  virtual ~RawMidiOutput() = default;
  // False when stop() ended a wait for room; throws MidiUnavailable or MidiStalled.
  virtual bool Write(std::span<const uint8_t> bytes, const std::function<bool()>& stop) = 0;
};

class MidiBackend {
 public:
  virtual ~MidiBackend() = default;
  // Every output of every API, in the API order; unavailable gets why an API gave nothing.
  virtual std::vector<MidiOutputEntry> FindOutputs(std::vector<std::string>* unavailable) = 0;
  // Every input of every API (numbers left 0).
  virtual std::vector<MidiPort> ListInputs() = 0;
  virtual std::unique_ptr<RawMidiOutput> OpenOutput(const MidiOutputEntry& entry, const std::string& clientName) = 0;
  virtual std::unique_ptr<MidiInput> OpenInput(const MidiPort& port) = 0;
  // A port of its own that other programs connect to, on the first API (of those api allows)
  // that can make one.
  virtual std::unique_ptr<MidiInput> OpenOwnInput(const std::string& portName, const std::string& api) = 0;
  virtual std::string ApiWord(int api) = 0;  // "alsa", "jack"
};

constexpr const char* kMidiModuleName = "bankwright-midi.so";

// Loads the module on first use: beside the installed program's libraries, beside the program,
// then, for a program of the build tree, the build tree. Throws MidiUnavailable when none loads.
MidiBackend& Backend();

// The first of paths that exists, loaded and checked: its entry point must give a table of this
// program's version. Throws MidiUnavailable, saying why, when none does.
std::unique_ptr<MidiBackend> LoadMidiModule(const std::vector<std::string>& paths);

}  // namespace bw::midi
