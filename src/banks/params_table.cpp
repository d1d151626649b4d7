// The parameter tables: every field of the patch, performance and wave sequence records with
// its bits, range, display and condition, and the bit maps of the effect families.
#include <array>
#include <cctype>
#include <cstdio>

#include "banks/params.h"
#include "banks/params_tables.h"
#include "banks/step_pool.h"

namespace bw::banks {

using D = ParamDisplay;

namespace {

// Byte offsets within the packed records. Oscillator k starts at 90 + 84 * k, so D starts at 342
// and its block ends before byte 426. Performance part p, counted from 0, starts at 37 + 18 * p,
// so the eighth ends before byte 181.
constexpr size_t kOscillators = 90, kOscillatorLength = 84, kParts = 37, kPartLength = 18;
// The effect area is five shared bytes followed by two slots of eight: 16 + 5 + 2 * 8 = 37, which
// is exactly kParts. Changing one of these sizes moves the part blocks too.
constexpr size_t kEffects = 16;

// A plain field: bits hi..lo of one byte.
BitChunk B(size_t byte, uint8_t hi = 7, uint8_t lo = 0) { return {byte, hi, lo}; }

// Appends to a vector it doesn't own, which must outlive it, and stamps each entry with the
// current group. Callers change group between runs of fields. The Param references it hands back
// point into that vector, so finish with one before the next append, which may reallocate the
// storage.
struct Builder {
  std::vector<Param>& out;
  std::string group;
  // The other helpers all end here. The chunks go from least to most significant, and codec,
  // condition and index keep the defaults of Param until the caller sets them through the returned
  // reference. The names table is kept as a pointer, so it must live as long as the entry.
  Param& Add(std::string name, std::vector<BitChunk> chunks, bool isSigned, int lo, int hi, D display = D::Number,
             const ValueNames* names = nullptr) {
    Param p;
    p.name = std::move(name);
    p.group = group;
    p.chunks = std::move(chunks);
    p.isSigned = isSigned;
    p.lo = lo;
    p.hi = hi;
    p.display = display;
    p.names = names;
    out.push_back(std::move(p));
    return out.back();
  }
  // One whole byte read without a sign. A field that stores -1 for "off" or "none" has to go
  // through S8 instead.
  Param& U8(std::string name, size_t at, int lo, int hi, D display = D::Number, const ValueNames* names = nullptr) {
    return Add(std::move(name), {B(at)}, false, lo, hi, display, names);
  }
  // The default range leaves out -128, which keeps amounts symmetric around zero. Callers with a
  // named or purely positive value pass their own range and display.
  Param& S8(std::string name, size_t at, int lo = -127, int hi = 127, D display = D::Signed,
            const ValueNames* names = nullptr) {
    return Add(std::move(name), {B(at)}, true, lo, hi, display, names);
  }
  // The byte at the higher address comes first because chunks run from the least significant up,
  // so the record holds the high byte first. A delay of 9999 is 0x270F: 0x27 at `at` and 0x0F at
  // `at + 1`.
  Param& U16(std::string name, size_t at, int lo, int hi) { return Add(std::move(name), {B(at + 1), B(at)}, false, lo, hi); }
};

// "b0[3:0] b6[7:5] b3.7": chunks of an effect slot, least significant first.
std::vector<BitChunk> Chunks(std::string_view text, size_t base) {
  // With base 21, "b0[3:0] b6[7:5]" gives {21, 3, 0} and {27, 7, 5}, a seven-bit value. A value of
  // 100, binary 110 0100, then keeps 4 in the low nibble of byte 21 and 6 in the top three bits of
  // byte 27.
  std::vector<BitChunk> out;
  size_t i = 0;
  // Reads decimal digits at i and leaves i on the first character after them. The position is
  // shared with the loop below by reference. With no digit there it yields 0 and doesn't move.
  auto number = [&] {
    int v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) v = v * 10 + (text[i++] - '0');
    return v;
  };
  while (i < text.size()) {
    // Whatever isn't the start of a chunk is skipped, which is how the spaces between chunks are
    // passed over.
    if (text[i] != 'b') {
      ++i;
      continue;
    }
    ++i;
    // Byte numbers in the text count from the start of the slot; adding base turns them into
    // offsets in the record, so one map serves both slots.
    const size_t byte = base + static_cast<size_t>(number());
    if (i < text.size() && text[i] == '[') {
      ++i;
      const int hi = number();
      // The colon and the closing bracket are stepped over without being looked at, so a range
      // must be written exactly as b, byte, [hi:lo], with the high bit first.
      ++i;  // ':'
      const int lo = number();
      ++i;  // ']'
      out.push_back({byte, static_cast<uint8_t>(hi), static_cast<uint8_t>(lo)});
    } else if (i < text.size() && text[i] == '.') {
      ++i;
      const int bit = number();
      // A single bit is a chunk whose high and low ends are the same.
      out.push_back({byte, static_cast<uint8_t>(bit), static_cast<uint8_t>(bit)});
    } else {
      // A byte number with neither a bracket nor a dot after it stands for all eight bits.
      out.push_back({byte, 7, 0});
    }
  }
  return out;
}

// "dry/wet mod source" -> "dry_wet_mod_source"; "speed mod source (switches)" -> "speed_mod_source",
// or with its bracketed words kept, "speed_mod_source_switches".
std::string ParamWord(std::string_view text, bool bracketed = false) {
  // The cut is made at the first " (", space included, so a bracket glued to a word would not be
  // cut. "dry/wet A (left)" becomes "dry_wet_a", or "dry_wet_a_left" with the brackets kept.
  if (size_t paren = text.find(" ("); paren != std::string_view::npos && !bracketed) text = text.substr(0, paren);
  std::string out;
  // Remembers that separators were passed. The underscore is written when the next letter or digit
  // arrives, so a run such as " (" gives a single one, and none appears at the start or end of the
  // word.
  bool gap = false;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !out.empty()) out += '_';
      gap = false;
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      gap = true;
    }
  }
  return out;
}

// Indexed by the oscillator number, so k must be 0 to 3 in AddOscillator.
const char* const kOscLetters[] = {"A", "B", "C", "D"};

