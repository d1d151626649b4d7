// Talking to the synth one slot at a time: asking what a slot holds, writing a dump and waiting
// for the synth to confirm it, with the words for every way that can fail.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "banks/records.h"
#include "midi/midi_input.h"
#include "midi/mpu_device.h"

namespace bw::midi {

// One patch or performance slot of the synth's memory; bank as bank messages number it.
struct SynthSlot {
  banks::SoundKind kind = banks::SoundKind::Patch;
  uint8_t bank = 0;
  int number = 0;
  std::string Text() const;   // "RAM1:patch:34", as slots are typed
  std::string Words() const;  // "RAM1 patch 34", as sentences name it
  bool operator==(const SynthSlot&) const = default;
};

// "RAM1:patch:34" (the bank required) -> the slot; nothing, with error set, otherwise.
std::optional<SynthSlot> ParseSynthSlot(const std::string& text, std::string& error);

// An output to the synth and the input it answers on.
struct SynthLink {
  MidiSink& out;
  MidiInput& in;
  int channel = 1;        // 1..16, the synth's
  int answerMs = 2000;    // how long a dump or a 23 may take to come
  int wireRate = 3125;    // bytes a second of a normal send
  // Pauses between messages; midi::PauseMs unless set (a simulated synth moves its clock).
  std::function<void(int ms)> pause = {};
  void Pause(int ms);
  // The message sent as it stands, then handed on.
  void SendMessage(std::span<const uint8_t> bytes);
};

// What usually keeps a synth from answering, for the end of a message (channel 0: not known).
std::string UsualCauses(int channel);

// A single dump (40 or 49) checked whole: framing, length, nibbles, checksum. Gives the slot
// its header names; nothing, with error set, when it is not a sound single dump.
std::optional<SynthSlot> CheckSingleDump(std::span<const uint8_t> dump, std::string& error);

// A dump as a kept file holds it: a single dump, or a patch, performance or wave sequence bank
// of a writable bank, checked whole. Gives what it is for, as kept files name it
// ("RAM1:patch:34", "RAM2:perf" for a whole bank), and in words for messages; nothing, with
// error set, otherwise.
struct KeptTarget {
  std::string text;
  std::string words;
};
std::optional<KeptTarget> CheckKeptDump(std::span<const uint8_t> dump, std::string& error);

// Asks the synth for what slot holds (request 10 or 19) and waits for its dump. Nothing, with
// error set, when no answer comes, its checksum is wrong or it is for another slot.
std::optional<std::vector<uint8_t>> RequestSingle(SynthLink& link, const SynthSlot& slot, std::string& error);

// Asks for a whole bank (request 1C, 1D or 0C) and waits for its dump, checked as RequestSingle.
std::optional<std::vector<uint8_t>> RequestBank(SynthLink& link, banks::SoundKind kind, uint8_t bank,
                                                std::string& error);

// Sends a dump and waits for the synth's 23. After a 24 the dump is sent once more at half
// the wire rate; a second 24, or no answer, is a failure told in error. what names the dump
// in the message ("RAM1 patch 34").
bool WriteDump(SynthLink& link, std::span<const uint8_t> dump, const std::string& what, std::string& error);

// Sends a dump once at half the wire rate and waits for its answer: true on 23. For a message a
// send had answered 24.
bool ResendSlowly(SynthLink& link, std::span<const uint8_t> dump, const std::string& what, std::string& error);

}  // namespace bw::midi
