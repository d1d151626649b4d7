// The fixture builder's dumps are well framed, named and laid out, and the templates are its headers.
#include <gtest/gtest.h>

#include "banks/conversion.h"
#include "banks/sysex.h"
#include "fixtures/wavestation.h"

namespace bw::fixtures {
namespace {

// Checks the generated bank dumps that other tests rely on: their framing, lengths, names and
// checksums, and their agreement with the program's own length table, segments and message walker.
// Decoded turns raw dump bytes back into text for these checks; each character is stored as two
// bytes, low nibble first, so a name of 16 characters takes 32 bytes. The last test compares the
// shipped template files with the generated SX headers.
std::string Decoded(const Bytes& raw, size_t at, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += static_cast<char>(raw[at + 2 * i] | (raw[at + 2 * i + 1] << 4));
  return s;
}

TEST(Fixtures, EveryKindIsValidAndHasTheTableLengthInEveryContainer) {
  for (BankType t : {BankType::Patch, BankType::Performance, BankType::WaveSequence, BankType::PerformanceMap,
                     BankType::GlobalData, BankType::MultimodeSetup, BankType::Scales, BankType::Combined}) {
    SCOPED_TRACE(static_cast<int>(t));
    Bytes syx = SyxFile(t);
    EXPECT_TRUE(MessagesValid(syx));
    EXPECT_EQ(syx.front(), 0xF0);
    EXPECT_EQ(syx.back(), 0xF7);
    for (ContainerFormat f : {ContainerFormat::SX, ContainerFormat::SYX, ContainerFormat::BLK}) {
      // Pairs without a length, such as Combined in SX, do not exist and are passed over.
      if (auto length = banks::BankLength(t, f)) {
        Bytes file = BankFile(f, t);
        EXPECT_EQ(file.size(), *length);
        EXPECT_EQ(banks::RecogniseBank(f, "", file.size()), t);
        // The bank data lies where the segments say.
        Bytes data;
        // Joining the segments drops the container header, separator and padding, so the result
        // must equal the SYX file byte for byte.
        for (auto s : banks::BankDataSegments(t, f)) data.insert(data.end(), file.begin() + s.offset, file.begin() + s.offset + s.length);
        EXPECT_EQ(data, syx);
      }
    }
  }
}

TEST(Fixtures, HeaderBytesNamesAndChecksum) {
  DumpOptions o;
  o.channel = 6;
  o.memoryBank = 3;
  Bytes patch = SyxFile(BankType::Patch, o);
  // Channels count from 1 but are stored from 30 hex: channel 6 gives 30 + 5 = 35.
  EXPECT_EQ(patch[2], 0x35);
  EXPECT_EQ(patch[4], 0x4C);
  EXPECT_EQ(patch[5], 3);
  // The explicit length keeps the closing zero, which would otherwise end the expected string at
  // 15 characters.
  EXPECT_EQ(Decoded(patch, 6, 16), std::string("PATCH 01       \0", 16));
  // Patch 35 has index 34. Records of 852 raw bytes follow a 6-byte header: 6 + 35 * 852 + 2
  // closing bytes = 29828, the whole message.
  EXPECT_EQ(Decoded(patch, 6 + 852 * 34, 8), "PATCH 35");
  EXPECT_EQ(Decoded(SyxFile(BankType::Performance), 6 + 362 * 49, 7), "PERF 50");
  // The 32 names sit together at the end, 16 raw bytes each: 17062 + 512 + 2 = 17576.
  EXPECT_EQ(Decoded(SyxFile(BankType::WaveSequence), 17062 + 16 * 31, 8), std::string("WSEQ 32\0", 8));
  patch[100] ^= 1;
  EXPECT_FALSE(MessagesValid(patch));
  Bytes global = SyxFile(BankType::GlobalData);
  EXPECT_EQ(global[4], 0x51);
  // The second message begins right after the first one's 75 bytes.
  EXPECT_EQ(global[75 + 4], 0x5C);
}

TEST(Fixtures, BlkHeaderAndSeparator) {
  BlkOptions blk;
  blk.bankName = "MY NAME";
  blk.bankNotes = "SOME NOTES";
  blk.separator = 0x99;
  Bytes file = BlkFile(BankType::GlobalData, {}, blk);
  // W, the name padded to 13, the notes padded to 16 and a carriage return make 31 characters.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 31), "WMY NAME      SOME NOTES      \r");
  // The 256-byte header plus the 75-byte first message put the separator at 331, between F7 and
  // the next F0.
  EXPECT_EQ(file[331], 0x99);
  EXPECT_EQ(file[330], 0xF7);
  EXPECT_EQ(file[332], 0xF0);
}

// The walker was written from the same message facts on its own; both must agree.
TEST(Fixtures, TheSysexWalkerFindsEveryMessageSound) {
  for (ContainerFormat f : {ContainerFormat::SX, ContainerFormat::SYX, ContainerFormat::BLK}) {
    for (BankType t : {BankType::Patch, BankType::Performance, BankType::WaveSequence, BankType::PerformanceMap,
                       BankType::GlobalData, BankType::MultimodeSetup, BankType::Scales, BankType::Combined}) {
      if (!banks::BankLength(t, f)) continue;
      SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(f) << " kind " << static_cast<int>(t));
      const Bytes file = BankFile(f, t);
      const banks::SysexWalk walk = banks::WalkSysex(file, banks::SysexStart(f));
      ASSERT_FALSE(walk.messages.empty());
      for (const banks::SysexMessage& m : walk.messages) EXPECT_TRUE(m.Sound()) << m.offset;
    }
  }
  const banks::SysexWalk walk = banks::WalkSysex(SyxFile(BankType::WaveSequence), 0);
  ASSERT_EQ(walk.messages.size(), 1u);
  ASSERT_EQ(walk.messages[0].names.size(), 32u);
  EXPECT_EQ(walk.messages[0].names[31], "WSEQ 32");
}

TEST(Fixtures, ShippedTemplatesAreTheBuilderHeaders) {
  for (auto t : {BankType::Patch, BankType::Performance, BankType::WaveSequence, BankType::PerformanceMap,
                 BankType::GlobalData, BankType::MultimodeSetup}) {
    const std::string name(banks::SxTemplateName(t));
    Bytes shipped = ReadBytes(std::string(BANKWRIGHT_SOURCE_DIR "/data/") + name);
    // The comparison below takes 618 bytes from the file, so a shorter one must stop the test
    // here. Anything after the header is not compared.
    ASSERT_GE(shipped.size(), 618u) << name;
    EXPECT_EQ(Bytes(shipped.begin(), shipped.begin() + 618), SxHeader(t)) << name;
  }
}

}  // namespace
}  // namespace bw::fixtures
