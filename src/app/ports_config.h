// ports.cfg: the MIDI output and input chosen on the MIDI Ports screen, the synth slots an
// audition may borrow and the gap between sent messages, one CR LF line each.
#pragma once

#include <optional>
#include <string>

#include "midi/synth_slots.h"
#include "platform/files.h"

namespace bw::app {

inline constexpr const char* kPortsFileName = "ports.cfg";

// Port names as the MIDI layer lists them; an empty name is no choice (the first output, no
// input).
struct PortChoice {
  std::string output;
  std::string input;
  std::string audition = {};  // the audition slots as AuditionSlots::Text writes them; empty: the defaults
  int gap = 0;                // milliseconds between the messages a send puts out
};

inline constexpr int kLongestGap = 60000;
// A gap as typed or stored: decimal digits giving 0 to kLongestGap.
std::optional<int> ParseGap(const std::string& text);

// The slots an audition writes over (and gives back): one performance slot, and patch slots
// from firstPatch downwards in its bank, as many as the sound needs.
struct AuditionSlots {
  midi::SynthSlot performance{banks::SoundKind::Performance, 0, 49};
  midi::SynthSlot firstPatch{banks::SoundKind::Patch, 0, 34};
  std::string Text() const;  // "RAM1:perf:49 RAM1:patch:34"
  // The i-th patch slot (0 first); nothing when the bank has no slot that far down.
  std::optional<midi::SynthSlot> Patch(int i) const;
};
// "PERF-SLOT PATCH-SLOT" (either order, blanks or a comma between); empty text gives the
// defaults. Nothing, with error set, when it is not two such slots.
std::optional<AuditionSlots> ParseAuditionSlots(const std::string& text, std::string& error);

// The choice stored in dir, or nothing when dir holds no ports.cfg. A file that is no regular
// file or cannot be read fails as every configuration file does.
std::optional<PortChoice> ReadPortChoice(platform::Files& files, const std::string& dir);

// Written beside the old file and renamed over it, so a failed write never leaves it cut short.
void WritePortChoice(platform::Files& files, const std::string& dir, const PortChoice& choice);

}  // namespace bw::app
