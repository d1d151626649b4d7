// Names of what references point at: PCM waves and ROM sounds from the names data file, RAM and
// CARD sounds from the banks of the same file (pure).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "banks/library.h"
#include "banks/references.h"

namespace bw::banks {

struct ReferenceNames {
  std::vector<std::string> waves;  // PCM wave 0 (reference 32) on
  std::vector<std::string> romSequences;
  std::vector<std::string> romPatches;
  std::vector<std::string> romPerformances;
};

// The data file's text: "[section]" lines (waves, rom-sequences, rom-patches,
// rom-performances), then one name a line; "#" lines and unknown sections are skipped.
ReferenceNames ParseReferenceNames(std::string_view text);
const char* const kReferenceNamesFile = "wavestation-names.txt";

// The name of sound n of a bank, where it can be known; empty otherwise.
std::string SoundNameOf(SoundKind kind, uint8_t bank, int n, const ReferenceNames& names, const Library& library);

// "ROM 27 Drops", "RAM1 3 Bells", "RAM2 12" (no name to be had), "wave 13 Tubular",
// "expansion wave 380 Square", "input 1", "unknown 600".
std::string WaveRefText(const WaveRef& ref, const ReferenceNames& names, const Library& library);
std::string PatchRefText(uint8_t bank, int patch, const ReferenceNames& names, const Library& library);

}  // namespace bw::banks
