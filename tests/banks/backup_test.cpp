// Full backups: recognised by content alone, and planned into one file per bank.
#include <gtest/gtest.h>

#include <tuple>

#include "banks/backup.h"
#include "fixtures/wavestation.h"
#include "support/piece_reader.h"

namespace bw::banks {
namespace {

using fixtures::BankType;
using fixtures::Bytes;

// Checks that a run of bank dumps is recognised from its bytes as a full backup, then planned and
// cut into one file per bank. RecogniseBackup comes first, and its result drives both the plan and
// the outputs; the outputs also need the original bytes, since the plan holds only names and
// ranges. The last test collects inputs that must be refused.
TEST(Backup, ANineMessageBackupIsRecognisedAndSplitPerBank) {
  const Bytes bytes = fixtures::FullBackup();
  // Nine messages: 2 * 18108 + 2 * 29828 + 17576 + 2761 + 297 + 521 + 75 = 117102.
  ASSERT_EQ(bytes.size(), 117102u);
  std::optional<Backup> backup = RecogniseBackup(bytes);
  ASSERT_TRUE(backup);
  EXPECT_EQ(BackupText(*backup), "Full backup, 9 messages");
  std::vector<std::string> names;
  uint32_t total = 0;
  for (const BackupFile& f : PlanBackupSplit(*backup)) {
    names.push_back(f.name);
    total += f.Length();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"perf-ram1.syx", "perf-ram2.syx", "patch-ram1.syx", "patch-ram2.syx",
                                             "seq-ram1.syx", "multi.syx", "scales.syx", "map.syx", "global.syx"}));
  // Equal sums show that the split leaves no byte out and copies none twice.
  EXPECT_EQ(total, bytes.size());

  // Each output is its bank's messages, whole: the RAM2 patches are the fourth message.
  const std::vector<platform::Files::PendingFile> outputs = BackupSplitOutputs(bytes, *backup, "out/");
  ASSERT_EQ(outputs.size(), 9u);
  EXPECT_EQ(outputs[3].target, "out/patch-ram2.syx");
  // Two performance messages and the first patch message come before it: 36216 + 29828 = 66044.
  const size_t at = 2 * 18108 + 29828;
  EXPECT_EQ(outputs[3].bytes, Bytes(bytes.begin() + at, bytes.begin() + at + 29828));
  EXPECT_TRUE(fixtures::MessagesValid(outputs[3].bytes));
}

TEST(Backup, TwoMessageKindsStayTogetherAndRepeatedBanksAreNumbered) {
  Bytes bytes = fixtures::BankData(BankType::GlobalData);  // 51 + 5C
  const Bytes map = fixtures::BankData(BankType::PerformanceMap);
  const Bytes patches = fixtures::BankData(BankType::Patch);
  bytes.insert(bytes.end(), map.begin(), map.end());
  bytes.insert(bytes.end(), patches.begin(), patches.end());
  bytes.insert(bytes.end(), patches.begin(), patches.end());
  std::optional<Backup> backup = RecogniseBackup(bytes);
  ASSERT_TRUE(backup);
  std::vector<BackupFile> plan = PlanBackupSplit(*backup);
  ASSERT_EQ(plan.size(), 4u);
  EXPECT_EQ(plan[0].name, "global.syx");
  // The global data's two messages, 75 and 47 bytes, share one file, so the map that follows
  // starts at 122.
  EXPECT_EQ(plan[0].segments, (std::vector<CopySegment>{{0, 75}, {75, 47}}));
  EXPECT_EQ(plan[1].name, "map.syx");
  EXPECT_EQ(plan[1].Length(), 1042u);
  EXPECT_EQ(plan[2].name, "patch-ram1.syx");
  // The same patch bank occurs twice; the number keeps the second file from taking the first one's
  // name.
  EXPECT_EQ(plan[3].name, "patch-ram1-2.syx");
}

TEST(Backup, AnythingButWholeDumpsBackToBackIsNone) {
  const Bytes good = fixtures::FullBackup();
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes trailing = good;
  trailing.push_back(0);
  Bytes cut(good.begin(), good.begin() + 20000);  // one nibble of the second message left out
  cut.insert(cut.end(), good.begin() + 20001, good.end());
  Bytes foreign = good;
  foreign[1] = 0x41;
  Bytes request{0xF0, 0x42, 0x30, 0x28, 0x0F, 0xF7};
  request.insert(request.end(), good.begin(), good.end());
  const Case cases[] = {{"trailing byte", trailing}, {"a message short", cut}, {"another maker", foreign},
                        {"a request", request},       {"one bank", fixtures::BankData(BankType::Patch)}, {"empty", {}}};
  for (const Case& c : cases) {
    EXPECT_FALSE(RecogniseBackup(c.bytes)) << c.what;
    test::PieceReader reader(c.bytes);
    EXPECT_FALSE(RecogniseBackupAt(reader.Length(), reader.At())) << c.what;
  }
  Bytes badChecksum = good;
  badChecksum[29828 - 2] ^= 1;
  EXPECT_TRUE(RecogniseBackup(badChecksum));
}

// By the boundaries, a backup is read at its headers and F7s only, and told as the whole read
// tells it: the same messages, kinds and memory banks.
TEST(Backup, TheBoundariesAloneTellTheSameBackup) {
  const Bytes good = fixtures::FullBackup();
  const std::optional<Backup> whole = RecogniseBackup(good);
  ASSERT_TRUE(whole);
  test::PieceReader reader(good);
  const std::optional<Backup> bounded = RecogniseBackupAt(reader.Length(), reader.At());
  ASSERT_TRUE(bounded);
  ASSERT_EQ(bounded->messages.size(), whole->messages.size());
  for (size_t i = 0; i < whole->messages.size(); ++i) {
    const BackupMessage &a = whole->messages[i], &b = bounded->messages[i];
    EXPECT_EQ(std::tie(a.type, a.bank, a.offset, a.length), std::tie(b.type, b.bank, b.offset, b.length)) << i;
  }
  EXPECT_EQ(BackupMemoryBanks(*bounded), "RAM 1, RAM 2");
  EXPECT_FALSE(reader.Touched(6, 18108 - 1)) << "the first dump's data was read";
  // A status byte inside a dump's data breaks its framing, which only the whole read sees.
  Bytes stray = good;
  stray[100] = 0xF7;
  EXPECT_FALSE(RecogniseBackup(stray));
  test::PieceReader strayReader(stray);
  EXPECT_TRUE(RecogniseBackupAt(strayReader.Length(), strayReader.At()));
}

}  // namespace
}  // namespace bw::banks