// Adds the fields of one 84-byte oscillator block, with offsets relative to o. The order of the
// calls is the order in the table, and each change of b.group starts a new heading. The group is
// left at the macros when it returns, so a caller adding more fields must set its own.
void AddOscillator(Builder& b, int k) {
  const size_t o = kOscillators + kOscillatorLength * static_cast<size_t>(k);
  const std::string p = std::string("osc.") + kOscLetters[k] + ".";
  const std::string title = std::string("Oscillator ") + kOscLetters[k];
  // Ties a field to oscillator k. Each field added in this function goes through it; one added
  // without it would keep the default condition and index.
  auto tag = [&](Param& param) {
    param.condition = ParamCondition::Oscillator;
    param.index = k;
  };
  b.group = title;
  // A 16-bit number with its high byte at o + 3 and low byte at o + 4. The codec is set through
  // the reference before the next field is added, since that append may move the entry.
  Param& wave = b.Add(p + "wave", {B(o + 4), B(o + 3)}, false, 0, kLastReference, D::Reference);
  wave.codec = ParamCodec::OscWave;
  tag(wave);
  tag(b.S8(p + "coarse", o + 0, -24, 24));
  tag(b.S8(p + "fine", o + 1, -99, 99));
  tag(b.S8(p + "slope", o + 5, -100, 100, D::Slope));
  // Read as a signed byte although the range starts at 0. The display is passed explicitly because
  // S8 would otherwise show it as a signed amount.
  tag(b.S8(p + "level", o + 73, 0, 99, D::Number));
  // The field owns just the low nibble of this byte, and 0 to 15 covers each pattern it can hold.
  // The chunk leaves the upper four bits out, so they aren't part of the value.
  tag(b.Add(p + "bus", {B(o + 82, 3, 0)}, false, 0, 15, D::Buses));

  b.group = title + " pitch";
  // The range starts at -1, stored as 0xFF, so the byte must be read with its sign; as an unsigned
  // byte it would come out as 255.
  tag(b.S8(p + "pitch.bend", o + 47, -1, 12, D::Named, &tables::kBendRange));
  tag(b.S8(p + "pitch.mod.1.source", o + 48, 0, 12, D::Named, &tables::kModSources));
  tag(b.S8(p + "pitch.mod.1.amount", o + 49));
  tag(b.S8(p + "pitch.mod.2.source", o + 50, 0, 12, D::Named, &tables::kModSources));
  tag(b.S8(p + "pitch.mod.2.amount", o + 51));
  tag(b.S8(p + "pitch.ramp.amount", o + 70));
  tag(b.U8(p + "pitch.ramp.time", o + 71, 0, 100, D::Named, &tables::kRampTime));
  tag(b.S8(p + "pitch.ramp.velocity", o + 72));

  b.group = title + " filter";
  tag(b.U8(p + "filter.cutoff", o + 66, 0, 99));
  tag(b.S8(p + "filter.tracking", o + 52));
  tag(b.U8(p + "filter.exciter", o + 67, 0, 99));
  tag(b.S8(p + "filter.mod.1.source", o + 53, 0, 12, D::Named, &tables::kModSources));
  tag(b.S8(p + "filter.mod.1.amount", o + 54));
  tag(b.S8(p + "filter.mod.2.source", o + 55, 0, 12, D::Named, &tables::kModSources));
  tag(b.S8(p + "filter.mod.2.amount", o + 56));

  b.group = title + " envelope 1";
  // Times are numbered from 1, so they fall on o + 24 to o + 27, and the levels, numbered from 0,
  // on o + 28 to o + 32. The velocity byte follows at o + 33.
  for (int i = 1; i <= 4; ++i) tag(b.U8(p + "env1.time." + std::to_string(i), o + 23 + static_cast<size_t>(i), 0, 99));
  for (int i = 0; i <= 4; ++i) tag(b.U8(p + "env1.level." + std::to_string(i), o + 28 + static_cast<size_t>(i), 0, 99));
  tag(b.S8(p + "env1.velocity", o + 33));
  tag(b.S8(p + "env1.velocity_attack", o + 68));
  tag(b.S8(p + "env1.keyboard_time", o + 69));

  b.group = title + " amplifier";
  // Here the times take o + 34 to o + 37 and the levels o + 38 to o + 41. Unlike envelope 1 the
  // levels stop at 3: the next byte, o + 42, already belongs to the pitch macro.
  for (int i = 1; i <= 4; ++i) tag(b.U8(p + "amp.time." + std::to_string(i), o + 33 + static_cast<size_t>(i), 0, 99));
  for (int i = 0; i <= 3; ++i) tag(b.U8(p + "amp.level." + std::to_string(i), o + 38 + static_cast<size_t>(i), 0, 99));
  tag(b.S8(p + "amp.velocity", o + 57));
  tag(b.S8(p + "amp.velocity_attack", o + 58));
  tag(b.S8(p + "amp.keyboard_decay", o + 59));
  tag(b.S8(p + "amp.mod.1.source", o + 60, 0, 12, D::Named, &tables::kModSources));
  tag(b.S8(p + "amp.mod.1.amount", o + 61));
  tag(b.S8(p + "amp.mod.2.source", o + 62, 0, 12, D::Named, &tables::kModSources));
  tag(b.S8(p + "amp.mod.2.amount", o + 63));
  tag(b.S8(p + "pan.keyboard", o + 64));
  tag(b.S8(p + "pan.velocity", o + 65));

  b.group = title + " LFOs";
  // Each LFO takes nine bytes: the first o + 6 to o + 14, the second o + 15 to o + 23, ending just
  // before the envelope 1 times.
  for (int l = 0; l < 2; ++l) {
    const size_t at = o + 6 + 9 * static_cast<size_t>(l);
    const std::string q = p + "lfo" + std::to_string(l + 1) + ".";
    tag(b.U8(q + "rate", at + 0, 0, 99));
    tag(b.U8(q + "amount", at + 1, 0, 127));
    tag(b.U8(q + "delay", at + 2, 0, 99));
    tag(b.U8(q + "fade", at + 3, 0, 99));
    // Shape and sync share one byte: bits 6 to 0 hold the shape and bit 7 the sync switch. A
    // stored 0x82 is shape 2 with sync on.
    tag(b.Add(q + "shape", {B(at + 4, 6, 0)}, false, 0, 4, D::Named, &tables::kLfoShapes));
    tag(b.Add(q + "sync", {B(at + 4, 7, 7)}, false, 0, 1, D::Named, &tables::kOffOn));
    tag(b.S8(q + "rate_mod.source", at + 5, 0, 12, D::Named, &tables::kModSources));
    tag(b.S8(q + "rate_mod.amount", at + 6));
    tag(b.S8(q + "depth_mod.source", at + 7, 0, 12, D::Named, &tables::kModSources));
    tag(b.S8(q + "depth_mod.amount", at + 8));
  }

  b.group = title + " macros";
  // The macro fields accept -1 besides the table entries from 0 up, hence the signed read. Their
  // upper limits differ because each is bound to the size of its own choice list.
  tag(b.S8(p + "macro.pitch", o + 42, -1, 7, D::Named, &tables::kPitchMacros));
  tag(b.S8(p + "macro.filter", o + 43, -1, 4, D::Named, &tables::kFilterMacros));
  tag(b.S8(p + "macro.amp", o + 44, -1, 11, D::Named, &tables::kEnvelopeMacros));
  tag(b.S8(p + "macro.pan", o + 45, -1, 4, D::Named, &tables::kPanMacros));
  tag(b.S8(p + "macro.env1", o + 46, -1, 11, D::Named, &tables::kEnvelopeMacros));
}

