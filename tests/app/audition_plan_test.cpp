// What an audition writes where: the scratch dumps built from a bank file's patch or performance.
#include <gtest/gtest.h>

#include "app/audition_plan.h"
#include "banks/records.h"
#include "fixtures/wavestation.h"

namespace bw::app {
namespace {

using banks::SoundKind;

// Each test builds its own library and may change its bytes before planning, without touching
// another test's data.
struct Plan {
  banks::Library library = banks::ReadLibrary(fixtures::LibraryCombined(), 0);
  banks::HeldBank& Bank(SoundKind kind) { return *library.Find(kind, 0); }
  // Parts count from 0 here and take 18 bytes each from offset 37 of the record, so p = 2 starts
  // at 37 + 36 = 73. A part's first byte is its bank code and the next its patch number.
  uint8_t* Part(int perf, int p) { return Bank(SoundKind::Performance).Data().data() + banks::RecordOffset(SoundKind::Performance, perf) + 37 + 18 * p; }
};

std::vector<uint8_t> Decoded(const AuditionWrite& w) { return banks::DecodeMessage(w.dump)->data; }

TEST(AuditionPlan, APatchGetsAOnePartPerformanceInTheScratchSlotsOfAnyBank) {
  Plan plan;
  std::string error;
  AuditionSlots slots;
  slots.performance = {SoundKind::Performance, 4, 10};  // RAM3
  slots.firstPatch = {SoundKind::Patch, 4, 20};
  std::optional<AuditionPlan> p = PlanAudition(plan.library, plan.Bank(SoundKind::Patch), SoundKind::Patch, 9, slots, 3, error);
  ASSERT_TRUE(p) << error;
  ASSERT_EQ(p->writes.size(), 2u);
  EXPECT_EQ(p->writes[0].slot.Text(), "RAM3:patch:20");
  // Channels count from 1 for the caller but from 0 in the message, so channel 3 shows as the low
  // digit 2.
  EXPECT_EQ(p->writes[0].dump[2], 0x32);  // channel 3
  const std::vector<uint8_t> perf = Decoded(p->writes[1]);
  EXPECT_EQ(perf[37], 2);            // RAM3 is the ROM code ...
  EXPECT_EQ(perf[37 + 4] & 0x40, 0x40);  // ... with the mode's RAM3 bit
  EXPECT_EQ(perf[38], 20);
  // Both results fit two banks of 50 performances to each bank number sent: bank 4 gives number 2
  // and program 10, while bank 1 gives number 0 and program 50 + 49 = 99.
  EXPECT_EQ(SelectPerformance(p->performance, 3), (std::vector<uint8_t>{0xB2, 0x00, 0x02, 0xC2, 10}));
  EXPECT_EQ(SelectPerformance({SoundKind::Performance, 1, 49}, 1), (std::vector<uint8_t>{0xB0, 0x00, 0x00, 0xC0, 99}));
}

TEST(AuditionPlan, APerformanceMovesTheFilePatchesAndSaysWhatItCannot) {
  Plan plan;
  // Fixture performance 3: part 1 RAM1 patch 3, part 2 ROM patch 5. Part 3 is made to play RAM2
  // patch 34, which the file does not hold, and part 4 RAM1 patch 3 again.
  uint8_t* part3 = plan.Part(3, 2);
  part3[0] = 1;
  part3[1] = 34;
  uint8_t* part4 = plan.Part(3, 3);
  part4[0] = 0;
  part4[1] = 3;
  std::string error;
  AuditionSlots slots;
  // The scratch slot is deliberately the very one part 3 plays, which brings out the second note
  // below.
  slots.firstPatch = {SoundKind::Patch, 1, 34};
  std::optional<AuditionPlan> p = PlanAudition(plan.library, plan.Bank(SoundKind::Performance), SoundKind::Performance, 3, slots, 1, error);
  ASSERT_TRUE(p) << error;
  ASSERT_EQ(p->writes.size(), 2u);  // one patch moved once, the performance
  EXPECT_EQ(p->writes[0].slot.Text(), "RAM2:patch:34");
  const std::vector<uint8_t> perf = Decoded(p->writes[1]);
  EXPECT_EQ(perf[37], 1);
  EXPECT_EQ(perf[38], 34);
  EXPECT_EQ(perf[37 + 18], 2);  // ROM stays
  EXPECT_EQ(perf[38 + 18], 5);
  // Byte 38 + 54 is part 4's patch number. It plays the same file patch as part 1, so it is
  // pointed at the same scratch slot and needs no write of its own.
  EXPECT_EQ(perf[38 + 54], 34);
  ASSERT_EQ(p->notes.size(), 2u);
  EXPECT_EQ(p->notes[0], "part 3 plays the synth's own RAM2 patch 34 (the file does not hold it)");
  EXPECT_EQ(p->notes[1], "part 3 plays RAM2 patch 34, which the audition borrows: it sounds the file's patch put there instead");

  // Scratch slots that run out, and a wave sequence, are refused.
  part4[1] = 4;
  // Parts 1 and 4 now play different patches, 3 and 4, so two slots are needed. Scratch slots are
  // taken downwards, and from patch 0 there is just one.
  slots.firstPatch = {SoundKind::Patch, 0, 0};
  EXPECT_FALSE(PlanAudition(plan.library, plan.Bank(SoundKind::Performance), SoundKind::Performance, 3, slots, 1, error));
  EXPECT_NE(error.find("needs 2 scratch patch slots"), std::string::npos) << error;
  EXPECT_FALSE(PlanAudition(plan.library, plan.Bank(SoundKind::WaveSequence), SoundKind::WaveSequence, 1, slots, 1, error));
  EXPECT_NE(error.find("no single wave sequence dump"), std::string::npos) << error;
}

// A note is 12 * (octave + 1) plus its semitone above C: F#2 is 36 + 6 = 42 and Bb-1 is 0 + 10.
// Plain numbers pass up to 127.
TEST(AuditionPlan, NotesAndLengthsAsTyped) {
  EXPECT_EQ(ParseNote("C4"), 60);
  EXPECT_EQ(ParseNote("A3"), 57);
  EXPECT_EQ(ParseNote("F#2"), 42);
  EXPECT_EQ(ParseNote("Bb-1"), 10);
  EXPECT_EQ(ParseNote("127"), 127);
  for (const char* bad : {"", "H2", "C", "128", "C99", "C4x"}) EXPECT_FALSE(ParseNote(bad)) << bad;
  EXPECT_EQ(ParseLengthMs("1s"), 1000);
  EXPECT_EQ(ParseLengthMs("1.5s"), 1500);
  EXPECT_EQ(ParseLengthMs("300ms"), 300);
  // A number without a unit counts as seconds.
  EXPECT_EQ(ParseLengthMs("2"), 2000);
  for (const char* bad : {"", "s", "-1s", "61s", "1m"}) EXPECT_FALSE(ParseLengthMs(bad)) << bad;
}

TEST(AuditionSlots, ParsedFromPortsCfgsLine) {
  std::string error;
  // An empty line gives the defaults. Patch slots run down from 34 to 0, so index 34 is the last
  // and 35 gives nothing.
  std::optional<AuditionSlots> slots = ParseAuditionSlots("", error);
  ASSERT_TRUE(slots);
  EXPECT_EQ(slots->Text(), "RAM1:perf:49 RAM1:patch:34");
  EXPECT_EQ(slots->Patch(34)->Text(), "RAM1:patch:0");
  EXPECT_FALSE(slots->Patch(35));
  // The two slots may come in either order and either case; Text writes the performance first, in
  // capitals.
  slots = ParseAuditionSlots("card:patch:10,  CARD:perf:2", error);
  ASSERT_TRUE(slots) << error;
  EXPECT_EQ(slots->Text(), "CARD:perf:2 CARD:patch:10");
  // Refused in turn: a missing patch slot, two performances, a ROM slot, slots without a bank, and
  // a kind that is neither performance nor patch.
  for (const char* bad : {"RAM1:perf:49", "RAM1:perf:49 RAM1:perf:48", "ROM:perf:1 RAM1:patch:3", "perf:49 patch:34",
                          "RAM1:seq:3 RAM1:patch:3"})
    EXPECT_FALSE(ParseAuditionSlots(bad, error)) << bad;
}

}  // namespace
}  // namespace bw::app
