// The parameter tables against the documented record layouts, values of named real sounds
// decoded from records built byte by byte, writes that touch exactly their bits, and steps
// added to and taken from wave sequences.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <set>

#include "banks/params.h"
#include "banks/references.h"
#include "banks/step_pool.h"
#include "fixtures/wavestation.h"

namespace bw::banks {
namespace {

using Bytes = std::vector<uint8_t>;

// Words in the records are stored high byte first. Bits above the sixteenth are dropped, so 0xFFFE
// and small negative numbers can both be passed.
void Put16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// Owns the record bytes together with the SoundData view that the parameter functions read and
// write through. The view refers to the bytes member, so bytes must be declared first, and copying
// is deleted because a copied view would still refer to the other object's bytes.
struct Sound {
  Bytes bytes;
  SoundData data;
  Sound(SoundKind kind, Bytes b, int sequence = 0) : bytes(std::move(b)), data{kind, bytes, sequence} {}
  Sound(const Sound&) = delete;
  // A missing name is recorded as a failure and a default Param is returned. ASSERT macros cannot
  // be used here because they return void, so the test runs on after the failure.
  Param P(std::string_view name) const {
    std::optional<Param> p = FindParameter(data, name);
    if (!p) ADD_FAILURE() << "no parameter " << name;
    return p.value_or(Param{});
  }
  int64_t Value(std::string_view name) const { return Decode(P(name), data).number; }
  std::string Text(std::string_view name) const {
    const Param p = P(name);
    return Shown(p, Decode(p, data), data, {});
  }
  // Parse is an argument of Encode and so finishes before anything is written. When it throws
  // ParamError, the bytes are still as they were, which the refusal tests depend on.
  void Set(std::string_view name, std::string_view text) {
    const Param p = P(name);
    Encode(p, data, Parse(p, text, data, {}));
  }
};

// Every parameter's value written back unchanged, then as its shown text (with the raw number
// where they differ) parsed and written: the bytes stay as they were.
void ExpectRoundTrip(Sound& s) {
  const Bytes before = s.bytes;
  for (const Param& p : Parameters(s.data)) {
    const ParamValue v = Decode(p, s.data);
    // Writing back the value just read must also leave the fields derived from it alone. With
    // random records those hold arbitrary numbers, and computing them afresh would show up as a
    // difference.
    Encode(p, s.data, v);
    const std::string shown = Shown(p, v, s.data, {});
    const std::optional<std::string> raw = RawBesideShown(p, v, shown);
    // Text values are quoted. Other values get the raw number in brackets when the shown text
    // alone would not bring it back, giving the form "shown [raw]", which Parse must accept as
    // long as the two agree.
    const std::string text = p.display == ParamDisplay::Text ? "\"" + shown + "\"" : shown + (raw ? " [" + *raw + "]" : "");
    EXPECT_EQ(Parse(p, text, s.data, {}), v) << p.name << " = " << text;
    Encode(p, s.data, Parse(p, text, s.data, {}));
    // Stops at the first parameter that alters a byte, since every later comparison with the same
    // copy would fail too and hide the cause.
    ASSERT_EQ(s.bytes, before) << p.name << " = " << text;
  }
}

// Fields as the document gives them: name, record offset of the field's first byte (for
// multi-byte and split fields, the byte holding the lowest bits), width in bits, signedness, range.
struct Row {
  // Borrowed and not owned: a name built at run time must live in storage that neither moves nor
  // ends before ExpectRows has run.
  const char* name;
  size_t offset;
  int bits;
  bool isSigned;
  int lo, hi;
};

void ExpectRows(const SoundData& sound, const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    std::optional<Param> p = FindParameter(sound, r.name);
    // The optional is dereferenced right below, so a missing name has to end this function. The
    // rows after it are then not checked.
    ASSERT_TRUE(p) << r.name;
    EXPECT_EQ(p->Offset(), r.offset) << r.name;
    EXPECT_EQ(p->Bits(), r.bits) << r.name;
    EXPECT_EQ(p->isSigned, r.isSigned) << r.name;
    EXPECT_EQ(p->lo, r.lo) << r.name;
    EXPECT_EQ(p->hi, r.hi) << r.name;
  }
}

TEST(ParamTable, PatchFieldsSitWhereTheLayoutPutsThem) {
  // A zeroed record is enough, because only positions, widths and ranges are looked at and no
  // stored values.
  Sound s(SoundKind::Patch, Bytes(kPatchRecordLength));
  std::vector<Row> rows = {
      {"structure", 86, 8, false, 0, 2},          {"hard_sync", 87, 8, false, 0, 1},
      {"mix.time.1", 16, 8, false, 0, 99},        {"mix.time.4", 19, 8, false, 0, 99},
      {"mix.point.0.x", 66, 8, false, 0, 255},    {"mix.point.4.x", 70, 8, false, 0, 255},
      {"mix.point.0.y", 71, 8, false, 0, 255},    {"mix.point.4.y", 75, 8, false, 0, 255},
      {"mix.repeats", 76, 8, false, 0, 127},      {"mix.loop", 77, 8, false, 0, 6},
      {"mix.x.mod.1.source", 78, 8, false, 0, 12}, {"mix.x.mod.1.amount", 79, 8, true, -127, 127},
      {"mix.x.mod.2.source", 80, 8, false, 0, 12}, {"mix.x.mod.2.amount", 81, 8, true, -127, 127},
      {"mix.y.mod.1.source", 82, 8, false, 0, 12}, {"mix.y.mod.1.amount", 83, 8, true, -127, 127},
      {"mix.y.mod.2.source", 84, 8, false, 0, 12}, {"mix.y.mod.2.amount", 85, 8, true, -127, 127},
  };
  // The oscillator block: +offset, bits, signed, range; the same at 90 + 84k for A..D.
  const std::vector<Row> osc = {
      {"wave", 4, 16, false, 0, 517},  // Wave_Num at +3, its low byte at +4
      {"coarse", 0, 8, true, -24, 24},
      {"fine", 1, 8, true, -99, 99},
      {"slope", 5, 8, true, -100, 100},
      {"lfo1.rate", 6, 8, false, 0, 99},
      {"lfo1.amount", 7, 8, false, 0, 127},
      {"lfo1.delay", 8, 8, false, 0, 99},
      {"lfo1.fade", 9, 8, false, 0, 99},
      {"lfo1.shape", 10, 7, false, 0, 4},
      {"lfo1.sync", 10, 1, false, 0, 1},
      {"lfo1.rate_mod.source", 11, 8, true, 0, 12},
      {"lfo1.rate_mod.amount", 12, 8, true, -127, 127},
      {"lfo1.depth_mod.source", 13, 8, true, 0, 12},
      {"lfo1.depth_mod.amount", 14, 8, true, -127, 127},
      {"lfo2.rate", 15, 8, false, 0, 99},
      {"lfo2.amount", 16, 8, false, 0, 127},
      {"lfo2.delay", 17, 8, false, 0, 99},
      {"lfo2.fade", 18, 8, false, 0, 99},
      {"lfo2.shape", 19, 7, false, 0, 4},
      {"lfo2.rate_mod.source", 20, 8, true, 0, 12},
      {"lfo2.rate_mod.amount", 21, 8, true, -127, 127},
      {"lfo2.depth_mod.source", 22, 8, true, 0, 12},
      {"lfo2.depth_mod.amount", 23, 8, true, -127, 127},
      {"env1.time.1", 24, 8, false, 0, 99},
      {"env1.time.4", 27, 8, false, 0, 99},
      {"env1.level.0", 28, 8, false, 0, 99},
      {"env1.level.4", 32, 8, false, 0, 99},
      {"env1.velocity", 33, 8, true, -127, 127},
      {"amp.time.1", 34, 8, false, 0, 99},
      {"amp.time.4", 37, 8, false, 0, 99},
      {"amp.level.0", 38, 8, false, 0, 99},
      {"amp.level.3", 41, 8, false, 0, 99},
      {"macro.pitch", 42, 8, true, -1, 7},
      {"macro.filter", 43, 8, true, -1, 4},
      {"macro.amp", 44, 8, true, -1, 11},
      {"macro.pan", 45, 8, true, -1, 4},
      {"macro.env1", 46, 8, true, -1, 11},
      {"pitch.bend", 47, 8, true, -1, 12},
      {"pitch.mod.1.source", 48, 8, true, 0, 12},
      {"pitch.mod.1.amount", 49, 8, true, -127, 127},
      {"pitch.mod.2.source", 50, 8, true, 0, 12},
      {"pitch.mod.2.amount", 51, 8, true, -127, 127},
      {"filter.tracking", 52, 8, true, -127, 127},
      {"filter.mod.1.source", 53, 8, true, 0, 12},
      {"filter.mod.1.amount", 54, 8, true, -127, 127},
      {"filter.mod.2.source", 55, 8, true, 0, 12},
      {"filter.mod.2.amount", 56, 8, true, -127, 127},
      {"amp.velocity", 57, 8, true, -127, 127},
      {"amp.velocity_attack", 58, 8, true, -127, 127},
      {"amp.keyboard_decay", 59, 8, true, -127, 127},
      {"amp.mod.1.source", 60, 8, true, 0, 12},
      {"amp.mod.1.amount", 61, 8, true, -127, 127},
      {"amp.mod.2.source", 62, 8, true, 0, 12},
      {"amp.mod.2.amount", 63, 8, true, -127, 127},
      {"pan.keyboard", 64, 8, true, -127, 127},
      {"pan.velocity", 65, 8, true, -127, 127},
      {"filter.cutoff", 66, 8, false, 0, 99},
      {"filter.exciter", 67, 8, false, 0, 99},
      {"env1.velocity_attack", 68, 8, true, -127, 127},
      {"env1.keyboard_time", 69, 8, true, -127, 127},
      {"pitch.ramp.amount", 70, 8, true, -127, 127},
      {"pitch.ramp.time", 71, 8, false, 0, 100},
      {"pitch.ramp.velocity", 72, 8, true, -127, 127},
      {"level", 73, 8, true, 0, 99},
      {"bus", 82, 4, false, 0, 15},
  };
  for (int k = 0; k < 4; ++k) {
    static const char* const kLetters[] = {"A", "B", "C", "D"};
    // A deque keeps its elements in place while it grows, so the c_str pointers already stored in
    // the rows stay valid. A vector would move its strings, and short ones keep their characters
    // inside the string object itself.
    static std::deque<std::string> names;
    for (const Row& r : osc) {
      names.push_back(std::string("osc.") + kLetters[k] + "." + r.name);
      // The blocks start at 90, 174, 258 and 342. The cutoff of oscillator C, for instance, lies
      // at 90 + 168 + 66 = 324, the byte that the decoding test below sets.
      rows.push_back({names.back().c_str(), 90 + 84 * static_cast<size_t>(k) + r.offset, r.bits, r.isSigned, r.lo, r.hi});
    }
  }
  ExpectRows(s.data, rows);
}

TEST(ParamTable, PerformanceAndSequenceFieldsSitWhereTheLayoutPutsThem) {
  Sound perf(SoundKind::Performance, Bytes(kPerformanceRecordLength));
  // Offsets may repeat: mix3.level and mix4.level each take four bits of byte 18.
  std::vector<Row> rows = {
      {"fx.routing", 16, 1, false, 0, 1},       {"mix3.level", 18, 4, false, 0, 11},
      {"mix4.level", 18, 4, false, 0, 11},      {"mix3.mod.source", 19, 4, false, 0, 14},
      {"mix4.mod.amount", 20, 5, true, -15, 15},
  };
  static std::deque<std::string> names;
  // Offsets within one part's 18 bytes. Play, voice and priority share byte 4 with two bits each,
  // and delay is a word whose low byte is the last byte of the part.
  const std::vector<Row> part = {
      {"patch", 1, 8, true, -1, 34},        {"level", 2, 8, false, 0, 99},       {"bus", 3, 8, true, 0, 105},
      {"play", 4, 2, false, 1, 3},          {"voice", 4, 2, false, 1, 3},        {"priority", 4, 2, false, 0, 2},
      {"key.low", 5, 8, false, 0, 127},     {"key.high", 6, 8, false, 0, 127},   {"velocity.low", 7, 8, false, 1, 127},
      {"velocity.high", 8, 8, false, 1, 127}, {"transpose", 9, 8, true, -24, 24}, {"detune", 10, 8, true, -49, 49},
      {"tuning.table", 11, 8, false, 0, 15}, {"tuning.key", 12, 8, false, 0, 11}, {"midi.channel", 13, 8, false, 0, 15},
      {"midi.program", 14, 8, true, -1, 127}, {"sustain", 15, 8, true, 0, 1},   {"delay", 17, 16, false, 0, 9999},
  };
  for (int p = 0; p < 8; ++p)
    for (const Row& r : part) {
      names.push_back("part." + std::to_string(p + 1) + "." + r.name);
      // Part 1 starts at 37 and part 2 at 55, so part.2.level is expected at 55 + 2 = 57.
      rows.push_back({names.back().c_str(), 37 + 18 * static_cast<size_t>(p) + r.offset, r.bits, r.isSigned, r.lo, r.hi});
    }
  ExpectRows(perf.data, rows);

  // Effect maps of a few families, FX1 at record 21, FX2 at 29.
  struct FxRow {
    int effect;
    const char* name;
    size_t offset;  // of the lowest chunk
    int bits;
    bool isSigned;
    int lo, hi;
  };
  // The same name can have another range under another effect: pre_delay ends at 400 for effect 1
  // and at 190 for effect 3. Fields of nine or ten bits do not fit one byte, so the offset given
  // is that of their lowest bits.
  for (const FxRow& r : {FxRow{1, "fx.1.dry_wet", 21, 7, false, 0, 100}, FxRow{1, "fx.1.dry_wet_mod_amount", 22, 5, true, -15, 15},
                         FxRow{1, "fx.1.pre_delay", 23, 9, false, 0, 400}, FxRow{3, "fx.1.pre_delay", 23, 9, false, 0, 190},
                         FxRow{1, "fx.1.decay_time", 25, 7, false, 0, 99}, FxRow{1, "fx.1.high_frequency_damping", 24, 7, false, 0, 99},
                         FxRow{22, "fx.2.delay_left", 29, 9, false, 0, 500}, FxRow{22, "fx.2.lfo_shape", 34, 7, true, -21, 20},
                         FxRow{33, "fx.1.slow_speed", 24, 8, false, 1, 100}, FxRow{36, "fx.1.low_level", 21, 5, true, -12, 12},
                         FxRow{39, "fx.1.reverb_pre_delay", 26, 10, false, 0, 150}, FxRow{40, "fx.1.reverb_pre_delay", 26, 10, false, 0, 250},
                         FxRow{54, "fx.2.delay_time", 34, 10, false, 0, 1000}, FxRow{17, "fx.1.dry_wet_a", 21, 4, false, 0, 11}}) {
    // Character 3 of a name such as "fx.1.dry_wet" is the slot digit; digit 1 stands for slot
    // index 0 and digit 2 for index 1.
    const int slot = r.name[3] == '1' ? 0 : 1;
    // Without this flag a misspelt or dropped name would match nothing in the loop and the row
    // would pass unchecked.
    bool found = false;
    for (const Param& p : EffectParameters(r.effect, slot)) {
      if (p.name != r.name) continue;
      found = true;
      EXPECT_EQ(p.Offset(), r.offset) << r.effect << " " << r.name;
      EXPECT_EQ(p.Bits(), r.bits) << r.effect << " " << r.name;
      EXPECT_EQ(p.isSigned, r.isSigned) << r.name;
      EXPECT_EQ(p.lo, r.lo) << r.effect << " " << r.name;
      EXPECT_EQ(p.hi, r.hi) << r.effect << " " << r.name;
    }
    EXPECT_TRUE(found) << r.effect << " " << r.name;
  }

  // A wave sequence: header 16n, steps where the chain puts them.
  Bytes block(kSequenceBlockLength);
  // Sequence 3 has its header at 48, and the first word there points to slot 40. Slot 40 links on
  // to slot 7, whose own link is zero and ends the chain, so the sequence has two steps in slots
  // that are neither adjacent nor ascending.
  Put16(block, 16 * 3, 40);
  Put16(block, 512 + 16 * 40, 7);
  Sound seq(SoundKind::WaveSequence, block, 3);
  // The slots begin at 512 and take 16 bytes each: slot 40 lies at 1152 and slot 7 at 624.
  const size_t h = 48, s1 = 512 + 16 * 40, s2 = 512 + 16 * 7;
  // The upper limit of the loop and start positions follows the chain: with two steps the stored
  // index runs from 0 to 1.
  ExpectRows(seq.data, {{"loop.start", h + 4, 8, false, 0, 1},       {"loop.end", h + 5, 8, false, 0, 1},
                        {"loop.repeats", h + 6, 7, false, 0, 127},   {"loop.direction", h + 6, 1, false, 0, 1},
                        {"start.step", h + 7, 8, false, 0, 1},       {"start.mod.source", h + 8, 7, false, 0, 12},
                        {"start.mod.amount", h + 9, 8, true, -127, 127}, {"step.1.wave", s1 + 7, 15, false, 32, 517},
                        {"step.1.coarse", s1 + 8, 8, true, -24, 24}, {"step.1.fine", s1 + 9, 8, true, -99, 99},
                        {"step.1.crossfade", s1 + 11, 16, false, 0, 998}, {"step.1.duration", s1 + 13, 16, false, 1, 500},
                        {"step.1.level", s1 + 14, 8, false, 0, 99},  {"step.2.mod_index", s2 + 15, 8, false, 0, 127}});
  EXPECT_FALSE(FindParameter(seq.data, "step.3.wave"));
}

// Names unique, bits of one record never claimed twice, every range within what its bits hold.
void ExpectConsistent(const SoundData& sound, const std::vector<Param>& params) {
  std::set<std::string> names;
  // Maps each byte and bit to the parameter that claimed it first, so that a clash can be reported
  // with both names.
  std::map<std::pair<size_t, int>, std::string> owner;
  for (const Param& p : params) {
    EXPECT_TRUE(names.insert(p.name).second) << "twice: " << p.name;
    EXPECT_LE(p.lo, p.hi) << p.name;
    // These three codecs are exempt from the bit checks below; only their names and the order of
    // their limits are tested.
    if (p.codec == ParamCodec::Name || p.codec == ParamCodec::FxType || p.codec == ParamCodec::PartPatch) continue;
    const int bits = p.Bits();
    // Worked for a signed field of five bits: top is 2^4 - 1 = 15 and bottom is -16, so a range of
    // -15 to 15 fits.
    const int64_t top = p.isSigned ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
    const int64_t bottom = p.isSigned ? -(int64_t{1} << (bits - 1)) : 0;
    // The range is held against the bit width only where the codec is plain bits. Other codecs go
    // on to the overlap check without it.
    if (p.codec == ParamCodec::Bits) {
      EXPECT_LE(p.hi, top) << p.name;
      EXPECT_GE(p.lo, bottom) << p.name;
    }
    for (const BitChunk& c : p.chunks) {
      EXPECT_LT(c.byte, sound.bytes.size()) << p.name;
      for (int b = c.lo; b <= c.hi; ++b) {
        // emplace leaves an existing entry as it is, so on a clash the iterator still gives the
        // earlier owner's name.
        auto [it, fresh] = owner.emplace(std::pair{c.byte, b}, p.name);
        EXPECT_TRUE(fresh) << p.name << " and " << it->second << " share byte " << c.byte << " bit " << b;
      }
    }
  }
}

TEST(ParamTable, NoTwoParametersShareABitAndRangesFitTheirBits) {
  Sound patch(SoundKind::Patch, Bytes(kPatchRecordLength));
  ExpectConsistent(patch.data, Parameters(patch.data));
  Sound perf(SoundKind::Performance, Bytes(kPerformanceRecordLength));
  for (int e = 0; e <= 55; ++e) {
    // The same effect is put into both slots and the two lists are joined, so that a bit claimed
    // across the slot border would be caught as well. The two slots together cover bytes 21 to 36.
    std::vector<Param> params = EffectParameters(e, 0);
    std::vector<Param> fx2 = EffectParameters(e, 1);
    params.insert(params.end(), fx2.begin(), fx2.end());
    for (const Param& p : params)
      for (const BitChunk& c : p.chunks) EXPECT_TRUE(c.byte >= 21 && c.byte < 37) << e << " " << p.name;
    // Extended effects keep the slot's low nibble for the effect number.
    if (e >= 48) {
      for (const Param& p : params)
        for (const BitChunk& c : p.chunks) EXPECT_FALSE((c.byte == 21 || c.byte == 29) && c.lo < 4) << e << " " << p.name;
    }
    ExpectConsistent(perf.data, params);
  }
}

// Patch A/4C #0 "Easy Riser" (the fixture builder's) and #27 "Ugly Hard Sync", fields at the offsets of the dumps.
Bytes EasyRiser() { return bw::fixtures::EasyRiserRecord(); }

TEST(ParamValues, PatchesDecodeAsTheNamedSoundsRead) {
  Sound riser(SoundKind::Patch, EasyRiser());
  EXPECT_EQ(riser.Text("name"), "Easy Riser");
  EXPECT_EQ(riser.Text("structure"), "double");
  EXPECT_EQ(riser.Value("mix.point.1.x"), 168);
  EXPECT_EQ(riser.Value("mix.time.4"), 30);
  EXPECT_EQ(riser.Text("mix.loop"), "0-3");
  // Numbers 0 to 31 stand for wave sequences, so single waves are shown 32 lower than they are
  // stored: 94 reads as wave 62.
  EXPECT_EQ(riser.Value("osc.A.wave"), 94);
  EXPECT_EQ(riser.Text("osc.A.wave"), "wave 62");
  EXPECT_EQ(riser.Value("osc.A.filter.cutoff"), 30);
  EXPECT_EQ(riser.Value("osc.A.filter.exciter"), 66);
  EXPECT_EQ(riser.Text("osc.A.filter.mod.1.source"), "env1");
  EXPECT_EQ(riser.Value("osc.A.filter.mod.1.amount"), 99);
  EXPECT_EQ(riser.Text("osc.A.lfo1.shape"), "triangle");
  EXPECT_EQ(riser.Text("osc.A.lfo1.sync"), "on");
  EXPECT_EQ(riser.Value("osc.A.lfo1.delay"), 26);
  EXPECT_EQ(riser.Value("osc.C.wave"), 511);
  // The shift by 32 applies to expansion waves too: 511 - 32 = 479.
  EXPECT_EQ(riser.Text("osc.C.wave"), "expansion wave 479");
  EXPECT_EQ(riser.Text("osc.C.lfo2.shape"), "square");
  EXPECT_EQ(riser.Text("osc.C.env1.velocity"), "-103");
  EXPECT_EQ(riser.Text("osc.C.env1.velocity_attack"), "+127");
  EXPECT_EQ(riser.Value("osc.C.env1.keyboard_time"), 114);
  EXPECT_EQ(riser.Value("osc.C.env1.level.4"), 94);
  // The double structure plays oscillators A and C. B and D still decode, but their parameters do
  // not count as used.
  EXPECT_TRUE(IsUsed(riser.P("osc.C.filter.cutoff"), riser.data));
  EXPECT_FALSE(IsUsed(riser.P("osc.B.filter.cutoff"), riser.data));
  EXPECT_FALSE(IsUsed(riser.P("osc.D.wave"), riser.data));

  Bytes r(kPatchRecordLength);
  // Indexes are record offsets. Oscillator A starts at 90 and C at 258, so r[103] is A's byte 13,
  // the source of lfo1.depth_mod.
  r[86] = 2, r[87] = 1, r[16] = 46, r[67] = 212, r[74] = 254, r[77] = 5, r[76] = 127;
  Put16(r, 93, 170), r[90] = static_cast<uint8_t>(-12), r[91] = static_cast<uint8_t>(-6), r[96] = 94, r[103] = 8, r[104] = 59;
  r[154] = 127, r[156] = 99, r[172] = 13;
  Put16(r, 261, 80), r[258] = 24, r[263] = 0, r[287] = 70, r[304] = 1, r[310] = 42, r[324] = 78, r[328] = 127;
  // Slopes are stored in fiftieths, so 50 reads as 1.00.
  r[95] = 50;
  Sound ugly(SoundKind::Patch, r);
  EXPECT_EQ(ugly.Text("structure"), "quad");
  EXPECT_EQ(ugly.Text("hard_sync"), "on");
  EXPECT_EQ(ugly.Value("mix.time.1"), 46);
  EXPECT_EQ(ugly.Value("mix.point.3.y"), 254);
  EXPECT_EQ(ugly.Text("mix.loop"), "1<>3");
  EXPECT_EQ(ugly.Text("mix.repeats"), "infinite");
  EXPECT_EQ(ugly.Text("osc.A.wave"), "wave 138");
  EXPECT_EQ(ugly.Text("osc.A.coarse"), "-12");
  EXPECT_EQ(ugly.Value("osc.A.fine"), -6);
  EXPECT_EQ(ugly.Text("osc.A.slope"), "1.00");
  EXPECT_EQ(ugly.Value("osc.A.lfo1.rate"), 94);
  EXPECT_EQ(ugly.Text("osc.A.lfo1.depth_mod.source"), "aftertouch_wheel");
  EXPECT_EQ(ugly.Value("osc.A.lfo1.depth_mod.amount"), 59);
  EXPECT_EQ(ugly.Value("osc.A.pan.keyboard"), 127);
  // The stored 13 is binary 1101, one bit for each bus with A lowest, which gives A, C and D.
  EXPECT_EQ(ugly.Text("osc.A.bus"), "ACD");
  EXPECT_EQ(ugly.Text("osc.C.wave"), "wave 48");
  EXPECT_EQ(ugly.Text("osc.C.coarse"), "+24");
  EXPECT_EQ(ugly.Text("osc.C.slope"), "0.00");
  EXPECT_EQ(ugly.Value("osc.C.env1.level.1"), 70);
  EXPECT_EQ(ugly.Text("osc.C.macro.env1"), "piano");
  EXPECT_EQ(ugly.Value("osc.C.filter.tracking"), 42);
  EXPECT_EQ(ugly.Value("osc.C.filter.cutoff"), 78);
  EXPECT_EQ(ugly.Value("osc.C.pitch.ramp.amount"), 127);
  EXPECT_TRUE(IsUsed(ugly.P("osc.D.wave"), ugly.data));
}

// Builds a performance record from a name of at most 16 bytes and the 21 bytes that follow it. The
// bars in the hex text divide five shared bytes, eight for FX1 and eight for FX2, filling offsets
// 16 to 36.
Bytes Performance(std::string_view name, std::string_view block) {
  Bytes r(kPerformanceRecordLength);
  std::copy(name.begin(), name.end(), r.begin());
  Bytes fx = fixtures::Hex(block);
  std::copy(fx.begin(), fx.end(), r.begin() + 16);
  // A patch byte of -1 makes each part read as "none", so a test has to fill in just the parts it
  // wants to play.
  for (int p = 0; p < 8; ++p) r[37 + 18 * static_cast<size_t>(p) + 1] = 0xFF;
  return r;
}

TEST(ParamValues, PerformancesDecodeAsTheNamedSoundsRead) {
  Bytes r = Performance("Ski Jam", "98 0C BB 00 00 | 0A 05 16 1C 2C 75 0B 09 | 08 01 02 C8 09 1D 09 00");
  const Bytes part0 = fixtures::Hex("00 00 50 68 34 07 3C 01 7F 00 00 00 00 00 00 00 00 00");
  const Bytes part1 = fixtures::Hex("02 16 32 00 3E 3D 7F 01 7F F4 FB 00 00 01 FF 01 00 00");
  // The second part starts at 37 + 18 = 55.
  std::copy(part0.begin(), part0.end(), r.begin() + 37);
  std::copy(part1.begin(), part1.end(), r.begin() + 55);
  Put16(r, 73 + 16, 42);
  // Part 3 starts at 73 and its delay word is at bytes 16 and 17 of the part. Its patch byte stays
  // -1, so this part has a delay but plays nothing.
  Sound ski(SoundKind::Performance, r);
  const std::vector<std::pair<const char*, const char*>> shown = {
      {"fx.routing", "series"},
      {"fx.1.type", "Quadrature Chorus"},
      {"fx.1.delay_left", "10"},
      {"fx.1.delay_right", "5"},
      {"fx.1.lfo_rate", "0.66 Hz"},
      {"fx.1.lfo_rate_mod_source", "aftertouch_wheel"},
      {"fx.1.lfo_rate_mod_amount", "+1"},
      {"fx.1.lfo_depth", "44"},
      {"fx.1.lfo_shape", "-11"},
      {"fx.1.footswitch_enable", "off"},
      {"fx.1.eq_low", "+11"},
      {"fx.1.eq_high", "+9"},
      {"fx.2.type", "Early Reflections 1"},
      {"fx.2.dry_wet", "92/8"},
      {"fx.2.dry_wet_mod_source", "wheel"},
      {"fx.2.dry_wet_mod_amount", "+2"},
      {"fx.2.pre_delay", "200"},
      {"fx.2.decay_time", "9"},
      {"fx.2.eq_low", "-3"},
      {"fx.2.eq_high", "+9"},
      {"mix3.level", "wet"},
      {"mix4.level", "wet"},
      {"part.1.patch", "RAM1 0"},
      {"part.1.level", "80"},
      {"part.1.bus", "all"},
      {"part.1.play", "both"},
      {"part.1.voice", "poly"},
      {"part.1.priority", "low"},
      {"part.1.key.low", "G-1"},
      {"part.1.key.high", "C4"},
      {"part.1.velocity.low", "1"},
      {"part.1.midi.program", "0"},
      {"part.2.patch", "ROM 22"},
      {"part.2.level", "50"},
      {"part.2.bus", "A"},
      {"part.2.voice", "unison_legato"},
      {"part.2.priority", "last"},
      {"part.2.key.low", "C#4"},
      {"part.2.key.high", "G9"},
      {"part.2.transpose", "-12"},
      {"part.2.detune", "-5"},
      {"part.2.midi.channel", "2"},
      {"part.2.midi.program", "off"},
      {"part.2.sustain", "on"},
      {"part.3.patch", "none"},
      {"part.3.delay", "42"},
  };
  for (auto [name, text] : shown) EXPECT_EQ(ski.Text(name), text) << name;
  // The low six bits of byte 16 hold the effect number plus two: 0x98 leaves 24, which is effect
  // 22.
  EXPECT_EQ(ski.Value("fx.1.type"), 22);
  EXPECT_EQ(ski.Value("part.2.patch"), 22);
  EXPECT_FALSE(FindParameter(ski.data, "fx.1.pre_delay"));  // a parameter of another effect
  // What matters: the parts that play, the effect in use (any effect of its family).
  EXPECT_TRUE(IsUsed(ski.P("part.2.transpose"), ski.data));
  EXPECT_FALSE(IsUsed(ski.P("part.3.transpose"), ski.data));
  // The patch field counts as used even when it says "none", since it is the field that decides
  // whether the part plays.
  EXPECT_TRUE(IsUsed(ski.P("part.3.patch"), ski.data));
  EXPECT_FALSE(IsUsed(EffectParameters(1, 0).front(), ski.data));
  // FX1 holds effect 22, yet a parameter built for effect 21 counts as used because the two are of
  // one family. The next line does the same with effect 11 while FX2 holds 10.
  EXPECT_TRUE(IsUsed(EffectParameters(21, 0).front(), ski.data));
  EXPECT_TRUE(IsUsed(EffectParameters(11, 1).front(), ski.data));

  Sound apm(SoundKind::Performance, Performance("APM", "19 49 B1 11 1F | C9 8F 1C 11 32 F5 05 05 | 50 0D 64 89 41 40 61 04"));
  // Numbers are compared here in place of shown texts. The right delay needs nine bits: its low
  // byte 0x8F is 143, and the ninth bit, kept in another byte, adds 256 to make 399.
  const std::vector<std::pair<const char*, int64_t>> values = {
      {"fx.routing", 0},      {"fx.1.type", 23},          {"fx.1.delay_left", 201}, {"fx.1.delay_right", 399},
      {"fx.1.lfo_rate", 28},  {"fx.1.lfo_depth", 50},     {"fx.1.lfo_shape", -11},  {"fx.1.eq_low", 5},
      {"fx.2.type", 7},       {"fx.2.dry_wet", 48},       {"fx.2.dry_wet_mod_source", 5}, {"fx.2.dry_wet_mod_amount", -3},
      {"fx.2.pre_delay", 100}, {"fx.2.early_reflection_level", 4}, {"fx.2.decay_time", 65},
      {"fx.2.high_frequency_damping", 9}, {"fx.2.eq_low", 1}, {"fx.2.eq_high", 4},
      {"mix3.level", 1},      {"mix3.mod.source", 1},     {"mix3.mod.amount", 15},  {"mix4.level", 11},
      {"mix4.mod.amount", -15}};
  for (auto [name, v] : values) EXPECT_EQ(apm.Value(name), v) << name;
  EXPECT_EQ(apm.Text("mix3.level"), "left");
  EXPECT_EQ(apm.Text("mix4.level"), "right");

  Sound organ(SoundKind::Performance,
              Performance("Rotary Organ", "23 03 B1 00 00 | 3C 14 46 19 8C 90 0A 00 | 0F 00 2C 1E 3E 50 02 01"));
  for (auto [name, text] : std::vector<std::pair<const char*, const char*>>{
           {"fx.1.type", "Rotary Speaker"}, {"fx.1.dry_wet", "1/9"},    {"fx.1.vibrato_depth", "9"},
           {"fx.1.rotor_acceleration", "8"}, {"fx.1.speed_mod_source", "aftertouch_wheel"},
           {"fx.1.slow_speed", "0.76 Hz"},   {"fx.1.fast_speed", "6.90 Hz"}, {"fx.2.type", "Small Hall"},
           {"fx.2.dry_wet", "85/15"},        {"fx.2.pre_delay", "44"},   {"fx.2.early_reflection_level", "5"},
           {"fx.2.decay_time", "62"},        {"fx.2.high_frequency_damping", "30"}, {"fx.2.eq_low", "+2"},
           {"fx.2.eq_high", "+1"}})
    EXPECT_EQ(organ.Text(name), text) << name;
  // A parameter with bracketed words in the maps is found by the whole words too.
  EXPECT_EQ(organ.P("fx.1.speed_mod_source_switches_slow_fast").name, "fx.1.speed_mod_source");
}

// Dump B "TineVel": eight steps of 32 with crossfade 31, start step 5, the header as stored.
Bytes TineVel(int n = 15) {
  // Fills the header, eight linked steps and the name of sequence n. Byte offsets used by the
  // callers, such as 240 for the header, hold for the default n of 15.
  Bytes block(kSequenceBlockLength);
  // The times in this header agree with the steps. Start step index 5 has five steps of 32 before
  // it, which is 0x00A0 = 160. The total 0x010F is 8 x 32 + 15 = 271, and 271 x -70 / 127 = -149
  // is stored as 0xFF6B.
  const Bytes header = fixtures::Hex("00 CF 00 D3 00 07 FF 05 83 BA FF 6B 00 A0 01 0F");
  std::copy(header.begin(), header.end(), block.begin() + 16 * n);
  for (int k = 0; k < 8; ++k) {
    // The steps lie in slots 207 to 214 in play order, and 207 is 0x00CF, the first word of the
    // header.
    const size_t s = 512 + 16 * static_cast<size_t>(207 + k);
    Put16(block, s + 0, k < 7 ? 208 + k : 0);
    Put16(block, s + 2, k > 0 ? 206 + k : 0);
    // The third word carries the loop: a mark on the step where the loop starts, that step's slot
    // number on the step where it ends, and 0xFFFF on the steps between.
    Put16(block, s + 4, k == 0 ? 0xFFFE : k == 7 ? 207 : 0xFFFF);
    // The wave takes the low 15 bits: 0x22 is 34, which is shown as wave 2.
    Put16(block, s + 6, 0x8022 + k);
    Put16(block, s + 10, 31);
    Put16(block, s + 12, 32);
    block[s + 14] = 99;
    block[s + 15] = static_cast<uint8_t>(117 - 10 * k);
  }
  const std::string name = "TineVel";
  // Names follow the step slots: 512 + 501 x 16 = 8528, with eight bytes for each sequence.
  std::copy(name.begin(), name.end(), block.begin() + 8528 + 8 * n);
  return block;
}

TEST(ParamValues, AWaveSequenceReadsInPlayOrderAndItsTimesAreItsSteps) {
  Sound s(SoundKind::WaveSequence, TineVel(), 15);
  EXPECT_EQ(s.Text("name"), "TineVel");
  // Positions are stored from 0 and shown from 1, so the stored 0, 7 and 5 read as 1, 8 and 6.
  EXPECT_EQ(s.Text("loop.start"), "1");
  EXPECT_EQ(s.Text("loop.end"), "8");
  // One header byte, 0xFF, gives both this and the direction: the low seven bits are 127, shown as
  // infinite, and the top bit is the direction.
  EXPECT_EQ(s.Text("loop.repeats"), "infinite");
  EXPECT_EQ(s.Text("loop.direction"), "back_and_forth");
  EXPECT_EQ(s.Text("start.step"), "6");
  EXPECT_EQ(s.Text("start.mod.source"), "velocity_exponential");
  EXPECT_EQ(s.Value("start.mod.amount"), -70);
  EXPECT_EQ(s.Text("step.1.wave"), "wave 2");
  EXPECT_EQ(s.Value("step.8.duration"), 32);
  EXPECT_EQ(s.Value("step.8.crossfade"), 31);
  EXPECT_EQ(s.Value("step.3.level"), 99);
  // The stored start time, total time and dyno mod are what the steps give.
  const Bytes before = s.bytes;
  // Recomputing from unchanged steps has to reproduce the stored header exactly, rounding
  // included.
  RecomputeSequenceTimes(s.bytes, 15);
  EXPECT_EQ(s.bytes, before);
  // Positions are typed from 1, as shown.
  s.Set("loop.end", "7");
  EXPECT_EQ(s.bytes[240 + 5], 6);
  try {
    // The sequence has eight steps, and the message states the limits as they are typed, from 1,
    // and not as stored.
    s.Set("loop.end", "9");
    ADD_FAILURE() << "loop end past the last step";
  } catch (const ParamError& e) {
    EXPECT_EQ(std::string(e.what()), "loop.end: 9 is outside 1..8");
  }
  s.Set("loop.end", "8");
  EXPECT_EQ(s.bytes, before);
  // A duration changed: total and dyno follow (8 x 32 + 40 + 15 = 311; 311 x -70 / 127 = -171).
  s.Set("step.8.duration", "72");
  EXPECT_EQ(ReadU16(s.bytes, 240 + 14), 311);
  EXPECT_EQ(static_cast<int16_t>(ReadU16(s.bytes, 240 + 10)), -171);
  // The start time stays at 5 x 32 = 160, because the changed step comes after the start step.
  EXPECT_EQ(ReadU16(s.bytes, 240 + 12), 160);
}

TEST(ParamValues, EveryRecordKindWritesBackByteForByte) {
  // Stale data, reserved bits and out-of-range values survive, whatever the bytes are.
  std::mt19937 random(7);
  for (int round = 0; round < 30; ++round) {
    Bytes patch(kPatchRecordLength), perf(kPerformanceRecordLength);
    for (uint8_t& b : patch) b = static_cast<uint8_t>(random());
    for (uint8_t& b : perf) b = static_cast<uint8_t>(random());
    // Every fourth round stores 3, one above the highest structure, to cover a value outside its
    // range.
    patch[86] = static_cast<uint8_t>(round % 4);
    Sound p(SoundKind::Patch, patch);
    ExpectRoundTrip(p);
    // Keeps the two top bits random and steps the FX1 code through the even numbers from 0 to 56,
    // so that the round trip meets many different effect layouts.
    perf[16] = static_cast<uint8_t>((perf[16] & 0xC0) | (round * 2 % 58));
    Sound f(SoundKind::Performance, perf);
    ExpectRoundTrip(f);
  }
  Sound riser(SoundKind::Patch, EasyRiser());
  ExpectRoundTrip(riser);
  Bytes block = TineVel();
  // Stale words after a free slot, and an expansion step.
  Put16(block, 512 + 16 * 210 + 6, 0x8000 | 150);
  // Adding 72 to the coarse byte marks the expansion step: the wave then reads 365 higher, as 150
  // + 365 = 515, and coarse reads as the remaining 5.
  block[512 + 16 * 210 + 8] = 72 + 5;
  Sound seq(SoundKind::WaveSequence, block, 15);
  EXPECT_EQ(seq.Value("step.4.wave"), 150 + 365);
  EXPECT_EQ(seq.Value("step.4.coarse"), 5);
  ExpectRoundTrip(seq);
}

// Offsets where two records differ.
std::vector<size_t> Diff(const Bytes& a, const Bytes& b) {
  std::vector<size_t> out;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) out.push_back(i);
  return out;
}