std::vector<Param> PatchTable() {
  std::vector<Param> out;
  Builder b{out, "Patch"};
  // Text has no numeric range, so lo and hi are both 0 and the chunk gives just the byte where the
  // name begins. The Name codec sets it apart from the plain numeric fields.
  Param& name = b.Add("name", {B(0)}, false, 0, 0, D::Text);
  name.codec = ParamCodec::Name;
  b.U8("structure", 86, 0, 2, D::Named, &tables::kStructures);
  b.U8("hard_sync", 87, 0, 1, D::Named, &tables::kOffOn);
  b.group = "Mix and vector";
  // Numbered from 1, so the four times lie at bytes 16 to 19. The five points below are numbered
  // from 0, with x at 66 to 70 and y at 71 to 75.
  for (int i = 1; i <= 4; ++i) b.U8("mix.time." + std::to_string(i), 15 + static_cast<size_t>(i), 0, 99);
  for (int i = 0; i <= 4; ++i) b.U8("mix.point." + std::to_string(i) + ".x", 66 + static_cast<size_t>(i), 0, 255);
  for (int i = 0; i <= 4; ++i) b.U8("mix.point." + std::to_string(i) + ".y", 71 + static_cast<size_t>(i), 0, 255);
  b.U8("mix.repeats", 76, 0, 127, D::Named, &tables::kRepeats);
  b.U8("mix.loop", 77, 0, 6, D::Named, &tables::kMixLoops);
  for (int axis = 0; axis < 2; ++axis) {
    const std::string a = axis == 0 ? "mix.x.mod." : "mix.y.mod.";
    for (int m = 0; m < 2; ++m) {
      // Source and amount sit side by side, two pairs per axis: x at 78 and 80, y at 82 and 84.
      // The last amount is byte 85, right before the structure byte.
      const size_t at = 78 + 4 * static_cast<size_t>(axis) + 2 * static_cast<size_t>(m);
      b.U8(a + std::to_string(m + 1) + ".source", at, 0, 12, D::Named, &tables::kModSources);
      b.S8(a + std::to_string(m + 1) + ".amount", at + 1);
    }
  }
  // The oscillators come last, after the fields shared by the whole patch, and in the order A to
  // D.
  for (int k = 0; k < 4; ++k) AddOscillator(b, k);
  return out;
}

// Adds the fields of one 18-byte part block. Parts are counted from 0 in the offset and in index,
// but from 1 in the name and the group, so part 0 is "part.1.".
void AddPart(Builder& b, int part) {
  const size_t o = kParts + kPartLength * static_cast<size_t>(part);
  const std::string p = "part." + std::to_string(part + 1) + ".";
  b.group = "Part " + std::to_string(part + 1);
  // -1 is a legal value beside the patch numbers, so the byte is read as signed. This entry gets
  // its index here because the loop at the end of the function starts after it.
  Param& patch = b.S8(p + "patch", o + 1, -1, kPatchCount - 1, D::Reference);
  patch.codec = ParamCodec::PartPatch;
  patch.index = part;
  // Marks where the conditional fields begin. It must be taken after the patch field is added and
  // before the level, or the wrong entries get the condition.
  const size_t first = b.out.size();
  b.U8(p + "level", o + 2, 0, 99);
  b.S8(p + "bus", o + 3, 0, 105, D::Named, &tables::kPartBuses);
  // Three two-bit fields share this byte: play in bits 5 and 4, voice in 3 and 2, priority in 1
  // and 0. A byte of 0x15 is 1 for each of them. Play and voice have no value 0, while priority
  // does.
  b.Add(p + "play", {B(o + 4, 5, 4)}, false, 1, 3, D::Named, &tables::kPlayModes);
  b.Add(p + "voice", {B(o + 4, 3, 2)}, false, 1, 3, D::Named, &tables::kVoiceModes);
  b.Add(p + "priority", {B(o + 4, 1, 0)}, false, 0, 2, D::Named, &tables::kPriorities);
  b.U8(p + "key.low", o + 5, 0, 127, D::Note);
  b.U8(p + "key.high", o + 6, 0, 127, D::Note);
  b.U8(p + "velocity.low", o + 7, 1, 127);
  b.U8(p + "velocity.high", o + 8, 1, 127);
  b.S8(p + "transpose", o + 9, -24, 24);
  b.S8(p + "detune", o + 10, -49, 49);
  b.U8(p + "tuning.table", o + 11, 0, 15, D::Named, &tables::kTuningTables);
  b.U8(p + "tuning.key", o + 12, 0, 11, D::Named, &tables::kKeys);
  b.U8(p + "midi.channel", o + 13, 0, 15, D::Position);
  b.S8(p + "midi.program", o + 14, -1, 127, D::Named, &tables::kProgramOff);
  b.S8(p + "sustain", o + 15, 0, 1, D::Named, &tables::kOffOn);
  // Fills o + 16 and o + 17, the last two bytes of the 18-byte block.
  b.U16(p + "delay", o + 16, 0, 9999);
  // The part's settings matter when it plays a patch; the patch itself always shows.
  for (size_t i = first; i < b.out.size(); ++i) {
    // Done by position once everything is added, because references kept from the earlier calls
    // could have been left dangling as the vector grew.
    b.out[i].condition = ParamCondition::Part;
    b.out[i].index = part;
  }
}

