// MIDI input behind an interface: a real port or a script, and the SysEx reassembled from it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace bw::midi {

// Bytes as one delivery of the MIDI system brought them, with when they came (ms, NowMs's clock).
struct MidiPiece {
  int64_t atMs = 0;
  std::vector<uint8_t> bytes;
};

class MidiInput {
 public:
  virtual ~MidiInput() = default;
  virtual const std::string& Name() const = 0;
  // The clock the pieces' times are on.
  virtual int64_t NowMs() = 0;
  // The pieces that came since the last call; when none has, waits up to waitMs for one.
  // Throws MidiLost once the input has gone (its server shut down, its port went away) and
  // every piece that came before has been taken.
  virtual std::vector<MidiPiece> Take(int waitMs) = 0;
  // A descriptor that is readable while pieces wait to be taken (or the input is lost), for a
  // wait on the keyboard and the MIDI input alike; -1 when the input has none and waits in
  // Take only (the scripted one, on its virtual clock). Take empties it.
  virtual int ReadyFd() const { return -1; }
};

// A script of pieces on a virtual clock that starts at 0: a piece is delivered once the clock
// has reached its time, and waiting moves the clock on, so nothing a test runs can hang.
class SimMidiInput : public MidiInput {
 public:
  explicit SimMidiInput(std::vector<MidiPiece> script, std::string name = "simulated input")
      : script_(std::move(script)), name_(std::move(name)) {}
  // On another virtual clock (a simulated program's): its time plus what waiting here added.
  SimMidiInput(std::vector<MidiPiece> script, std::function<int64_t()> clock)
      : script_(std::move(script)), name_("simulated input"), clock_(std::move(clock)) {}
  const std::string& Name() const override { return name_; }
  int64_t NowMs() override { return clock_ ? std::max(now_, clock_() + waited_) : now_; }
  std::vector<MidiPiece> Take(int waitMs) override;
  // Moves the clock on, as the time taken by sending does.
  void AdvanceTo(int64_t ms) { now_ = std::max(now_, ms); }

 private:
  std::vector<MidiPiece> script_;
  size_t next_ = 0;
  int64_t now_ = 0;
  std::string name_;
  std::function<int64_t()> clock_;
  int64_t waited_ = 0;
};

// Cuts incoming bytes into SysEx messages. Real-time bytes (F8 to FF) are dropped wherever they
// come, since they are never part of a SysEx; any other status byte ends an open SysEx as it
// stands (it is kept, never reported as a message); bytes outside a SysEx are not kept.
class SysexAssembler {
 public:
  // A message longer than this is kept in bytes but never reported, so memory stays bounded.
  static constexpr size_t kLongestMessage = 1u << 20;
  // Called with each message that has ended with its F7.
  std::function<void(std::span<const uint8_t> message)> onMessage;
  // When set, every SysEx byte is kept in bytes, in order, open messages included.
  bool keepAll = false;
  std::vector<uint8_t> bytes;

  // Returns how many SysEx bytes of these were taken.
  size_t Push(std::span<const uint8_t> incoming);
  bool InSysex() const { return inSysex_; }

 private:
  bool inSysex_ = false;
  std::vector<uint8_t> current_;
};

}  // namespace bw::midi
