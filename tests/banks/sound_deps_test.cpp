// Whole sounds: a performance's RAM patches and their wave sequences found, free slots, and the
// copy that carries them along with every reference rewritten.
#include <gtest/gtest.h>

#include <algorithm>

#include "banks/library.h"
#include "banks/names.h"
#include "banks/references.h"
#include "banks/sound_deps.h"
#include "banks/step_pool.h"
#include "fixtures/wavestation.h"

namespace bw::banks {
namespace {

using fixtures::Bytes;

const SoundId kPerf10{SoundKind::Performance, kRam1, 10};

// The library's performance 10: part 1 plays RAM1 patch 10 (whose oscillator A plays RAM1
// sequence 2), part 3 RAM1 patch 7 (PCM waves only).
Library Source() {
  Library lib = ReadLibrary(fixtures::LibraryCombined(), 0);
  auto perfs = lib.Find(SoundKind::Performance, kRam1)->Data();
  Bytes data(perfs.begin(), perfs.end());
  fixtures::PutPart(data, 10, 2, 0, 7);
  std::copy(data.begin(), data.end(), perfs.begin());
  return lib;
}

void BlankName(HeldBank& bank, int n, uint8_t fill) {
  auto field = bank.Data().subspan(NameOffset(bank.kind, n), NameWidth(bank.kind));
  std::fill(field.begin(), field.end(), fill);
}

// A target with room: performances 30-49 blank (so patches 30-34 are played by nothing),
// patches 30-34 with blank names, sequences 8-31 empty and unnamed; patches 7 and 10 and
// sequence 2 changed, so that none of the source's sounds is already there.
Library Target(bool room = true) {
  Library lib = ReadLibrary(fixtures::LibraryCombined(), 0);
  HeldBank& perfs = *lib.Find(SoundKind::Performance, kRam1);
  HeldBank& patches = *lib.Find(SoundKind::Patch, kRam1);
  HeldBank& seqs = *lib.Find(SoundKind::WaveSequence, kRam1);
  if (room) {
    Bytes data(perfs.Data().begin(), perfs.Data().end());
    for (int n = 30; n < 50; ++n) {
      for (int p = 0; p < 8; ++p) fixtures::PutPart(data, n, p, 0, p == 0 ? 3 : -1);
      std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(NameOffset(SoundKind::Performance, n)), 16, 0);
    }
    std::copy(data.begin(), data.end(), perfs.Data().begin());
    for (int n = 30; n < 35; ++n) BlankName(patches, n, 0x20);
    for (int n = 8; n < 32; ++n) BlankName(seqs, n, 0x00);
  }
  WriteName(patches.Data().subspan(NameOffset(SoundKind::Patch, 7), 16), "Other 7");
  WriteName(patches.Data().subspan(NameOffset(SoundKind::Patch, 10), 16), "Other 10");
  WriteName(seqs.Data().subspan(NameOffset(SoundKind::WaveSequence, 2), 8), "Other2");
  return lib;
}

std::vector<std::string> Texts(const std::vector<SoundId>& ids) {
  std::vector<std::string> out;
  for (const SoundId& id : ids) out.push_back(id.Text());
  return out;
}

std::vector<std::string> Moves(const WholeCopy& c) {
  std::vector<std::string> out;
  for (const PlacedSound& p : c.placed) out.push_back(p.from.Text() + (p.reused ? " = " : " -> ") + p.to.Text());
  return out;
}

std::span<const uint8_t> Record(const Library& lib, SoundKind kind, int n) {
  return lib.Find(kind, kRam1)->Data().subspan(RecordOffset(kind, n),
                                                kind == SoundKind::Patch ? kPatchRecordLength : kPerformanceRecordLength);
}

TEST(SoundDeps, APerformanceNeedsItsPatchesAndTheirSequences) {
  Library lib = Source();
  Dependencies d = FindDependencies(lib, kPerf10);
  EXPECT_EQ(Texts(d.sounds), (std::vector<std::string>{"RAM1:perf:10", "RAM1:patch:10", "RAM1:patch:7", "RAM1:seq:2"}));
  EXPECT_TRUE(d.missing.empty());

  // A part on RAM2, which the file does not hold, is named; ROM parts are never dependencies.
  auto perfs = lib.Find(SoundKind::Performance, kRam1)->Data();
  Bytes data(perfs.begin(), perfs.end());
  fixtures::PutPart(data, 10, 3, 1, 4);
  std::copy(data.begin(), data.end(), perfs.begin());
  d = FindDependencies(lib, kPerf10);
  ASSERT_EQ(d.missing.size(), 1u);
  EXPECT_EQ(d.missing[0], "RAM1:perf:10 part 4: RAM2 patch 4 (the file holds no RAM2 patch bank)");
  EXPECT_EQ(d.sounds.size(), 4u);
}

TEST(SoundDeps, FreeSlotsAreBlankAndPlayedByNothing) {
  Library lib = Target();
  EXPECT_EQ(FreeSlots(lib, *lib.Find(SoundKind::Patch, kRam1)), (std::vector<int>{30, 31, 32, 33, 34}));
  const auto perfs = FreeSlots(lib, *lib.Find(SoundKind::Performance, kRam1));
  EXPECT_EQ(perfs.front(), 30);
  EXPECT_EQ(perfs.size(), 20u);
  EXPECT_EQ(FreeSlots(lib, *lib.Find(SoundKind::WaveSequence, kRam1)).front(), 8);
}

// Real dumps keep old name characters behind the 00 that ends an empty sequence's name
// (00 "inus"); the name shown is blank, so the slot is free. A name that shows is not.
TEST(SoundDeps, ANameEndedByItsFirst00IsBlankWhateverFollows) {
  Library lib = Target();
  HeldBank& seqs = *lib.Find(SoundKind::WaveSequence, kRam1);
  const uint8_t stale[8] = {0x00, 'i', 'n', 'u', 's', 0, 0, 0};
  std::copy(stale, stale + 8, seqs.Data().begin() + static_cast<std::ptrdiff_t>(NameOffset(SoundKind::WaveSequence, 8)));
  HeldBank& patches = *lib.Find(SoundKind::Patch, kRam1);
  WriteName(patches.Data().subspan(NameOffset(SoundKind::Patch, 30), 16), "Kept");
  EXPECT_EQ(FreeSlots(lib, seqs).front(), 8);
  EXPECT_EQ(FreeSlots(lib, patches), (std::vector<int>{31, 32, 33, 34}));
}

// A bank moved to RAM3 by rebank: its blank performances play RAM3 patch 3 and are still blank.
TEST(SoundDeps, ABlankPerformanceOfAMovedBankIsFree) {
  Library lib = Target();
  HeldBank& perfs = *lib.Find(SoundKind::Performance, kRam1);
  perfs.bank = kRam3;
  const auto record = [&](int n) {
    return perfs.Data().subspan(RecordOffset(SoundKind::Performance, n), kPerformanceRecordLength);
  };
  for (int n = 30; n < 50; ++n) SetPartPatch(record(n), 0, kRam3, 3);
  EXPECT_EQ(FreeSlots(lib, perfs).size(), 20u);
  // RAM2 patch 3 is another sound: not blank in a RAM3 bank.
  SetPartPatch(record(30), 0, kRam2, 3);
  EXPECT_EQ(FreeSlots(lib, perfs).front(), 31);
}

TEST(SoundDeps, CopyCarriesEverythingAndRewritesEachReference) {
  Library from = Source();
  Library to = Target();
  const LooseSequence seq2 = TakeSequence(from.Find(SoundKind::WaveSequence, kRam1)->Data(), 2);
  WholeCopy c = CopyWithDependencies(from, kPerf10, to, std::nullopt, {}, false);
  ASSERT_EQ(c.refused, "");
  EXPECT_EQ(Moves(c), (std::vector<std::string>{"RAM1:perf:10 -> RAM1:perf:30", "RAM1:seq:2 -> RAM1:seq:8",
                                                 "RAM1:patch:10 -> RAM1:patch:30", "RAM1:patch:7 -> RAM1:patch:31"}));
  EXPECT_TRUE(c.meaningChanges.empty());

  const PerformanceRefs parts = DecodePerformance(Record(to, SoundKind::Performance, 30));
  ASSERT_EQ(parts.parts.size(), 2u);
  EXPECT_EQ(parts.parts[0].patch, 30);
  EXPECT_EQ(parts.parts[1].patch, 31);
  const PatchRefs osc = DecodePatch(Record(to, SoundKind::Patch, 30));
  EXPECT_EQ(osc.oscillators[0].ref.kind, WaveRef::Kind::Sequence);
  EXPECT_EQ(osc.oscillators[0].ref.w, 8);
  EXPECT_EQ(osc.oscillators[1].ref.bank, kRom);  // C's ROM sequence stays where it was
  EXPECT_EQ(TakeSequence(to.Find(SoundKind::WaveSequence, kRam1)->Data(), 8), seq2);
  // Apart from the rewritten references the records are the source's.
  EXPECT_EQ(SoundName(to.Find(SoundKind::Patch, kRam1)->Data(), SoundKind::Patch, 31),
            SoundName(from.Find(SoundKind::Patch, kRam1)->Data(), SoundKind::Patch, 7));
  EXPECT_TRUE(std::equal(Record(to, SoundKind::Patch, 31).begin(), Record(to, SoundKind::Patch, 31).end(),
                         Record(from, SoundKind::Patch, 7).begin()));
}

TEST(SoundDeps, ASoundAlreadyInTheTargetIsPlayedThereAndNotCopied) {
  Library from = Source();
  Library to = Target();
  // Patch 7 as the source has it: the copy plays the target's own.
  auto src = Record(from, SoundKind::Patch, 7);
  std::copy(src.begin(), src.end(), to.Find(SoundKind::Patch, kRam1)->Data().begin() + RecordOffset(SoundKind::Patch, 7));
  WholeCopy c = CopyWithDependencies(from, kPerf10, to, std::nullopt, {}, false);
  ASSERT_EQ(c.refused, "");
  EXPECT_EQ(Moves(c), (std::vector<std::string>{"RAM1:perf:10 -> RAM1:perf:30", "RAM1:seq:2 -> RAM1:seq:8",
                                                 "RAM1:patch:10 -> RAM1:patch:30", "RAM1:patch:7 = RAM1:patch:7"}));
  EXPECT_EQ(DecodePerformance(Record(to, SoundKind::Performance, 30)).parts[1].patch, 7);

  // Within one file every dependency is already where it is: only the performance moves.
  Library one = Source();
  c = CopyWithDependencies(one, kPerf10, one, SoundId{SoundKind::Performance, kRam1, 49}, {}, false);
  ASSERT_EQ(c.refused, "");
  EXPECT_EQ(std::count_if(c.placed.begin(), c.placed.end(), [](const PlacedSound& p) { return p.reused; }), 3);
}

TEST(SoundDeps, NoRoomRefusesAndChangesNothing) {
  Library from = Source();
  Library to = Target(false);
  std::vector<std::vector<uint8_t>> before;
  for (const HeldBank& b : to.banks) before.push_back(b.message.data);
  WholeCopy c = CopyWithDependencies(from, kPerf10, to, SoundId{SoundKind::Performance, kRam1, 0}, {}, false);
  EXPECT_NE(c.refused.find("no room for RAM1:seq:2"), std::string::npos) << c.refused;
  for (size_t i = 0; i < to.banks.size(); ++i) {
    EXPECT_EQ(to.banks[i].message.data, before[i]);
    EXPECT_FALSE(to.banks[i].changed);
  }
  // Two patches without room: the count in words.
  HeldBank& seqs = *to.Find(SoundKind::WaveSequence, kRam1);
  for (int n = 8; n < 32; ++n) BlankName(seqs, n, 0x00);
  before.clear();
  for (const HeldBank& b : to.banks) before.push_back(b.message.data);
  c = CopyWithDependencies(from, kPerf10, to, SoundId{SoundKind::Performance, kRam1, 0}, {}, false);
  EXPECT_NE(c.refused.find(": 2 more patches to place"), std::string::npos) << c.refused;
  for (size_t i = 0; i < to.banks.size(); ++i) {
    EXPECT_EQ(to.banks[i].message.data, before[i]);
    EXPECT_FALSE(to.banks[i].changed);
  }
}

// Two RAM1 patch banks in one file: which one a part plays cannot be told, so nothing moves
// from or into such a file.
TEST(SoundDeps, TwoBanksOfOneKindOnOneMemoryBankAreRefused) {
  Library twice = Source();
  twice.banks.push_back(*twice.Find(SoundKind::Patch, kRam1));
  Library to = Target();
  WholeCopy c = CopyWithDependencies(twice, kPerf10, to, std::nullopt, {}, false);
  EXPECT_NE(c.refused.find("the source holds 2 RAM1 patch banks"), std::string::npos) << c.refused;
  for (const HeldBank& b : to.banks) EXPECT_FALSE(b.changed);
  Library from = Source();
  c = CopyWithDependencies(from, kPerf10, twice, std::nullopt, {}, false);
  EXPECT_NE(c.refused.find("the target holds 2 RAM1 patch banks"), std::string::npos) << c.refused;
  for (const HeldBank& b : twice.banks) EXPECT_FALSE(b.changed);
}

TEST(SoundDeps, NamedSlotsAreUsedWhateverTheyHoldAndTheirPlayersAreReported) {
  Library from = Source();
  Library to = Target(false);
  TargetSlots into;
  into.patches = {{SoundKind::Patch, kRam1, 20}, {SoundKind::Patch, kRam1, 21}};
  into.sequences = {{SoundKind::WaveSequence, kRam1, 12}};
  const SoundId perf40{SoundKind::Performance, kRam1, 40};
  // A dry run gives the plan and leaves the target as it was.
  std::vector<uint8_t> patchesBefore = to.Find(SoundKind::Patch, kRam1)->message.data;
  WholeCopy dry = CopyWithDependencies(from, kPerf10, to, perf40, into, true);
  ASSERT_EQ(dry.refused, "");
  EXPECT_EQ(to.Find(SoundKind::Patch, kRam1)->message.data, patchesBefore);
  EXPECT_FALSE(to.Find(SoundKind::Patch, kRam1)->changed);

  WholeCopy c = CopyWithDependencies(from, kPerf10, to, perf40, into, false);
  ASSERT_EQ(c.refused, "");
  EXPECT_EQ(Moves(c), Moves(dry));
  EXPECT_EQ(Moves(c), (std::vector<std::string>{"RAM1:perf:10 -> RAM1:perf:40", "RAM1:seq:2 -> RAM1:seq:12",
                                                 "RAM1:patch:10 -> RAM1:patch:20", "RAM1:patch:7 -> RAM1:patch:21"}));
  // Performances 20 and 21 of the target play the replaced patches; patch 20 (20 % 5 == 0) played
  // sequence 4, not 12, so nothing reported that.
  ASSERT_EQ(c.meaningChanges.size(), 2u);
  EXPECT_EQ(c.meaningChanges[0].rfind("RAM1:perf:20 ", 0), 0u) << c.meaningChanges[0];
  EXPECT_NE(c.meaningChanges[0].find("part 1 plays RAM1:patch:20"), std::string::npos);
}

}  // namespace
}  // namespace bw::banks
