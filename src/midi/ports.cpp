// RtMidi ports chosen with an explicit API, for send, receive and ports.
#include "midi/ports.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <sstream>
#include <type_traits>

#include "midi/midi_quiet.h"
#include "midi/port_choice.h"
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
  std::vector<PortName> names;
  for (const MidiPort& p : ports) names.push_back({p.number, p.name});
  const PortChoice choice = ChoosePort(names, selector);
  switch (choice.fault) {
    case PortChoice::Fault::None: return ports[*choice.index];
    case PortChoice::Fault::NoPorts: error = "no MIDI port found (is an ALSA sequencer or a JACK server running?)"; break;
    case PortChoice::Fault::NoNumber: error = "there is no port " + selector + " (see bankwright ports)"; break;
    case PortChoice::Fault::NoName: error = "no port's name holds \"" + selector + "\" (see bankwright ports)"; break;
  }
  return std::nullopt;
}

std::unique_ptr<midi::MidiOutput> OpenMidiOutput(const MidiPort& port) {
  midi::QuietMidiLibraries();
  return midi::MidiOutput::Open(std::to_string(port.number), kClientName);
}

namespace {

// Every message RtMidi hands over, queued for Take. The queue is emptied every few milliseconds
// by the loops that read it; the recorder bounds what it keeps.
class RtMidiInput : public MidiInput {
 public:
  RtMidiInput(std::unique_ptr<RtMidiIn> in, std::string name) : in_(std::move(in)), name_(std::move(name)) {
    // Timing clock and active sensing outside a SysEx are dropped by RtMidi; inside one they
    // are left to the SysEx reassembly, which drops every real-time byte.
    in_->ignoreTypes(false, true, true);
    in_->setCallback(&RtMidiInput::OnMessage, this);
  }
  ~RtMidiInput() override {
    in_->cancelCallback();
    in_->closePort();
  }
  RtMidiIn& Port() { return *in_; }
  const std::string& Name() const override { return name_; }
  int64_t NowMs() override { return SteadyMs(); }
  std::vector<MidiPiece> Take(int waitMs) override {
    std::unique_lock lock(mutex_);
    if (pieces_.empty() && waitMs > 0) arrived_.wait_for(lock, std::chrono::milliseconds(waitMs));
    std::vector<MidiPiece> taken;
    taken.swap(pieces_);
    return taken;
  }

 private:
  static void OnMessage(double, std::vector<unsigned char>* message, void* self) {
    auto* me = static_cast<RtMidiInput*>(self);
    if (message->empty()) return;
    {
      std::lock_guard lock(me->mutex_);
      me->pieces_.push_back({SteadyMs(), *message});
    }
    me->arrived_.notify_one();
  }
  std::unique_ptr<RtMidiIn> in_;
  std::string name_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<MidiPiece> pieces_;
};

}  // namespace

std::unique_ptr<MidiInput> OpenMidiInput(const MidiPort& port) {
  auto input = std::make_unique<RtMidiInput>(MakePort<RtMidiIn>(port.api, 4096), port.name);
  input->Port().openPort(port.index, "in");
  return input;
}

std::unique_ptr<MidiInput> OpenOwnMidiInput(const std::string& portName, const std::string& only) {
  std::string failures;
  for (RtMidi::Api api : Apis(only)) {
    try {
      auto input = std::make_unique<RtMidiInput>(MakePort<RtMidiIn>(api, 4096), ApiWord(api) + " port " + portName);
      input->Port().openVirtualPort(portName);
      return input;
    } catch (const RtMidiError& e) {
      failures += " " + ApiWord(api) + ": " + e.getMessage();
    }
  }
  throw RtMidiError("no MIDI system can open a port of its own:" + failures, RtMidiError::DRIVER_ERROR);
}

}  // namespace bw::midi