TEST(ParamWrites, ASetChangesItsBitsAndTheFieldsDerivedFromItOnly) {
  Sound s(SoundKind::Patch, EasyRiser());
  Bytes before = s.bytes;
  s.Set("osc.A.filter.cutoff", "45");
  // Oscillator A starts at 90 and its cutoff is byte 66 of the block, which makes 156. A plain
  // field has nothing derived from it, so no other byte may move.
  EXPECT_EQ(Diff(before, s.bytes), (std::vector<size_t>{156}));
  EXPECT_EQ(s.bytes[156], 45);

  before = s.bytes;
  s.Set("osc.A.lfo1.sync", "off");  // bit 7 of the shape byte, the shape kept
  EXPECT_EQ(Diff(before, s.bytes), (std::vector<size_t>{100}));
  EXPECT_EQ(s.bytes[100], 0);
  // Set before the slopes, so that the check of this byte further down also shows that the slope
  // writes left it alone.
  s.Set("osc.C.bus", "BD");
  // A slope typed as shown, in fiftieths rounded half away from zero.
  for (const auto& [text, stored] : {std::pair{"-.25", -13}, {"0.01", 1}, {"+1.999", 100}, {" -0.5 ", -25}}) {
    // In fiftieths, -.25 is -12.5 and becomes -13, 0.01 is 0.5 and becomes 1, and 1.999 is 99.95
    // and becomes 100. A leading point, a plus sign and blanks around the number are all accepted.
    s.Set("osc.C.slope", text);
    EXPECT_EQ(s.Value("osc.C.slope"), stored) << text;
  }
  // Refused for a second point, for having no digit, for an exponent, and for the range: 12.0
  // would be 600 where 100 is the highest stored value.
  for (const char* text : {"1.2.3", ".", "1.5e0", "12.0"}) EXPECT_THROW(s.Set("osc.C.slope", text), ParamError) << text;
  s.Set("osc.C.slope", "1.5");
  EXPECT_EQ(s.Value("osc.C.slope"), 75);
  // Buses B and D are bits 1 and 3, together 0x0A. The mask leaves the upper half of the byte out
  // of the comparison, since the bus field has only the lower four bits.
  EXPECT_EQ(s.bytes[90 + 168 + 82] & 0x0F, 0x0A);

  // Mix point 1 moved: segment 1 and 2 slopes follow on that axis (168 * 2^24 / 11 for 0 -> 168).
  Sound mix(SoundKind::Patch, Bytes(kPatchRecordLength));
  mix.Set("mix.time.1", "10");
  // The count stored is the time plus one, so a time of 10 gives 11 and a time of 0 still gives a
  // divisor of 1.
  EXPECT_EQ(ReadU16(mix.bytes, 20), 11);
  EXPECT_EQ(ReadU16(mix.bytes, 30), 11);
  before = mix.bytes;
  mix.Set("mix.point.1.x", "168");
  // Joins four bytes, high byte first, as unsigned numbers and converts to signed at the end, so
  // that no shift runs into the sign bit.
  auto s32 = [&](size_t at) {
    return static_cast<int32_t>(uint32_t{mix.bytes[at]} << 24 | uint32_t{mix.bytes[at + 1]} << 16 |
                                uint32_t{mix.bytes[at + 2]} << 8 | mix.bytes[at + 3]);
  };
  // 168 x 2^24 is 2818572288, and divided by the count of 11 it gives 256233844 with the fraction
  // dropped.
  EXPECT_EQ(s32(34), 256233844);
  EXPECT_EQ(s32(38), INT32_MIN);  // segment 2, time 0 (count 1): -168 * 2^24 held at the s32 limit
  // Byte 67 is the moved point's x, and 34 to 41 are the two slopes on either side of it. The y
  // axis and the other segments must stay untouched.
  for (size_t d : Diff(before, mix.bytes)) EXPECT_TRUE(d == 67 || (d >= 34 && d < 42)) << d;

  // LFO fade increments follow amount and fade ("Flute": amount 11, fade 0 -> 726572).
  mix.Set("osc.A.lfo1.amount", "11");
  EXPECT_EQ(s32(90 + 74), 726572);

  // An oscillator's wave: an expansion wave is stored as 396 + the rest.
  mix.Set("osc.B.wave", "expansion wave 480");
  // Oscillator B starts at 174. The typed 480 is number 480 + 32 = 512, stored as 396 in the wave
  // word and 116 in byte 83 of the block.
  EXPECT_EQ(ReadU16(mix.bytes, 174 + 3), 396);
  EXPECT_EQ(mix.bytes[174 + 83], 116);
  mix.Set("osc.B.wave", "RAM3:seq:4");
  EXPECT_EQ(mix.Text("osc.B.wave"), "RAM3 4");
  // Choosing RAM3 has to show in two places, byte 2 of the oscillator's block and byte 88 of the
  // record, so both are checked.
  EXPECT_EQ(mix.bytes[174 + 2], 2);
  EXPECT_EQ(mix.bytes[88], 0x02);
}

