// MIDI ports for the command line: listing over every compiled API, choosing, opening in and out.
#pragma once

#include <rtmidi/RtMidi.h>

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "midi/midi_out.h"

namespace bw::midi {

struct MidiPort {
  RtMidi::Api api = RtMidi::UNSPECIFIED;
  unsigned index = 0;   // within its API
  size_t number = 0;    // in the list of every API, from 1: what --in and --out take
  std::string name;
};

// Every port of every compiled API (the dummy one left out), in RtMidi's API order; an API
// that cannot start (no ALSA sequencer, no JACK server) adds nothing. Outputs are the
// transmitter's list, numbered as the full-screen program's --midi-out takes them.
// api: "alsa" or "jack" keeps to that system (the numbers stay those of the whole list).
std::vector<MidiPort> ListMidiPorts(bool inputs, const std::string& api = {});

// "N" is the port numbered N; any other text the first port whose name holds it (case
// ignored); empty the first port. Nothing, with error set, when none fits.
std::optional<MidiPort> ChooseMidiPort(const std::vector<MidiPort>& ports, const std::string& selector,
                                       std::string& error);

std::string ApiWord(RtMidi::Api api);  // "alsa", "jack"

// The transmitter's MIDI output for a port of the output list.
std::unique_ptr<midi::MidiOutput> OpenMidiOutput(const MidiPort& port);

// Records every SysEx byte that arrives (other MIDI messages are dropped).
class MidiIn {
 public:
  explicit MidiIn(const MidiPort& port);
  // A port of its own, named portName, that other programs connect to; the first API (of
  // those api allows) that can make one is used.
  MidiIn(const std::string& portName, const std::string& api);
  ~MidiIn();
  const std::string& Name() const { return name_; }
  size_t Count();
  std::vector<uint8_t> Bytes();
  // Milliseconds on the steady clock when the last byte came, 0 before the first.
  int64_t LastArrivalMs() const { return last_.load(); }

 private:
  static void OnMessage(double, std::vector<unsigned char>* message, void* self);
  void Listen();
  std::unique_ptr<RtMidiIn> in_;
  std::string name_;
  std::mutex mutex_;
  std::vector<uint8_t> bytes_;
  bool inSysex_ = false;
  std::atomic<int64_t> last_{0};
};

int64_t SteadyMs();

}  // namespace bw::midi
