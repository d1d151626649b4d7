// A simulated Wavestation with memory: it takes MIDI as an output port does and answers on an
// input, from what its banks hold, on a virtual clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "banks/records.h"
#include "midi/midi_input.h"
#include "midi/mpu_device.h"

namespace bw::midi {

// A channel message the synth received, on its clock.
struct SynthEvent {
  enum class Kind { NoteOn, NoteOff, ControlChange, ProgramChange, Other };
  Kind kind = Kind::Other;
  uint8_t channel = 0;  // 0..15
  uint8_t a = 0;        // note, controller or program
  uint8_t b = 0;        // velocity or value
  int64_t atMs = 0;
};

// Memory of five banks (RAM1, RAM2, ROM, CARD, RAM3, numbered as bank messages number them) of
// 35 patches, 50 performances and a wave sequence block each. Requests 10, 19, 1C, 1D and 0C
// are answered with the dump of what it holds; dumps 40, 49, 4C, 4D and 54 are stored in the
// slot their header names and answered 23, or 24 on a bad checksum (nothing stored then) or
// for the ROM bank. Only messages on its channel count, as on the instrument.
class SimSynth : public MidiSink {
 public:
  static constexpr int kBanks = 5;
  static constexpr uint8_t kRomBank = 2;

  explicit SimSynth(int channel = 1);

  // Every record filled with bytes that differ from bank to bank and slot to slot, each with a
  // name ("R1 PATCH 12"), so a slot written over and given back can be told apart.
  void FillDistinct(uint32_t seed = 1);
  // Stores the bank messages of bytes (4C, 4D, 54) in the banks they name.
  void Load(std::span<const uint8_t> bytes);

  std::vector<uint8_t>& Data(banks::SoundKind kind, uint8_t bank);
  const std::vector<uint8_t>& Data(banks::SoundKind kind, uint8_t bank) const;
  std::span<const uint8_t> Record(banks::SoundKind kind, uint8_t bank, int number) const;
  // The whole memory in one piece, to compare before and after.
  std::vector<uint8_t> Memory() const;

  void Send(uint8_t byte) override;

  // What the synth says, as a MIDI input port brings it; its clock is the synth's.
  MidiInput& Output() { return output_; }
  int64_t NowMs() const { return nowMs_; }
  // Time passes (a sender's pause).
  void Advance(int64_t ms) { nowMs_ += ms > 0 ? ms : 0; }

  // How it behaves.
  bool silent = false;                        // takes everything, answers nothing
  int64_t answerDelayMs = 0;                  // each answer comes this late
  std::optional<size_t> disconnectAfter;      // after this many messages it takes and says nothing
  int loadErrors = 0;                         // the next this many dumps are answered 24, not stored
  std::optional<int> answerNumber;            // single dumps it sends carry this number instead
  bool spoilAnswerChecksum = false;           // single dumps it sends carry a wrong checksum

  // What it received: every message as it came, the channel messages decoded, and the dumps
  // it stored (by kind and slot).
  std::vector<std::vector<uint8_t>> messages;
  std::vector<SynthEvent> events;
  size_t storedDumps = 0;

 private:
  class Voice : public MidiInput {
   public:
    explicit Voice(SimSynth& synth) : synth_(synth) {}
    const std::string& Name() const override { return name_; }
    int64_t NowMs() override { return synth_.nowMs_; }
    std::vector<MidiPiece> Take(int waitMs) override;

   private:
    SimSynth& synth_;
    std::string name_ = "simulated synth";
  };

  void OnMessage(std::vector<uint8_t> message);
  void OnSysex(const std::vector<uint8_t>& m);
  void Answer(std::vector<uint8_t> bytes);
  void Reply(uint8_t type);
  bool Connected() const { return !disconnectAfter || messages.size() <= *disconnectAfter; }

  uint8_t channel_;
  int64_t nowMs_ = 0;
  std::array<std::vector<uint8_t>, kBanks> patches_;
  std::array<std::vector<uint8_t>, kBanks> performances_;
  std::array<std::vector<uint8_t>, kBanks> sequences_;
  SysexAssembler assembler_;
  uint8_t status_ = 0;  // running status of channel messages
  std::vector<uint8_t> channelMessage_;
  std::vector<MidiPiece> pending_;  // answers not yet taken, in time order
  Voice output_{*this};
};

}  // namespace bw::midi
