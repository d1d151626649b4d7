// Parameter values read from a record, shown, parsed and written back; the derived fields that
// hang on them; steps added to and taken from a wave sequence.
#include "banks/params.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>

#include "banks/params_tables.h"
#include "banks/references.h"
#include "banks/step_pool.h"
#include "banks/sysex.h"
#include "platform/cp437.h"

namespace bw::banks {

namespace {

using D = ParamDisplay;

// Reads parameters out of a sound's stored bytes, turns them into text and back, and writes them
// with the fields derived from them. Parameters describes where each value lies; Decode and Shown
// lead from bytes to text, Parse and Encode from text to bytes. Parse changes nothing, while
// Encode checks the range, writes, and then recomputes what depends on the value. The list for a
// performance depends on its two effects and that for a wave sequence on its chain of steps, so it
// must be fetched again after an effect type is set or a step is inserted or removed.
constexpr size_t kOscillators = 90, kOscillatorLength = 84, kEffects = 16;
// Both count from the start of an oscillator. The byte at 83, its last, holds what a wave number
// has beyond the largest one put in the word at 3.
constexpr size_t kWaveNum = 3, kWaveNumExp = 83;

// Rate_Tab: a 0-99 time as the count of updates its segment lasts.
int RateTab(int r) {
  // The table begins at 81: a time of 80 gives 81 updates, 81 gives 83, and 99 or more gives 700.
  // The result is at least 1, so callers may divide by it.
  static constexpr int kHigh[] = {83, 85, 90, 95, 100, 110, 120, 130, 140, 150, 180, 210, 240, 270, 300, 400, 500, 600, 700};
  if (r < 0) return 1;
  if (r <= 80) return r + 1;
  return kHigh[std::min(r, 99) - 81];
}

// Oscillators 0 to 3 begin at 90, 174, 258 and 342.
size_t OscillatorAt(int k) { return kOscillators + kOscillatorLength * static_cast<size_t>(k); }

// Chunks are listed from the lowest bits of the value up, each one placed above those already
// read; WriteBits must walk them in the same order.
int64_t ReadBits(const std::vector<BitChunk>& chunks, bool isSigned, std::span<const uint8_t> bytes) {
  int64_t v = 0;
  int shift = 0;
  for (const BitChunk& c : chunks) {
    const int w = c.Width();
    v |= static_cast<int64_t>((bytes[c.byte] >> c.lo) & ((1u << w) - 1)) << shift;
    shift += w;
  }
  // Two's complement over the joined width, not over a byte: a 4-bit 13 has its top bit set and
  // becomes 13 - 16 = -3.
  if (isSigned && shift > 0 && (v >> (shift - 1) & 1)) v -= int64_t{1} << shift;
  return v;
}

// Bits outside the chunks are kept, since other parameters share these bytes. Bits of the value
// beyond the chunks are dropped without notice, so the range has to be checked before. Writing -3
// to four bits from bit 2 uses mask 0x3C and stores 0x34 there.
void WriteBits(const std::vector<BitChunk>& chunks, std::span<uint8_t> bytes, int64_t value) {
  uint64_t v = static_cast<uint64_t>(value);
  for (const BitChunk& c : chunks) {
    const int w = c.Width();
    const unsigned mask = ((1u << w) - 1) << c.lo;
    bytes[c.byte] = static_cast<uint8_t>((bytes[c.byte] & ~mask) | ((static_cast<unsigned>(v) << c.lo) & mask));
    v >>= w;
  }
}

// The highest byte goes first.
void WriteU32(std::span<uint8_t> b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Where the sound's name lies in its data.
std::span<uint8_t> NameField(const SoundData& sound) {
  // Sequence names lie together in a table of the block, 8 bytes each, so the name of sequence 3
  // begins 24 bytes into it. The span returned can be written through although the sound is const,
  // and Encode does so.
  if (sound.kind == SoundKind::WaveSequence)
    return sound.bytes.subspan(kSequenceNamesOffset + 8 * static_cast<size_t>(sound.sequence), 8);
  return sound.bytes.subspan(0, 16);
}

std::span<uint8_t> HeaderOf(std::span<uint8_t> block, int n) {
  return block.subspan(kSequenceHeaderLength * static_cast<size_t>(n), kSequenceHeaderLength);
}

// A coarse tune of -24 to 24 stored with 72 added marks an expansion wave: 60 means an expansion
// wave tuned to -12. The tune and the wave number therefore depend on each other's bytes.
bool ExpansionCoarse(int coarse) { return coarse >= 48 && coarse <= 96; }

// The start of the step a step's wave or coarse parameter lies in (its first chunk is the
// wave word's low byte, +7, or the coarse byte, +8).
size_t StepAt(const Param& p) { return p.chunks.front().byte - (p.codec == ParamCodec::StepWave ? 7 : 8); }

// Words folded for comparing: lower case, an underscore read as a blank.
std::string Folded(std::string_view s) {
  std::string out;
  for (char c : s) out += c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Words compared as a person types them: any case, blank or underscore alike.
bool SameWords(std::string_view a, std::string_view b) { return Folded(a) == Folded(b); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::optional<int64_t> Integer(std::string_view s) {
  s = Trim(s);
  // The number parser used below takes a minus but no plus, so the plus is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  if (s.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A slope typed with decimals ("1.5", "-.25"; below 10 either way) in the fiftieths it is
// stored in, rounded half away from zero. Read digit by digit, so no locale and no float
// parser: digits past the ninth decimal cannot move a rounding of fiftieths.
std::optional<int64_t> SlopeFiftieths(std::string_view t) {
  t = Trim(t);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // The digits are gathered as one whole number and scale is the power of ten to divide by: "1.5"
  // is 15 over 10.
  int64_t units = 0, scale = 1;
  bool digits = false, point = false;
  for (const char c : t) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (!point) {
        units = units * 10 + (c - '0');
        // Stopping at 10 keeps units below 10^10 after nine decimals, so the multiplication by 100
        // at the end cannot overflow.
        if (units >= 10) return std::nullopt;
      } else if (scale < 1000000000) {
        units = units * 10 + (c - '0');
        scale *= 10;
      }
    } else {
      return std::nullopt;
    }
  }
  // A lone sign or a lone point is not a number.
  if (!digits) return std::nullopt;
  // Adding scale before the division by 2 * scale rounds halves up, and the sign comes back
  // afterwards. "1.5" gives (1500 + 10) / 20 = 75; "-.25" gives (2500 + 100) / 200 = 13 and so
  // -13.
  const int64_t fiftieths = (units * 100 + scale) / (2 * scale);
  return negative ? -fiftieths : fiftieths;
}

std::string Decimal(int64_t v) { return std::to_string(v); }

// Needs a value from 0 up, because a negative remainder would index before the table. 60 is C4, 0
// is C-1 and 127 is G9.
std::string NoteName(int v) {
  static const char* const kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  return std::string(kNames[v % 12]) + std::to_string(v / 12 - 1);
}

// The wet share comes second: 30 of 100 is "70/30".
std::string Ratio(int wet, int whole) { return std::to_string(whole - wet) + "/" + std::to_string(wet); }

// The top bit of the first effect's code byte holds the routing. It has meaning for a performance
// only, and SetType keeps it when the effect changes.
bool ParallelRouting(const SoundData& sound) { return !(sound.bytes[kEffects] & 0x80); }

// The text of a plain number in the parameter's display (references and names aside).
std::string ShownNumber(const Param& p, int64_t v, const SoundData& sound) {
  if (p.codec == ParamCodec::FxType) return std::string(EffectName(static_cast<int>(v)));
  switch (p.display) {
    case D::Number: return Decimal(v);
    case D::Signed: return v > 0 ? "+" + Decimal(v) : Decimal(v);
    case D::Note: return v >= 0 && v <= 127 ? NoteName(static_cast<int>(v)) : Decimal(v);
    case D::Percent: return Decimal(v) + "%";
    case D::Position: return Decimal(v + 1);
    case D::Slope: {  // v / 50 in hundredths, whatever the locale
      // The sign is printed apart from the digits, as the whole part of a small negative slope is
      // 0 and would lose it: -13 becomes -26 hundredths and then "-0.26".
      const int64_t hundredths = v * 2, whole = (hundredths < 0 ? -hundredths : hundredths);
      char text[32];
      std::snprintf(text, sizeof text, "%s%lld.%02lld", hundredths < 0 ? "-" : "", static_cast<long long>(whole / 100),
                    static_cast<long long>(whole % 100));
      return text;
    }
    case D::Buses: {
      std::string letters;
      // Bit 0 is bus A, so 5 shows as "AC".
      for (int b = 0; b < 4; ++b)
        if (v >> b & 1) letters += static_cast<char>('A' + b);
      return letters.empty() ? "-" : letters;
    }
    case D::Mix100:
      if (v == 0) return "dry";
      if (v == 100) return "wet";
      return v > 0 && v < 100 ? Ratio(static_cast<int>(v), 100) : Decimal(v);
    // The sign stands before the ratio: 3 is "7/3" and -3 is "-7/3".
    case D::SignedMix:
      if (v == 0) return "dry";
      if (v == 10) return "wet";
      if (v == -10) return "-wet";
      if (v > 0 && v < 10) return Ratio(static_cast<int>(v), 10);
      if (v < 0 && v > -10) return "-" + Ratio(static_cast<int>(-v), 10);
      return Decimal(v);
    case D::Balance:
      // The two ends of the balance read differently by routing, so the same stored number needs
      // the performance at hand to be shown or parsed. Values between them take their words from
      // the name table below.
      if (v == 1) return ParallelRouting(sound) ? "left" : "dry";
      if (v == 11) return ParallelRouting(sound) ? "right" : "wet";
      [[fallthrough]];
    case D::Named:
      if (p.names)
        if (auto w = p.names->Word(static_cast<int>(v))) return std::string(*w);
      return Decimal(v);
    case D::Reference:
    case D::Text: break;
  }
  return Decimal(v);
}

const ReferenceNames& NamesOf(const NameSource& source) {
  // One empty object lives for the whole run, so the reference stays valid when the source has no
  // names.
  static const ReferenceNames kNone;
  return source.names ? *source.names : kNone;
}
const Library& LibraryOf(const NameSource& source) {
  static const Library kNone;
  return source.library ? *source.library : kNone;
}

std::optional<uint8_t> BankFromWord(std::string_view w) {
  for (uint8_t b = 0; b < 5; ++b)
    if (SameWords(BankWord(b), w)) return b;
  return std::nullopt;
}

[[noreturn]] void Refuse(const Param& p, const std::string& text) { throw ParamError(p.name + ": " + text); }

// A wave given as "wave 13 Name", "expansion wave 380", "input 1", a wave's name or W.
std::optional<int> ParseWave(std::string_view text, const NameSource& source) {
  // Only the word after the prefix is read as a number; a name behind it is ignored, so "wave 13
  // Tubular" gives 13 + 32 = 45 whatever the name says. Nothing is checked against a range here;
  // Encode does that.
  const std::string lower = Folded(text);
  auto numberAfter = [&](std::string_view prefix) -> std::optional<int64_t> {
    if (lower.rfind(prefix, 0) != 0) return std::nullopt;
    std::string_view rest = std::string_view(lower).substr(prefix.size());
    rest = rest.substr(0, rest.find(' '));
    return Integer(rest);
  };
  // Expansion waves continue the numbering of the plain ones, so both add the same base, while
  // inputs are counted from 1.
  if (auto n = numberAfter("expansion wave ")) return static_cast<int>(*n + kFirstPcm);
  if (auto n = numberAfter("wave ")) return static_cast<int>(*n + kFirstPcm);
  if (auto n = numberAfter("input ")) return static_cast<int>(*n + kFirstInput - 1);
  const std::vector<std::string>& waves = NamesOf(source).waves;
  // Where two waves have the same name, the lower number is taken.
  for (size_t i = 0; i < waves.size(); ++i)
    if (SameWords(waves[i], text)) return static_cast<int>(i) + kFirstPcm;
  return std::nullopt;
}

// "RAM1:seq:5" or "RAM1 5 Name": a bank and a number.
std::optional<std::pair<uint8_t, int>> ParseBankNumber(std::string_view text, SoundKind kind) {
  if (text.find(':') != std::string_view::npos) {
    std::string error;
    std::optional<Slot> slot = ParseSlot(text, error);
    // A typed slot without a bank is refused, because the reference has to store one.
    if (!slot || slot->kind != kind || !slot->bank) return std::nullopt;
    return std::pair<uint8_t, int>{*slot->bank, slot->number};
  }
  const size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::optional<uint8_t> bank = BankFromWord(text.substr(0, space));
  if (!bank) return std::nullopt;
  // Any name after the number is ignored, and unlike the form with colons the number is not range
  // checked here.
  std::string_view rest = Trim(text.substr(space + 1));
  std::optional<int64_t> n = Integer(rest.substr(0, rest.find(' ')));
  if (!n) return std::nullopt;
  return std::pair<uint8_t, int>{*bank, static_cast<int>(*n)};
}

// The shown text only (no raw in brackets), nothing when it is no value of the parameter.
std::optional<ParamValue> ParseShown(const Param& p, std::string_view text, const SoundData& sound,
                                     const NameSource& source) {
  // Starting from the stored value keeps what the text does not mention: a PCM wave typed for an
  // oscillator leaves its bank as it was.
  ParamValue current = Decode(p, sound);
  ParamValue v = current;
  switch (p.codec) {
    case ParamCodec::Name: {
      // Parse has already trimmed the text, so quotes are the way to give a name with blanks at
      // its ends.
      if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
      for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) Refuse(p, "a name holds no control characters");
      v.text = platform::Utf8ToCp437(text);
      // A character the synth has no form for would be written as '?' unasked.
      if (std::count(v.text.begin(), v.text.end(), '?') != std::count(text.begin(), text.end(), '?'))
        Refuse(p, "'" + std::string(text) + "' holds characters a name cannot have");
      return v;
    }
    case ParamCodec::OscWave: {
      if (auto seq = ParseBankNumber(text, SoundKind::WaveSequence)) {
        v.bank = seq->first;
        v.number = seq->second;
        // From 32 on, the same number would be read back as an input or a PCM wave instead of a
        // sequence.
        if (v.number < 0 || v.number >= kFirstPcm) Refuse(p, "wave sequence " + Decimal(v.number) + " is outside 0..31");
        return v;
      }
      if (auto w = ParseWave(text, source)) {
        v.number = *w;
        return v;
      }
      break;
    }
    case ParamCodec::StepWave:
      if (auto w = ParseWave(text, source)) {
        v.number = *w;
        return v;
      }
      break;
    case ParamCodec::PartPatch:
      if (SameWords(text, "none")) {
        v.number = -1;
        return v;
      }
      if (auto patch = ParseBankNumber(text, SoundKind::Patch)) {
        v.bank = patch->first;
        v.number = patch->second;
        return v;
      }
      break;
    default:
      // These displays show the stored number itself, so the integer reading at the end is all
      // they need.
      if (p.display == D::Number || p.display == D::Signed) break;
      // A slope typed with decimals is the shown value: 1.0 is 50.
      if (p.display == D::Slope && text.find('.') != std::string_view::npos) {
        if (std::optional<int64_t> n = SlopeFiftieths(text)) {
          v.number = *n;
          return v;
        }
      }
      // A position is typed as shown, from 1; its stored number only in brackets.
      if (p.display == D::Position) {
        if (std::optional<int64_t> n = Integer(text)) {
          v.number = *n - 1;
          return v;
        }
        return std::nullopt;
      }
      // Each value in the range is shown and compared with the text, so whatever ShownNumber
      // prints can be typed back. Where two values show alike, the lowest one wins.
      for (int64_t n = p.lo; n <= p.hi; ++n) {
        v.number = n;
        if (SameWords(ShownNumber(p, n, sound), text)) return v;
      }
      // A stored value outside the range reads back as shown.
      if (SameWords(ShownNumber(p, current.number, sound), text)) return current;
      v = current;
      break;
  }
  // A bare integer is the stored number. For a slope this matters: "1" is one fiftieth, while
  // "1.0" was taken above as 50.
  if (std::optional<int64_t> n = Integer(text)) {
    v.number = *n;
    return v;
  }
  return std::nullopt;
}

// Which oscillators the structure plays: A; A and C; all four (an unknown structure too, as
// the reference reader reads it).
bool OscillatorPlays(std::span<const uint8_t> record, int k) {
  const uint8_t s = record[86];
  if (s == 0) return k == 0;
  if (s == 1) return k == 0 || k == 2;
  return true;
}

// A mix envelope segment's count (with its copy) from its time, when counts is set, and its
// slopes on the axes asked, from the points either side and the count the time gives.
void RecomputeMixSegment(std::span<uint8_t> r, int segment, bool counts, bool x, bool y) {
  // Segments run from 1 to 4, so both tables are read at segment - 1. A 0 in kCopy means that the
  // fourth count has no copy.
  static constexpr size_t kCount[] = {20, 22, 24, 32}, kCopy[] = {30, 28, 26, 0};
  const int count = RateTab(r[15 + static_cast<size_t>(segment)]);
  if (counts) {
    WriteU16(r, kCount[segment - 1], static_cast<uint16_t>(count));
    if (kCopy[segment - 1] != 0) WriteU16(r, kCopy[segment - 1], static_cast<uint16_t>(count));
  }
  for (int axis = 0; axis < 2; ++axis) {
    // An axis not asked for keeps its stored slopes, even where they differ from what would be
    // computed.
    if ((axis == 0 && !x) || (axis == 1 && !y)) continue;
    const size_t points = axis == 0 ? 66 : 71;
    const int64_t delta = int64_t{r[points + static_cast<size_t>(segment)]} - r[points + static_cast<size_t>(segment) - 1];
    // The slope is the change per update in units of 2^-24. From 0 to 100 with a time of 9, the
    // count is 10 and the slope 100 * 2^24 / 10 = 167772160. A rise of 128 in one update would be
    // 2^31, one more than the field can hold, hence the clamp.
    const int64_t slope = std::clamp<int64_t>(delta * (int64_t{1} << 24) / count, INT32_MIN, INT32_MAX);
    WriteU32(r, (axis == 0 ? 34 : 50) + 4 * static_cast<size_t>(segment - 1), static_cast<uint32_t>(slope));
  }
}

void RecomputeLfoIncrement(std::span<uint8_t> r, int k, int lfo) {
  const size_t o = OscillatorAt(k);
  const size_t at = o + 6 + 9 * static_cast<size_t>(lfo);
  const int64_t amount = r[at + 1], fade = r[at + 3];
  // An amount of 127 stands for the full 0x7FFFFF. Without a fade the increment is the whole
  // amount at once; with one it is divided by the fade's count: amount 127 and fade 9 give 8388607
  // / 10 = 838860.
  const int64_t inc = fade == 0 ? (0x7FFFFF * amount) / 127 : (0x7FFFFF * amount) / (RateTab(static_cast<int>(fade)) * 127);
  WriteU32(r, o + 74 + 4 * static_cast<size_t>(lfo), static_cast<uint32_t>(inc));
}

// Loop link words from the header's loop start and end: FFFE at the start, the start's pool
// index at the end, FFFF elsewhere.
void RewriteLoopLinks(std::span<uint8_t> block, int n) {
  const std::vector<uint16_t> chain = WalkChain(block, n);
  if (chain.empty()) return;
  std::span<uint8_t> header = HeaderOf(block, n);
  // These are positions in the chain, while the link needs a pool index. With a chain of pool
  // steps 7, 9, 12 and a loop from 0 to 2, the words become FFFE, FFFF and 7.
  const size_t start = header[4], end = header[5];
  for (size_t k = 0; k < chain.size(); ++k) {
    // Each step is given a word again, which removes old loop marks. When start and end are the
    // same step the start mark wins, and a start outside the chain leaves no marks.
    uint16_t word = kNoLoopLink;
    if (k == start) word = kLoopStartMark;
    else if (k == end && start < chain.size()) word = chain[start];
    WriteU16(block, kStepPoolOffset + kStepLength * chain[k] + 4, word);
  }
}

void SetType(std::span<uint8_t> r, int slot, int effect) {
  uint8_t& code = r[kEffects + static_cast<size_t>(slot)];
  uint8_t& first = r[kEffects + 5 + 8 * static_cast<size_t>(slot)];
  // Read before the flag can be set below, so that it tells how the other slot is being read now.
  const bool extended = r[kEffects + 1] & 0x80;
  // An effect below 48 is stored as its number plus 2. From 48 on the code is 2, the shared flag
  // is set and the low half of the slot's first byte tells which one: effect 50 stores 3 there.
  // The flag is not cleared again, as the other slot may depend on it.
  int c = effect + 2;
  if (effect >= 48) {
    c = 2;
    // The flag is shared: another slot holding "none" as code 2 over a first byte of 1..8 would
    // turn into an extended effect with it, so that none is written as code 0.
    const int other = 1 - slot;
    uint8_t& otherCode = r[kEffects + static_cast<size_t>(other)];
    const int otherFirst = r[kEffects + 5 + 8 * static_cast<size_t>(other)] & 0x0F;
    if (!extended && (otherCode & 0x3F) == 2 && otherFirst >= 1 && otherFirst <= 8) otherCode &= 0xC0;
    r[kEffects + 1] |= 0x80;
    first = static_cast<uint8_t>((first & 0xF0) | (effect - 47));
  } else if (effect == 0 && extended && (first & 0x0F) >= 1 && (first & 0x0F) <= 8) {
    c = 0;  // code 2 would read the slot's first byte as an extended effect
  }
  // The two top bits belong to routing and the shared flag. For slot 1, code is the very byte the
  // flag was just set in, and reading it only now carries the flag through.
  code = static_cast<uint8_t>((code & 0xC0) | c);
}

}  // namespace

std::optional<std::string_view> ValueNames::Word(int value) const {
  for (const Entry& e : entries)
    if (e.value == value) return e.word();
  return std::nullopt;
}

int Param::Bits() const {
  int bits = 0;
  for (const BitChunk& c : chunks) bits += c.Width();
  return bits;
}

std::vector<Param> Parameters(const SoundData& sound) {
  switch (sound.kind) {
    case SoundKind::Patch: {
      // Patches all have the same parameters, so the list is built once and copied out; the other
      // two kinds depend on the sound's contents.
      static const std::vector<Param> kPatch = tables_detail::PatchParameters();
      return kPatch;
    }
    case SoundKind::Performance: {
      const Effects fx = DecodePerformance(sound.bytes).effects;
      return tables_detail::PerformanceParameters(fx.fx1, fx.fx2);
    }
    case SoundKind::WaveSequence: break;
  }
  return tables_detail::SequenceParameters(sound.sequence, WalkChain(sound.bytes, sound.sequence));
}

std::optional<Param> FindParameter(const SoundData& sound, std::string_view name) {
  // The list is a copy made for this call, so moving the match out of it harms nothing. An empty
  // alias is skipped, or an empty name would match it.
  for (Param& p : Parameters(sound))
    if (p.name == name || (!p.alias.empty() && p.alias == name)) return std::move(p);
  return std::nullopt;
}

bool IsUsed(const Param& param, const SoundData& sound) {
  switch (param.condition) {
    case ParamCondition::Always: return true;
    case ParamCondition::Oscillator: return OscillatorPlays(sound.bytes, param.index);
    // A negative patch number means that the part plays nothing, which Shown gives as "none" for
    // -1.
    case ParamCondition::Part: return static_cast<int8_t>(sound.bytes[38 + 18 * static_cast<size_t>(param.index)]) >= 0;
    case ParamCondition::Effect: {
      const Effects fx = DecodePerformance(sound.bytes).effects;
      // Families are compared rather than effect numbers, so a parameter stays in use when the
      // slot holds a related effect.
      return EffectFamily(param.index == 0 ? fx.fx1 : fx.fx2) == EffectFamily(param.effect);
    }
    case ParamCondition::NotEmpty: return ReadU16(sound.bytes, kSequenceHeaderLength * static_cast<size_t>(sound.sequence)) != 0;
  }
  return true;
}

ParamValue Decode(const Param& p, const SoundData& sound) {
  ParamValue v;
  switch (p.codec) {
    case ParamCodec::Bits: v.number = ReadBits(p.chunks, p.isSigned, sound.bytes); break;
    case ParamCodec::Name: v.text = DisplayName(NameField(sound)); break;
    case ParamCodec::OscWave: {
      const WaveRef ref = OscillatorWave(sound.bytes, p.index);
      v.number = ref.w;
      v.bank = ref.bank;
      break;
    }
    case ParamCodec::PartPatch:
      // The byte is signed: 0xFF is read as -1, no patch.
      v.number = static_cast<int8_t>(sound.bytes[p.chunks.front().byte]);
      v.bank = PartBank(sound.bytes, p.index);
      break;
    case ParamCodec::FxType: {
      const Effects fx = DecodePerformance(sound.bytes).effects;
      v.number = p.index == 0 ? fx.fx1 : fx.fx2;
      break;
    }
    case ParamCodec::StepWave: {
      const size_t s = StepAt(p);
      // The word's top bit is no part of the wave number. 0x8020 gives 32 beside a coarse byte of
      // 0, but 32 + 365 = 397 beside one of 60.
      v.number = (ReadU16(sound.bytes, s + 6) & 0x7FFF) + (ExpansionCoarse(static_cast<int8_t>(sound.bytes[s + 8])) ? 365 : 0);
      break;
    }
    case ParamCodec::StepCoarse: {
      const int c = static_cast<int8_t>(sound.bytes[p.chunks.front().byte]);
      v.number = ExpansionCoarse(c) ? c - 72 : c;
      break;
    }
  }
  return v;
}

std::string Shown(const Param& p, const ParamValue& v, const SoundData& sound, const NameSource& source) {
  switch (p.codec) {
    case ParamCodec::Name: return platform::Cp437ToUtf8(v.text);
    // Sound names in references are the synth's characters, shown as UTF-8 like the name itself.
    case ParamCodec::OscWave:
      return platform::Cp437ToUtf8(WaveRefText(ClassifyWave(static_cast<int>(v.number), static_cast<uint8_t>(v.bank)),
                                               NamesOf(source), LibraryOf(source)));
    case ParamCodec::StepWave:
      // A step stores no bank, so kRom only fills the argument.
      return platform::Cp437ToUtf8(WaveRefText(ClassifyWave(static_cast<int>(v.number), kRom), NamesOf(source), LibraryOf(source)));
    case ParamCodec::PartPatch:
      if (v.number == -1) return "none";
      if (v.number < 0) return Decimal(v.number);
      return platform::Cp437ToUtf8(
          PatchRefText(static_cast<uint8_t>(v.bank), static_cast<int>(v.number), NamesOf(source), LibraryOf(source)));
    default: return ShownNumber(p, v.number, sound);
  }
}

// Gives the number to put in brackets where the shown text does not already say it: the first
// position shows "1" and has 0 beside it. Parse takes both together.
std::optional<std::string> RawBesideShown(const Param& p, const ParamValue& v, const std::string& shown) {
  if (p.codec == ParamCodec::Name || p.display == D::Number || p.display == D::Signed) return std::nullopt;
  if (shown == Decimal(v.number)) return std::nullopt;
  return Decimal(v.number);
}

ParamValue Parse(const Param& p, std::string_view text, const SoundData& sound, const NameSource& source) {
  text = Trim(text);
  std::optional<int64_t> raw;
  // Names are left out because a bracket may be part of one. Elsewhere "1 [0]" splits into the
  // shown "1" and the raw 0; brackets without an integer inside stay in the text.
  if (p.codec != ParamCodec::Name && !text.empty() && text.back() == ']') {
    const size_t open = text.rfind('[');
    if (open != std::string_view::npos) {
      raw = Integer(text.substr(open + 1, text.size() - open - 2));
      if (raw) text = Trim(text.substr(0, open));
    }
  }
  if (text.empty() && !raw && p.codec != ParamCodec::Name) Refuse(p, "no value given");
  std::optional<ParamValue> shown = text.empty() ? std::nullopt : ParseShown(p, text, sound, source);
  if (raw) {
    // Both parts have to agree, so that an edit to just one of them is not lost unnoticed. A shown
    // text that cannot be read is passed over and the raw number decides.
    if (shown && shown->number != *raw)
      Refuse(p, "the shown value '" + std::string(text) + "' and the raw value [" + Decimal(*raw) +
                    "] differ; keep one of them");
    // The shown value is returned rather than the raw number because it may name another bank as
    // well.
    if (shown) return *shown;
    ParamValue v = Decode(p, sound);
    v.number = *raw;
    return v;
  }
  if (!shown) Refuse(p, "'" + std::string(text) + "' is not a value of this parameter");
  return *shown;
}

void Encode(const Param& p, SoundData& sound, const ParamValue& value, bool anyStored) {
  const ParamValue current = Decode(p, sound);
  // Comes before the range check, so a stored value that is out of range can be written back
  // unchanged. It also leaves derived fields alone when nothing changes.
  if (current == value) return;
  std::span<uint8_t> r = sound.bytes;
  if (p.codec == ParamCodec::Name) {
    const size_t width = NameField(sound).size();
    if (!ValidName(value.text, width))
      Refuse(p, "'" + platform::Cp437ToUtf8(value.text) + "' is not a name: at most " + Decimal(static_cast<int64_t>(width - 1)) +
                    " printable ASCII characters");
    WriteName(NameField(sound), value.text);
    return;
  }
  int64_t lo = p.lo, hi = p.hi;
  // With anyStored, the limit is what the bits can hold: 8 bits allow 0 to 255, or -128 to 127
  // when signed. Values of the other codecs keep the declared range, as they are pieced together
  // from several fields.
  if (anyStored && p.codec == ParamCodec::Bits) {
    const int bits = p.Bits();
    lo = p.isSigned ? -(int64_t{1} << (bits - 1)) : 0;
    hi = p.isSigned ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
  }
  if (value.number < lo || value.number > hi) {
    // Positions are counted from 1 in the message too, as the user typed them.
    const int shift = p.display == D::Position ? 1 : 0;
    if (p.hi < p.lo) Refuse(p, "the wave sequence is empty");
    Refuse(p, Decimal(value.number + shift) + " is outside " + Decimal(lo + shift) + ".." + Decimal(hi + shift));
  }
  // A bank is checked only when it changes, so an odd one already stored does not block an edit of
  // the number.
  if (value.bank != current.bank && (value.bank < 0 || value.bank > kRam3)) Refuse(p, "no such bank");
  switch (p.codec) {
    case ParamCodec::Name: break;
    case ParamCodec::Bits: {
      // Has to come first: the recomputing steps below read the new value from the bytes.
      WriteBits(p.chunks, r, value.number);
      // The derived fields that hang on the parameter.
      if (sound.kind == SoundKind::Patch) {
        int a = 0;
        char axis = 0;
        if (std::sscanf(p.name.c_str(), "mix.time.%d", &a) == 1) {
          // A new time changes the segment's count, and both slopes are divided by it.
          RecomputeMixSegment(r, a, true, true, true);
        } else if (std::sscanf(p.name.c_str(), "mix.point.%d.%c", &a, &axis) == 2) {
          // A point ends one segment and begins the next, so point 2 affects segments 2 and 3,
          // while points 0 and 4 touch only one. The times have not changed, so the counts stay.
          for (int segment : {a, a + 1})
            if (segment >= 1 && segment <= 4) RecomputeMixSegment(r, segment, false, axis == 'x', axis == 'y');
        } else if (p.condition == ParamCondition::Oscillator) {
          // Relies on each oscillator parameter's name having at least six characters, as substr
          // throws when the start is past the end.
          const std::string rest = p.name.substr(6);  // after "osc.A."
          for (int lfo = 0; lfo < 2; ++lfo) {
            const std::string prefix = "lfo" + std::to_string(lfo + 1) + ".";
            if (rest == prefix + "amount" || rest == prefix + "fade") RecomputeLfoIncrement(r, p.index, lfo);
          }
        }
      } else if (sound.kind == SoundKind::WaveSequence) {
        // The links repeat the loop positions inside the steps themselves, so they have to follow
        // each change of the header.
        if (p.name == "loop.start" || p.name == "loop.end") RewriteLoopLinks(r, sound.sequence);
        if (p.name == "start.step" || p.name == "start.mod.amount" || p.name.ends_with(".duration") ||
            p.name.ends_with(".crossfade"))
          RecomputeSequenceTimes(r, sound.sequence);
      }
      break;
    }
    case ParamCodec::OscWave: {
      const size_t o = OscillatorAt(p.index);
      if (value.number != current.number) {
        // The word stops at the last number before the expansion waves and the extra byte holds
        // the rest, 1 for the first expansion wave. Both are written each time, or an old rest
        // would stay behind a plain wave.
        const int w = static_cast<int>(value.number);
        WriteU16(r, o + kWaveNum, static_cast<uint16_t>(w >= kFirstExpansion ? kFirstExpansion - 1 : w));
        r[o + kWaveNumExp] = static_cast<uint8_t>(w >= kFirstExpansion ? w - (kFirstExpansion - 1) : 0);
      }
      if (value.bank != current.bank) SetOscillatorBank(r, p.index, static_cast<uint8_t>(value.bank));
      break;
    }
    case ParamCodec::PartPatch: {
      r[p.chunks.front().byte] = static_cast<uint8_t>(static_cast<int8_t>(value.number));
      if (value.bank != current.bank) SetPartBank(r, p.index, static_cast<uint8_t>(value.bank));
      break;
    }
    case ParamCodec::FxType: {
      // Kept for going back: the two effects share a flag, so setting one can alter how the other
      // is read.
      const std::vector<uint8_t> before(r.begin(), r.end());
      const int other = p.index == 0 ? DecodePerformance(r).effects.fx2 : DecodePerformance(r).effects.fx1;
      SetType(r, p.index, static_cast<int>(value.number));
      const Effects now = DecodePerformance(r).effects;
      // Both effects are decoded again and compared. If either is not as wanted, the old bytes are
      // restored before the error is thrown, so a refused change leaves no trace.
      if ((p.index == 0 ? now.fx2 : now.fx1) != other || (p.index == 0 ? now.fx1 : now.fx2) != value.number) {
        std::copy(before.begin(), before.end(), r.begin());
        Refuse(p, "effect " + Decimal(value.number) + " cannot be set without changing the other effect");
      }
      break;
    }
    case ParamCodec::StepWave: {
      const size_t s = StepAt(p);
      const int w = static_cast<int>(value.number);
      const bool expansion = w >= kFirstExpansion;
      const uint16_t word = ReadU16(r, s + 6);
      WriteU16(r, s + 6, static_cast<uint16_t>((word & 0x8000) | (expansion ? w - 365 : w)));
      const int c = static_cast<int8_t>(r[s + 8]);
      // Crossing between plain and expansion waves moves the coarse byte by 72, so the tuning
      // reads the same afterwards: -12 becomes 60, which Decode still gives as -12.
      if (expansion != ExpansionCoarse(c)) r[s + 8] = static_cast<uint8_t>(static_cast<int8_t>(expansion ? c + 72 : c - 72));
      break;
    }
    case ParamCodec::StepCoarse: {
      const size_t at = p.chunks.front().byte;
      // Looked up before the byte is overwritten, because this byte also tells whether the wave is
      // an expansion one; a plain tune written here would change the wave.
      const bool expansion = ExpansionCoarse(static_cast<int8_t>(r[at]));
      r[at] = static_cast<uint8_t>(static_cast<int8_t>(value.number + (expansion ? 72 : 0)));
      break;
    }
  }
}

void RecomputeSequenceTimes(std::span<uint8_t> block, int n) {
  const std::vector<uint16_t> chain = WalkChain(block, n);
  // An empty sequence keeps its stored times.
  if (chain.empty()) return;
  const size_t h = kSequenceHeaderLength * static_cast<size_t>(n);
  const size_t startStep = block[h + 7];
  int64_t start = 0, total = 0;
  for (size_t k = 0; k < chain.size(); ++k) {
    const int64_t duration = ReadU16(block, kStepPoolOffset + kStepLength * chain[k] + 12);
    // Steps before the start step make up the start time; a start step past the end of the chain
    // counts them all.
    if (k < startStep) start += duration;
    total += duration;
  }
  // Only half the last step's crossfade is added to the sum. Durations 24, 24 and 48 with a last
  // crossfade of 10 give 96 + 5 = 101.
  total += ReadU16(block, kStepPoolOffset + kStepLength * chain.back() + 10) / 2;
  const int64_t amount = static_cast<int8_t>(block[h + 9]);
  // The total is capped to its 16-bit field before it is scaled, and the result is held to a
  // signed word. A total of 101 with an amount of 64 gives 6464 / 127 = 50.
  const int64_t dyno = std::clamp<int64_t>(std::min<int64_t>(total, 0xFFFF) * amount / 127, INT16_MIN, INT16_MAX);
  WriteU16(block, h + 10, static_cast<uint16_t>(static_cast<int16_t>(dyno)));
  WriteU16(block, h + 12, static_cast<uint16_t>(std::min<int64_t>(start, 0xFFFF)));
  WriteU16(block, h + 14, static_cast<uint16_t>(std::min<int64_t>(total, 0xFFFF)));
}

namespace {

std::string SequenceWords(int n) { return "wave sequence " + std::to_string(n); }

void Relink(std::span<uint8_t> block, int n, const LooseSequence& seq) {
  const PlaceResult placed = PlaceSequence(block, n, seq);
  if (!placed.placed)
    throw StepPoolFull(SequenceWords(n) + ": the step pool is full (" + std::to_string(placed.needed) + " steps needed, " +
                     std::to_string(placed.free) + " free)");
  // Runs after placing, since the links hold pool indexes that placing may have changed. When the
  // pool is full the throw above comes before links and times are touched.
  RewriteLoopLinks(block, n);
  RecomputeSequenceTimes(block, n);
}

}  // namespace

void InsertStep(std::span<uint8_t> block, int n, int at) {
  // The work is done on a loose copy, and the block is not written before Relink; a refused
  // position leaves it untouched.
  LooseSequence seq = TakeSequence(block, n);
  const int count = static_cast<int>(seq.steps.size());
  if (at < 0 || at > count)
    throw ParamError(SequenceWords(n) + ": step " + std::to_string(at + 1) + " is outside 1.." + std::to_string(count + 1));
  Step step{};
  if (count == 0) {
    // A first step: wave 0 at full level, one beat long, no crossfade; the loop over it alone.
    WriteU16(step, 6, 0x8000 | kFirstPcm);
    WriteU16(step, 12, 24);
    step[14] = 99;
    step[15] = 127;
    // Clears loop start, loop end and start step, which count from 0, while the word at 2 counts
    // steps from 1 and so becomes 1.
    std::fill(seq.header.begin() + 4, seq.header.begin() + 8, 0);
    WriteU16(seq.header, 2, 1);
  } else {
    // A new step is a copy of the one before it, or of the first step when it goes in front.
    step = seq.steps[static_cast<size_t>(at > 0 ? at - 1 : 0)];
    // Positions at or after the new step move on by one.
    for (size_t f : {4, 5, 7})
      if (seq.header[f] >= at && seq.header[f] < count) ++seq.header[f];
    const uint16_t startMod = ReadU16(seq.header, 2);
    // Counted from 1, the new step is at + 1. Inserting at 1 moves a stored 2 to 3 and leaves a 1
    // alone.
    if (startMod >= at + 1) WriteU16(seq.header, 2, static_cast<uint16_t>(startMod + 1));
  }
  // The copied step may carry a loop mark; it is cleared here and Relink sets the links anew.
  WriteU16(step, 4, kNoLoopLink);
  seq.steps.insert(seq.steps.begin() + at, step);
  Relink(block, n, seq);
}

void RemoveStep(std::span<uint8_t> block, int n, int at) {
  LooseSequence seq = TakeSequence(block, n);
  const int count = static_cast<int>(seq.steps.size());
  if (at < 0 || at >= count)
    throw ParamError(SequenceWords(n) + ": step " + std::to_string(at + 1) + " is outside 1.." + std::to_string(count));
  if (count == 1) throw ParamError(SequenceWords(n) + ": its last step cannot be removed");
  seq.steps.erase(seq.steps.begin() + at);
  // Positions after the step move back by one; one that named the old last step names the new last.
  for (size_t f : {4, 5, 7}) {
    int v = seq.header[f];
    // A position that already lay outside the chain is left as stored.
    if (v >= count) continue;
    if (v > at) --v;
    // With four steps, removing step 1 turns a 3 into 2 and lets a 1 name the step that follows.
    // Removing step 3 brings a 3 down to 2, the new last.
    seq.header[f] = static_cast<uint8_t>(std::min(v, count - 2));
  }
  const uint16_t startMod = ReadU16(seq.header, 2);
  if (startMod > at + 1) WriteU16(seq.header, 2, static_cast<uint16_t>(startMod - 1));
  // Unlike the bytes above, this word is always brought inside the chain: with four steps and the
  // last removed, a 4 becomes 3.
  if (ReadU16(seq.header, 2) > count - 1) WriteU16(seq.header, 2, static_cast<uint16_t>(count - 1));
  Relink(block, n, seq);
}

// These are the long words, not the "perf" and "seq" of a typed slot, so the two sets cannot be
// exchanged.
std::string_view ParamKindWord(SoundKind kind) {
  switch (kind) {
    case SoundKind::Patch: return "patch";
    case SoundKind::Performance: return "performance";
    case SoundKind::WaveSequence: break;
  }
  return "wave_sequence";
}

std::optional<SoundKind> ParamKindFromWord(std::string_view word) {
  // Asks ParamKindWord for each kind, so both directions share one set of words. Case has to match
  // exactly.
  for (SoundKind k : {SoundKind::Patch, SoundKind::Performance, SoundKind::WaveSequence})
    if (ParamKindWord(k) == word) return k;
  return std::nullopt;
}

}  // namespace bw::banks