// The head of a performance: name, routing, the two effect types and the mix 3 / mix 4 fields.
std::vector<Param> PerformanceHead() {
  std::vector<Param> out;
  Builder b{out, "Performance"};
  Param& name = b.Add("name", {B(0)}, false, 0, 0, D::Text);
  name.codec = ParamCodec::Name;
  b.group = "Effects";
  // The first two effect bytes are shared. Byte 16 holds the routing in bit 7, the top bit of the
  // mix 3 amount in bit 6 and the first effect type in bits 5 to 0. Byte 17 likewise holds the mix
  // 4 bit and the second type.
  b.Add("fx.routing", {B(kEffects, 7, 7)}, false, 0, 1, D::Named, &tables::kRoutings);
  for (int slot = 0; slot < 2; ++slot) {
    Param& type = b.Add("fx." + std::to_string(slot + 1) + ".type", {B(kEffects + static_cast<size_t>(slot), 5, 0)},
                        false, 0, 55, D::Named);  // shown by the effect's name
    // The type fields carry the slot as their index. The range 0 to 55 matches the 56 entries in
    // EffectFamily, though six bits could hold up to 63.
    type.codec = ParamCodec::FxType;
    type.index = slot;
  }
  for (int m = 0; m < 2; ++m) {
    const std::string p = m == 0 ? "mix3." : "mix4.";
    // Mix 3 and mix 4 share bytes 18, 19 and 20: mix 3 has the low nibble of each and mix 4 the
    // high nibble.
    const uint8_t hi = m == 0 ? 3 : 7, lo = m == 0 ? 0 : 4;
    b.Add(p + "level", {B(kEffects + 2, hi, lo)}, false, 0, 11, D::Balance, &tables::kMix11);
    b.Add(p + "mod.source", {B(kEffects + 3, hi, lo)}, false, 0, 14, D::Named, &tables::kEffectSources);
    // -15 to 15 needs five bits, one more than the nibble offers. The fifth and most significant
    // is bit 6 of byte 16 for mix 3 and of byte 17 for mix 4, beside the effect types.
    b.Add(p + "mod.amount", {B(kEffects + 4, hi, lo), B(kEffects + static_cast<size_t>(m), 6, 6)}, true, -15, 15,
          D::Signed);
  }
  return out;
}

// One effect parameter: its words as the maps name it, bits, range and display.
struct FxParam {
  // Also the source of the parameter's name: ParamWord turns it into the last part of "fx.1...",
  // so rewording a row renames the parameter.
  const char* words;
  // Bit positions in the notation read by Chunks, with bytes 0 to 7 counted from the start of the
  // effect's own slot.
  const char* bits;
  bool isSigned;
  int lo, hi;
  D display = D::Number;
  // Left null for plain numbers. Otherwise it points to a shared table and is copied as a pointer
  // into each Param built from the row.
  const ValueNames* names = nullptr;
};

const ValueNames* const kSrc = &tables::kEffectSources;
const ValueNames* const kRate = &tables::kLfoRates;
const ValueNames* const kMix11 = &tables::kMix11;
// Short values for isSigned that keep the rows of the maps narrow: U for unsigned, S for signed.
constexpr bool U = false, S = true;

