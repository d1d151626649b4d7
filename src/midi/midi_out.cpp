// MIDI outputs: the list, the choice, and the framing of bytes pushed one at a time.
#include "midi/midi_out.h"

#include "midi/backend.h"
#include "midi/interrupt.h"
#include "midi/midi_framer.h"
#include "midi/port_choice.h"

namespace bw::midi {

// Lists MIDI outputs through the backend, opens one by selector or by list entry, and carries
// bytes to it. Bytes pushed singly pass through the framer, which calls back into Impl::Write with
// each finished message or SysEx piece, while whole messages go to Impl::Write directly. That
// shared path also keeps the count of bytes taken.
std::vector<MidiOutputEntry> FindMidiOutputs(std::vector<std::string>* unavailable) {
  return Backend().FindOutputs(unavailable);
}

std::vector<std::string> ListMidiOutputs() {
  std::vector<std::string> names;
  for (const auto& entry : FindMidiOutputs()) names.push_back(entry.name);
  return names;
}

struct MidiOutput::Impl {
  // The callback holds this Impl's address, so an Impl must stay where it was built; MidiOutput
  // keeps it behind a unique_ptr.
  Impl() : framer([this](std::span<const uint8_t> bytes) { Write(bytes); }) {}

  void Write(std::span<const uint8_t> bytes) {
    try {
      // False means stop ended the wait: the message adds nothing to the count, even if part of it
      // went out.
      if (out->Write(bytes, stop)) taken += bytes.size();
    } catch (MidiStalled& e) {
      // Counts completed writes only: a stall in the third 4096-byte piece reports 8192.
      e.taken = taken;
      throw;
    }
  }

  std::unique_ptr<RawMidiOutput> out;
  std::string name;
  std::function<bool()> stop = &InterruptGuard::Interrupted;
  size_t taken = 0;
  MidiFramer framer;
};

MidiOutput::MidiOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MidiOutput::~MidiOutput() {
  try {
    // Sends an unfinished message as it stands; the catch covers MidiStalled too, which derives
    // from MidiUnavailable.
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
  return Open(entries[*choice.index], clientName);
}

std::unique_ptr<MidiOutput> MidiOutput::Open(const MidiOutputEntry& chosen, const std::string& clientName) {
  auto impl = std::make_unique<Impl>();
  impl->name = chosen.name;
  impl->out = Backend().OpenOutput(chosen, clientName);
  return std::unique_ptr<MidiOutput>(new MidiOutput(std::move(impl)));
}

void MidiOutput::Send(uint8_t byte) { impl_->framer.Push(byte); }
void MidiOutput::Flush() { impl_->framer.Flush(); }
// Bypasses the framer, so bytes still pending there would go out after this message unless Flush
// is called first.
void MidiOutput::SendMessage(std::span<const uint8_t> bytes) { impl_->Write(bytes); }
const std::string& MidiOutput::Name() const { return impl_->name; }
size_t MidiOutput::Taken() const { return impl_->taken; }
void MidiOutput::SetPieceLimit(size_t bytes) { impl_->framer.SetPieceLimit(bytes); }
void MidiOutput::SetStop(std::function<bool()> stop) { impl_->stop = std::move(stop); }

}  // namespace bw::midi
