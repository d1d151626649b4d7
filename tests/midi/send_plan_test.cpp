// How sxout cuts a file's SysEx messages into pieces.
#include <gtest/gtest.h>

#include "fixtures/wavestation.h"
#include "midi/send_plan.h"

namespace bw {
namespace {

using midi::PlanSysexSend;

// Each message is cut on its own, so its last piece may be short: 29828 bytes are 29 pieces of
// 1024 and one of 132, 18108 are 17 and one of 700, 17576 are 17 and one of 168.
TEST(SendPlan, CombinedBankInKilobytePiecesPerMessage) {
  const auto bank = fixtures::SyxFile(fixtures::BankType::Combined);
  const auto plan = PlanSysexSend(bank, 1024);
  EXPECT_EQ(plan.messages, 3u);
  EXPECT_EQ(plan.bytes, bank.size());
  EXPECT_EQ(plan.skippedBytes, 0u);
  ASSERT_EQ(plan.pieces.size(), 30u + 18u + 18u);
  size_t next = 0;
  std::vector<size_t> ends;
  for (size_t i = 0; i < plan.pieces.size(); ++i) {
    const auto& p = plan.pieces[i];
    // Each piece starts where the one before it ended, so the plan covers the bank with no gap or
    // overlap.
    EXPECT_EQ(p.offset, next);
    EXPECT_TRUE(p.length == 1024 || p.endsMessage);
    EXPECT_FALSE(p.closeWithF7);
    next += p.length;
    if (p.endsMessage) ends.push_back(next);
  }
  EXPECT_EQ(ends, (std::vector<size_t>{29828, 29828 + 18108, 65512}));
}

// The skipped bytes are the first 00, the two E5 and the 90 at offset 9. That 90 ends the message
// begun at 6 without being part of it; the message begun at 10 is ended by the end of the data.
TEST(SendPlan, BytesOutsideMessagesAreSkippedAndAnOpenMessageIsClosed) {
  const std::vector<uint8_t> bytes{0x00, 0xF0, 0x01, 0xF7, 0xE5, 0xE5, 0xF0, 0x02, 0x03, 0x90, 0xF0, 0x04};
  const auto plan = PlanSysexSend(bytes, 1024);
  EXPECT_EQ(plan.messages, 3u);
  EXPECT_EQ(plan.unterminated, 2u);
  EXPECT_EQ(plan.skippedBytes, 4u);
  ASSERT_EQ(plan.pieces.size(), 3u);
  EXPECT_EQ(plan.pieces[0].offset, 1u);
  EXPECT_EQ(plan.pieces[0].length, 3u);
  EXPECT_FALSE(plan.pieces[0].closeWithF7);
  // The length counts only bytes from the file, F0 02 03; the F7 to be added is not in it.
  EXPECT_EQ(plan.pieces[1].length, 3u);
  EXPECT_TRUE(plan.pieces[1].closeWithF7);
  EXPECT_EQ(plan.pieces[2].offset, 10u);
  EXPECT_TRUE(plan.pieces[2].closeWithF7);
}

TEST(SendPlan, NoMessageNoPieces) {
  const std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o'};
  const auto plan = PlanSysexSend(text, 1024);
  EXPECT_EQ(plan.messages, 0u);
  EXPECT_TRUE(plan.pieces.empty());
}

}  // namespace
}  // namespace bw
