// Decoding the references of patches, performances and wave sequences.
#include "banks/references.h"

#include <iterator>

#include "banks/step_pool.h"

namespace bw::banks {

namespace {

// Reads what patches, performances and wave sequences refer to straight from fixed byte offsets,
// and rewrites bank references in place. The Decode functions collect waves, patches and effects;
// oscillator waves pass through ClassifyWave, which sorts a number into its kind. RAM3 has no bank
// byte of its own in records: it is stored as ROM plus a flag, and the getters and setters for
// oscillators and parts translate both ways. The Problem functions then say in words why a
// reference would not play on a model, with an empty string for no objection.
constexpr size_t kStructure = 86, kBankExp = 88, kOscillators = 90, kOscillatorLength = 84;
// Offsets within one oscillator; 83 is the last of its 84 bytes. Four oscillators from 90 on end
// at 426, the length of a patch record.
constexpr size_t kWaveBank = 2, kWaveNum = 3, kWaveNumExp = 83;
// The effects follow the 16-byte name. Eight parts of 18 bytes from 37 on end at 181, the length
// of a performance record.
constexpr size_t kEffects = 16, kParts = 37, kPartLength = 18, kPartMode = 4;
constexpr uint8_t kRam3Mode = 0x40;

// The index is the effect number, so the order matters: 0 is "none", 1 to 47 come from the
// standard codes and 48 to 55 from the extended ones.
constexpr std::string_view kEffectNames[] = {
    "none", "Small Hall", "Medium Hall", "Large Hall", "Small Room", "Large Room", "Live Stage", "Wet Plate",
    "Dry Plate", "Spring Reverb", "Early Reflections 1", "Early Reflections 2", "Early Reflections 3",
    "Gated Reverb", "Reverse Gate", "Stereo Delay", "Ping-Pong Delay", "Dual Mono Delay", "Multi-Tap Delay 1",
    "Multi-Tap Delay 2", "Multi-Tap Delay 3", "Stereo Chorus", "Quadrature Chorus", "Crossover Chorus",
    "Harmonic Chorus", "Stereo Flanger 1", "Stereo Flanger 2", "Crossover Flanger", "Enhancer/Exciter",
    "Distortion-Filter", "Overdrive-Filter", "Stereo Phaser 1", "Stereo Phaser 2", "Rotary Speaker",
    "Stereo Mod-Pan", "Quadrature Mod-Pan", "Stereo Parametric EQ", "Chorus-Stereo Delay",
    "Flanger-Stereo Delay", "Delay/Hall", "Delay/Room", "Delay/Chorus", "Delay/Flanger", "Delay/Distortion",
    "Delay/Overdrive", "Delay/Phaser", "Delay/Rotary Speaker", "Stereo Pitch Shifter", "Mod Pitch Shift-Delay",
    "Stereo Comp-Limiter/Gate", "Small Vocoder 1", "Small Vocoder 2", "Small Vocoder 3", "Small Vocoder 4",
    "Stereo Vocoder-Delay 1", "Stereo Vocoder-Delay 2",
};
constexpr int kEffectCount = static_cast<int>(std::size(kEffectNames));

size_t OscillatorAt(int k) { return kOscillators + kOscillatorLength * static_cast<size_t>(k); }
size_t PartAt(int p) { return kParts + kPartLength * static_cast<size_t>(p); }

// Code 2 is "none"; with the extended flag set, the low bits of the slot's first parameter
// byte name effects 48-55. Codes 0 and 1 are no effect either.
int EffectOf(uint8_t codeByte, bool extended, uint8_t firstParameter) {
  // The top bits are dropped because bit 7 carries the series flag in one byte and the extended
  // flag in the other. Code 17 gives effect 15, "Stereo Delay".
  const int code = codeByte & 0x3F;
  if (code == 2 && extended) {
    const int ext = firstParameter & 0x0F;
    // 1 gives effect 48 and 8 gives 55; 0 and 9 to 15 count as no effect.
    return ext >= 1 && ext <= 8 ? 47 + ext : 0;
  }
  // Codes past the standard table (50-63) name no effect either.
  return code < 2 || code - 2 > 47 ? 0 : code - 2;
}

}  // namespace

std::string_view BankWord(uint8_t bank) {
  static constexpr std::string_view kWords[] = {"RAM1", "RAM2", "ROM", "CARD", "RAM3"};
  return bank < 5 ? kWords[bank] : "?";
}

WaveRef ClassifyWave(int w, uint8_t bank) {
  WaveRef r;
  r.w = w;
  r.bank = bank;
  // The order of the tests matters, as each later one leans on the bounds before it: 31 is a
  // sequence, 32 and 396 are waves, 397 an expansion wave, 516 an input and 518 unknown.
  if (w < 0 || w > kLastReference) r.kind = WaveRef::Kind::Unknown;
  else if (w < kFirstPcm) r.kind = WaveRef::Kind::Sequence;
  else if (w < kFirstExpansion) r.kind = WaveRef::Kind::Wave;
  else if (w < kFirstInput) r.kind = WaveRef::Kind::ExpansionWave;
  else r.kind = WaveRef::Kind::Input;
  return r;
}

std::string_view StructureWord(Structure s) {
  switch (s) {
    case Structure::Single: return "single";
    case Structure::Double: return "double";
    case Structure::Quad: return "quad";
    case Structure::Unknown: break;
  }
  return "unknown";
}

PatchRefs DecodePatch(std::span<const uint8_t> record) {
  PatchRefs refs;
  const uint8_t s = record[kStructure];
  refs.structure = s == 0 ? Structure::Single : s == 1 ? Structure::Double : s == 2 ? Structure::Quad : Structure::Unknown;
  // A double patch plays A and C; an unknown structure is read as quad so nothing is hidden.
  std::vector<int> used = s == 0 ? std::vector<int>{0} : s == 1 ? std::vector<int>{0, 2} : std::vector<int>{0, 1, 2, 3};
  // Stores the oscillator number with its wave, since a double patch lists 0 and 2 and the place
  // in the list is not the oscillator.
  for (int k : used) refs.oscillators.push_back({k, OscillatorWave(record, k)});
  return refs;
}

WaveRef OscillatorWave(std::span<const uint8_t> record, int k) {
  const size_t at = OscillatorAt(k);
  // The wave number is the sum of a 16-bit field and an extra byte: 396 plus 1 gives 397, the
  // first expansion wave.
  const int w = ReadU16(record, at + kWaveNum) + record[at + kWaveNumExp];
  uint8_t bank = record[at + kWaveBank];
  // The shift binds tighter than the &, so this tests bit k. The bit counts just when the bank
  // byte says ROM; with another bank it is ignored.
  if (bank == kRom && (record[kBankExp] >> k & 1)) bank = kRam3;
  return ClassifyWave(w, bank);
}

void SetOscillatorBank(std::span<uint8_t> record, int k, uint8_t bank) {
  const uint8_t bit = static_cast<uint8_t>(1u << k);
  record[OscillatorAt(k) + kWaveBank] = bank == kRam3 ? kRom : bank;
  // The bit is cleared for the other banks, or a later ROM reference would read back as RAM3. The
  // other oscillators' bits stay as they are.
  record[kBankExp] = static_cast<uint8_t>(bank == kRam3 ? record[kBankExp] | bit : record[kBankExp] & ~bit);
}

PerformanceRefs DecodePerformance(std::span<const uint8_t> record) {
  PerformanceRefs refs;
  for (int p = 0; p < 8; ++p) {
    const size_t at = PartAt(p);
    // Read as signed, so FF is -1, and bytes from 80 up mark an unused part, which is left out of
    // the list.
    const int patch = static_cast<int8_t>(record[at + 1]);
    if (patch >= 0) refs.parts.push_back({p, PartBank(record, p), patch});
  }
  const uint8_t b0 = record[kEffects], b1 = record[kEffects + 1];
  // One flag, in the second effect byte, serves both effects. It matters to an effect whose own
  // code is 2.
  const bool extended = b1 & 0x80;
  refs.effects.series = b0 & 0x80;
  // The first parameter bytes of the two effects lie 8 apart, at 21 and 29 of the record.
  refs.effects.fx1 = EffectOf(b0, extended, record[kEffects + 5]);
  refs.effects.fx2 = EffectOf(b1, extended, record[kEffects + 13]);
  return refs;
}

uint8_t PartBank(std::span<const uint8_t> record, int part) {
  const size_t at = PartAt(part);
  return record[at] == kRom && (record[at + kPartMode] & kRam3Mode) ? kRam3 : record[at];
}

void SetPartBank(std::span<uint8_t> record, int part, uint8_t bank) {
  const size_t at = PartAt(part);
  record[at] = bank == kRam3 ? kRom : bank;
  // The flag shares its byte with other bits of the part's mode, so one bit is set or cleared and
  // the rest kept.
  record[at + kPartMode] = static_cast<uint8_t>(bank == kRam3 ? record[at + kPartMode] | kRam3Mode
                                                              : record[at + kPartMode] & ~kRam3Mode);
}

std::string_view EffectName(int effect) {
  // The lower bound also catches negative numbers, which would otherwise index before the table.
  return effect > 0 && effect < kEffectCount ? kEffectNames[effect] : kEffectNames[0];
}

SequenceRefs DecodeSequence(std::span<const uint8_t> block, int n) {
  SequenceRefs refs;
  const size_t header = kSequenceHeaderLength * static_cast<size_t>(n);
  const std::vector<uint16_t> chain = WalkChain(block, n);
  // The header fields below are read even when the chain is empty, so callers should look at empty
  // before using the loop.
  refs.empty = chain.empty();
  refs.loopStart = block[header + 4];
  refs.loopEnd = block[header + 5];
  // One byte holds both count and direction: FF means infinite, back and forth; 02 means twice,
  // forward.
  refs.loopCount = block[header + 6] & 0x7F;
  refs.backAndForth = block[header + 6] & 0x80;
  for (uint16_t slot : chain) {
    const size_t at = kStepPoolOffset + kStepLength * slot;
    // The top bit is not part of the wave number and is masked off before the offset below is
    // added.
    int w = ReadU16(block, at + 6) & 0x7FFF;
    // Signed, so a tuning down such as F4, which is -12, is not taken for a large positive one.
    // With a coarse tune of 48, wave 32 becomes 397, the first expansion wave.
    const int coarse = static_cast<int8_t>(block[at + 8]);
    // A coarse tune of 48..96 marks an expansion wave, 365 further on.
    if (coarse >= 48 && coarse <= 96) w += 365;
    refs.waves.push_back(w);
  }
  return refs;
}

std::optional<Model> ModelFromWord(std::string_view word) {
  if (word == "original") return Model::Original;
  if (word == "ex") return Model::Ex;
  if (word == "ad") return Model::Ad;
  return std::nullopt;
}

std::string WaveProblem(const WaveRef& ref, Model model) {
  if (ref.kind == WaveRef::Kind::Unknown) return "no such wave: plays on no model";
  if (ref.kind == WaveRef::Kind::Input && model != Model::Ad) return "analog input (A/D only)";
  if (ref.kind == WaveRef::Kind::ExpansionWave && model == Model::Original) return "expansion wave (EX and A/D only)";
  // The bank matters for sequences alone; for the other kinds the bank byte is carried along but
  // not judged.
  if (ref.kind == WaveRef::Kind::Sequence) return BankProblem(ref.bank, model);
  return "";
}

std::string EffectProblem(int effect, Model model) {
  // 48 is the first effect that needs the extended flag.
  return effect >= 48 && model != Model::Ad ? "effect " + std::to_string(effect) + " (A/D only)" : "";
}

std::string BankProblem(uint8_t bank, Model model) {
  // Tested before the model, because such a byte is wrong on each of the three.
  if (bank > kRam3) return "no such memory bank (byte " + std::to_string(bank) + "): plays on no model";
  return bank == kRam3 && model != Model::Ad ? "RAM3 reference (A/D only)" : "";
}

// A bank problem hides a patch problem, so one reason is given at a time. Negative numbers are not
// tested; DecodePerformance has already dropped those parts.
std::string PatchProblem(uint8_t bank, int patch, Model model) {
  const std::string problem = BankProblem(bank, model);
  if (!problem.empty()) return problem;
  return patch >= kPatchesInBank ? "no such patch (0-34): plays on no model" : "";
}

}  // namespace bw::banks
