// RtMidi outputs: each compiled API tried in turn, library chatter kept off the terminal.
#include "midi/midi_out.h"


#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <mutex>

#include <rtmidi/RtMidi.h>

#include "midi/interrupt.h"
#include "midi/jack_output.h"
#include "midi/midi_framer.h"
#include "midi/midi_quiet.h"
#include "midi/port_choice.h"
#include "platform/text.h"

namespace bw::midi {

namespace {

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

std::string WhyNothing(RtMidi::Api api, const std::string& built, const ErrorRecord& errors) {
  const std::string said = platform::AsciiLower(built + " " + errors.text + " " + TakeLibraryMessage());
  if (api == RtMidi::UNIX_JACK && said.find("not running") != std::string::npos) return "JACK server not running";
  return ApiLabel(api) + ": no MIDI outputs";
}

}  // namespace

std::vector<MidiOutputEntry> FindMidiOutputs(std::vector<std::string>* unavailable) {
  QuietMidiLibraries();
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  std::vector<MidiOutputEntry> entries;
  for (RtMidi::Api api : apis) {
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

std::vector<std::string> ListMidiOutputs() {
  std::vector<std::string> names;
  for (const auto& entry : FindMidiOutputs()) names.push_back(entry.name);
  return names;
}

struct MidiOutput::Impl {
  Impl() : framer([this](std::span<const uint8_t> bytes) { Write(bytes); }) {}

  void Write(std::span<const uint8_t> bytes) {
    if (jack) {
      try {
        if (jack->Write(bytes, stop)) taken += bytes.size();
      } catch (MidiStalled& e) {
        e.taken = taken;
        throw;
      }
      return;
    }
    out->sendMessage(bytes.data(), bytes.size());
    if (errors.failed) {
      errors.failed = false;
      throw MidiUnavailable("MIDI output " + name + " failed: " + errors.text);
    }
    taken += bytes.size();
  }

  std::unique_ptr<RtMidiOut> out;
  std::unique_ptr<JackOutput> jack;
  std::function<bool()> stop = &InterruptGuard::Interrupted;
  size_t taken = 0;
  std::string name;
  ErrorRecord errors;
  MidiFramer framer;
};

MidiOutput::MidiOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MidiOutput::~MidiOutput() {
  try {
    impl_->framer.Flush();
  } catch (const MidiUnavailable&) {
    // The output is going away; there is nobody left to tell.
  }
}

std::unique_ptr<MidiOutput> MidiOutput::Open(const std::string& selector, const std::string& clientName) {
  std::vector<std::string> why;
  const auto entries = FindMidiOutputs(&why);
  if (entries.empty()) {
    std::string reasons;
    for (const auto& reason : why) reasons += (reasons.empty() ? "" : ", ") + reason;
    throw MidiUnavailable("No MIDI output found" + (reasons.empty() ? "" : " (" + reasons + ")"));
  }
  std::vector<PortName> names;
  for (size_t i = 0; i < entries.size(); ++i) names.push_back({i + 1, entries[i].name});
  const PortChoice choice = ChoosePort(names, selector);
  if (choice.fault == PortChoice::Fault::NoNumber)
    throw MidiUnavailable("No MIDI output number " + selector + " (" + std::to_string(entries.size()) + " listed)");
  if (choice.fault == PortChoice::Fault::NoName) throw MidiUnavailable("No MIDI output named \"" + selector + "\"");
  const MidiOutputEntry* chosen = &entries[*choice.index];

  auto impl = std::make_unique<Impl>();
  impl->name = chosen->name;
  const auto api = static_cast<RtMidi::Api>(chosen->api);
  if (api == RtMidi::UNIX_JACK) {
    impl->jack = std::make_unique<JackOutput>(clientName, chosen->port);
    return std::unique_ptr<MidiOutput>(new MidiOutput(std::move(impl)));
  }
  try {
    std::string built;
    impl->out = MakeOut(api, clientName, built);
  } catch (const RtMidiError& e) {
    TakeLibraryMessage();
    throw MidiUnavailable("Cannot open MIDI output " + chosen->name + ": " + e.getMessage());
  }
  impl->out->setErrorCallback(&ErrorRecord::Callback, &impl->errors);
  // The numbering may have moved since the list was taken: look the port up by its name again.
  const unsigned count = impl->out->getPortCount();
  unsigned index = count;
  for (unsigned i = 0; i < count && index == count; ++i)
    if (impl->out->getPortName(i) == chosen->port) index = i;
  if (index == count) throw MidiUnavailable("MIDI output " + chosen->name + " has gone");
  impl->out->openPort(index, "out");
  if (impl->errors.failed) {
    TakeLibraryMessage();
    throw MidiUnavailable("Cannot open MIDI output " + chosen->name + ": " + impl->errors.text);
  }
  return std::unique_ptr<MidiOutput>(new MidiOutput(std::move(impl)));
}

void MidiOutput::Send(uint8_t byte) { impl_->framer.Push(byte); }
void MidiOutput::Flush() { impl_->framer.Flush(); }
void MidiOutput::SendMessage(std::span<const uint8_t> bytes) { impl_->Write(bytes); }
const std::string& MidiOutput::Name() const { return impl_->name; }
size_t MidiOutput::Taken() const { return impl_->taken; }
void MidiOutput::SetStop(std::function<bool()> stop) { impl_->stop = std::move(stop); }

}  // namespace bw::midi
