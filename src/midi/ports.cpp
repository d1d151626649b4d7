// RtMidi ports chosen with an explicit API, for send, receive and ports.
#include "midi/ports.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iostream>
#include <sstream>
#include <type_traits>

#include "midi/midi_quiet.h"
#include "platform/text.h"

namespace bw::midi {

namespace {

constexpr const char* kClientName = "bankwright";

// RtMidi reports warnings through this instead of printing them; errors still throw.
void IgnoreWarning(RtMidiError::Type type, const std::string& text, void*) {
  if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) throw RtMidiError(text, type);
}

template <typename Port>
std::unique_ptr<Port> MakePort(RtMidi::Api api, unsigned queueSize = 0) {
  midi::QuietMidiLibraries();
  midi::CerrCapture mute;
  std::unique_ptr<Port> port;
  if constexpr (std::is_same_v<Port, RtMidiIn>) {
    port = std::make_unique<Port>(api, kClientName, queueSize ? queueSize : 100);
  } else {
    port = std::make_unique<Port>(api, kClientName);
  }
  port->setErrorCallback(IgnoreWarning, nullptr);
  return port;
}

template <typename Port>
void AddPorts(RtMidi::Api api, std::vector<MidiPort>& out) {
  try {
    std::unique_ptr<Port> made = MakePort<Port>(api);
    Port& port = *made;
    unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) out.push_back({api, i, 0, port.getPortName(i)});
  } catch (const RtMidiError&) {
    // This API cannot start here; the others are still listed.
  }
}

// The compiled APIs to try, in RtMidi's order, the dummy one left out.
std::vector<RtMidi::Api> Apis(const std::string& only) {
  std::vector<RtMidi::Api> compiled;
  RtMidi::getCompiledApi(compiled);
  std::vector<RtMidi::Api> out;
  for (RtMidi::Api api : compiled) {
    if (api == RtMidi::RTMIDI_DUMMY || api == RtMidi::UNSPECIFIED) continue;
    if (only.empty() || RtMidi::getApiName(api) == only) out.push_back(api);
  }
  return out;
}

}  // namespace

int64_t SteadyMs() { return platform::NowMs(); }

std::string ApiWord(RtMidi::Api api) { return RtMidi::getApiName(api); }

std::vector<MidiPort> ListMidiPorts(bool inputs, const std::string& only) {
  std::vector<MidiPort> out;
  if (inputs) {
    for (RtMidi::Api api : Apis({})) AddPorts<RtMidiIn>(api, out);
    for (size_t i = 0; i < out.size(); ++i) out[i].number = i + 1;
  } else {
    midi::QuietMidiLibraries();
    std::vector<midi::MidiOutputEntry> entries = midi::FindMidiOutputs();
    for (size_t i = 0; i < entries.size(); ++i) {
      out.push_back({static_cast<RtMidi::Api>(entries[i].api), entries[i].index, i + 1, entries[i].port});
    }
  }
  std::erase_if(out, [&](const MidiPort& p) { return !only.empty() && ApiWord(p.api) != only; });
  return out;
}

std::optional<MidiPort> ChooseMidiPort(const std::vector<MidiPort>& ports, const std::string& selector,
                                       std::string& error) {
  if (ports.empty()) {
    error = "no MIDI port found (is an ALSA sequencer or a JACK server running?)";
    return std::nullopt;
  }
  if (selector.empty()) return ports.front();
  if (std::all_of(selector.begin(), selector.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    for (const MidiPort& p : ports) {
      if (std::to_string(p.number) == selector || "0" + std::to_string(p.number) == selector) return p;
    }
    error = "there is no port " + selector + " (see bankwright ports)";
    return std::nullopt;
  }
  std::string want = platform::AsciiLower(selector);
  for (const MidiPort& p : ports) {
    if (platform::AsciiLower(p.name).find(want) != std::string::npos) return p;
  }
  error = "no port's name holds \"" + selector + "\" (see bankwright ports)";
  return std::nullopt;
}

std::unique_ptr<midi::MidiOutput> OpenMidiOutput(const MidiPort& port) {
  midi::QuietMidiLibraries();
  return midi::MidiOutput::Open(std::to_string(port.number), kClientName);
}

MidiIn::MidiIn(const MidiPort& port) : in_(MakePort<RtMidiIn>(port.api, 4096)), name_(port.name) {
  Listen();
  in_->openPort(port.index, "in");
}

MidiIn::MidiIn(const std::string& portName, const std::string& only) {
  std::string failures;
  for (RtMidi::Api api : Apis(only)) {
    try {
      in_ = MakePort<RtMidiIn>(api, 4096);
      Listen();
      in_->openVirtualPort(portName);
      name_ = ApiWord(api) + " port " + portName;
      return;
    } catch (const RtMidiError& e) {
      failures += " " + ApiWord(api) + ": " + e.getMessage();
      in_.reset();
    }
  }
  throw RtMidiError("no MIDI system can open a port of its own:" + failures, RtMidiError::DRIVER_ERROR);
}

void MidiIn::Listen() {
  in_->ignoreTypes(false, true, true);
  in_->setCallback(&MidiIn::OnMessage, this);
}

MidiIn::~MidiIn() {
  in_->cancelCallback();
  in_->closePort();
}

void MidiIn::OnMessage(double, std::vector<unsigned char>* message, void* self) {
  auto* me = static_cast<MidiIn*>(self);
  if (message->empty()) return;
  std::lock_guard<std::mutex> lock(me->mutex_);
  // A SysEx may arrive in pieces; anything else outside one is not recorded.
  if (!me->inSysex_ && (*message)[0] != 0xF0) return;
  me->bytes_.insert(me->bytes_.end(), message->begin(), message->end());
  me->inSysex_ = me->bytes_.back() != 0xF7;
  me->last_.store(SteadyMs());
}

size_t MidiIn::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_.size();
}

std::vector<uint8_t> MidiIn::Bytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

}  // namespace bw::midi