// Returns the bit map of a family, by its position in the array. Entries 0 and 2 are empty: 0
// means no effect, and family 2 borrows the map of family 1 in EffectParameters. The number isn't
// checked, so it must be 0 to 27.
const std::vector<FxParam>& Family(int family) {
  // Built once, on the first call, and kept for the life of the program, so the returned reference
  // stays valid. High bits of a value often sit in spare bits of other bytes: the delay of family
  // 27 is "b5[7:0] b6.7 b7.7", so 1000, or 0x3E8, puts 0xE8 in byte 5 and sets bit 7 of bytes 6
  // and 7.
  static const std::array<std::vector<FxParam>, 28> kFamilies = {{
      {},
      // 1 reverb (2: large hall, pre-delay limit 190)
      {{"dry/wet", "b0[3:0] b6[7:5]", U, 0, 100, D::Mix100},
       {"dry/wet mod source", "b0[7:4]", U, 0, 14, D::Named, kSrc},
       {"dry/wet mod amount", "b1[3:0] b3.7", S, -15, 15, D::Signed},
       {"pre-delay", "b2[7:0] b7.5", U, 0, 400},
       {"early-reflection level", "b5[7:4]", U, 0, 10},
       {"decay time", "b4[6:0]", U, 0, 99},
       {"high-frequency damping", "b3[6:0]", U, 0, 99},
       {"EQ low", "b6[4:0]", S, -12, 12, D::Signed},
       {"EQ high", "b7[4:0]", S, -12, 12, D::Signed}},
      {},
      // 3 early reflections
      {{"dry/wet", "b0[6:0]", U, 0, 100, D::Mix100},
       {"dry/wet mod source", "b1[3:0]", U, 0, 14, D::Named, kSrc},
       {"dry/wet mod amount", "b2[4:0]", S, -15, 15, D::Signed},
       {"pre-delay", "b3[7:0]", U, 0, 200},
       {"decay time", "b4[7:0]", U, 1, 80},
       {"EQ low", "b5[4:0]", S, -12, 12, D::Signed},
       {"EQ high", "b6[4:0]", S, -12, 12, D::Signed}},
      // 4 gated / reverse gated reverb
      {{"dry/wet", "b0[6:0]", U, 0, 100, D::Mix100},
       {"gate hold time", "b1[6:0]", U, 1, 80},
       {"gate key source", "b2[3:0]", U, 0, 14, D::Named, kSrc},
       {"gate threshold", "b3[7:0]", U, 0, 100},
       {"pre-delay", "b4[7:0]", U, 0, 200},
       {"decay time", "b5[7:0]", U, 1, 80}},
      // 5 stereo / ping-pong delay
      {{"dry/wet", "b0[3:0] b7[4:2]", U, 0, 100, D::Mix100},
       {"dry/wet mod source", "b0[7:4]", U, 0, 14, D::Named, kSrc},
       {"dry/wet mod amount", "b3[7:6] b5[2:0]", S, -15, 15, D::Signed},
       {"delay-time mod source", "b1[7:4]", U, 0, 14, D::Named, kSrc},
       {"delay-time mod amount", "b2[7:0]", S, -15, 15, D::Signed},
       {"delay time", "b6[7:0] b7[1:0]", U, 0, 500},
       {"delay factor", "b3[5:0]", U, 0, 42, D::Named, &tables::kDelayFactors},
       {"input-level mod source", "b1[3:0]", U, 0, 14, D::Named, kSrc},
       {"input-level mod amount", "b5[7:3]", S, -15, 15, D::Signed},
       {"feedback", "b4[7:0]", S, -100, 100, D::Signed}},
      // 6 dual mono delay
      {{"dry/wet A (left)", "b0[3:0]", U, 0, 11, D::Named, kMix11},
       {"delay A", "b1[7:0] b2[1:0]", U, 0, 500},
       {"feedback A", "b3[7:0]", S, -100, 100, D::Signed},
       {"dry/wet B (right)", "b4[3:0]", U, 0, 11, D::Named, kMix11},
       {"delay B", "b5[7:0] b6[1:0]", U, 0, 500},
       {"feedback B", "b7[7:0]", S, -100, 100, D::Signed}},
      // 7 multi-tap delay
      {{"dry/wet", "b0[3:0] b7[7:5]", U, 0, 100, D::Mix100},
       {"dry/wet mod source", "b0[7:4]", U, 0, 14, D::Named, kSrc},
       {"dry/wet mod amount", "b1[3:0] b2.5", S, -15, 15, D::Signed},
       {"input-level mod source", "b1[7:4]", U, 0, 14, D::Named, kSrc},
       {"input-level mod amount", "b2[4:0]", S, -15, 15, D::Signed},
       {"delay time 1", "b3[7:0] b6.5", U, 0, 500},
       {"delay time 2", "b4[7:0] b6.6", U, 0, 500},
       {"feedback", "b5[7:0]", S, -100, 100, D::Signed},
       {"EQ low", "b6[4:0]", S, -12, 12, D::Signed},
       {"EQ high", "b7[4:0]", S, -12, 12, D::Signed}},
      // 8 chorus
      {{"footswitch enable", "b6.7", U, 0, 1, D::Named, &tables::kOffOn},
       {"delay left", "b0[7:0] b4.7", U, 0, 500},
       {"delay right", "b1[7:0] b5.7", U, 0, 500},
       {"LFO rate", "b2[7:0]", U, 1, 100, D::Named, kRate},
       {"LFO rate mod source", "b3[3:0]", U, 0, 14, D::Named, kSrc},
       {"LFO rate mod amount", "b3[7:4] b7.7", S, -15, 15, D::Signed},
       {"LFO depth", "b4[6:0]", U, 0, 100},
       {"LFO shape", "b5[6:0]", S, -21, 20, D::Signed},
       {"EQ low", "b6[4:0]", S, -12, 12, D::Signed},
       {"EQ high", "b7[4:0]", S, -12, 12, D::Signed}},
      // 9 harmonic chorus
      {{"footswitch enable", "b6.7", U, 0, 1, D::Named, &tables::kOffOn},
       {"delay left", "b0[7:0] b5.7", U, 0, 500},
       {"delay right", "b1[7:0] b7.7", U, 0, 500},
       {"LFO rate", "b2[7:0]", U, 1, 100, D::Named, kRate},
       {"LFO rate mod source", "b4[7:4]", U, 0, 14, D::Named, kSrc},
       {"LFO rate mod amount", "b7[4:0]", S, -15, 15, D::Signed},
       {"LFO depth", "b3[6:0]", U, 0, 100},
       {"LFO depth mod source", "b4[3:0]", U, 0, 14, D::Named, kSrc},
       {"LFO depth mod amount", "b5[4:0]", S, -15, 15, D::Signed},
       {"split point", "b6[6:0]", U, 0, 18, D::Named, &tables::kSplitPoints}},
      // 10 flanger
      {{"output mix", "b7[4:0]", S, -10, 10, D::SignedMix},
       {"footswitch enable", "b1.7", U, 0, 1, D::Named, &tables::kOffOn},
       {"top delay", "b0[7:0]", U, 0, 200},
       {"sweep range", "b1[6:0]", U, 0, 100},
       {"ramp speed", "b2[7:0]", U, 0, 100, D::Named, &tables::kManual},
       {"ramp speed mod source", "b3[3:0]", U, 0, 14, D::Named, kSrc},
       {"ramp speed mod amount", "b4[7:0]", S, -15, 15, D::Signed},
       {"resonance", "b5[7:0]", S, -100, 100, D::Signed},
       {"EQ low", "b6[3:0] b3.4", S, -12, 12, D::Signed},
       {"EQ high", "b6[7:4] b3.5", S, -12, 12, D::Signed}},
      // 11 enhancer / exciter
      {{"dry/wet", "b0[3:0]", U, 0, 11, D::Named, kMix11},
       {"excitation (harmonic density)", "b1[6:0]", U, 0, 100},
       {"hot spot", "b2[3:0]", U, 1, 15},
       {"stereo width", "b3[6:0]", U, 0, 100},
       {"crossover delay", "b4[6:0]", U, 0, 100},
       {"EQ low", "b5[4:0]", S, -12, 12, D::Signed},
       {"EQ high", "b6[4:0]", S, -12, 12, D::Signed}},
      // 12 distortion / overdrive
      {{"dry/wet", "b0[3:0]", U, 0, 11, D::Named, kMix11},
       {"footswitch enable", "b2.7", U, 0, 1, D::Named, &tables::kOffOn},
       {"edge (drive)", "b1[7:0]", U, 1, 111},
       {"hot spot (filter frequency)", "b2[6:0]", U, 0, 100},
       {"hot spot mod source", "b0[7:4]", U, 0, 14, D::Named, kSrc},
       {"hot spot mod amount", "b3[4:0]", S, -15, 15, D::Signed},
       {"resonance", "b4[6:0]", U, 0, 100},
       {"EQ low", "b5[4:0]", S, -12, 12, D::Signed},
       {"EQ high", "b6[4:0]", S, -12, 12, D::Signed},
       {"output level", "b7[6:0]", U, 0, 100},
       {"output level mod source", "b3[7:5] b4.7", U, 0, 14, D::Named, kSrc},
       {"output level mod amount", "b5[7:5] b6[6:5]", S, -15, 15, D::Signed}},
      // 13 phaser
      {{"dry/wet", "b0[4:0]", S, -10, 10, D::SignedMix},
       {"footswitch enable", "b1.7", U, 0, 1, D::Named, &tables::kOffOn},
       {"centre frequency", "b1[6:0]", U, 0, 100},
       {"LFO rate", "b2[7:0]", U, 0, 100, D::Named, kRate},
       {"LFO rate mod source", "b5[7:4]", U, 0, 14, D::Named, kSrc},
       {"LFO rate mod amount", "b3[4:0]", S, -15, 15, D::Signed},
       {"LFO depth", "b4[6:0]", U, 0, 100},
       {"LFO depth mod source", "b5[3:0]", U, 0, 14, D::Named, kSrc},
       {"LFO depth mod amount", "b6[4:0]", S, -15, 15, D::Signed},
       {"feedback", "b7[7:0]", S, -100, 100, D::Signed}},
      // 14 rotary speaker (bytes 0 and 1 are reserved and kept)
      {{"dry/wet", "b6[3:0]", U, 0, 11, D::Named, kMix11},
       {"footswitch enable", "b6.4", U, 0, 1, D::Named, &tables::kOffOn},
       {"vibrato depth", "b5[7:4]", U, 0, 15},
       {"rotor acceleration", "b4[7:4]", U, 1, 15},
       {"speed mod source (switches slow/fast)", "b4[3:0]", U, 0, 14, D::Named, kSrc},
       {"slow speed", "b3[7:0]", U, 1, 100, D::Named, kRate},
       {"fast speed", "b2[7:0]", U, 1, 100, D::Named, kRate}},
      // 15 mod-pan
      {{"dry/wet", "b0[3:0]", U, 0, 11, D::Named, kMix11},
       {"dry/wet mod source", "b0[7:4]", U, 0, 14, D::Named, kSrc},
       {"dry/wet mod amount", "b1[4:0]", S, -15, 15, D::Signed},
       {"LFO rate", "b2[7:0]", U, 1, 100, D::Named, kRate},
       {"LFO depth", "b3[3:0]", U, 0, 10},
       {"LFO depth mod source", "b3[7:4]", U, 0, 14, D::Named, kSrc},
       {"LFO depth mod amount", "b4[4:0]", S, -15, 15, D::Signed},
       {"EQ low", "b5[4:0]", S, -12, 12, D::Signed},
       {"EQ high", "b6[4:0]", S, -12, 12, D::Signed}},
      // 16 parametric EQ
      {{"low frequency", "b6[5:0]", U, 0, 29, D::Named, &tables::kEqFrequencies},
       {"low level", "b0[3:0] b1.7", S, -12, 12, D::Signed},
       {"mid frequency", "b1[6:0]", U, 0, 100},  // 1-100 on the panel, but real banks hold 0
       {"mid frequency mod source", "b4[3:0]", U, 0, 14, D::Named, kSrc},
       {"mid frequency mod amount", "b2[3:0] b3.7", S, -15, 15, D::Signed},
       {"mid level", "b5[4:0]", S, -12, 12, D::Signed},
       {"mid width", "b3[6:0]", U, 1, 100},
       {"high frequency", "b7[5:0]", U, 0, 29, D::Named, &tables::kEqFrequencies},
       {"high level", "b4[7:4] b5.5", S, -12, 12, D::Signed}},
      // 17 chorus / flanger + stereo delay
      {{"chorus/flanger delay", "b5[7:4] b6[6:5]", U, 0, 50},
       {"chorus/flanger LFO rate", "b0[7:0]", U, 1, 100, D::Named, kRate},
       {"chorus/flanger LFO depth", "b1[6:0]", U, 0, 100},
       {"chorus/flanger feedback", "b2[7:0]", S, -100, 100, D::Signed},
       {"echo dry/wet", "b5[3:0] b7[7:5]", U, 0, 100, D::Mix100},
       {"echo delay time", "b3[7:0] b1.7", U, 0, 450},
       {"footswitch sample enable", "b6.7", U, 0, 1, D::Named, &tables::kOffOn},
       {"echo feedback", "b4[7:0]", S, -100, 100, D::Signed},
       {"EQ low", "b6[4:0]", S, -12, 12, D::Signed},
       {"EQ high", "b7[4:0]", S, -12, 12, D::Signed}},
      // 18 delay + hall / room reverb (pre-delay limit by effect, below)
      {{"delay dry/wet", "b0[3:0]", U, 0, 11, D::Named, kMix11},
       {"delay time", "b1[7:0] b2[1:0]", U, 0, 500},
       {"delay feedback", "b3[7:0]", S, -100, 100, D::Signed},
       {"reverb dry/wet", "b4[6:0]", U, 0, 100, D::Mix100},
       {"reverb pre-delay", "b5[7:0] b2[3:2]", U, 0, 250},
       {"reverb decay time", "b6[6:0]", U, 0, 99},
       {"reverb HF damping", "b7[6:0]", U, 0, 99}},
      // 19 delay + chorus / flanger
      {{"delay dry/wet", "b0[3:0]", U, 0, 11, D::Named, kMix11},
       {"delay time", "b1[7:0] b2[1:0]", U, 0, 500},
       {"delay feedback", "b3[7:0]", S, -100, 100, D::Signed},
       {"chorus/flanger delay", "b4[7:0]", U, 0, 255},
       {"chorus/flanger LFO rate", "b5[7:0]", U, 1, 100, D::Named, kRate},
       {"chorus/flanger LFO depth", "b6[6:0]", U, 0, 100},
       {"chorus/flanger feedback", "b7[7:0]", S, -100, 100, D::Signed}},
      // 20 delay + distortion / overdrive
      {{"delay dry/wet", "b0[3:0]", U, 0, 11, D::Named, kMix11},
       {"delay time", "b1[7:0] b2[1:0]", U, 0, 500},
       {"delay feedback", "b3[7:0]", S, -100, 100, D::Signed},
       {"edge", "b4[7:0]", U, 1, 111},
       {"hot spot", "b5[7:0]", U, 1, 100},
       {"resonance", "b6[7:0]", U, 0, 100},
       {"distortion output level", "b7[7:0]", U, 0, 100}},
      // 21 delay + phaser
      {{"delay dry/wet", "b0[3:0]", U, 0, 11, D::Named, kMix11},
       {"delay time", "b1[7:0] b2[1:0]", U, 0, 500},
       {"delay feedback", "b3[7:0]", S, -100, 100, D::Signed},
       {"phaser centre", "b4[6:0]", U, 0, 100},
       {"phaser LFO rate", "b5[7:0]", U, 1, 100, D::Named, kRate},
       {"phaser depth", "b6[6:0]", U, 0, 100},
       {"phaser feedback", "b7[7:0]", S, -100, 100, D::Signed}},
      // 22 delay + rotary
      {{"delay dry/wet", "b0[3:0]", U, 0, 11, D::Named, kMix11},
       {"delay time", "b1[7:0] b2[1:0]", U, 0, 500},
       {"delay feedback", "b3[7:0]", S, -100, 100, D::Signed},
       {"rotor acceleration", "b6[3:0]", U, 1, 15},
       {"speed mod source", "b6[7:4]", U, 0, 14, D::Named, kSrc},
       {"slow speed", "b4[7:0]", U, 1, 100, D::Named, kRate},
       {"fast speed", "b5[7:0]", U, 1, 100, D::Named, kRate}},
      // 23 stereo pitch shifter
      {{"dry/wet", "b0[7:0]", U, 0, 11, D::Named, kMix11},
       {"dry/wet mod source", "b1[7:0]", U, 0, 14, D::Named, kSrc},
       {"dry/wet mod amount", "b2[7:0]", S, -15, 15, D::Signed},
       {"pitch shift", "b3[7:0]", U, 1, 100},
       {"delay left", "b4[7:0] b6.0", U, 0, 500},
       {"delay right", "b5[7:0] b7.0", U, 0, 500}},
      // 24 mod pitch shift-delay
      {{"dry/wet", "b0[7:4]", U, 0, 11, D::Named, kMix11},
       {"dry/wet mod source", "b1[3:0]", U, 0, 14, D::Named, kSrc},
       {"dry/wet mod amount", "b1[7:4] b4.5", S, -15, 15, D::Signed},
       {"maximum shift", "b2[3:0] b4.6", S, -12, 12, D::Signed},
       {"shift scaler", "b3[6:0]", U, 1, 100, D::Percent},
       {"scaler mod source", "b2[7:4]", U, 0, 14, D::Named, kSrc},
       {"scaler mod amount", "b4[4:0]", S, -15, 15, D::Signed},
       {"delay right", "b5[7:0] b3.7", U, 0, 490},
       {"delay left", "b6[7:0] b4.7", U, 0, 490},
       {"feedback", "b7[7:0]", U, 1, 100}},
      // 25 stereo compressor-limiter / gate
      {{"control source", "b1[4:0]", U, 0, 6, D::Named, &tables::kCompressorControls},
       {"sensitivity", "b2[6:0]", U, 0, 100},
       {"compression ratio", "b3[6:0]", U, 0, 100},
       {"compression threshold", "b4[6:0]", U, 0, 100},
       {"gate threshold", "b5[6:0]", U, 0, 100},
       {"output level", "b6[6:0]", U, 0, 100}},
      // 26 small vocoder
      {{"modulator bus", "b0[5:4]", U, 0, 3, D::Named, &tables::kBusLetters},
       {"modulator sensitivity", "b1[6:0]", U, 0, 100},
       {"carrier bus", "b0[7:6]", U, 0, 3, D::Named, &tables::kBusLetters},
       {"carrier sensitivity", "b2[6:0]", U, 0, 100},
       {"sibilance", "b3[3:0]", U, 0, 10},
       {"sibilance mod source", "b3[7:4]", U, 0, 14, D::Named, kSrc},
       {"sibilance mod amount", "b4[4:0]", S, -15, 15, D::Signed}},
      // 27 stereo vocoder-delay
      {{"modulator bus", "b3[5:4]", U, 0, 3, D::Named, &tables::kBusLetters},
       {"modulator sensitivity", "b2[6:0]", U, 0, 100},
       {"carrier bus", "b3[7:6]", U, 0, 3, D::Named, &tables::kBusLetters},
       {"carrier sensitivity", "b1[6:0]", U, 0, 100},
       {"sibilance", "b0[7:4]", U, 0, 10},
       {"sibilance mod source", "b3[3:0]", U, 0, 14, D::Named, kSrc},
       {"sibilance mod amount", "b4[3:0] b2.7", S, -15, 15, D::Signed},
       {"stereo width", "b4[7:4]", U, 0, 10},
       {"delay time", "b5[7:0] b6.7 b7.7", U, 0, 1000},
       {"delay feedback", "b6[6:0]", U, 0, 100},
       {"delay level", "b7[6:0]", U, 0, 100}},
  }};
  return kFamilies[static_cast<size_t>(family)];
}

}  // namespace

