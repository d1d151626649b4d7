// The pure rules behind Convert, Change MIDI channel and Split.
#include <gtest/gtest.h>

#include "banks/channel_entry.h"
#include "banks/conversion.h"
#include "banks/split_plan.h"
#include "fixtures/wavestation.h"

namespace bw::banks {
namespace {

using S = std::vector<CopySegment>;

// Checks fixed tables of inputs against the values the bank functions must give, mostly without
// building any bank data. A selected format gives a conversion direction, which together with the
// source length alone gives the plan: bank type, header template, ranges to copy and output
// length. For a combined bank, a few probed bytes give an order number from 1 to 6, and that
// number gives each part's offset and the text shown. The tests share no state and can run in any
// order.
TEST(ConversionRules, DirectionsFromTheSelectedFormat) {
  EXPECT_EQ(DirectionFor(ContainerFormat::SX), ConversionDirection::SxToSyx);
  EXPECT_EQ(DirectionFor(ContainerFormat::SYX), ConversionDirection::SyxToSx);
  EXPECT_EQ(DirectionFor(ContainerFormat::BLK), ConversionDirection::BlkToSyx);
  EXPECT_EQ(DirectionFor(ContainerFormat::XOR), std::nullopt);
  // The filter names the source's extension, while Extension() on the next line names the
  // target's.
  EXPECT_EQ(Describe(ConversionDirection::BlkToSyx).FileFilter(), ".blk");
  EXPECT_EQ(Describe(ConversionDirection::SyxToSx).Extension(), ".sx");
  // A name ending with the target's extension, in any case, keeps it alone.
  EXPECT_EQ(OutputName("A.SYX", ConversionDirection::SxToSyx), "A.SYX");
  EXPECT_EQ(OutputName("a.syx", ConversionDirection::BlkToSyx), "a.syx");
  EXPECT_EQ(OutputName("aqback.wsram", ConversionDirection::SyxToWsram), "aqback.wsram");
  // Only the target's extension counts, so the source's own stays in the name and the new one
  // follows it.
  EXPECT_EQ(OutputName("A.SX", ConversionDirection::SxToSyx), "A.SX.syx");
  EXPECT_EQ(OutputName("BANK", ConversionDirection::SyxToSx), "BANK.sx");
  EXPECT_EQ(OutputName("BANKsx", ConversionDirection::SyxToSx), "BANKsx.sx");
  // A name that is nothing but the extension has no stem, so it does not count as already ending
  // with it.
  EXPECT_EQ(OutputName(".sx", ConversionDirection::SyxToSx), ".sx.sx");
  EXPECT_EQ(TemplatePath("/opt/bw", "PTC.C"), "/opt/bw/PTC.C");
}

// One expected plan. Each segment is an offset and a length in the source; an empty templateName
// means that no header goes in front, and outputLength includes the header when there is one.
struct PlanCase {
  ConversionDirection direction;
  uint32_t sourceLength;
  BankType type;
  const char* templateName;
  S segments;
  uint32_t outputLength;
};

TEST(ConversionRules, PlanOfEveryKindInEveryDirection) {
  using D = ConversionDirection;
  // The source length alone must pick the row within a direction. SX sources lose their first 618
  // bytes (30446 - 618 = 29828) and BLK sources their first 256. Three BLK kinds need two segments
  // because one byte between them is dropped: for the performance map 256 + 521 = 777 is skipped,
  // copying resumes at 778, and 521 + 521 = 1042.
  const PlanCase cases[] = {
      {D::SxToSyx, 30446, BankType::Patch, "", {{618, 29828}}, 29828},
      {D::SxToSyx, 18726, BankType::Performance, "", {{618, 18108}}, 18108},
      {D::SxToSyx, 18194, BankType::WaveSequence, "", {{618, 17576}}, 17576},
      {D::SxToSyx, 1660, BankType::PerformanceMap, "", {{618, 1042}}, 1042},
      {D::SxToSyx, 740, BankType::GlobalData, "", {{618, 122}}, 122},
      {D::SxToSyx, 6140, BankType::MultimodeSetup, "", {{618, 5522}}, 5522},
      {D::SyxToSx, 29828, BankType::Patch, "PTC.C", {{0, 29828}}, 30446},
      {D::SyxToSx, 18108, BankType::Performance, "PRF.C", {{0, 18108}}, 18726},
      {D::SyxToSx, 17576, BankType::WaveSequence, "WSQ.C", {{0, 17576}}, 18194},
      {D::SyxToSx, 1042, BankType::PerformanceMap, "MAP.C", {{0, 1042}}, 1660},
      {D::SyxToSx, 122, BankType::GlobalData, "MAP.C", {{0, 122}}, 740},
      {D::SyxToSx, 5522, BankType::MultimodeSetup, "MMS.C", {{0, 5522}}, 6140},
      {D::BlkToSyx, 30208, BankType::Patch, "", {{256, 29828}}, 29828},
      {D::BlkToSyx, 18432, BankType::Performance, "", {{256, 18108}}, 18108},
      {D::BlkToSyx, 17920, BankType::WaveSequence, "", {{256, 17576}}, 17576},
      {D::BlkToSyx, 1536, BankType::PerformanceMap, "", {{256, 521}, {778, 521}}, 1042},
      {D::BlkToSyx, 512, BankType::GlobalData, "", {{256, 75}, {332, 47}}, 122},
      {D::BlkToSyx, 5888, BankType::MultimodeSetup, "", {{256, 2761}, {3018, 2761}}, 5522},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.sourceLength);
    auto plan = PlanConversion(c.direction, c.sourceLength);
    // Stops the test here on an empty plan, since the lines below dereference it.
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->type, c.type);
    EXPECT_EQ(plan->templateName, c.templateName);
    EXPECT_EQ(plan->segments, c.segments);
    EXPECT_EQ(plan->outputLength, c.outputLength);
    // Ties the table to itself: header plus segments must make up the output, as in 618 + 122 =
    // 740 for global data.
    uint32_t total = plan->templateName.empty() ? 0 : kSxHeaderLength;
    for (const CopySegment& s : plan->segments) total += s.length;
    EXPECT_EQ(total, c.outputLength);
  }
}

