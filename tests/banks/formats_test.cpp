// Recognition by length and by name, the channel and memory bank texts, the BLK text field, segments.
#include <gtest/gtest.h>

#include "banks/formats.h"
#include "banks/sysex.h"

namespace bw::banks {
namespace {

// One row gives a kind's exact length in three containers. The zero has two uses in the test
// below: BankLength must return nullopt for it, and no recognition is tried with it.
struct LengthCase {
  BankType type;
  uint32_t sx, syx, blk;  // 0: none in that container
};

// The columns hang together. A patch bank is 29828 bytes of messages, 29828 + 618 = 30446 in SX,
// and 29828 + 256 = 30084 rounded up to 30208 in BLK. The last three kinds have a length in SYX
// alone.
constexpr LengthCase kLengths[] = {
    {BankType::Patch, 30446, 29828, 30208},        {BankType::Performance, 18726, 18108, 18432},
    {BankType::WaveSequence, 18194, 17576, 17920}, {BankType::PerformanceMap, 1660, 1042, 1536},
    {BankType::GlobalData, 740, 122, 512},         {BankType::MultimodeSetup, 6140, 5522, 5888},
    {BankType::Scales, 915, 297, 768},             {BankType::Combined, 0, 65512, 0},
    {BankType::SinglePatch, 0, 861, 0},            {BankType::SinglePerformance, 0, 371, 0},
};

TEST(Recognition, EveryKindByItsExactLengthAndNoOtherInEachContainer) {
  for (const LengthCase& c : kLengths) {
    // XOR and WSRAM have tests of their own: XOR goes by the name, and WSRAM has a single length.
    for (auto [format, length] : {std::pair{ContainerFormat::SX, c.sx}, std::pair{ContainerFormat::SYX, c.syx},
                                  std::pair{ContainerFormat::BLK, c.blk}}) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.type) << " format "
                                      << static_cast<int>(format) << " length " << length);
      EXPECT_EQ(BankLength(c.type, format), length ? std::optional<uint32_t>(length) : std::nullopt);
      // This must stay ahead of the checks below, because length - 1 on an unsigned zero would
      // wrap to 4294967295.
      if (length == 0) continue;
      // The extension belongs to no container, so the answer can come only from the format and the
      // length.
      EXPECT_EQ(RecogniseBank(format, "ANY.NAM", length), c.type);
      // One byte more or less must fail. This works as a check because no two lengths in a column
      // are neighbours.
      EXPECT_EQ(RecogniseBank(format, "ANY.NAM", length + 1), BankType::NotRecognised);
      EXPECT_EQ(RecogniseBank(format, "ANY.NAM", length - 1), BankType::NotRecognised);
    }
  }
}

TEST(Recognition, FollowsTheSelectedFormatNotTheName) {
  EXPECT_EQ(RecogniseBank(ContainerFormat::SX, "BANK.SYX", 30446), BankType::Patch);
  EXPECT_EQ(RecogniseBank(ContainerFormat::SYX, "BANK.SYX", 30446), BankType::NotRecognised);
  // 30084 is the 256-byte header plus the 29828 message bytes without the padding. A BLK file must
  // have the padded length, 30208.
  EXPECT_EQ(RecogniseBank(ContainerFormat::BLK, "BANK.BLK", 30084), BankType::NotRecognised);
  // The same extension would name a patch bank under XOR, but SYX looks at the length, and zero
  // matches no kind.
  EXPECT_EQ(RecogniseBank(ContainerFormat::SYX, "BANK.WPT", 0), BankType::NotRecognised);
  // Four gigabytes more than a patch bank is not a patch bank.
  EXPECT_EQ(RecogniseBank(ContainerFormat::SYX, "BIG.SYX", (uint64_t{1} << 32) + 29828), BankType::NotRecognised);
}