// Maps an effect number to the family whose bit layout it uses. Numbers outside 0 to 55 give 0,
// the same as effect 0, so callers need no range check of their own.
int EffectFamily(int effect) {
  // The position is the effect number and the value an index into the array in Family, so
  // inserting a family in the middle there means renumbering here. Effect 3 is the single member
  // of family 2, and effects 39 and 40 share family 18.
  static constexpr std::array<int, 56> kFamilyOf = {
      0,  1,  1,  2,  1,  1,  1,  1,  1,  1,  3,  3,  3,  4,  4,  5,  5,  6,  7,  7,  7,  8,  8,  8,  9,  10, 10, 10,
      11, 12, 12, 13, 13, 14, 15, 15, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21, 22, 23, 24, 25, 26, 26, 26, 26, 27, 27};
  return effect >= 0 && effect < 56 ? kFamilyOf[static_cast<size_t>(effect)] : 0;
}

// Turns the map of an effect's family into full parameters for one slot, 0 or 1. The list depends
// on the effect, so it has to be built again when the slot's type changes.
std::vector<Param> EffectParameters(int effect, int slot) {
  std::vector<Param> out;
  const int family = EffectFamily(effect);
  // No effect, or an unknown number, gives an empty list, and the slot then adds nothing to the
  // performance table.
  if (family == 0) return out;
  // Skips the five shared bytes: slot 0 covers bytes 21 to 28 and slot 1 bytes 29 to 36, right up
  // to the first part.
  const size_t base = kEffects + 5 + 8 * static_cast<size_t>(slot);
  // Large hall shares the reverb map; its pre-delay stops at 190.
  const std::vector<FxParam>& map = Family(family == 2 ? 1 : family);
  for (const FxParam& f : map) {
    Param p;
    p.name = "fx." + std::to_string(slot + 1) + "." + ParamWord(f.words);
    // Rows with a bracketed remark get a second, longer name. "hot spot (filter frequency)" in
    // slot 0 is named "fx.1.hot_spot" with the alias "fx.1.hot_spot_filter_frequency"; other rows
    // keep the default alias.
    if (std::string_view(f.words).find(" (") != std::string_view::npos)
      p.alias = "fx." + std::to_string(slot + 1) + "." + ParamWord(f.words, true);
    p.group = "Effect " + std::to_string(slot + 1) + " " + std::string(EffectName(effect));
    p.chunks = Chunks(f.bits, base);
    p.isSigned = f.isSigned;
    p.lo = f.lo;
    p.hi = f.hi;
    // The limit is found through the generated name, so rewording the row would silently bring
    // back the 400 of the shared map. The leading dot demands the whole last word, so
    // "reverb_pre_delay" would not match.
    if (family == 2 && p.name.ends_with(".pre_delay")) p.hi = 190;
    // Tests the effect and not the family: effect 40 uses the same map and keeps the limit of 250.
    if (effect == 39 && p.name.ends_with(".reverb_pre_delay")) p.hi = 150;
    p.display = f.display;
    p.names = f.names;
    p.index = slot;
    // Slot, effect and condition together record which effect in which slot this reading of the
    // bytes belongs to, since the same eight bytes mean something else under another effect.
    p.effect = effect;
    p.condition = ParamCondition::Effect;
    out.push_back(std::move(p));
  }
  return out;
}

