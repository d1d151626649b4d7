// What each sound depends on: the waves and wave sequences of a patch's oscillators in use, the
// patches and effects of a performance, the chain and waves of a wave sequence (pure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bw::banks {

// Memory banks as bank messages code them.
constexpr uint8_t kRam1 = 0, kRam2 = 1, kRom = 2, kCard = 3, kRam3 = 4;
std::string_view BankWord(uint8_t bank);  // "RAM1" "RAM2" "ROM" "CARD" "RAM3", "?" outside

// A wave reference W as patches and steps number them: 0-31 a sequence of a bank, 32-396 the
// original PCM waves, 397-515 the expansion waves, 516 and 517 the A/D's analog inputs.
constexpr int kFirstPcm = 32;
constexpr int kFirstExpansion = 397;
constexpr int kFirstInput = 516;
constexpr int kLastReference = 517;

struct WaveRef {
  enum class Kind { Sequence, Wave, ExpansionWave, Input, Unknown };
  Kind kind = Kind::Unknown;
  uint8_t bank = kRom;  // of a sequence, RAM3 already told apart from ROM
  int w = 0;
  int Number() const { return kind == Kind::Sequence ? w : w - kFirstPcm; }  // sequence or PCM wave number
};
WaveRef ClassifyWave(int w, uint8_t bank);

// Patches.
enum class Structure { Single, Double, Quad, Unknown };
std::string_view StructureWord(Structure s);  // "single", "double", "quad", "unknown"
struct OscillatorRef {
  int oscillator = 0;  // 0..3 for A..D
  WaveRef ref;
};
struct PatchRefs {
  Structure structure = Structure::Single;
  std::vector<OscillatorRef> oscillators;  // only those the structure plays
};
PatchRefs DecodePatch(std::span<const uint8_t> record);
// Oscillator k's reference, whether the structure plays it or not.
WaveRef OscillatorWave(std::span<const uint8_t> record, int k);
// Points oscillator k's sequence reference at another bank (RAM3 through the expansion bit).
void SetOscillatorBank(std::span<uint8_t> record, int k, uint8_t bank);

// Performances.
struct PartRef {
  int part = 0;  // 0..7
  uint8_t bank = kRam1;
  int patch = 0;
};
struct Effects {
  bool series = false;
  int fx1 = 0;  // effect numbers 0 (none) .. 55
  int fx2 = 0;
};
struct PerformanceRefs {
  std::vector<PartRef> parts;  // used parts only
  Effects effects;
};
PerformanceRefs DecodePerformance(std::span<const uint8_t> record);
uint8_t PartBank(std::span<const uint8_t> record, int part);  // used or not, RAM3 told apart from ROM
void SetPartBank(std::span<uint8_t> record, int part, uint8_t bank);
std::string_view EffectName(int effect);  // "none" for 0 and for numbers outside the table

// Wave sequences: the chain walked by links, loop, and the reference each step plays.
struct SequenceRefs {
  bool empty = true;
  int loopStart = 0;
  int loopEnd = 0;
  int loopCount = 0;      // 0 off, 127 infinite
  bool backAndForth = false;
  std::vector<int> waves;  // W of each step in play order
};
SequenceRefs DecodeSequence(std::span<const uint8_t> block, int n);

// What would not play as stored on a model.
enum class Model { Original, Ex, Ad };
std::optional<Model> ModelFromWord(std::string_view word);  // "original", "ex", "ad"
// The reasons a reference or effect needs a later model than the one given; empty when none.
std::string WaveProblem(const WaveRef& ref, Model model);
std::string EffectProblem(int effect, Model model);
// Bank bytes past RAM3, waves past the last reference and patches past 34 play on no model.
std::string BankProblem(uint8_t bank, Model model);
constexpr int kPatchesInBank = 35;
std::string PatchProblem(uint8_t bank, int patch, Model model);

}  // namespace bw::banks