TEST(Recognition, XorByTheLastThreeCharactersOfTheNameAlone) {
  // Letter case does not count and no dot is needed, so "wsb" alone is enough. "BANK.WP" fails
  // because its last three characters are ".WP", and "pt" and the empty name are shorter than
  // three.
  const std::pair<const char*, BankType> cases[] = {
      {"BANK.WPT", BankType::Patch},           {"bank.Wm1", BankType::MultimodeSetup},
      {"X.WPF", BankType::Performance},        {"X.wsq", BankType::WaveSequence},
      {"X.WSG", BankType::GlobalData},         {"X.WSB", BankType::All},
      {"wsb", BankType::All},                  {"BANK.WPM", BankType::NotRecognised},
      {"BANK.WP", BankType::NotRecognised},    {"pt", BankType::NotRecognised},
      {"", BankType::NotRecognised},           {"BANK.SYX", BankType::NotRecognised},
  };
  for (auto [name, type] : cases) {
    // An empty file and one as long as a SYX patch bank give the same kind, which shows that the
    // length plays no part for XOR.
    EXPECT_EQ(RecogniseBank(ContainerFormat::XOR, name, 0), type) << name;
    EXPECT_EQ(RecogniseBank(ContainerFormat::XOR, name, 29828), type) << name;
  }
}

TEST(Names, LongXorAndShortNamesOfTheKinds) {
  EXPECT_EQ(LongName(BankType::Combined), "Korg Wavestation A/D - Seq + Prf + Ptc Bank");
  EXPECT_EQ(LongName(BankType::NotRecognised), "Not recognizabled");
  EXPECT_EQ(XorName(BankType::All), "Korg Wavestation - All Bank");
  EXPECT_EQ(XorName(BankType::NotRecognised), "Not recognizabled");
  EXPECT_EQ(ShortName(BankType::MultimodeSetup), "Multimode Setup Bank");
}

// Every kind's lengths follow from the message table: SYX is the sum of its messages, SX adds the
// 618 header bytes, BLK adds 256, one separator between two parts and padding to 256.
TEST(FormatTable, KindLengthsAgreeWithTheMessageTable) {
  // The single sounds and the All kind are left out; All has no messages, as the last check of
  // this test shows.
  for (BankType t : {BankType::Patch, BankType::Performance, BankType::WaveSequence, BankType::PerformanceMap,
                     BankType::GlobalData, BankType::MultimodeSetup, BankType::Scales, BankType::Combined}) {
    SCOPED_TRACE(static_cast<int>(t));
    const std::vector<uint8_t> messages = KindMessages(t);
    ASSERT_FALSE(messages.empty());
    uint32_t syx = 0;
    for (uint8_t m : messages) {
      // A null result means an unknown message byte, so the assertion has to come before the
      // length is read through the pointer.
      const MessageTypeInfo* info = FindMessageType(m);
      ASSERT_NE(info, nullptr);
      syx += static_cast<uint32_t>(info->totalLength);
    }
    EXPECT_EQ(BankLength(t, ContainerFormat::SYX), syx);
    // A combined bank has no SX or BLK length to compare.
    if (t == BankType::Combined) continue;
    EXPECT_EQ(BankLength(t, ContainerFormat::SX), syx + kSxHeaderLength);
    // Worked for the performance map, which has two messages: 256 + 1042 + 1 = 1299, and rounding
    // up to a multiple of 256 gives 1536.
    const uint32_t blk = kBlkHeaderLength + syx + (messages.size() == 2 ? 1 : 0);
    EXPECT_EQ(BankLength(t, ContainerFormat::BLK), (blk + 255) / 256 * 256);
    EXPECT_EQ(ShortName(t), LongName(t).substr(std::string_view("Korg Wavestation A/D - ").size()));
  }
  EXPECT_EQ(KindMessages(BankType::All), std::vector<uint8_t>{});
}

