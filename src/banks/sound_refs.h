// The references of one sound, each told for people and for scripts: role, text, name, and what
// a model lacks to play it (pure).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "banks/library.h"
#include "banks/names.h"
#include "banks/references.h"

namespace bw::banks {

struct ReferenceEntry {
  std::string role;   // "A".."D" for oscillators, "part 1".."part 8", "step 3", "FX1", "FX2"
  std::string text;   // "ROM 27 Drops", "wave 13 Tubular", "Stereo Chorus"
  std::string needs;  // what the model lacks to play it as stored, or empty
  std::string kind;   // "sequence", "wave", "expansion wave", "input", "patch", "effect", "unknown"
  std::optional<std::string> bank;
  std::optional<int> number;
  std::optional<std::string> name;
};

// The references of sound n of a bank; names from the data file and the file's own banks.
std::vector<ReferenceEntry> SoundReferences(const HeldBank& bank, int n, const Library& library,
                                            const ReferenceNames& names, Model model = Model::Original);
// "single", "double", "quad" for patches; "series" or "parallel" for performances;
// "N steps, loop S-E off" or "empty" for sequences.
std::string SoundSummary(const HeldBank& bank, int n);

}  // namespace bw::banks
