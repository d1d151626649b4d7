// Writing into the synth without losing what it held: every slot is asked for and kept (in
// memory and in a kept file) before it is written, and given back afterwards.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/kept_sounds.h"
#include "banks/sysex.h"
#include "midi/synth_slots.h"

namespace bw::app {

class KeepSession {
 public:
  struct Held {
    std::string words;  // "RAM1 patch 34", "RAM1 patch bank"
    midi::SynthSlot slot;
    std::vector<uint8_t> dump;
    std::string path;
    bool written = false;  // something was sent over it (a failed write may have changed it too)
    bool givenBack = false;
  };
  KeepSession(midi::SynthLink& link, std::string keptDir, std::string portName)
      : link_(link), keptDir_(std::move(keptDir)), portName_(std::move(portName)), session_(NewSession()) {}

  // Asks the synth what slot holds, checks it and keeps it in memory and in a new kept file;
  // false, with error set, when it cannot (nothing is to be written then).
  bool Keep(const midi::SynthSlot& slot, std::string& error);
  // The same for a whole bank (bank request 1C, 1D or 0C), before a bank is sent over it.
  bool KeepBank(banks::SoundKind kind, uint8_t bank, std::string& error);
  // Writes a dump; false with error set when the synth does not confirm it.
  bool Write(std::span<const uint8_t> dump, const std::string& what, std::string& error);
  // Every kept slot written over and not given back yet written back, the last kept first, each
  // confirmed; one line for each that failed (its kept file stays, and the line names the way
  // back). A kept slot nothing was sent over is only marked given back.
  std::vector<std::string> GiveBack();
  const std::vector<Held>& Kept() const { return held_; }
  bool AllGivenBack() const;

 private:
  bool Hold(const std::string& text, const std::string& words, const midi::SynthSlot& slot, std::vector<uint8_t> dump,
            std::string& error);
  midi::SynthLink& link_;
  std::string keptDir_;
  std::string portName_;
  std::string session_;
  std::vector<Held> held_;
};

// Before a file's messages are sent: what each Wavestation message replaces is asked for and
// kept, the bank of each bank message and the slot of each single dump, each on the message's
// own channel. False, with error set, when one cannot be kept (nothing is to be sent then),
// also for a message whose present contents cannot be asked for (system, multi, map or scale
// setups).
bool KeepWhatIsReplaced(KeepSession& session, midi::SynthLink& link, const banks::SysexWalk& walk, std::string& error);

// A kept dump written back: checked whole (framing, length, checksum, and the slot its header
// names against the file's), put on the link's channel, confirmed. False with error set.
bool WriteBackKept(midi::SynthLink& link, const KeptSound& kept, std::string& error);

}  // namespace bw::app