TEST(FormatTable, EveryRowNamesItselfAndIsFoundByWordAndExtension) {
  ASSERT_EQ(Formats().size(), kFormatCount);
  for (const FormatInfo& f : Formats()) {
    SCOPED_TRACE(f.word);
    // Addresses are compared, so Format must hand out the table's own row and not a copy of it.
    EXPECT_EQ(&Format(f.format), &f);
    EXPECT_EQ(FormatFromWord(f.word), f.format);
    EXPECT_EQ(f.selectLabel.size(), 23u);
    EXPECT_EQ(FileFilterFor(f.format), f.fileFilter);
    EXPECT_EQ(SysexStart(f.format), f.sysexStart);
  }
  // An extension starting with W means XOR unless it is exactly "wsram", so "x.wsramx" is XOR
  // again. A dot in a folder name does not count, and a name without a dot has no extension.
  const std::pair<const char*, std::optional<ContainerFormat>> names[] = {
      {"a/b.SX", ContainerFormat::SX},       {"bank.syx", ContainerFormat::SYX}, {"x.Blk", ContainerFormat::BLK},
      {"x.wpt", ContainerFormat::XOR},       {"x.W", ContainerFormat::XOR},      {"Soft.WSRAM", ContainerFormat::WSRAM},
      {"x.wsramx", ContainerFormat::XOR},    {"x.mid", std::nullopt},             {"wsram", std::nullopt},
      {"dir.syx/file", std::nullopt},
  };
  for (auto [name, format] : names) EXPECT_EQ(FormatFromExtension(name), format) << name;
  // Format words are matched by case, unlike file extensions, where "x.Blk" is accepted.
  EXPECT_EQ(FormatFromWord("SYX"), std::nullopt);
}

TEST(FormatTable, SoftwareRamFilesAreCombinedBanksByTheirLength) {
  EXPECT_EQ(RecogniseBank(ContainerFormat::WSRAM, "a.wsram", kWsramLength), BankType::Combined);
  // The length of a combined SYX bank is refused here, so the two containers cannot be mistaken
  // for each other by length.
  EXPECT_EQ(RecogniseBank(ContainerFormat::WSRAM, "a.wsram", kCombinedLength), BankType::NotRecognised);
  EXPECT_EQ(RecogniseBank(ContainerFormat::WSRAM, "a.wsram", 29828), BankType::NotRecognised);
  EXPECT_EQ(KindName(ContainerFormat::WSRAM, BankType::Combined), "Korg Wavestation software - RAM Bank");
  EXPECT_EQ(KindName(ContainerFormat::WSRAM, BankType::NotRecognised), "Not recognizabled");
  EXPECT_EQ(KindName(ContainerFormat::XOR, BankType::All), "Korg Wavestation - All Bank");
  EXPECT_EQ(KindName(ContainerFormat::BLK, BankType::Patch), "Korg Wavestation A/D - Patch Bank");
  // An empty list says that the bank data cannot be cut out of this container as plain byte
  // ranges.
  EXPECT_EQ(BankDataSegments(BankType::Combined, ContainerFormat::WSRAM), std::vector<CopySegment>{});
}

TEST(ChannelTexts, TwoDigitsForThirtyToThirtyFFAndNothingOutside) {
  // The channel is the low four bits plus one: 0x39 gives 9 + 1 = 10, the first value that needs
  // no leading zero.
  EXPECT_EQ(ChannelText(0x30), "01");
  EXPECT_EQ(ChannelText(0x38), "09");
  EXPECT_EQ(ChannelText(0x39), "10");
  EXPECT_EQ(ChannelText(0x3A), "11");
  EXPECT_EQ(ChannelText(0x3F), "16");
  for (uint8_t b : {uint8_t{0x2F}, uint8_t{0x40}, uint8_t{0xF0}, uint8_t{0x00}}) EXPECT_EQ(ChannelText(b), std::nullopt) << int(b);
  for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(ChannelText(ChannelByteFor(ch)), (ch < 10 ? "0" : "") + std::to_string(ch));
  EXPECT_EQ(ChannelByteFor(1), 0x30);
  EXPECT_EQ(ChannelByteFor(16), 0x3F);
}

TEST(MemoryBankTexts, FiveBanksElseNotAvailable) {
  const char* expected[] = {"RAM 1", "RAM 2", "ROM", "CARD", "RAM 3", "N/A", "N/A"};
  // Index 4 is RAM 3, after ROM and CARD, so the codes do not follow the RAM numbers. Codes 5 and
  // 6 are the first ones outside the table.
  for (uint8_t b = 0; b < 7; ++b) EXPECT_EQ(MemoryBankText(b), expected[b]);
  EXPECT_EQ(MemoryBankText(255), "N/A");
}

// Taking a string_view keeps zero bytes inside the text, which the cases with an explicit length
// rely on.
std::vector<uint8_t> B(std::string_view s) { return {s.begin(), s.end()}; }

