// References of patches, performances and wave sequences, their names, and slots in files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "banks/library.h"
#include "banks/names.h"
#include "banks/references.h"
#include "banks/step_pool.h"
#include "fixtures/wavestation.h"

namespace bw::banks {
namespace {

using fixtures::BankType;
using fixtures::Bytes;

// Returns a view, not a copy: the data must outlive it, and later changes to the data show
// through. Any kind other than Patch gets the performance length, so wave sequences don't belong
// here.
std::span<const uint8_t> Record(const Bytes& data, SoundKind kind, int n) {
  return std::span<const uint8_t>(data).subspan(RecordOffset(kind, n),
                                                kind == SoundKind::Patch ? kPatchRecordLength : kPerformanceRecordLength);
}

std::vector<int> Oscillators(const PatchRefs& r) {
  std::vector<int> out;
  for (const OscillatorRef& o : r.oscillators) out.push_back(o.oscillator);
  return out;
}

TEST(References, EachStructurePlaysItsOscillatorsOnly) {
  Bytes patches = fixtures::LibraryDecoded(BankType::Patch);
  struct Case {
    int patch;
    Structure structure;
    std::vector<int> oscillators;
  };
  // Double plays oscillators 0 and 2, not 0 and 1. A decoder that simply took the first two would
  // pick up a stale reference.
  for (const Case& c : {Case{1, Structure::Double, {0, 2}}, Case{3, Structure::Single, {0}},
                        Case{2, Structure::Quad, {0, 1, 2, 3}}}) {
    PatchRefs r = DecodePatch(Record(patches, SoundKind::Patch, c.patch));
    EXPECT_EQ(r.structure, c.structure);
    EXPECT_EQ(Oscillators(r), c.oscillators);
    // The stale references of unused oscillators (sequence 21) never show.
    for (const OscillatorRef& o : r.oscillators) EXPECT_NE(o.ref.w, 21) << c.patch;
  }
  PatchRefs quad = DecodePatch(Record(patches, SoundKind::Patch, 2));
  EXPECT_EQ(quad.oscillators[0].ref.kind, WaveRef::Kind::Wave);
  // Numbers below 32 mean wave sequences, so a wave's own number is the stored value less 32:
  // number 2 is stored as 34.
  EXPECT_EQ(quad.oscillators[0].ref.Number(), 2);
  EXPECT_EQ(quad.oscillators[1].ref.kind, WaveRef::Kind::ExpansionWave);
  // For an expansion wave the check is on the stored value. 397 is the first one the Original
  // model refuses, so 399 falls in the expansion range.
  EXPECT_EQ(quad.oscillators[1].ref.w, 399);
  EXPECT_EQ(quad.oscillators[2].ref.kind, WaveRef::Kind::Sequence);
  EXPECT_EQ(quad.oscillators[2].ref.bank, kRom);
  PatchRefs ram = DecodePatch(Record(patches, SoundKind::Patch, 5));
  EXPECT_EQ(ram.oscillators[0].ref.kind, WaveRef::Kind::Sequence);
  EXPECT_EQ(ram.oscillators[0].ref.bank, kRam1);
  EXPECT_EQ(ram.oscillators[0].ref.Number(), 5);
}

// RAM3 has no bank value of its own. It is stored as ROM plus a separate bit, so setter and
// decoder must handle both places together.
TEST(References, Ram3IsRomWithTheExpansionBitAndIsWrittenThatWay) {
  Bytes patches = fixtures::LibraryDecoded(BankType::Patch);
  std::span<uint8_t> rec(patches.data() + RecordOffset(SoundKind::Patch, 2), kPatchRecordLength);
  SetOscillatorBank(rec, 2, kRam3);
  // The bits for the oscillators share byte 88. Oscillator 2 owns bit 2, hence 04.
  EXPECT_EQ(rec[88], 0x04);
  EXPECT_EQ(DecodePatch(rec).oscillators[2].ref.bank, kRam3);
  EXPECT_EQ(DecodePatch(rec).oscillators[0].ref.bank, kRom);  // the bit is per oscillator
  // Moving away from RAM3 must clear the bit again, or a later change to ROM would read as RAM3.
  SetOscillatorBank(rec, 2, kRam2);
  EXPECT_EQ(rec[88], 0x00);
  EXPECT_EQ(DecodePatch(rec).oscillators[2].ref.bank, kRam2);

  Bytes perfs = fixtures::LibraryDecoded(BankType::Performance);
  std::span<uint8_t> perf(perfs.data() + RecordOffset(SoundKind::Performance, 1), kPerformanceRecordLength);
  SetPartBank(perf, 1, kRam3);
  EXPECT_EQ(DecodePerformance(perf).parts[1].bank, kRam3);
  // 37 bytes of common data come first, then parts of 18 bytes, so this is byte 4 of part 1. In a
  // part the expansion mark is 40, set beside the other bits of the same byte: 14 with 40 gives
  // 54.
  EXPECT_EQ(perf[37 + 18 + 4], 0x14 | 0x40);
}

TEST(References, PerformancesListUsedPartsAndTheirEffects) {
  Bytes perfs = fixtures::LibraryDecoded(BankType::Performance);
  PerformanceRefs even = DecodePerformance(Record(perfs, SoundKind::Performance, 4));
  ASSERT_EQ(even.parts.size(), 1u);  // part 2 is unused although its bank byte is 1
  EXPECT_EQ(even.parts[0].patch, 4);
  EXPECT_EQ(even.parts[0].bank, kRam1);
  PerformanceRefs odd = DecodePerformance(Record(perfs, SoundKind::Performance, 3));
  // Odd performances in the fixture use two parts. The entry keeps its own part number, so a
  // caller can write back to the right place.
  ASSERT_EQ(odd.parts.size(), 2u);
  EXPECT_EQ(odd.parts[1].part, 1);
  EXPECT_EQ(odd.parts[1].bank, kRom);
  EXPECT_TRUE(odd.effects.series);
  EXPECT_EQ(odd.effects.fx1, 3);
  EXPECT_EQ(odd.effects.fx2, 21);

  // Effect codes: 0 and 1 none; the extended flag with code 2 reads effects 48-55 from the
  // first parameter byte, and alone proves nothing.
  struct Case {
    uint8_t b0, b1, p1, p2;
    int fx1, fx2;
  };
  // An ordinary code is the effect number plus 2: 18 hex is 24, giving effect 22, and 8C without
  // its top flag is 12, giving 10. With the flag and code 2, parameter values 1 to 8 mean effects
  // 48 to 55, so 3 gives 50 and 8 gives 55. A parameter of 0 or 19 hex, or a code such as 3A,
  // gives none.
  for (const Case& c : {Case{0x00, 0x01, 0, 0, 0, 0}, Case{0x02, 0x82, 3, 8, 50, 55}, Case{0x18, 0x8C, 3, 9, 22, 10},
                        Case{0x02, 0x82, 0, 0x19, 0, 0}, Case{0x3A, 0x3F, 0, 0, 0, 0}}) {
    // The two calls return views of the same buffer, which is what makes this pair of iterators
    // valid. The copy keeps the changes below out of the other cases.
    std::vector<uint8_t> rec(Record(perfs, SoundKind::Performance, 0).begin(),
                             Record(perfs, SoundKind::Performance, 0).end());
    // Bytes 16 and 17 hold the two effect codes. The parameters of the effects start at bytes 21
    // and 29.
    rec[16] = c.b0;
    rec[17] = c.b1;
    rec[21] = c.p1;
    rec[29] = c.p2;
    Effects e = DecodePerformance(rec).effects;
    EXPECT_EQ(e.fx1, c.fx1);
    EXPECT_EQ(e.fx2, c.fx2);
  }
  EXPECT_EQ(EffectName(22), "Quadrature Chorus");
  EXPECT_EQ(EffectName(55), "Stereo Vocoder-Delay 2");
  // A number past the last effect, 55, gives a text instead of reading beyond the table.
  EXPECT_EQ(EffectName(60), "none");
}

TEST(References, SequencesPlayTheirChainWithExpansionSteps) {
  Bytes block = fixtures::LibraryDecoded(BankType::WaveSequence);
  SequenceRefs s = DecodeSequence(block, 2);
  EXPECT_FALSE(s.empty);
  EXPECT_EQ(s.waves, (std::vector<int>{52, 53, 54, 55}));
  // Loop ends count from 0 within the chain, so 3 is the last of four steps.
  EXPECT_EQ(s.loopEnd, 3);
  // A coarse tune of 48..96 moves the step's wave 365 on.
  block[512 + 16 * WalkChain(block, 2)[1] + 8] = 72;
  EXPECT_EQ(DecodeSequence(block, 2).waves[1], 53 + 365);
  EXPECT_TRUE(DecodeSequence(block, 9).empty);
}

TEST(References, ModelsRefuseWhatTheyCannotPlay) {
  struct Case {
    int w;
    uint8_t bank;
    bool original, ex, ad;
  };
  // The cases sit on the borders: 396 is the last wave for all three models, 397 needs at least
  // the Ex, and 516 is an input of the Ad. Number 3 is a sequence, so there the bank decides, and
  // RAM3 is accepted for the Ad alone.
  for (const Case& c : {Case{396, kRom, true, true, true}, Case{397, kRom, false, true, true},
                        Case{516, kRom, false, false, true}, Case{3, kRam3, false, false, true},
                        Case{3, kRam2, true, true, true}}) {
    WaveRef r = ClassifyWave(c.w, c.bank);
    EXPECT_EQ(WaveProblem(r, Model::Original).empty(), c.original) << c.w;
    EXPECT_EQ(WaveProblem(r, Model::Ex).empty(), c.ex) << c.w;
    EXPECT_EQ(WaveProblem(r, Model::Ad).empty(), c.ad) << c.w;
  }
  // Effects follow the same idea: 47 still works on the Original model, while 48 is already too
  // high for the Ex.
  EXPECT_FALSE(EffectProblem(48, Model::Ex).empty());
  EXPECT_TRUE(EffectProblem(47, Model::Original).empty());
}

TEST(ReferenceNames, TheShippedFileNamesEveryWaveAndRomSound) {
  std::ifstream in(std::string(BANKWRIGHT_SOURCE_DIR) + "/data/" + kReferenceNamesFile);
  std::stringstream text;
  text << in.rdbuf();
  ReferenceNames names = ParseReferenceNames(text.str());
  // The list starts at wave 32 and runs to 517, which makes 486 entries. The index is the wave
  // number less 32, as used for 516 below.
  EXPECT_EQ(names.waves.size(), 486u);
  EXPECT_EQ(names.romSequences.size(), 32u);
  EXPECT_EQ(names.romPatches.size(), 35u);
  EXPECT_EQ(names.romPerformances.size(), 50u);
  EXPECT_EQ(names.romSequences[27], "Drops");
  EXPECT_EQ(names.waves[516 - 32], "Input1 [A/D]");

  // RAM names come from the banks of the same file; other RAM banks have none to give.
  Bytes file = fixtures::LibraryCombined({.memoryBank = 1});
  // Memory bank 1 is RAM2, so this library can name RAM2 sounds. References to RAM1 and RAM3 fall
  // back to bank and number without a name.
  Library library = ReadLibrary(file, 0);
  EXPECT_EQ(WaveRefText(ClassifyWave(27, kRom), names, library), "ROM 27 Drops");
  EXPECT_EQ(WaveRefText(ClassifyWave(3, kRam2), names, library), "RAM2 3 WSEQ 04");
  EXPECT_EQ(WaveRefText(ClassifyWave(3, kRam1), names, library), "RAM1 3");
  // The text shows the wave's own number, 69 - 32 = 37, while names.waves is indexed by that same
  // difference.
  EXPECT_EQ(WaveRefText(ClassifyWave(32 + 37, kRom), names, library), "wave 37 Tubular");
  // The inputs get a fixed text, not the name from the file.
  EXPECT_EQ(WaveRefText(ClassifyWave(517, kRom), names, library), "input 2");
  EXPECT_EQ(PatchRefText(kRam2, 12, names, library), "RAM2 12 PATCH 13");
  EXPECT_EQ(PatchRefText(kRam3, 12, names, library), "RAM3 12");
  EXPECT_EQ(PatchRefText(kRom, 0, names, library), "ROM 0 Touch Tone");
}

TEST(Slots, ParseAndResolve) {
  std::string error;
  struct Good {
    const char* text;
    std::optional<uint8_t> bank;
    SoundKind kind;
    int number;
  };
  // The bank is optional, and the words are accepted in either case. Without a bank the slot stays
  // open until it is resolved against a library.
  for (const Good& g : {Good{"patch:0", std::nullopt, SoundKind::Patch, 0}, Good{"RAM2:perf:49", kRam2, SoundKind::Performance, 49},
                        Good{"card:SEQ:31", kCard, SoundKind::WaveSequence, 31}}) {
    std::optional<Slot> s = ParseSlot(g.text, error);
    ASSERT_TRUE(s) << g.text << error;
    EXPECT_EQ(s->bank, g.bank);
    EXPECT_EQ(s->kind, g.kind);
    EXPECT_EQ(s->number, g.number);
  }
  // The limits follow the bank sizes: patches end at 34 and sequences at 31. Signs, trailing
  // letters, unknown words, a missing number and surplus parts are refused too.
  for (const char* bad : {"patch", "patch:35", "seq:32", "perf:-1", "perf:1x", "RAM9:patch:1", "voice:1", "a:b:c:d", "patch:"})
    EXPECT_FALSE(ParseSlot(bad, error)) << bad;

  Bytes backup = fixtures::FullBackup();
  Library library = ReadLibrary(backup, 0);
  EXPECT_EQ(library.messages, 9u);
  EXPECT_EQ(library.banks.size(), 5u);
  // Both RAM1 and RAM2 hold patches here, so a slot without a bank is ambiguous and the error has
  // to list the choices. ParseSlot runs first and shares the error string, so the text checked
  // next is the resolver's.
  EXPECT_FALSE(ResolveSlot(library, *ParseSlot("patch:1", error), error));
  EXPECT_NE(error.find("RAM1, RAM2"), std::string::npos) << error;
  EXPECT_EQ(ResolveSlot(library, *ParseSlot("RAM2:patch:1", error), error)->bank, kRam2);
  // RAM1 is the one bank here with sequences, so no bank has to be given. Naming RAM2 does not
  // fall back to it and fails.
  EXPECT_EQ(ResolveSlot(library, *ParseSlot("seq:1", error), error)->bank, kRam1);
  EXPECT_FALSE(ResolveSlot(library, *ParseSlot("RAM2:seq:1", error), error));
}

}  // namespace
}  // namespace bw::banks
