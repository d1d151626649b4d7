// Software RAM files through inspect and the sound subcommands: checked by their own rules, and
// worked on as they are, whatever their steps in all.
#include <gtest/gtest.h>

#include "banks/wsram.h"
#include "cli_run.h"
#include "fixtures/wavestation.h"

namespace bw::test {
namespace {

using fixtures::Bytes;

// Two sequences of 255 steps each, which a software RAM file allows and no bank message holds.
Bytes LongSequences() {
  banks::WsramBank bank = banks::ReadWsram(fixtures::WsramFile());
  for (int n : {0, 1}) {
    banks::ChainedSequence& seq = bank.sequences[static_cast<size_t>(n)];
    banks::Step step = seq.steps.front();
    banks::WriteU16(step, 4, banks::kNoLoopLink);
    seq.steps.assign(banks::kWsramMaxSteps, step);
    for (size_t k = 0; k < seq.steps.size(); ++k) {
      banks::WriteU16(seq.steps[k], 0, k + 1 < seq.steps.size() ? static_cast<uint16_t>(k + 2) : 0);
      banks::WriteU16(seq.steps[k], 2, static_cast<uint16_t>(k));
    }
  }
  return banks::WriteWsram(bank);
}

TEST(CliWsramLibrary, AFileOfMoreStepsThanABankHoldsIsWorkedOnAsItIs) {
  WorkDir dir;
  const Bytes big = LongSequences();
  fixtures::WriteBytes("big.wsram", big);
  CliResult r = RunCli({"list", "big.wsram"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("RAM1:seq:1     WSEQ 02          255 steps"), std::string::npos) << r.out.substr(0, 200);
  // The fixture's records are filler whose parts name no memory bank: check tells them, and
  // tells nothing about the steps.
  r = RunCli({"check", "big.wsram", "--model", "ad"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_EQ(r.out.find("seq"), std::string::npos) << r.out;
  EXPECT_EQ(RunCli({"diff", "big.wsram", "big.wsram"}).status, 0);

  // A rename changes the name's bytes alone; a copy inside the file keeps its steps.
  r = RunCli({"rename", "big.wsram", "patch:0", "Long One"});
  ASSERT_EQ(r.status, 0) << r.err;
  Bytes after = fixtures::ReadBytes("big.wsram");
  ASSERT_EQ(after.size(), big.size());
  for (size_t i = 0; i < big.size(); ++i) {
    if (after[i] != big[i]) {
      EXPECT_TRUE(i >= banks::kWsramPatchesOffset && i < banks::kWsramPatchesOffset + 16) << i;
    }
  }
  ASSERT_EQ(RunCli({"copy", "big.wsram", "seq:1", "big.wsram", "seq:9"}).status, 0);
  r = RunCli({"list", "big.wsram"});
  EXPECT_NE(r.out.find("RAM1:seq:9     WSEQ 02          255 steps"), std::string::npos) << r.out.substr(0, 200);
  // Three long sequences still fit the file, one at 255 steps per sequence.
  EXPECT_EQ(banks::StepCount(banks::ReadWsram(fixtures::ReadBytes("big.wsram")).sequences), 3 * 255u + 28 - 2 - 3);

  // Moving sequences into a hardware bank needs the 500-step pool.
  EXPECT_EQ(RunCli({"convert", "big.wsram", "-o", "hard.syx"}).status, 3);
}

TEST(CliWsramLibrary, InspectChecksASoftwareRamFileByItsOwnRules) {
  WorkDir dir;
  fixtures::WriteBytes("soft.wsram", fixtures::WsramFile());
  CliResult r = RunCli({"inspect", "soft.wsram"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Contents          : 50 performances, 35 patches, 32 wave sequences (7 with steps, 28 steps)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("   0 PERF 01             1 PERF 02"), std::string::npos);
  EXPECT_NE(r.out.find("Result            : sound\n"), std::string::npos);

  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
    const char* fault;
  };
  for (const Case& c : {Case{"mark", 1, 'X', "no \"WSra\" mark at the start"},
                        Case{"link", banks::kWsramAreasOffset + 16 * 2 + 1, 1, "wave sequence 1: its chain comes back to step slot 1"},
                        Case{"name", banks::kWsramPatchesOffset + 2, 0x1B, "patch 1's name holds the control byte 1B"}}) {
    SCOPED_TRACE(c.name);
    Bytes bad = fixtures::WsramFile();
    bad[c.at] = c.value;
    fixtures::WriteBytes("bad.wsram", bad);
    r = RunCli({"inspect", "bad.wsram", "--no-names"});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.out.find(std::string("Result            : FAULTS: ") + c.fault), std::string::npos) << r.out;
  }
  fixtures::WriteBytes("short.wsram", Bytes(1000, 0));
  r = RunCli({"inspect", "short.wsram", "--json"});
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.out.find(R"("faults":["a software RAM file is 155820 bytes long, this one 1000"])"), std::string::npos) << r.out;

  // Nothing to mend: refused with the reason, nothing written.
  r = RunCli({"inspect", "soft.wsram", "--fix-checksums", "-o", "x.syx"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("a software RAM file carries no checksums"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists("x.syx"));
}

}  // namespace
}  // namespace bw::test