TEST(ParamWrites, OutOfRangeAndUnknownValuesAreRefusedByNameAndNothingChanges) {
  Sound s(SoundKind::Patch, EasyRiser());
  const Bytes before = s.bytes;
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  // The whole message is part of what is tested: each begins with the parameter's name and gives
  // the reason, with the limits where a range is broken. The cases cover numbers, unknown words, a
  // shown and a raw value that disagree, and names that are too long or hold unsuitable
  // characters.
  for (const Case& c : {Case{"osc.A.filter.cutoff", "120", "osc.A.filter.cutoff: 120 is outside 0..99"},
                        Case{"osc.A.coarse", "-25", "osc.A.coarse: -25 is outside -24..24"},
                        Case{"osc.A.lfo1.shape", "wobble", "osc.A.lfo1.shape: 'wobble' is not a value of this parameter"},
                        Case{"structure", "quad [1]", "structure: the shown value 'quad' and the raw value [1] differ; keep one of them"},
                        Case{"name", "\"A name far too long\"", "name: 'A name far too long' is not a name: at most 15 printable ASCII characters"},
                        Case{"osc.A.wave", "RAM1 40", "osc.A.wave: wave sequence 40 is outside 0..31"},
                        Case{"name", "\x1b[2J", "name: a name holds no control characters"},
                        Case{"osc.A.pitch.bend", "13", "osc.A.pitch.bend: 13 is outside -1..12"},
                        Case{"name", "Caf\xe2\x82\xac", "name: 'Caf\xe2\x82\xac' holds characters a name cannot have"}}) {
    try {
      s.Set(c.name, c.text);
      ADD_FAILURE() << c.name << " = " << c.text << " accepted";
    } catch (const ParamError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Compared once after all the refusals, so a single byte written by any of them would be seen
  // here.
  EXPECT_EQ(s.bytes, before);
  EXPECT_FALSE(FindParameter(s.data, "osc.E.filter.cutoff"));

  // Stored values outside the range read and write back as they are (macro -100 of "Juxta").
  s.bytes[90 + 46] = static_cast<uint8_t>(-100);
  EXPECT_EQ(s.Text("osc.A.macro.env1"), "-100");
  // Typing the value that is already stored is accepted even though it lies outside -1..11. The
  // next line shows that a different value outside the range is still refused.
  EXPECT_NO_THROW(s.Set("osc.A.macro.env1", "-100"));
  EXPECT_THROW(s.Set("osc.A.macro.env1", "-99"), ParamError);
}

TEST(ParamWrites, AnEffectTypeChangeKeepsTheOtherEffect) {
  Sound s(SoundKind::Performance, Performance("Ski Jam", "98 0C BB 00 00 | 0A 05 16 1C 2C 75 0B 09 | 08 01 02 C8 09 1D 09 00"));
  s.Set("fx.1.type", "Small Vocoder 2");
  EXPECT_EQ(s.Value("fx.1.type"), 51);
  EXPECT_EQ(s.Value("fx.2.type"), 10);
  // Effect 51 is an extended one. The code in byte 16 becomes 2, which alone would mean no effect,
  // bit 7 of byte 17 marks the slot as extended, and the low four bits of the slot's first byte
  // hold 4, giving 47 + 4 = 51.
  EXPECT_EQ(s.bytes[16] & 0x3F, 2);
  EXPECT_TRUE(s.bytes[17] & 0x80);
  EXPECT_EQ(s.bytes[21] & 0x0F, 4);
  EXPECT_TRUE(FindParameter(s.data, "fx.1.carrier_bus"));
  s.Set("fx.1.type", "0");
  EXPECT_EQ(s.Value("fx.1.type"), 0);
  // The name is accepted in lower case with underscores, as well as by number or as it is shown.
  s.Set("fx.1.type", "large_hall");
  EXPECT_EQ(s.Value("fx.1.type"), 3);
  // Back to a normal effect: the code is 3 + 2 = 5, and the routing bits above the low six keep
  // their value 0x80.
  EXPECT_EQ(s.bytes[16], 0x80 | 5);
  // With the extended flag on, FX2 "none" whose first byte reads 1..8 must not turn into an effect.
  s.bytes[29] = 0x03;
  // Code 2 with a first byte of 3 would read as extended effect 50, so writing "none" needs more
  // than storing the code.
  s.Set("fx.2.type", "none");
  EXPECT_EQ(s.Value("fx.2.type"), 0);
  EXPECT_EQ(s.Value("fx.1.type"), 3);

  // The other way round: FX2 "none" (code 2, first byte 3) stays none when FX1 turns extended.
  Sound t(SoundKind::Performance, Performance("x", "80 02 BB 00 00 | 00 00 00 00 00 00 00 00 | 03 00 00 00 00 00 00 00"));
  // Turning FX1 extended must not make the leftover 3 in FX2's first byte count as an effect
  // number. The byte itself is kept, as the last line checks.
  t.Set("fx.1.type", "49");
  EXPECT_EQ(t.Value("fx.1.type"), 49);
  EXPECT_EQ(t.Value("fx.2.type"), 0);
  EXPECT_EQ(t.bytes[29], 0x03);
}

// Sequences 0, 1 and 2 interleaved in the pool; 1 is the one edited.
Bytes ThreeSequences() {
  Bytes block(kSequenceBlockLength);
  // Writes sequence n with its steps in the given slots, listed in play order, looping over the
  // whole sequence. Waves are 40 + 10n and up, and durations are 10, 20, 30 and so on, so that a
  // step moved or copied can be told by its values.
  auto put = [&](int n, std::vector<uint16_t> slots) {
    Put16(block, 16 * static_cast<size_t>(n), slots[0]);
    Put16(block, 16 * static_cast<size_t>(n) + 2, slots[0]);
    block[16 * static_cast<size_t>(n) + 5] = static_cast<uint8_t>(slots.size() - 1);
    for (size_t k = 0; k < slots.size(); ++k) {
      const size_t s = 512 + 16 * slots[k];
      // A next link of zero ends the chain. That is why slot 0 cannot hold a step and the pool
      // offers 500 slots, 1 to 500.
      Put16(block, s, k + 1 < slots.size() ? slots[k + 1] : 0);
      Put16(block, s + 2, k > 0 ? slots[k - 1] : 0);
      Put16(block, s + 4, k == 0 ? 0xFFFE : k + 1 == slots.size() ? slots[0] : 0xFFFF);
      Put16(block, s + 6, 0x8000 | (40 + 10 * n + static_cast<int>(k)));
      Put16(block, s + 12, 10 * (static_cast<int>(k) + 1));
      block[s + 14] = 99;
    }
  };
  put(0, {5, 2, 9});
  // Slots out of order make sure that code which takes neighbouring slots for neighbouring steps
  // fails.
  put(1, {3, 7, 1, 8});
  put(2, {4, 6});
  return block;
}

std::vector<int> Waves(const Bytes& block, int n) { return DecodeSequence(block, n).waves; }

TEST(ParamSteps, InsertAndRemoveRelinkTheSequenceAndLeaveTheOthers) {
  Bytes block = ThreeSequences();
  const std::vector<int> seq0 = Waves(block, 0), seq2 = Waves(block, 2);
  // Both the waves and the slot chains of the other sequences are kept, because equal waves alone
  // would not show that their steps had been moved to other slots.
  const std::vector<uint16_t> chain0 = WalkChain(block, 0), chain2 = WalkChain(block, 2);
  block[16 + 4] = 1;  // loop 2..4
  block[16 + 7] = 2;  // start step 3
  // The new step at index 1 repeats the step before it, so wave 50 and its duration of 10 appear
  // twice.
  InsertStep(block, 1, 1);
  EXPECT_EQ(Waves(block, 1), (std::vector<int>{50, 50, 51, 52, 53}));
  EXPECT_EQ(Waves(block, 0), seq0);
  EXPECT_EQ(Waves(block, 2), seq2);
  EXPECT_EQ(WalkChain(block, 0), chain0);
  EXPECT_EQ(WalkChain(block, 2), chain2);
  // The three sequences held 3 + 4 + 2 = 9 slots, and the new step takes the tenth.
  EXPECT_EQ(FreeSteps(block), 500 - 10);
  EXPECT_EQ(block[16 + 4], 2);  // loop start and start step moved with their steps
  EXPECT_EQ(block[16 + 5], 4);
  EXPECT_EQ(block[16 + 7], 3);
  // The chain is walked again because the slots of the edited sequence may have changed. The loop
  // now runs from index 2 to 4, so the start mark belongs on chain[2], chain[4] must point back to
  // it, and the step ahead of the loop has no loop link.
  const std::vector<uint16_t> chain = WalkChain(block, 1);
  EXPECT_EQ(ReadU16(block, 512 + 16 * chain[2] + 4), kLoopStartMark);
  EXPECT_EQ(ReadU16(block, 512 + 16 * chain[4] + 4), chain[2]);
  EXPECT_EQ(ReadU16(block, 512 + 16 * chain[0] + 4), kNoLoopLink);
  // Back links agree with the forward walk.
  for (size_t k = 0; k < chain.size(); ++k) EXPECT_EQ(ReadU16(block, 512 + 16 * chain[k] + 2), k ? chain[k - 1] : 0);
  EXPECT_EQ(ReadU16(block, 16 + 14), 10 + 10 + 20 + 30 + 40);
  EXPECT_EQ(ReadU16(block, 16 + 12), 40);  // the three steps before start step 4

  RemoveStep(block, 1, 4);  // the last step, which ended the loop
  EXPECT_EQ(Waves(block, 1), (std::vector<int>{50, 50, 51, 52}));
  // The loop ended on the removed step, so its end falls back to the new last step, index 3.
  EXPECT_EQ(block[16 + 5], 3);
  EXPECT_EQ(Waves(block, 0), seq0);
  EXPECT_EQ(Waves(block, 2), seq2);
  EXPECT_EQ(FreeSteps(block), 500 - 9);
  // Each removal moves the rest up by one, so removing index 0 three times takes 50, 50 and 51 and
  // leaves 52.
  for (int at : {0, 0, 0}) RemoveStep(block, 1, at);
  EXPECT_EQ(Waves(block, 1), (std::vector<int>{52}));
  // A sequence keeps at least one step, so removing the last one is refused.
  EXPECT_THROW(RemoveStep(block, 1, 0), ParamError);
  // With one step left, index 5 lies beyond any place where a step could go.
  EXPECT_THROW(InsertStep(block, 1, 5), ParamError);

  // A full pool refuses, and nothing moves.
  Bytes full = ThreeSequences();
  std::vector<uint16_t> rest;
  // Slots 10 to 500 are 491 steps. Chained into sequence 5, they join the 9 already in use and
  // fill all 500.
  for (uint16_t s = 10; s <= 500; ++s) rest.push_back(s);
  Put16(full, 16 * 5, rest[0]);
  for (size_t k = 0; k < rest.size(); ++k) Put16(full, 512 + 16 * rest[k], k + 1 < rest.size() ? rest[k + 1] : 0);
  EXPECT_EQ(FreeSteps(full), 0);
  const Bytes untouched = full;
  try {
    InsertStep(full, 1, 0);
    ADD_FAILURE() << "inserted into a full pool";
  } catch (const ParamError& e) {
    // The 4 in the message are the sequence's own steps, counted as free because they may be used
    // again when it is written anew with 5.
    EXPECT_EQ(std::string(e.what()), "wave sequence 1: the step pool is full (5 steps needed, 4 free)");
  }
  // The room has to be checked before the first link is changed, or a refusal would leave a
  // half-edited chain behind.
  EXPECT_EQ(full, untouched);
}

}  // namespace
}  // namespace bw::banks
