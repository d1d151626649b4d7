// Copying and exchanging sounds in memory, what a copy changes the meaning of, and moving a
// file's banks to another memory bank.
#include <gtest/gtest.h>

#include <algorithm>

#include "banks/library.h"
#include "banks/names.h"
#include "banks/records.h"
#include "banks/references.h"
#include "banks/sound_copy.h"
#include "banks/sound_edit.h"
#include "banks/step_pool.h"
#include "fixtures/wavestation.h"

namespace bw::banks {
namespace {

using fixtures::BankType;
using fixtures::Bytes;

// RAM1 patches, performances and sequences as fixtures::LibraryDecoded describes them.
Library Combined() { return ReadLibrary(fixtures::LibraryCombined(), 0); }

SoundSlot Slot(Library& lib, const std::string& path, SoundKind kind, uint8_t bank, int n) {
  return {&lib, path, lib.Find(kind, bank), n};
}

Bytes Copied(std::span<const uint8_t> data) { return {data.begin(), data.end()}; }

std::span<uint8_t> NameField(HeldBank& bank, int n) {
  return bank.Data().subspan(NameOffset(bank.kind, n, bank.Data().size()), NameWidth(bank.kind));
}

std::vector<int> WavesOf(std::span<const uint8_t> block, int n) { return DecodeSequence(block, n).waves; }

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A record copied or exchanged whole: the target's slot holds the source's bytes (a name that
// fills all 16 bytes of its field included), nothing else of either bank moves, and only the
// banks written are marked changed.
TEST(CopySound, PatchesAndPerformancesCopyOrExchangeTheirWholeRecord) {
  for (const SoundKind kind : {SoundKind::Patch, SoundKind::Performance})
    for (const bool swap : {false, true}) {
      SCOPED_TRACE(std::string(kind == SoundKind::Patch ? "patch" : "performance") + (swap ? " swap" : " copy"));
      Library a = Combined(), b = Combined();
      HeldBank& from = *a.Find(kind, kRam1);
      HeldBank& to = *b.Find(kind, kRam1);
      std::span<uint8_t> name = NameField(from, 0);
      std::fill(name.begin(), name.end(), static_cast<uint8_t>('N'));  // 16 characters, no closing 00
      const Bytes fromBefore = Copied(from.Data()), toBefore = Copied(to.Data());
      const Bytes record0 = Copied(RecordSpan(from, 0)), record3 = Copied(RecordSpan(to, 3));

      EXPECT_EQ(CopySound(Slot(a, "a.syx", kind, kRam1, 0), Slot(b, "b.syx", kind, kRam1, 3), swap), "");
      EXPECT_EQ(Copied(RecordSpan(to, 3)), record0);
      EXPECT_EQ(SoundName(to.Data(), kind, 3), std::string(16, 'N'));
      EXPECT_EQ(SoundName(to.Data(), kind, 4), SoundName(toBefore, kind, 4));
      EXPECT_EQ(Copied(RecordSpan(from, 0)), swap ? record3 : record0);
      // Every other byte of both banks as it was.
      Bytes toOthers = Copied(to.Data()), fromOthers = Copied(from.Data());
      const size_t at3 = RecordOffset(kind, 3), at0 = RecordOffset(kind, 0), length = record0.size();
      std::copy(toBefore.begin() + at3, toBefore.begin() + at3 + length, toOthers.begin() + at3);
      std::copy(fromBefore.begin() + at0, fromBefore.begin() + at0 + length, fromOthers.begin() + at0);
      EXPECT_EQ(toOthers, toBefore);
      EXPECT_EQ(fromOthers, fromBefore);
      EXPECT_TRUE(to.changed);
      EXPECT_EQ(from.changed, swap);
    }
}

// A pool with 5 free steps: sequence 12 holds slots 45-495 beside the fixture's 0-7.
Library FullPool() {
  return ReadLibrary(fixtures::Message(0x54, fixtures::NearlyFullSequences(12, "BIG"), 1, true, kRam1), 0);
}

// A sequence that does not fit its new pool is refused with the steps it needs and the room
// there is, and both files stay as they were: also when the first half of an exchange was
// already placed.
TEST(CopySound, ASequenceThatDoesNotFitLeavesBothFilesAsTheyWere) {
  Library full = FullPool(), other = Combined();
  HeldBank& fullSeqs = *full.Find(SoundKind::WaveSequence, kRam1);
  HeldBank& otherSeqs = *other.Find(SoundKind::WaveSequence, kRam1);
  ASSERT_EQ(FreeSteps(fullSeqs.Data()), 5);
  // Sequence 20 of the other file: 20 steps in free slots of its pool.
  {
    Bytes block = Copied(otherSeqs.Data());
    std::vector<uint16_t> slots, waves;
    for (uint16_t s = 0; s < 20; ++s) {
      slots.push_back(static_cast<uint16_t>(100 + s));
      waves.push_back(static_cast<uint16_t>(60 + s));
    }
    fixtures::PutSequence(block, 20, slots, waves, "LONG");
    std::copy(block.begin(), block.end(), otherSeqs.Data().begin());
  }
  const Bytes fullBefore = Copied(fullSeqs.Data()), otherBefore = Copied(otherSeqs.Data());

  // Copied into the full pool: sequence 7's 9 steps where 5 are free.
  EXPECT_EQ(CopySound(Slot(other, "b.syx", SoundKind::WaveSequence, kRam1, 7),
                      Slot(full, "a.syx", SoundKind::WaveSequence, kRam1, 20), false),
            "RAM1:seq:7 \"WSEQ 08\" needs 9 steps, and its bank has 5 free (500 in all)");
  // Exchanged: sequence 7 of the full pool fits the other file, its 20-step sequence does not
  // fit back (5 free and the 9 sequence 7 gives back).
  EXPECT_EQ(CopySound(Slot(full, "a.syx", SoundKind::WaveSequence, kRam1, 7),
                      Slot(other, "b.syx", SoundKind::WaveSequence, kRam1, 20), true),
            "RAM1:seq:20 \"LONG\" needs 20 steps, and its bank has 14 free (500 in all)");
  EXPECT_EQ(Copied(fullSeqs.Data()), fullBefore);
  EXPECT_EQ(Copied(otherSeqs.Data()), otherBefore);
  EXPECT_FALSE(fullSeqs.changed);
  EXPECT_FALSE(otherSeqs.changed);
}

// Between two pools an exchanged sequence is relinked into each; in one pool only the headers
// and names change places, so every step of the pool stays where it is.
TEST(CopySound, SequencesExchangedPlayTheOthersWaves) {
  Library a = Combined(), b = Combined();
  HeldBank& seqsA = *a.Find(SoundKind::WaveSequence, kRam1);
  HeldBank& seqsB = *b.Find(SoundKind::WaveSequence, kRam1);
  const std::vector<int> seven = WavesOf(seqsA.Data(), 7), two = WavesOf(seqsB.Data(), 2);
  ASSERT_EQ(CopySound(Slot(a, "a.syx", SoundKind::WaveSequence, kRam1, 7),
                      Slot(b, "b.syx", SoundKind::WaveSequence, kRam1, 2), true),
            "");
  EXPECT_EQ(WavesOf(seqsB.Data(), 2), seven);
  EXPECT_EQ(WavesOf(seqsA.Data(), 7), two);
  EXPECT_EQ(FreeSteps(seqsA.Data()), 500 - 44 + 9 - 4);
  EXPECT_EQ(SoundName(seqsB.Data(), SoundKind::WaveSequence, 2), "WSEQ 08");
  for (int s : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(WavesOf(seqsA.Data(), s), WavesOf(seqsB.Data(), s)) << s;

  Library one = Combined();
  HeldBank& seqs = *one.Find(SoundKind::WaveSequence, kRam1);
  const Bytes before = Copied(seqs.Data());
  const std::vector<int> one1 = WavesOf(before, 1), one6 = WavesOf(before, 6);
  ASSERT_EQ(CopySound(Slot(one, "a.syx", SoundKind::WaveSequence, kRam1, 1),
                      Slot(one, "a.syx", SoundKind::WaveSequence, kRam1, 6), true),
            "");
  EXPECT_EQ(WavesOf(seqs.Data(), 6), one1);
  EXPECT_EQ(WavesOf(seqs.Data(), 1), one6);
  EXPECT_EQ(SoundName(seqs.Data(), SoundKind::WaveSequence, 6), SoundName(before, SoundKind::WaveSequence, 1));
  EXPECT_TRUE(std::equal(before.begin() + kStepPoolOffset, before.begin() + kStepPoolOffset + 500 * kStepLength,
                         seqs.Data().begin() + kStepPoolOffset));
}

// What a copy tells before it is made: the copied sound's RAM references as each file names
// them, references into the bank it leaves, and the sounds that played the slot replaced.
TEST(MeaningChanges, TellsReferencesByFileByBankAndThePlayersOfTheReplacedSlot) {
  const ReferenceNames names;
  Library a = Combined(), b = Combined();
  WriteName(NameField(*b.Find(SoundKind::WaveSequence, kRam1), 0), "Other0");
  // Patch 0 plays RAM1 sequence 0 on A; performances 3 and 38 play patch 3, 0 and 35 patch 0.
  const SoundSlot a0 = Slot(a, "a.syx", SoundKind::Patch, kRam1, 0), b3 = Slot(b, "b.syx", SoundKind::Patch, kRam1, 3);
  const std::vector<std::string> copied = MeaningChanges(a0, b3, false, false, names);
  EXPECT_EQ(copied, (std::vector<std::string>{
                        "RAM1:patch:3 of b.syx A plays RAM1:seq:0: \"WSEQ 01\" in a.syx, \"Other0\" in b.syx",
                        "RAM1:perf:3 part 1 plays RAM1:patch:3: \"PATCH 04\" is replaced by \"PATCH 01\"",
                        "RAM1:perf:38 part 1 plays RAM1:patch:3: \"PATCH 04\" is replaced by \"PATCH 01\""}));
  // Exchanged, the players of the source's slot hear the target's sound.
  const std::vector<std::string> swapped = MeaningChanges(a0, b3, true, false, names);
  EXPECT_TRUE(Has(swapped, "RAM1:perf:0 part 1 plays RAM1:patch:0: \"PATCH 01\" is replaced by \"PATCH 04\""));
  EXPECT_TRUE(Has(swapped, "RAM1:perf:35 part 1 plays RAM1:patch:0: \"PATCH 01\" is replaced by \"PATCH 04\""));
  EXPECT_EQ(swapped.size(), copied.size() + 2);

  // A file without the referenced bank says so.
  Library patches2 = ReadLibrary(fixtures::LibraryBank(BankType::Patch, {.memoryBank = kRam2}), 0);
  EXPECT_TRUE(Has(MeaningChanges(a0, Slot(patches2, "p.syx", SoundKind::Patch, kRam2, 3), false, false, names),
                  "RAM2:patch:3 of p.syx A plays RAM1:seq:0: \"WSEQ 01\" in a.syx, not held in p.syx"));

  // In one file: within its bank nothing but the replaced slot; into another bank the
  // references into its old bank.
  Bytes twoBanks = fixtures::LibraryCombined();
  const Bytes ram2 = fixtures::LibraryBank(BankType::Patch, {.memoryBank = kRam2});
  twoBanks.insert(twoBanks.end(), ram2.begin(), ram2.end());
  Library one = ReadLibrary(twoBanks, 0);
  const SoundSlot one0 = Slot(one, "a.syx", SoundKind::Patch, kRam1, 0);
  EXPECT_EQ(MeaningChanges(one0, Slot(one, "a.syx", SoundKind::Patch, kRam1, 3), false, true, names),
            (std::vector<std::string>(copied.begin() + 1, copied.end())));
  EXPECT_EQ(MeaningChanges(one0, Slot(one, "a.syx", SoundKind::Patch, kRam2, 3), false, true, names),
            (std::vector<std::string>{
                "RAM2:patch:3 A plays RAM1:seq:0 \"WSEQ 01\" of its old bank RAM1, not RAM2:seq:0"}));
  // A sound copied onto itself changes nothing.
  EXPECT_TRUE(MeaningChanges(one0, one0, false, true, names).empty());
}

// How many decoded references of a library point into a bank: performances' used parts and
// patches' played sequences.
int PointingAt(const Library& lib, uint8_t bank) {
  int count = 0;
  for (const HeldBank& b : lib.banks)
    for (int n = 0; n < SoundCount(b.kind); ++n) {
      const auto data = b.Data();
      if (b.kind == SoundKind::Performance)
        for (const PartRef& p : DecodePerformance(data.subspan(RecordOffset(b.kind, n), kPerformanceRecordLength)).parts)
          count += p.bank == bank;
      if (b.kind == SoundKind::Patch)
        for (const OscillatorRef& o : DecodePatch(data.subspan(RecordOffset(b.kind, n), kPatchRecordLength)).oscillators)
          count += o.ref.kind == WaveRef::Kind::Sequence && o.ref.bank == bank;
    }
  return count;
}

// Every bank of the file moves; references into a bank the file holds follow it (unless kept),
// those into ROM or into a bank held elsewhere stay.
TEST(MoveToBank, ReferencesIntoTheFilesOwnBanksFollowIt) {
  Library lib = Combined();
  const int intoRam1 = PointingAt(lib, kRam1), intoRom = PointingAt(lib, kRom);
  ASSERT_GT(intoRam1, 0);
  ASSERT_GT(intoRom, 0);
  EXPECT_EQ(MoveToBank(lib, kRam2, false), intoRam1);
  for (const HeldBank& b : lib.banks) {
    EXPECT_EQ(b.message.header[5], kRam2);
    EXPECT_TRUE(b.changed);
  }
  EXPECT_EQ(PointingAt(lib, kRam1), 0);
  EXPECT_EQ(PointingAt(lib, kRam2), intoRam1);
  EXPECT_EQ(PointingAt(lib, kRom), intoRom);

  Library kept = Combined();
  EXPECT_EQ(MoveToBank(kept, kRam2, true), 0);
  EXPECT_EQ(PointingAt(kept, kRam1), intoRam1);
  EXPECT_EQ(kept.banks.front().message.header[5], kRam2);

  // Performances alone: the patches they play are in another file, so their parts stay.
  Library perfs = ReadLibrary(fixtures::LibraryBank(BankType::Performance), 0);
  const int parts = PointingAt(perfs, kRam1);
  EXPECT_EQ(MoveToBank(perfs, kRam2, false), 0);
  EXPECT_EQ(PointingAt(perfs, kRam1), parts);
}

}  // namespace
}  // namespace bw::banks