namespace tables_detail {

// PatchTable is local to its unnamed namespace; this wrapper makes it reachable from outside.
std::vector<Param> PatchParameters() { return PatchTable(); }

// Builds the table in the order head, effect 1, effect 2, parts 1 to 8. Its length and the entries
// in the middle vary with the two effect numbers, so a position in one table can't be reused in a
// table built for other effects.
std::vector<Param> PerformanceParameters(int fx1, int fx2) {
  std::vector<Param> out = PerformanceHead();
  for (int slot = 0; slot < 2; ++slot) {
    std::vector<Param> fx = EffectParameters(slot == 0 ? fx1 : fx2, slot);
    out.insert(out.end(), fx.begin(), fx.end());
  }
  std::vector<Param> parts;
  // The empty group never reaches an entry, because AddPart sets its own before adding the first
  // field.
  Builder b{parts, ""};
  for (int p = 0; p < 8; ++p) AddPart(b, p);
  out.insert(out.end(), parts.begin(), parts.end());
  return out;
}

// Builds the header fields of one wave sequence and then seven fields for each step. The chain
// lists the pool slots of its steps in order, so the table fits just that chain and must be
// rebuilt when steps are added, removed or relinked. Neither the sequence number nor the slots are
// checked here.
std::vector<Param> SequenceParameters(int sequence, const std::vector<uint16_t>& chain) {
  std::vector<Param> out;
  Builder b{out, "Wave sequence"};
  const size_t h = kSequenceHeaderLength * static_cast<size_t>(sequence);
  // Names lie in a block of their own, eight bytes per sequence, apart from the header at h.
  Param& name = b.Add("name", {B(kSequenceNamesOffset + 8 * static_cast<size_t>(sequence))}, false, 0, 0, D::Text);
  name.codec = ParamCodec::Name;
  // The size is converted to int before the subtraction, so an empty chain gives -1 and not a huge
  // unsigned number. The step ranges are then 0 to -1, holding no value, and the NotEmpty
  // condition marks those fields.
  const int last = static_cast<int>(chain.size()) - 1;
  auto tag = [](Param& p) {
    p.condition = ParamCondition::NotEmpty;
    return &p;
  };
  // Start and end count positions in the chain from 0, not pool slots: with three steps the range
  // is 0 to 2.
  tag(b.U8("loop.start", h + 4, 0, last, D::Position));
  tag(b.U8("loop.end", h + 5, 0, last, D::Position));
  // Repeats and direction share byte h + 6: the low seven bits count the repeats and bit 7 is the
  // direction.
  tag(b.Add("loop.repeats", {B(h + 6, 6, 0)}, false, 0, 127, D::Named, &tables::kRepeats));
  tag(b.Add("loop.direction", {B(h + 6, 7, 7)}, false, 0, 1, D::Named, &tables::kDirections));
  tag(b.U8("start.step", h + 7, 0, last, D::Position));
  // The chunk takes the low seven bits; bit 7 of this byte is not part of the source.
  tag(b.Add("start.mod.source", {B(h + 8, 6, 0)}, false, 0, 12, D::Named, &tables::kModSources));
  tag(b.S8("start.mod.amount", h + 9));
  for (size_t k = 0; k < chain.size(); ++k) {
    // The bytes come from the pool slot, while the name comes from the place in the chain. For a
    // chain of {12, 7}, "step.2." reads slot 7. A slot listed twice would give two sets of
    // parameters over the same bytes.
    const size_t s = kStepPoolOffset + kStepLength * chain[k];
    const std::string p = "step." + std::to_string(k + 1) + ".";
    b.group = "Step " + std::to_string(k + 1);
    // A 15-bit number: s + 7 is the low byte and bits 6 to 0 of s + 6 are the high part, with bit
    // 7 left out of the value. Unlike the oscillator wave, the range begins at kFirstPcm and not
    // at 0.
    Param& wave = b.Add(p + "wave", {B(s + 7), B(s + 6, 6, 0)}, false, kFirstPcm, kLastReference, D::Reference);
    wave.codec = ParamCodec::StepWave;
    Param& coarse = b.S8(p + "coarse", s + 8, -24, 24);
    coarse.codec = ParamCodec::StepCoarse;
    b.S8(p + "fine", s + 9, -99, 99);
    b.U8(p + "level", s + 14, 0, 99);
    // The high byte is at s + 12 and the low at s + 13. The range starts at 1, so a step of zero
    // length is outside it.
    b.U16(p + "duration", s + 12, 1, 500);
    b.U16(p + "crossfade", s + 10, 0, 998);
    b.U8(p + "mod_index", s + 15, 0, 127);
    // Sets the chain position, counted from 0, on the seven entries just added, from wave to
    // mod_index. The 7 must follow the number of fields added above: too small misses the wave,
    // too large overwrites entries of the step before or the header.
    for (size_t i = out.size() - 7; i < out.size(); ++i) out[i].index = static_cast<int>(k);
  }
  return out;
}

}  // namespace tables_detail

}  // namespace bw::banks
