// The simulated synth's memory and answers, and the slot protocol on it: requests, checked
// answers, confirmed writes and the retry after a load error.
#include <gtest/gtest.h>

#include "banks/records.h"
#include "banks/sysex.h"
#include "midi/sim_synth.h"
#include "midi/synth_slots.h"

namespace bw::midi {
namespace {

using banks::SoundKind;

// The link's pauses advance the simulated synth's clock, so timeouts and pacing cost no real time.
// The synth must be declared before the link, which is built from it. The pause callback captures
// this, so a copied Rig would go on advancing the clock of the one it was copied from.
struct Rig {
  SimSynth synth;
  SynthLink link{synth, synth.Output(), 1};
  Rig() {
    synth.FillDistinct(7);
    link.pause = [this](int ms) { synth.Advance(ms); };
  }
};

// A record of one repeated byte, sized for its kind; anything but Patch gets the performance
// length.
std::vector<uint8_t> Record(SoundKind kind, uint8_t fill) {
  return std::vector<uint8_t>(kind == SoundKind::Patch ? banks::kPatchRecordLength : banks::kPerformanceRecordLength, fill);
}

TEST(SimSynth, AnswersRequestsFromMemoryAndStoresDumpsWhereTheirHeadersSay) {
  Rig r;
  std::string error;
  const SynthSlot slot{SoundKind::Patch, 1, 12};
  std::optional<std::vector<uint8_t>> dump = RequestSingle(r.link, slot, error);
  ASSERT_TRUE(dump) << error;
  EXPECT_EQ(dump->size(), 861u);
  EXPECT_EQ(banks::DecodeMessage(*dump)->data,
            std::vector<uint8_t>(r.synth.Record(SoundKind::Patch, 1, 12).begin(), r.synth.Record(SoundKind::Patch, 1, 12).end()));

  // The whole memory is copied before the write, so a dump stored in the wrong slot or spilling
  // into a neighbour shows up in the comparison below.
  const std::vector<uint8_t> before = r.synth.Memory();
  const std::vector<uint8_t> perf = Record(SoundKind::Performance, 0x05);
  ASSERT_TRUE(WriteDump(r.link, banks::BuildSingle(SoundKind::Performance, perf, 1, 3, 49), "CARD performance 49", error)) << error;
  EXPECT_TRUE(std::equal(perf.begin(), perf.end(), r.synth.Record(SoundKind::Performance, 3, 49).begin()));
  EXPECT_EQ(r.synth.storedDumps, 1u);
  // Only that one record changed.
  std::vector<uint8_t> after = r.synth.Memory();
  size_t changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  EXPECT_GT(changed, 0u);
  // A byte that already held the new value does not count as changed, so the record length is an
  // upper limit and not the exact count.
  EXPECT_LE(changed, banks::kPerformanceRecordLength);

  // Asked for after the write, so the bank dump has to carry the new performance 49 as well.
  std::optional<std::vector<uint8_t>> bank = RequestBank(r.link, SoundKind::Performance, 3, error);
  ASSERT_TRUE(bank) << error;
  EXPECT_EQ(bank->size(), 18108u);
  EXPECT_EQ(banks::DecodeMessage(*bank)->data, r.synth.Data(SoundKind::Performance, 3));
}

TEST(SimSynth, RefusesBadChecksumsTheRomBankAndOtherChannels) {
  Rig r;
  const std::vector<uint8_t> before = r.synth.Memory();
  std::vector<uint8_t> bad = banks::BuildSingle(SoundKind::Patch, Record(SoundKind::Patch, 1), 1, 0, 3);
  // The checksum is the last byte but one, before F7. Flipping its lowest bit makes it wrong but
  // keeps it a valid data byte below 0x80.
  bad[bad.size() - 2] ^= 0x01;
  r.link.SendMessage(bad);
  r.link.SendMessage(banks::BuildSingle(SoundKind::Patch, Record(SoundKind::Patch, 1), 1, 2, 3));  // ROM
  r.link.SendMessage(banks::BuildSingle(SoundKind::Patch, Record(SoundKind::Patch, 1), 2, 0, 3));  // channel 2
  std::vector<uint8_t> answers;
  for (const MidiPiece& p : r.synth.Output().Take(1000)) answers.insert(answers.end(), p.bytes.begin(), p.bytes.end());
  // Three dumps bring only two error answers: the bad checksum and the ROM bank are each refused
  // with 0x24, while the dump for channel 2 is passed over in silence.
  const std::vector<uint8_t> twoErrors = {0xF0, 0x42, 0x30, 0x28, 0x24, 0xF7, 0xF0, 0x42, 0x30, 0x28, 0x24, 0xF7};
  EXPECT_EQ(answers, twoErrors);
  EXPECT_EQ(r.synth.Memory(), before);
  // Messages are logged on arrival, whether or not they are stored or answered.
  EXPECT_EQ(r.synth.messages.size(), 3u);
}

TEST(SimSynth, RecordsChannelMessagesWithRunningStatus) {
  Rig r;
  // 0xF8 is a real-time byte: it makes no event and must not end the running status, so 62, 90
  // after it is a second note on under 0x90. That gives five events: control change, program
  // change, two note ons and a note off.
  r.link.SendMessage(std::vector<uint8_t>{0xB0, 0x00, 0x01, 0xC0, 0x31, 0x90, 60, 100, 0xF8, 62, 90, 0x80, 60, 0});
  ASSERT_EQ(r.synth.events.size(), 5u);
  EXPECT_EQ(r.synth.events[0].kind, SynthEvent::Kind::ControlChange);
  EXPECT_EQ(r.synth.events[1].kind, SynthEvent::Kind::ProgramChange);
  EXPECT_EQ(r.synth.events[1].a, 0x31);
  EXPECT_EQ(r.synth.events[3].kind, SynthEvent::Kind::NoteOn);
  EXPECT_EQ(r.synth.events[3].a, 62);
  EXPECT_EQ(r.synth.events[4].kind, SynthEvent::Kind::NoteOff);
}

// The answer limit is tried from both sides: a delay of 2500 ms is refused and one of 1500 ms is
// accepted.
TEST(SynthSlots, AnAnswerThatCannotBeTrustedIsRefusedWithTheReason) {
  struct Case {
    const char* what;
    void (*set)(SimSynth&);
    const char* error;
  };
  const Case cases[] = {
      {"silent", [](SimSynth& s) { s.silent = true; },
       "the synth did not answer the request for RAM1 patch 34 within 2 s: is it connected, on channel 1, with SysEx reception on?"},
      {"too late", [](SimSynth& s) { s.answerDelayMs = 2500; }, "did not answer the request for RAM1 patch 34 within 2 s"},
      {"another slot", [](SimSynth& s) { s.answerNumber = 12; },
       "the synth answered the request for RAM1 patch 34 with RAM1 patch 12; nothing was written"},
      {"bad checksum", [](SimSynth& s) { s.spoilAnswerChecksum = true; }, "the synth's answer for RAM1 patch 34 is damaged (bad checksum"},
  };
  for (const Case& c : cases) {
    // A new rig for each case, so that one case's fault setting cannot carry over to the next.
    Rig r;
    c.set(r.synth);
    std::string error;
    EXPECT_FALSE(RequestSingle(r.link, {SoundKind::Patch, 0, 34}, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
  Rig late;
  late.synth.answerDelayMs = 1500;  // late, but within the bound
  std::string error;
  EXPECT_TRUE(RequestSingle(late.link, {SoundKind::Patch, 0, 34}, error)) << error;
}

TEST(SynthSlots, ALoadErrorIsSentOnceMoreAtHalfSpeed) {
  Rig r;
  const std::vector<uint8_t> dump = banks::BuildSingle(SoundKind::Patch, Record(SoundKind::Patch, 9), 1, 0, 34);
  // The synth answers this many dumps with a load error before it accepts one.
  r.synth.loadErrors = 1;
  std::string error;
  const int64_t start = r.synth.NowMs();
  ASSERT_TRUE(WriteDump(r.link, dump, "RAM1 patch 34", error)) << error;
  // Both sends arrived but only one was stored, and the repeat must be the same bytes as the
  // first.
  EXPECT_EQ(r.synth.messages.size(), 2u);
  EXPECT_EQ(r.synth.messages[1], dump);
  EXPECT_EQ(r.synth.storedDumps, 1u);
  // The second send took at least twice the wire time of the dump (861 bytes: 275 ms).
  EXPECT_GE(r.synth.NowMs() - start, 2 * 275);

  Rig twice;
  twice.synth.loadErrors = 2;
  EXPECT_FALSE(WriteDump(twice.link, dump, "RAM1 patch 34", error));
  EXPECT_NE(error.find("data load error for RAM1 patch 34, also when sent again at half speed"), std::string::npos) << error;
  // There is one retry and no more: after the second load error the write fails without a third
  // send.
  EXPECT_EQ(twice.synth.messages.size(), 2u);

  Rig silent;
  silent.synth.silent = true;
  EXPECT_FALSE(WriteDump(silent.link, dump, "RAM1 patch 34", error));
  EXPECT_NE(error.find("the synth did not confirm RAM1 patch 34"), std::string::npos) << error;
  EXPECT_NE(error.find("SysEx reception off, memory protect on"), std::string::npos) << error;
}

TEST(SynthSlots, SingleDumpsAreCheckedWhole) {
  std::string error;
  std::vector<uint8_t> dump = banks::BuildSingle(SoundKind::Performance, Record(SoundKind::Performance, 3), 4, 1, 20);
  std::optional<SynthSlot> slot = CheckSingleDump(dump, error);
  ASSERT_TRUE(slot) << error;
  // Bank 1 is RAM2, as bank 0 is RAM1. The dump was built for channel 4, which does not stop it
  // being accepted and is not part of the slot.
  EXPECT_EQ(slot->Text(), "RAM2:perf:20");
  EXPECT_EQ(slot->Words(), "RAM2 performance 20");
  // Takes off F7, the checksum and eight data bytes, then puts F7 back, so the message ends
  // properly and only its length and checksum can give it away.
  std::vector<uint8_t> cut(dump.begin(), dump.end() - 10);
  cut.push_back(0xF7);
  std::vector<uint8_t> spoilt = dump;
  // A flipped bit in the body, with the checksum left as it was.
  spoilt[100] ^= 0x01;
  std::vector<uint8_t> trailing = dump;
  trailing.push_back(0x00);
  // Built whole with a matching checksum, so only the number 60 can be the reason for refusal.
  std::vector<uint8_t> numberOut = banks::BuildSingle(SoundKind::Performance, Record(SoundKind::Performance, 3), 1, 1, 60);
  for (const auto& bad : {cut, spoilt, trailing, numberOut, std::vector<uint8_t>{}}) EXPECT_FALSE(CheckSingleDump(bad, error));
}

}  // namespace
}  // namespace bw::midi
