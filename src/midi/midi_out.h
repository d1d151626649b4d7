// MIDI outputs: the list of outputs, choosing one, and sending to it.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "midi/backend.h"
#include "midi/midi_errors.h"
#include "midi/mpu_device.h"

namespace bw::midi {

// Every output of every compiled-in API that can be reached, numbered from 1 in this order.
// unavailable, when given, receives why an API gave nothing ("JACK server not running").
std::vector<MidiOutputEntry> FindMidiOutputs(std::vector<std::string>* unavailable = nullptr);

// An open MIDI output. Bytes pushed one at a time are framed into messages and SysEx pieces of
// at most 4 KiB; whole messages can be sent as they stand. Failures throw MidiUnavailable; an
// output that takes nothing for kStallBoundMs, or whose server goes away, throws MidiStalled.
class MidiOutput : public MidiSink {
 public:
  // selector: empty for the first output, a number for the output with that number as
  // listed, otherwise the first output whose name contains it (letter case ignored).
  static std::unique_ptr<MidiOutput> Open(const std::string& selector, const std::string& clientName);
  // An output of a list already taken, opened without listing again. The backend finds the
  // port by its name; one that has gone since is an error (MidiUnavailable), nothing opened.
  static std::unique_ptr<MidiOutput> Open(const MidiOutputEntry& chosen, const std::string& clientName);
  ~MidiOutput() override;

  void Send(uint8_t byte) override;
  void Flush() override;
  void SendMessage(std::span<const uint8_t> bytes);
  const std::string& Name() const;
  // Bytes handed to the MIDI system so far.
  size_t Taken() const;
  // SysEx pieces of at most this many bytes (4096 unless set).
  void SetPieceLimit(size_t bytes);
  // Ends a wait for room early (the rest of that message is dropped); Ctrl-C by default.
  void SetStop(std::function<bool()> stop);

  struct Impl;

 private:
  explicit MidiOutput(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace bw::midi
