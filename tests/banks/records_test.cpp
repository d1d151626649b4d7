// Sound records and wave sequence chains: messages round trip, names, walking and relinking.
#include <gtest/gtest.h>

#include "banks/records.h"
#include "banks/step_pool.h"
#include "banks/sysex.h"
#include "banks/wsram.h"
#include "fixtures/wavestation.h"

namespace bw::banks {
namespace {

using fixtures::Bytes;

// Wave of each step in play order, with the step's other content (link words aside).
std::vector<std::vector<uint8_t>> Played(std::span<const uint8_t> block, int n) {
  // The slots come from WalkChain, so the result is in play order whatever the pool order. The
  // first six bytes of a step are its three link words (next, back, loop); they change when a
  // sequence moves to other slots, so leaving them out lets copies in different pools compare
  // equal.
  std::vector<std::vector<uint8_t>> out;
  for (uint16_t slot : WalkChain(block, n)) {
    const auto* step = block.data() + kStepPoolOffset + kStepLength * slot;
    out.emplace_back(step + 6, step + kStepLength);
  }
  return out;
}

TEST(Records, EveryBankMessageDecodesAndEncodesBackIdentical) {
  for (fixtures::BankType t : {fixtures::BankType::Patch, fixtures::BankType::Performance,
                               fixtures::BankType::WaveSequence}) {
    Bytes raw = fixtures::LibraryBank(t, {.channel = 5, .memoryBank = 1});
    std::optional<DecodedMessage> m = DecodeMessage(raw);
    // Stops the test here on a failed decode, since the lines below dereference the optional.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->header.size(), 6u);
    EXPECT_EQ(EncodeMessage(*m), raw);
  }
  Bytes raw = fixtures::LibraryBank(fixtures::BankType::Patch);
  // Message data travels as nibbles, so a data byte above 0x0F makes the whole decode fail.
  raw[100] = 0x10;  // not a nibble
  EXPECT_FALSE(DecodeMessage(raw));
  raw.pop_back();
  EXPECT_FALSE(DecodeMessage(raw));
}

TEST(Records, NamesShowAndWriteAsTheSynthStoresThem) {
  struct Case {
    std::vector<uint8_t> field;
    std::string shown;
  };
  // A zero ends the name, an unprintable byte shows as a space, and trailing blanks are dropped.
  // In the last case the two 0x7F bytes become spaces and are then trimmed away.
  const Case cases[] = {
      {{'E', 'a', 's', 'y', 0x7F, 'R', ' ', ' ', 0}, "Easy R"},
      {{'A', 'B', 0, 'C', 'D'}, "AB"},
      {{0, 'i', 'n', 'u', 's'}, ""},
      {{'X', 0x01, 'Y', 0x7F, 0x7F}, "X Y"},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayName(c.field), c.shown);

  // Filled with 0xAA so that a byte WriteName leaves untouched shows up in the checks. The five
  // letters are padded with ten spaces to 15 characters, and the sixteenth byte is the closing
  // zero.
  std::vector<uint8_t> field(16, 0xAA);
  WriteName(field, "Bells");
  EXPECT_EQ(std::string(field.begin(), field.end() - 1), "Bells          ");
  EXPECT_EQ(field.back(), 0);
  // The second argument is the field length including the closing zero, so a 16-byte field takes
  // 15 characters at most and an 8-byte field takes 7.
  EXPECT_TRUE(ValidName("Fifteen chars!!", 16));
  EXPECT_FALSE(ValidName("Sixteen chars!!!", 16));
  EXPECT_FALSE(ValidName("Eight ch", 8));
  EXPECT_FALSE(ValidName("tab\there", 16));
  EXPECT_FALSE(ValidName("caf\xc3\xa9", 16));
}

TEST(Records, SingleDumpCarriesTheRecordAndItsOwnChecksum) {
  Bytes data = fixtures::LibraryDecoded(fixtures::BankType::Patch);
  std::span<const uint8_t> record(data.data() + RecordOffset(SoundKind::Patch, 3), kPatchRecordLength);
  Bytes single = BuildSingle(SoundKind::Patch, record, 2, 1, 3);
  // Each record byte is sent as two nibbles, with seven bytes before them and two after (checksum
  // and end byte). The 181-byte performance below gives 7 + 362 + 2 = 371 the same way.
  ASSERT_EQ(single.size(), 861u);
  // Channel 2 is sent zero-based in the low nibble of 0x31. The last two bytes are the bank, 1,
  // and the number of the record within it, 3; a whole-bank header has only six bytes.
  EXPECT_EQ((Bytes{single.begin(), single.begin() + 7}), (Bytes{0xF0, 0x42, 0x31, 0x28, 0x40, 0x01, 0x03}));
  std::optional<DecodedMessage> m = DecodeMessage(single);
  ASSERT_TRUE(m);
  EXPECT_TRUE(std::equal(record.begin(), record.end(), m->data.begin()));
  // The sum starts at byte 7, after the header, and stops before the checksum byte itself.
  EXPECT_EQ(single[single.size() - 2], SysexChecksum(single, 7, single.size() - 2));
  EXPECT_EQ(BuildSingle(SoundKind::Performance, std::vector<uint8_t>(181), 1, 0, 49).size(), 371u);
}

TEST(StepPool, ChainsFollowLinksNotPoolOrder) {
  Bytes block = fixtures::LibraryDecoded(fixtures::BankType::WaveSequence);
  // Slots count from 1, and this sequence is stored backwards: it starts at slot 9 and ends at
  // slot 1.
  EXPECT_EQ(WalkChain(block, 7), (std::vector<uint16_t>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(WalkChain(block, 0), (std::vector<uint16_t>{44, 43}));
  EXPECT_TRUE(WalkChain(block, 8).empty());
  EXPECT_EQ(FreeSteps(block), 500 - 44);
}

TEST(StepPool, BrokenLinksGiveAFiniteChain) {
  Bytes block = fixtures::LibraryDecoded(fixtures::BankType::WaveSequence);
  // The first word of a step is its next link. The walk must end after slot 1 rather than enter
  // slot 9 again, so the count stays at nine.
  WriteU16(block, kStepPoolOffset + kStepLength * 1, 9);  // seq 7's last step points back at its first
  EXPECT_EQ(WalkChain(block, 7).size(), 9u);
  WriteU16(block, kStepPoolOffset + kStepLength * 1, 0x1234);  // outside the pool
  EXPECT_EQ(WalkChain(block, 7).size(), 9u);
  // Sequence headers are 16 bytes each and begin with the start link. The pool's last slot is 500,
  // so 501 leaves the sequence with no steps at all.
  WriteU16(block, 16 * 9, 501);
  EXPECT_TRUE(WalkChain(block, 9).empty());
}

TEST(StepPool, CopyIntoAnotherPoolPlaysTheSameWavesInOrderWithGoodLinks) {
  Bytes from = fixtures::LibraryDecoded(fixtures::BankType::WaveSequence);
  Bytes to = fixtures::LibraryDecoded(fixtures::BankType::WaveSequence);
  const auto before = Played(from, 7);
  // Sequence 20 is empty in this bank, so the copy gives no steps back and uses nine more: 456
  // free becomes 447.
  PlaceResult r = PlaceSequence(to, 20, TakeSequence(from, 7));
  ASSERT_TRUE(r.placed);
  EXPECT_EQ(Played(to, 20), before);
  EXPECT_EQ(FreeSteps(to), 500 - 44 - 9);
  // The old sequences still play as they did.
  for (int s = 0; s < 8; ++s) EXPECT_EQ(Played(to, s), Played(from, s));
  // Back links, loop mark on the first step, loop end pointing at it.
  std::vector<uint16_t> chain = WalkChain(to, 20);
  for (size_t k = 0; k < chain.size(); ++k) {
    const size_t at = kStepPoolOffset + kStepLength * chain[k];
    // A back link of 0 means there is no step before, which works because no step has slot 0.
    EXPECT_EQ(ReadU16(to, at + 2), k ? chain[k - 1] : 0);
    EXPECT_EQ(ReadU16(to, at + 4), k == 0 ? kLoopStartMark : k + 1 == chain.size() ? chain[0] : kNoLoopLink);
  }
  // The second header word is the start-mod link, which must be moved to the new first slot along
  // with the steps.
  EXPECT_EQ(ReadU16(to, 16 * 20 + 2), chain[0]);
  // The name travels with the sequence: index 7 carries the one-based number 08.
  EXPECT_EQ(SoundName(to, SoundKind::WaveSequence, 20), "WSEQ 08");
}

TEST(StepPool, RefusesWhenThePoolIsNearlyFullAndLeavesItUntouched) {
  Bytes block = fixtures::NearlyFullSequences(12, "BIG");
  ASSERT_EQ(FreeSteps(block), 5);
  // A full snapshot, so that even a partial write by a refused placement is caught.
  const Bytes before = block;
  PlaceResult r = PlaceSequence(block, 20, TakeSequence(block, 7));
  EXPECT_FALSE(r.placed);
  EXPECT_EQ(r.needed, 9);
  EXPECT_EQ(r.free, 5);
  EXPECT_EQ(block, before);
  // Replacing a sequence counts the steps it gives back: 5 free + 9 of seq 7 fit seq 7 itself.
  EXPECT_TRUE(PlaceSequence(block, 7, TakeSequence(block, 7)).placed);
  EXPECT_EQ(Played(block, 7), Played(before, 7));
}

TEST(StepPool, EmptySequenceCopiedFreesTheTargetsSteps) {
  Bytes block = fixtures::LibraryDecoded(fixtures::BankType::WaveSequence);
  // Sequence 20 has no steps, so placing it over sequence 7 only returns that sequence's nine: 44
  // - 9 = 35 stay in use.
  EXPECT_TRUE(PlaceSequence(block, 7, TakeSequence(block, 20)).placed);
  EXPECT_TRUE(WalkChain(block, 7).empty());
  EXPECT_EQ(FreeSteps(block), 500 - 35);
}

// One broken block, both readings: a held bank is mended so it still plays and copies, a
// block being converted is refused with the reason.
TEST(StepPool, BrokenChainsAreMendedWhenHeldAndRefusedWhenConverted) {
  struct Case {
    const char* what;
    void (*spoil)(Bytes&);
    size_t steps;            // of sequence 8 as mended
    uint16_t startMod;       // its local start-mod link
    uint16_t lastLoop;       // its last step's local loop link
    // Null when conversion accepts the block. The messages count sequences and steps from 1, so
    // index 7 reads as "wave sequence 8".
    const char* refusal;
  };
  const Case cases[] = {
      {"intact", [](Bytes&) {}, 9, 1, 1, nullptr},
      {"link outside the pool", [](Bytes& b) { WriteU16(b, 16 * 7, 501); }, 0, 0, 0,
       "wave sequence 8: link 501 is outside the step pool (1-500)"},
      {"chain back on itself", [](Bytes& b) { WriteU16(b, kStepPoolOffset + kStepLength * 1, 5); }, 9, 1, 1,
       "wave sequence 8: its chain comes back to step slot 5"},
      {"step shared with sequence 1", [](Bytes& b) { WriteU16(b, kStepPoolOffset + kStepLength * 43, 9); }, 9, 1, 1,
       "wave sequence 8: step slot 9 is also in wave sequence 1"},
      {"start-mod link outside", [](Bytes& b) { WriteU16(b, 16 * 7 + 2, 44); }, 9, 1, 1,
       "wave sequence 8: start-mod link 44 is not a step of the sequence"},
      {"loop link outside", [](Bytes& b) { WriteU16(b, kStepPoolOffset + kStepLength * 1 + 4, 44); }, 9, 1,
       kNoLoopLink, "wave sequence 8 step 9: loop link 44 is not a step of the sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes block = fixtures::LibraryDecoded(fixtures::BankType::WaveSequence);
    c.spoil(block);
    // Links in a loose sequence are local, one-based positions instead of pool slots. Slot 9 is
    // the first step here, so a link to it reads as 1.
    const LooseSequence seq = TakeSequence(block, 7);
    ASSERT_EQ(seq.steps.size(), c.steps);
    // With no steps there is no back() to read, so the link checks and the copy are skipped.
    if (c.steps > 0) {
      EXPECT_EQ(ReadU16(seq.header, 2), c.startMod);
      EXPECT_EQ(ReadU16(seq.steps.back(), 4), c.lastLoop);
      // The mended sequence copies into another slot with good links.
      ASSERT_TRUE(PlaceSequence(block, 20, seq).placed);
      // Taking the copy out again must give the same local links, although it sits in other pool
      // slots.
      EXPECT_EQ(TakeSequence(block, 20).steps, seq.steps);
    }
    try {
      // Placing the copy at 20 did not repair sequence 7 in the block, so conversion still meets
      // the broken link.
      const std::vector<LooseSequence> chains = ChainsFromBlock(block);
      EXPECT_EQ(c.refusal, nullptr) << "accepted";
      EXPECT_EQ(chains[7], seq);
    } catch (const BankFault& e) {
      // Must come before the comparison: the intact case has a null refusal, and a std::string
      // cannot be compared with a null pointer.
      ASSERT_NE(c.refusal, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()), c.refusal);
    }
  }
}

}  // namespace
}  // namespace bw::banks