TEST(BlkText, FieldNameAndNotes) {
  // After the W come 13 characters of name, its trailing blank included, and the notes start at
  // index 14. The carriage return ends the field, so "tail" is not part of it.
  const std::string header = "WMY BANK NAME My notes here!!!\rtail";
  auto field = BlkTextField(B(header));
  ASSERT_TRUE(field);
  EXPECT_EQ(*field, "WMY BANK NAME My notes here!!!");
  EXPECT_EQ(BlkBankName(*field), "MY BANK NAME ");
  EXPECT_EQ(BlkBankNotes(*field), "My notes here!!!");
}

TEST(BlkText, CasesOfTheReader) {
  struct Case {
    std::string bytes;
    std::optional<std::string> field;
  };
  // An empty string and nullopt are different answers: the first means a field was there and ended
  // at once, the second that no field began before the input ran out.
  const Case cases[] = {
      {"   WNAME", "WNAME"},                                      // leading blanks skipped
      {"WNAME,NOTES", "WNAME"},                                   // comma ends the field
      {"WNA\rME", "WNA"},                                         // carriage return ends it
      {std::string("WNA\x1AME", 6), "WNA"},                       // end-of-file mark ends it
      {std::string("W\nN\0A\nME", 8), "WNAME"},                   // line feeds and zeros dropped
      {",NAME", ""},                                              // an empty field is still a field
      {"", std::nullopt},                                         // nothing to read
      {"     ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(BlkTextField(B(c.bytes)), c.field) << c.bytes;
}

TEST(BlkText, ShortFieldsGiveShortOrEmptyNameAndNotes) {
  EXPECT_EQ(BlkBankName(""), "");
  EXPECT_EQ(BlkBankName("W"), "");
  EXPECT_EQ(BlkBankName("WAB"), "AB");
  // The W and 13 name characters fill indexes 0 to 13, so nothing is left for the notes.
  EXPECT_EQ(BlkBankNotes("W1234567890123"), "");
  EXPECT_EQ(BlkBankNotes("W1234567890123NOTE"), "NOTE");
  // Blanks in front shift name and notes left by one character each.
  auto shifted = BlkTextField(B(" WMY BANK NAME My notes here!!!X"));
  EXPECT_EQ(BlkBankName(*shifted), "MY BANK NAME ");
  auto cut = BlkTextField(B("  WMY BANK NAME My, notes here!!!"));
  EXPECT_EQ(BlkBankNotes(*cut), "My");
}

TEST(Segments, WhereTheBankDataLies) {
  using S = std::vector<CopySegment>;
  EXPECT_EQ(BankDataSegments(BankType::Patch, ContainerFormat::SYX), (S{{0, 29828}}));
  EXPECT_EQ(BankDataSegments(BankType::Patch, ContainerFormat::SX), (S{{618, 29828}}));
  EXPECT_EQ(BankDataSegments(BankType::Patch, ContainerFormat::BLK), (S{{256, 29828}}));
  // The second range skips one separator byte: the first part ends at 256 + 521 = 777, and the
  // next starts at 778.
  EXPECT_EQ(BankDataSegments(BankType::PerformanceMap, ContainerFormat::BLK), (S{{256, 521}, {778, 521}}));
  EXPECT_EQ(BankDataSegments(BankType::GlobalData, ContainerFormat::BLK), (S{{256, 75}, {332, 47}}));
  EXPECT_EQ(BankDataSegments(BankType::MultimodeSetup, ContainerFormat::BLK), (S{{256, 2761}, {3018, 2761}}));
  EXPECT_EQ(BankDataSegments(BankType::Combined, ContainerFormat::SYX), (S{{0, 65512}}));
  EXPECT_EQ(BankDataSegments(BankType::Combined, ContainerFormat::SX), S{});
  EXPECT_EQ(BankDataSegments(BankType::Combined, ContainerFormat::BLK), S{});
  EXPECT_EQ(BankDataSegments(BankType::Patch, ContainerFormat::XOR), S{});
  EXPECT_EQ(BankDataSegments(BankType::NotRecognised, ContainerFormat::SYX), S{});
}

}  // namespace
}  // namespace bw::banks
