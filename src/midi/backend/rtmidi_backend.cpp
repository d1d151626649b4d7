// The MIDI module: RtMidi's ALSA port lists, inputs and outputs; JACK's lists, inputs and outputs
// through libjack.
#include <rtmidi/RtMidi.h>

#include <mutex>
#include <type_traits>

#include "midi/backend/rtmidi_backend.h"
#include "midi/backend/jack_client.h"
#include "midi/backend/jack_output.h"
#include "midi/backend/jack_input.h"
#include "midi/backend/midi_quiet.h"
#include "midi/backend/own_clients.h"
#include "midi/backend/ready_signal.h"
#include "midi/midi_errors.h"
#include "platform/text.h"

namespace bw::midi {

namespace {

std::string ApiLabel(RtMidi::Api api) {
  switch (api) {
    case RtMidi::LINUX_ALSA: return "ALSA";
    case RtMidi::UNIX_JACK: return "JACK";
    case RtMidi::MACOSX_CORE: return "CoreMIDI";
    case RtMidi::WINDOWS_MM: return "WinMM";
    default: return RtMidi::getApiDisplayName(api);
  }
}

// Errors of an RtMidi object, kept until looked at (with a callback set, RtMidi never throws
// after construction and never prints).
struct ErrorRecord {
  bool failed = false;
  std::string text;
  static void Callback(RtMidiError::Type, const std::string& text, void* data) {
    auto* record = static_cast<ErrorRecord*>(data);
    record->failed = true;
    record->text = text;
  }
};

std::unique_ptr<RtMidiOut> MakeOut(RtMidi::Api api, const std::string& clientName, std::string& said) {
  CerrCapture capture;
  try {
    auto out = std::make_unique<RtMidiOut>(api, clientName);
    said = capture.Text();
    return out;
  } catch (...) {
    said = capture.Text();
    throw;
  }
}

std::string WhyNothing(RtMidi::Api api, const std::string& built, const ErrorRecord& errors) {
  const std::string said = platform::AsciiLower(built + " " + errors.text + " " + TakeLibraryMessage());
  if (api == RtMidi::UNIX_JACK && said.find("not running") != std::string::npos) return "JACK server not running";
  return ApiLabel(api) + ": no MIDI outputs";
}

constexpr const char* kClientName = "bankwright";

// RtMidi reports warnings through this instead of printing them; errors still throw.
void IgnoreWarning(RtMidiError::Type type, const std::string& text, void*) {
  if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) throw RtMidiError(text, type);
}

std::unique_ptr<RtMidiIn> MakeIn(RtMidi::Api api, unsigned queueSize) {
  QuietMidiLibraries();
  CerrCapture mute;
  auto port = std::make_unique<RtMidiIn>(api, kClientName, queueSize);
  port->setErrorCallback(IgnoreWarning, nullptr);
  return port;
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

// An ALSA (or other RtMidi) output: RtMidi's writes there do not wait for the receiver.
class RtMidiOutput : public RawMidiOutput {
 public:
  RtMidiOutput(std::unique_ptr<RtMidiOut> out, std::string name, std::string client)
      : out_(std::move(out)), name_(std::move(name)), client_(std::move(client)) {
    out_->setErrorCallback(&ErrorRecord::Callback, &errors_);
    OwnClients::Add(client_);
  }
  ~RtMidiOutput() override { OwnClients::Remove(client_); }
  RtMidiOut& Port() { return *out_; }
  ErrorRecord& Errors() { return errors_; }
  bool Write(std::span<const uint8_t> bytes, const std::function<bool()>&) override {
    out_->sendMessage(bytes.data(), bytes.size());
    if (errors_.failed) {
      errors_.failed = false;
      throw MidiUnavailable("MIDI output " + name_ + " failed: " + errors_.text);
    }
    return true;
  }

 private:
  std::unique_ptr<RtMidiOut> out_;
  std::string name_;
  std::string client_;
  ErrorRecord errors_;
};

class JackMidiOutput : public RawMidiOutput {
 public:
  JackMidiOutput(const std::string& clientName, const std::string& target) : out_(clientName, target) {}
  bool Write(std::span<const uint8_t> bytes, const std::function<bool()>& stop) override {
    return out_.Write(bytes, stop);
  }

 private:
  JackOutput out_;
};

// Every message RtMidi hands over, queued for Take. The queue is emptied every few milliseconds
// by the loops that read it; the recorder bounds what it keeps.
class RtMidiInput : public MidiInput {
 public:
  RtMidiInput(std::unique_ptr<RtMidiIn> in, std::string name) : name_(std::move(name)), in_(std::move(in)) {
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
  int64_t NowMs() override { return platform::NowMs(); }
  std::vector<MidiPiece> Take(int waitMs) override {
    ready_.Clear();
    std::vector<MidiPiece> taken = Taken();
    if (taken.empty() && waitMs > 0) {
      ready_.Wait(waitMs);
      ready_.Clear();
      taken = Taken();
    }
    return taken;
  }
  int ReadyFd() const override { return ready_.Fd(); }

 private:
  std::vector<MidiPiece> Taken() {
    std::lock_guard lock(mutex_);
    std::vector<MidiPiece> taken;
    taken.swap(pieces_);
    return taken;
  }
  static void OnMessage(double, std::vector<unsigned char>* message, void* self) {
    auto* me = static_cast<RtMidiInput*>(self);
    if (message->empty()) return;
    {
      std::lock_guard lock(me->mutex_);
      me->pieces_.push_back({platform::NowMs(), *message});
    }
    me->ready_.Raise();
  }
  ReadySignal ready_;
  std::mutex mutex_;
  std::vector<MidiPiece> pieces_;
  std::string name_;
  // Declared last so that it goes first: its callback thread must never outlive what it uses.
  std::unique_ptr<RtMidiIn> in_;
};

// JACK's outputs, listed through libjack: a client of its own, asked for again when a busy
// server turns it away, and never activated.
void AddJackOutputs(std::vector<MidiOutputEntry>& entries, std::vector<std::string>* unavailable) {
  std::vector<std::string> names;
  jack_status_t status{};
  if (!ListJackMidiPorts(JackPortIsInput, names, status)) {
    if (unavailable != nullptr)
      unavailable->push_back((status & JackServerFailed) ? "JACK server not running" : "JACK: " + JackOpenFailure(status));
    return;
  }
  if (names.empty() && unavailable != nullptr) unavailable->push_back("JACK: no MIDI outputs");
  for (size_t i = 0; i < names.size(); ++i)
    entries.push_back({names[i] + " (JACK)", names[i], static_cast<int>(RtMidi::UNIX_JACK), static_cast<unsigned>(i)});
}

class RtMidiBackend : public MidiBackend {
 public:
  std::vector<MidiOutputEntry> FindOutputs(std::vector<std::string>* unavailable) override {
    QuietMidiLibraries();
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    std::vector<MidiOutputEntry> entries;
    for (RtMidi::Api api : apis) {
      if (api == RtMidi::UNIX_JACK) {
        AddJackOutputs(entries, unavailable);
        continue;
      }
      try {
        std::string built;
        auto out = MakeOut(api, "bankwright-list", built);
        ErrorRecord errors;
        out->setErrorCallback(&ErrorRecord::Callback, &errors);
        const unsigned count = out->getPortCount();
        if (count == 0 && unavailable != nullptr) unavailable->push_back(WhyNothing(api, built, errors));
        for (unsigned i = 0; i < count; ++i) {
          std::string port = out->getPortName(i);
          entries.push_back({port + " (" + ApiLabel(api) + ")", port, static_cast<int>(api), i});
        }
      } catch (const RtMidiError&) {
        TakeLibraryMessage();
        if (unavailable != nullptr) unavailable->push_back(ApiLabel(api) + " unavailable");
      }
    }
    return entries;
  }

  std::vector<MidiPort> ListInputs() override {
    QuietMidiLibraries();
    std::vector<MidiPort> out;
    for (RtMidi::Api api : Apis({})) {
      if (api == RtMidi::UNIX_JACK) {
        // A server too busy to take the listing client now and then lists nothing this time.
        std::vector<std::string> names;
        jack_status_t status{};
        if (!ListJackMidiPorts(JackPortIsOutput, names, status)) continue;
        for (size_t i = 0; i < names.size(); ++i)
          if (!OwnClients::Owns(names[i])) out.push_back({static_cast<int>(api), static_cast<unsigned>(i), 0, names[i], {}});
        continue;
      }
      try {
        auto port = MakeIn(api, 100);
        const unsigned count = port->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
          // The program's own outputs are not where the synth's answers come from.
          std::string name = port->getPortName(i);
          if (!OwnClients::Owns(name)) out.push_back({static_cast<int>(api), i, 0, std::move(name), {}});
        }
      } catch (const RtMidiError&) {
        // This API cannot start here; the others are still listed.
      }
    }
    return out;
  }

  std::unique_ptr<RawMidiOutput> OpenOutput(const MidiOutputEntry& chosen, const std::string& clientName) override {
    QuietMidiLibraries();
    const auto api = static_cast<RtMidi::Api>(chosen.api);
    // RtMidi's JACK output waits for room without bound; this one gives up on a stalled server.
    if (api == RtMidi::UNIX_JACK) return std::make_unique<JackMidiOutput>(clientName, chosen.port);
    std::unique_ptr<RtMidiOutput> output;
    try {
      std::string built;
      output = std::make_unique<RtMidiOutput>(MakeOut(api, clientName, built), chosen.name, clientName);
    } catch (const RtMidiError& e) {
      TakeLibraryMessage();
      throw MidiUnavailable("Cannot open MIDI output " + chosen.name + ": " + e.getMessage());
    }
    // The numbering may have moved since the list was taken: look the port up by its name again.
    RtMidiOut& out = output->Port();
    const unsigned count = out.getPortCount();
    unsigned index = count;
    for (unsigned i = 0; i < count && index == count; ++i)
      if (out.getPortName(i) == chosen.port) index = i;
    if (index == count) throw MidiUnavailable("MIDI output " + chosen.name + " has gone");
    out.openPort(index, "out");
    if (output->Errors().failed) {
      TakeLibraryMessage();
      throw MidiUnavailable("Cannot open MIDI output " + chosen.name + ": " + output->Errors().text);
    }
    return output;
  }

  std::unique_ptr<MidiInput> OpenInput(const MidiPort& port) override {
    // RtMidi's JACK input never tells of a server that went away; this one does.
    if (port.api == RtMidi::UNIX_JACK) return std::make_unique<JackInput>(kClientName, "in", port.name, port.name);
    auto input = std::make_unique<RtMidiInput>(MakeIn(static_cast<RtMidi::Api>(port.api), 4096), port.name);
    // The numbering may have moved since the list was taken: the port is looked up by its name.
    RtMidiIn& in = input->Port();
    const unsigned count = in.getPortCount();
    unsigned index = port.index < count && in.getPortName(port.index) == port.name ? port.index : count;
    for (unsigned i = 0; i < count && index == count; ++i)
      if (in.getPortName(i) == port.name) index = i;
    if (index == count) throw MidiUnavailable("MIDI input " + port.name + " has gone");
    in.openPort(index, "in");
    return input;
  }

  std::unique_ptr<MidiInput> OpenOwnInput(const std::string& portName, const std::string& only) override {
    std::string failures;
    for (RtMidi::Api api : Apis(only)) {
      try {
        const std::string name = ApiWord(static_cast<int>(api)) + " port " + portName;
        if (api == RtMidi::UNIX_JACK) return std::make_unique<JackInput>(kClientName, portName, "", name);
        auto input = std::make_unique<RtMidiInput>(MakeIn(api, 4096), name);
        input->Port().openVirtualPort(portName);
        return input;
      } catch (const RtMidiError& e) {
        failures += " " + ApiWord(static_cast<int>(api)) + ": " + e.getMessage();
      } catch (const MidiUnavailable& e) {
        failures += " " + ApiWord(static_cast<int>(api)) + ": " + e.what();
      }
    }
    throw MidiUnavailable("no MIDI system can open a port of its own:" + failures);
  }

  std::string ApiWord(int api) override { return RtMidi::getApiName(static_cast<RtMidi::Api>(api)); }
};

}  // namespace

MidiBackend& RtMidiSystem() {
  static RtMidiBackend backend;
  return backend;
}

}  // namespace bw::midi