TEST(ConversionRules, ScalesCombinedAndOddLengthsAreNotConverted) {
  using D = ConversionDirection;
  // Near misses matter as much as unknown kinds: 29829 is a patch bank plus one byte, 29828 is a
  // patch length for SYX but not for SX, and 30084 is 256 + 29828, short of the 30208 a BLK patch
  // bank has. 65512 is the three parts of a combined bank together.
  for (auto [d, length] : {std::pair{D::SyxToSx, 297u}, std::pair{D::SxToSyx, 915u}, std::pair{D::BlkToSyx, 768u},
                           std::pair{D::SyxToSx, 65512u}, std::pair{D::SyxToSx, 29829u}, std::pair{D::SxToSyx, 29828u},
                           std::pair{D::BlkToSyx, 30084u}})
    EXPECT_EQ(PlanConversion(d, length), std::nullopt) << length;
  EXPECT_EQ(FileTypeLine(BankType::GlobalData), "File type : Global Data Bank");
  EXPECT_EQ(SxTemplateName(BankType::GlobalData), "MAP.C");
}

TEST(ChannelEntryRule, WholeNumbersOneToSixteen) {
  // Leading blanks and zeros are accepted, but a sign, a trailing blank or any other trailing
  // character refuses the whole entry. The 20-digit number must give no value rather than wrap
  // into the range.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"1", 1},   {"16", 16}, {"05", 5},  {" 5", 5},  {"  016", 16}, {"009", 9},  {"0", std::nullopt},
      {"17", std::nullopt}, {"-3", std::nullopt}, {"+3", std::nullopt}, {"5x", std::nullopt},
      {"5.", std::nullopt}, {"5 ", std::nullopt}, {"abc", std::nullopt}, {"   ", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  // The quotes in the failure message make leading and trailing blanks visible.
  for (auto [entry, value] : cases) EXPECT_EQ(ParseChannelEntry(entry), value) << '"' << entry << '"';
}

// The six orders of a combined bank built by the fixture builder, and where each part lies.
TEST(SplitRule, OrderAndOffsetsOfEveryCombination) {
  using T = BankType;
  struct OrderCase {
    std::array<T, 3> parts;
    int order;
    uint32_t patch, perf, seq;
    const char* text;
  };
  // Each offset is the sum of the lengths before it, with patch 29828, performance 18108 and
  // sequence 17576 bytes. In order 4 the sequences start at 18108 and the patches at 18108 + 17576
  // = 35684.
  const OrderCase cases[] = {
      {{T::Patch, T::Performance, T::WaveSequence}, 1, 0, 29828, 47936, "Filetype: Patch + Perf + Seq"},
      {{T::Patch, T::WaveSequence, T::Performance}, 2, 0, 47404, 29828, "Filetype: Patch + Seq + Perf"},
      {{T::Performance, T::Patch, T::WaveSequence}, 3, 18108, 0, 47936, "Filetype: Perf + Patch + Seq"},
      {{T::Performance, T::WaveSequence, T::Patch}, 4, 35684, 0, 18108, "Filetype: Perf + Seq + Patch"},
      {{T::WaveSequence, T::Patch, T::Performance}, 5, 17576, 47404, 0, "Filetype: Seq + Patch + Perf"},
      {{T::WaveSequence, T::Performance, T::Patch}, 6, 35684, 17576, 0, "Filetype: Seq + Perf + Patch"},
  };
  for (const OrderCase& c : cases) {
    fixtures::DumpOptions o;
    o.combinedOrder = c.parts;
    const fixtures::Bytes bank = fixtures::BankData(T::Combined, o);
    ASSERT_EQ(bank.size(), kCombinedLength);
    // The order is found through a callback that reads one byte at a time, so the caller need not
    // hand over the whole bank.
    EXPECT_EQ(PartOrder([&](uint32_t at) { return bank.at(at); }), c.order);
    EXPECT_EQ(PartOffset(c.order, SplitPart::Patch), c.patch);
    EXPECT_EQ(PartOffset(c.order, SplitPart::Perf), c.perf);
    EXPECT_EQ(PartOffset(c.order, SplitPart::Seq), c.seq);
    EXPECT_EQ(FileTypeText(c.order), c.text);
  }
}

TEST(SplitRule, OnlyTheThreeTestedBytesCount) {
  std::vector<uint32_t> asked;
  EXPECT_EQ(PartOrder([&](uint32_t at) {
              asked.push_back(at);
              return uint8_t{0};
            }),
            6);
  // Pins both the positions and the order of reading. They are last bytes of parts: 29827 of a
  // leading patch part, 18107 of a leading performance part, and 47403 = 29828 + 17576 - 1 of
  // patches and sequences together, whichever comes first.
  EXPECT_EQ(asked, (std::vector<uint32_t>{29827, 18107, 47403}));
  EXPECT_EQ(PartOrder([](uint32_t at) { return uint8_t(at == 47403 ? 0xF7 : 0xF0); }), 5);
  EXPECT_EQ(PartOrder([](uint32_t at) { return uint8_t(at == 29827 ? 0xF7 : 0); }), 2);
  EXPECT_EQ(Describe(SplitPart::Seq).outputFile, "%seq%.syx");
  EXPECT_EQ(Describe(SplitPart::Perf).row, 7);
}

}  // namespace
}  // namespace bw::banks
