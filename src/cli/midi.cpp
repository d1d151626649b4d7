// RtMidi ports chosen with an explicit API, for send, receive and ports.
#include "cli/midi.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace bw::cli {

namespace {

// Lists, chooses and opens MIDI ports through RtMidi, always with the API named, because a port
// index only has meaning within the API that gave it. ListMidiPorts builds the list,
// ChooseMidiPort picks from it, and the MidiPort picked opens a MidiOut or MidiIn. MidiIn collects
// SysEx bytes in RtMidi's callback while its owner reads them through Count and Bytes, with mutex_
// guarding the buffer.
constexpr const char* kClientName = "bankwright";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// RtMidi reports warnings through this instead of printing them; errors still throw.
void IgnoreWarning(RtMidiError::Type type, const std::string& text, void*) {
  // With a callback set, RtMidi calls it in place of throwing, so real errors have to be thrown
  // from here to reach the callers' catch blocks.
  if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) throw RtMidiError(text, type);
}

// Ports added before an error stay in out.
template <typename Port>
void AddPorts(RtMidi::Api api, std::vector<MidiPort>& out) {
  try {
    Port port(api, kClientName);
    port.setErrorCallback(IgnoreWarning, nullptr);
    unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) out.push_back({api, i, port.getPortName(i)});
  } catch (const RtMidiError&) {
    // This API cannot start here; the others are still listed.
  }
}

}  // namespace

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string ApiWord(RtMidi::Api api) { return RtMidi::getApiName(api); }

// A port's place in this list is not its index: after an API with two ports, the next API's first
// port is third here but has index 0.
std::vector<MidiPort> ListMidiPorts(bool inputs) {
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  std::vector<MidiPort> out;
  for (RtMidi::Api api : apis) {
    if (api == RtMidi::RTMIDI_DUMMY || api == RtMidi::UNSPECIFIED) continue;
    if (inputs) {
      AddPorts<RtMidiIn>(api, out);
    } else {
      AddPorts<RtMidiOut>(api, out);
    }
  }
  return out;
}

std::optional<MidiPort> ChooseMidiPort(const std::vector<MidiPort>& ports, const std::string& spec,
                                       std::string& error) {
  if (ports.empty()) {
    error = "no MIDI port found (is an ALSA sequencer or a JACK server running?)";
    return std::nullopt;
  }
  if (spec.empty()) return ports.front();
  // The empty spec has to be handled before this test, since all_of is true for an empty string
  // and stoul would throw on it. Numbers count from 1: with three ports "3" gives ports[2], while
  // "0" and "4" are errors. A spec of digits alone is never looked up as a name.
  if (std::all_of(spec.begin(), spec.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    size_t n = std::stoul(spec);
    if (n >= 1 && n <= ports.size()) return ports[n - 1];
    error = "there is no port " + spec + " (1 to " + std::to_string(ports.size()) + "; see bankwright ports)";
    return std::nullopt;
  }
  std::string want = Lower(spec);
  for (const MidiPort& p : ports) {
    if (Lower(p.name).find(want) != std::string::npos) return p;
  }
  error = "no port's name holds \"" + spec + "\" (see bankwright ports)";
  return std::nullopt;
}

MidiOut::MidiOut(const MidiPort& port) : out_(std::make_unique<RtMidiOut>(port.api, kClientName)) {
  out_->setErrorCallback(IgnoreWarning, nullptr);
  out_->openPort(port.index, "out");
}

void MidiOut::Send(const uint8_t* data, size_t size) { out_->sendMessage(data, size); }

MidiIn::MidiIn(const MidiPort& port) : in_(std::make_unique<RtMidiIn>(port.api, kClientName, 4096)), name_(port.name) {
  // The callback is in place before the port opens, so the first message already reaches
  // OnMessage.
  Listen();
  in_->openPort(port.index, "in");
}

MidiIn::MidiIn(const std::string& portName) {
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  std::string failures;
  for (RtMidi::Api api : apis) {
    if (api == RtMidi::RTMIDI_DUMMY || api == RtMidi::UNSPECIFIED) continue;
    try {
      in_ = std::make_unique<RtMidiIn>(api, kClientName, 4096);
      Listen();
      in_->openVirtualPort(portName);
      name_ = ApiWord(api) + " port " + portName;
      return;
    } catch (const RtMidiError& e) {
      failures += " " + ApiWord(api) + ": " + e.getMessage();
      // Drops the half-opened input so the next API starts afresh.
      in_.reset();
    }
  }
  throw RtMidiError("no MIDI system can open a port of its own:" + failures, RtMidiError::DRIVER_ERROR);
}

void MidiIn::Listen() {
  in_->setErrorCallback(IgnoreWarning, nullptr);
  // Lets SysEx through, which RtMidi ignores by default, and drops timing and active sensing
  // messages.
  in_->ignoreTypes(false, true, true);
  in_->setCallback(&MidiIn::OnMessage, this);
}

MidiIn::~MidiIn() {
  // The callback holds a bare pointer to this object, so it is removed before the members go.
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
  // F0 01 leaves inSysex_ true, so a following piece 02 F7 is accepted without a leading F0, and
  // its F7 clears the flag.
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

}  // namespace bw::cli
