// What an audition writes where: the dumps for the scratch slots, built from a bank file's
// sound (pure, so the screens and the command line plan alike).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/ports_config.h"
#include "banks/library.h"
#include "midi/synth_slots.h"

namespace bw::app {

struct AuditionWrite {
  midi::SynthSlot slot;
  std::vector<uint8_t> dump;
};

struct AuditionPlan {
  std::vector<AuditionWrite> writes;  // patches first, the performance last
  midi::SynthSlot performance;        // the slot the program change selects
  std::vector<std::string> notes;     // "part 2 plays the synth's own RAM2 patch 7 (the file does not hold it)"
};

// A patch: into the first scratch patch slot, with a one-part performance playing it (full
// level, no effects) in the scratch performance slot. A performance: into the scratch
// performance slot, each RAM patch it plays that the file holds moved into a scratch patch slot
// and its part pointed there; ROM patches stay. Nothing, with error set, for a wave sequence or
// when the scratch patch slots run out.
std::optional<AuditionPlan> PlanAudition(const banks::Library& library, const banks::HeldBank& bank,
                                         banks::SoundKind kind, int number, const AuditionSlots& slots,
                                         int channel, std::string& error);

// The bank select (controller 0) and program change that choose a performance slot.
std::vector<uint8_t> SelectPerformance(const midi::SynthSlot& slot, int channel);

// "C4" (60), "F#3", "Bb-1", or a number 0..127; nothing when it is none.
std::optional<int> ParseNote(const std::string& text);
// "1s", "1.5s", "300ms", or seconds as a plain number; nothing when it is none (0 to 60 s).
std::optional<int> ParseLengthMs(const std::string& text);

}  // namespace bw::app
