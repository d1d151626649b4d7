// Every parameter of a patch, performance and wave sequence as data: where its bits lie, its
// range, how it is shown and when it matters; values read from a record, shown, parsed and
// written back into the same bits and no others (pure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "banks/library.h"
#include "banks/names.h"
#include "banks/records.h"

namespace bw::banks {

// A value refused: out of its range, a name no parameter has, text that is no value.
class ParamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A step that does not fit the bank's step pool: the bank's state, not a mistyped value.
class StepPoolFull : public ParamError {
 public:
  using ParamError::ParamError;
};

// How a value is shown (and parsed back besides its raw number).
enum class ParamDisplay {
  Number,     // 42
  Signed,     // +5, -3, 0
  Note,       // C4 = 60
  Percent,    // 50%
  Named,      // a value table's word; values the table lacks shown as numbers
  Position,   // a 0-based position shown 1-based
  Slope,      // value / 50 with two decimals: 50 = 1.00
  Buses,      // bits 0-3 as the letters A-D, "-" for none
  Mix100,     // 0 dry, 100 wet, else (100-v)/v
  SignedMix,  // -10..10: dry at 0, wet at 10, negative an inverted wet
  Balance,    // mix 3 and 4 levels: off, dry or left, 9/1 .. 1/9, wet or right, by the routing
  Reference,  // a wave, wave sequence or patch reference
  Text,       // a sound's name
};

// How the value is kept in the record: plain bit chunks, or a field that needs its own rule.
enum class ParamCodec {
  Bits,
  Name,       // the sound's name
  OscWave,    // Wave_Num + Wave_Num_Exp with Wave_Bank (RAM3 through Bank_Exp)
  PartPatch,  // bank and patch of a part (RAM3 through the mode byte); -1 unused
  FxType,     // effect number 0-55 from the code byte, the extended flag and the slot's first byte
  StepWave,   // W of a step, the expansion mark carried in its coarse byte
  StepCoarse, // coarse tune of a step without the expansion mark
};

// When a parameter matters.
enum class ParamCondition {
  Always,
  Oscillator,     // the structure plays oscillator `index`
  Part,           // part `index` plays a patch
  Effect,         // effect slot `index` holds an effect of the family `effect` belongs to
  NotEmpty,       // the wave sequence has steps
};

// Bits hi..lo of byte `byte` of the data (patch or performance record, or the whole wave
// sequence block), least significant chunk first.
struct BitChunk {
  size_t byte = 0;
  uint8_t hi = 7, lo = 0;
  int Width() const { return hi - lo + 1; }
};

struct ValueNames {
  // A value and its word, held in the entry itself: a table of them is a constant with no
  // pointers in it, so starting the program has nothing in it to relocate.
  struct Entry {
    int value = 0;
    char text[24] = {};  // the word, padded with NULs

    constexpr Entry() = default;
    // A word too long for the entry makes a constant table fail to compile.
    constexpr Entry(int v, std::string_view w) : value(v) {
      if (w.size() >= sizeof text) throw std::length_error("a value's word is too long for its table");
      for (size_t i = 0; i < w.size(); ++i) text[i] = w[i];
    }
    constexpr std::string_view word() const { return text; }
  };
  std::span<const Entry> entries;  // a constant table of the program
  std::optional<std::string_view> Word(int value) const;
};

// One parameter of one record.
struct Param {
  std::string name;   // osc.A.filter.cutoff
  std::string alias;  // another name it is found by: an effect parameter with its words in brackets
  std::string group;  // "Oscillator A filter"
  ParamCodec codec = ParamCodec::Bits;
  std::vector<BitChunk> chunks;  // Bits, and the main field of the others
  bool isSigned = false;
  int lo = 0, hi = 0;
  ParamDisplay display = ParamDisplay::Number;
  const ValueNames* names = nullptr;
  ParamCondition condition = ParamCondition::Always;
  int index = 0;    // oscillator 0-3, a performance's part 0-7, effect slot 0-1, step position 0..
  int effect = -1;  // the effect whose map an effect parameter comes from
  size_t Offset() const { return chunks.empty() ? 0 : chunks.front().byte; }  // of the least significant chunk
  int Bits() const;
};

// A patch or performance record, or a wave sequence block with the sequence's number.
struct SoundData {
  SoundKind kind = SoundKind::Patch;
  std::span<uint8_t> bytes;
  int sequence = 0;
};

// A parameter's value: the number as stored (signed where the field is), with the bank of a
// reference; the text of a name.
struct ParamValue {
  int64_t number = 0;
  int bank = -1;
  std::string text;
  bool operator==(const ParamValue&) const = default;
};

// Where names for references come from: the names data file and the banks of the same file.
struct NameSource {
  const ReferenceNames* names = nullptr;
  const Library* library = nullptr;
};

// Every parameter of the record, in table order and grouped: the oscillators' and parts' whether
// they play or not, the effects' those of the effect in use (the bytes have no other reading),
// a sequence's steps in play order.
std::vector<Param> Parameters(const SoundData& sound);
// By name or alias ("fx.1.speed_mod_source" or "fx.1.speed_mod_source_switches_slow_fast").
std::optional<Param> FindParameter(const SoundData& sound, std::string_view name);
bool IsUsed(const Param& param, const SoundData& sound);

// The parameters of an effect in slot 0 or 1 (performance record offsets), empty for none.
std::vector<Param> EffectParameters(int effect, int slot);
int EffectFamily(int effect);  // 1..27 as the parameter maps number them, 0 for none

ParamValue Decode(const Param& param, const SoundData& sound);
// The value as shown: "C#4", "lfo1", "RAM1 12 Easy Riser", "+5".
std::string Shown(const Param& param, const ParamValue& value, const SoundData& sound, const NameSource& source);
// The raw number where it reads differently from the shown text; nothing where they agree.
std::optional<std::string> RawBesideShown(const Param& param, const ParamValue& value, const std::string& shown);
// Shown text or the raw number, or "SHOWN [RAW]" as a listing writes them (the two must agree).
// ParamError with "NAME: ..." when the text is neither.
ParamValue Parse(const Param& param, std::string_view text, const SoundData& sound, const NameSource& source);
// Writes the value into the parameter's bits and only those, with the derived fields that hang
// on it; nothing when it equals the stored value. ParamError "NAME: V is outside LO..HI" when
// out of range (never clamped).
// With anyStored, a plain field takes any value its bits can hold: real banks hold some outside
// the panel's ranges, and a text exported from one carries them.
void Encode(const Param& param, SoundData& sound, const ParamValue& value, bool anyStored = false);

// A step of a wave sequence added before position `at` (0-based; the count adds one at the end)
// as a copy of its neighbour, or removed. The bank's step pool is relinked; loop and start
// positions move with the steps; derived times recomputed. ParamError when the pool is full, the
// position is outside the chain, or the last step would go.
void InsertStep(std::span<uint8_t> block, int sequence, int at);
void RemoveStep(std::span<uint8_t> block, int sequence, int at);

// Stores the derived fields again from the parameters: sequence start, total time and dyno mod.
void RecomputeSequenceTimes(std::span<uint8_t> block, int sequence);

// "patch", "performance", "wave_sequence": the word of export files and JSON.
std::string_view ParamKindWord(SoundKind kind);
std::optional<SoundKind> ParamKindFromWord(std::string_view word);

}  // namespace bw::banks
