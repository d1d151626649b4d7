// Software RAM files on the command line: convert both ways, analyse and list.
#include <gtest/gtest.h>

#include <filesystem>

#include "banks/wsram.h"
#include "cli_run.h"
#include "fixtures/wavestation.h"

namespace bw::test {
namespace {

using banks::BankType;
using fixtures::Bytes;

// Runs the command line on software RAM files in a scratch folder and checks exit status, messages
// and the files left behind. Inputs come from fixtures, and expected SYX bytes come from the bank
// library called directly, so the command line is compared with the code under it. Conversions are
// followed in both directions, then from three separate banks, then through refusals that must
// leave no output. The last test covers the two reporting commands, including a file with a
// damaged step chain.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CliSoftwareRam, ConvertsBothWaysOnTheBankAndChannelChosen) {
  WorkDir work;
  const Bytes wsram = fixtures::WsramFile();
  fixtures::WriteBytes(work / "soft.wsram", wsram);

  // No bank or channel is given, so the result must equal the library's for bank index 0 and
  // channel 1.
  CliResult r = RunCli({"convert", "soft.wsram", "-o", "hard.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes syx = fixtures::ReadBytes(work / "hard.syx");
  EXPECT_EQ(syx, banks::SyxFromWsram(wsram, 0, 1).bytes);
  EXPECT_TRUE(Contains(r.out, "Wave sequence steps: 28")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Generated file: hard.syx (65512 bytes)")) << r.out;

  r = RunCli({"convert", "hard.syx", "-o", "again.wsram"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Within bank 0 the round trip loses nothing: the file returns byte for byte.
  EXPECT_EQ(fixtures::ReadBytes(work / "again.wsram"), wsram);

  r = RunCli({"convert", "soft.wsram", "-o", "ram2.syx", "--bank", "ram2", "--channel", "5"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes ram2 = fixtures::ReadBytes(work / "ram2.syx");
  // The channel is stored counting from 0 in the low four bits, so channel 5 gives 4 and the byte
  // reads 0x34.
  EXPECT_EQ(ram2[2], 0x34);
  EXPECT_EQ(ram2[5], 1);
  // The second message starts at 18108, right after the performance bank, and carries its own bank
  // byte, which must change too.
  EXPECT_EQ(ram2[18108 + 5], 1);
  EXPECT_TRUE(fixtures::MessagesValid(ram2));

  // Back from RAM2 the references to RAM2 return to bank 0; the sequences come back as they were.
  r = RunCli({"convert", "ram2.syx", "--to", "wsram", "-o", "back.wsram", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes back = fixtures::ReadBytes(work / "back.wsram");
  EXPECT_EQ(banks::ReadWsram(back).sequences, banks::ReadWsram(wsram).sequences);
  // Only the first line of output is parsed as JSON. Values stay as raw text, so strings below are
  // compared with their quotes and numbers without.
  const auto members = JsonMembers(r.out.substr(0, r.out.find('\n')));
  ASSERT_FALSE(members.empty()) << r.out;
  std::map<std::string, std::string> json(members.begin(), members.end());
  EXPECT_EQ(json["outputFormat"], "\"wsram\"");
  EXPECT_EQ(json["kind"], "\"Combined\"");
  EXPECT_EQ(json["memoryBank"], "\"RAM 2\"");
  EXPECT_EQ(json["steps"], "28");
  EXPECT_NE(json["rewritten"], "0");
}

TEST(CliSoftwareRam, TakesThreeSingleBanksNamedApart) {
  WorkDir work;
  fixtures::WriteBytes(work / "perf.syx", fixtures::BankData(BankType::Performance));
  fixtures::WriteBytes(work / "patch.syx", fixtures::BankData(BankType::Patch));
  const Bytes hard = banks::SyxFromWsram(fixtures::WsramFile(), 0, 1).bytes;
  // Skips the performance message (18108 bytes) and the patch message (29828), leaving the last
  // 17576 of the 65512 bytes: the wave sequences alone.
  fixtures::WriteBytes(work / "seq.syx", Bytes(hard.begin() + 18108 + 29828, hard.end()));
  CliResult r = RunCli({"convert", "--perf", "perf.syx", "--patch", "patch.syx", "--seq", "seq.syx", "-o", "x.wsram"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fixtures::ReadBytes(work / "x.wsram"), fixtures::WsramFile());
}

TEST(CliSoftwareRam, RefusalsWriteNothing) {
  WorkDir work;
  Bytes shortFile = fixtures::WsramFile();
  shortFile.pop_back();
  fixtures::WriteBytes(work / "short.wsram", shortFile);
  fixtures::WriteBytes(work / "soft.wsram", fixtures::WsramFile());
  fixtures::WriteBytes(work / "patch.syx", fixtures::BankData(BankType::Patch));
  Bytes backup = banks::SyxFromWsram(fixtures::WsramFile(), 0, 1).bytes;
  const Bytes ram2 = banks::SyxFromWsram(fixtures::WsramFile(), 1, 1).bytes;
  // Two complete RAM banks in one file, index 0 then index 1, so a conversion to a single-bank
  // format is ambiguous until a bank is named.
  backup.insert(backup.end(), ram2.begin(), ram2.end());
  fixtures::WriteBytes(work / "backup.syx", backup);
  // Sparse files of 5 GiB, refused by their length before anything is read.
  for (const char* name : {"huge.wsram", "huge.syx"}) {
    fixtures::WriteBytes(work / name, fixtures::BankData(BankType::Patch));
    // The file must exist before it can be resized. The ull suffix matters: 5 << 30 is 5368709120,
    // too large for a 32-bit int, and the expected message below quotes that length.
    std::filesystem::resize_file(work / name, 5ull << 30);
  }
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Status 2 goes with wrong options and 3 with files that cannot be used as asked. The patch.syx
  // rows show the order: with --channel the option is refused first, and without it the missing
  // performance bank is reported.
  const Case cases[] = {
      {{"convert", "short.wsram", "-o", "out.syx"}, 3, "155820 bytes long, this one 155819"},
      {{"convert", "soft.wsram", "-o", "out.sx"}, 2, "converts to syx only"},
      {{"convert", "soft.wsram", "-o", "out.syx", "--bank", "ram9"}, 2, "RAM1, RAM2, ROM, CARD or RAM3"},
      {{"convert", "soft.wsram", "-o", "out.syx", "--channel", "17"}, 2, "from 1 to 16"},
      {{"convert", "patch.syx", "-o", "out.wsram", "--channel", "2"}, 2, "a .wsram has no channel"},
      {{"convert", "patch.syx", "-o", "out.wsram"}, 3, "patch.syx holds no performance bank"},
      {{"convert", "patch.syx", "-o", "out.sx", "--bank", "ram1"}, 2, "--bank and --channel are for"},
      {{"convert", "--perf", "patch.syx", "-o", "out.wsram"}, 2, "all three of --perf, --patch and --seq"},
      {{"convert", "backup.syx", "-o", "out.wsram"}, 3, "choose one with --bank"},
      {{"convert", "huge.wsram", "-o", "out.syx"}, 3, "155820 bytes long, this one 5368709120"},
      {{"convert", "huge.syx", "-o", "out.wsram"}, 3, "too large to hold a bank"},
      {{"send", "soft.wsram", "--api", "jack"}, 3, "convert it to SYX first"},
      {{"rebank", "soft.wsram", "ram2"}, 1, "a software RAM file has no memory bank to move to"},
  };
  // The cases share one folder that is not cleaned between them, so an output file written by one
  // would also fail those after it. The trace names the arguments of the failing case.
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    CliResult r = RunCli(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    EXPECT_FALSE(std::filesystem::exists(work / "out.syx"));
    EXPECT_FALSE(std::filesystem::exists(work / "out.wsram"));
    EXPECT_FALSE(std::filesystem::exists(work / "out.sx"));
    // The source must also survive a refusal unchanged.
    EXPECT_EQ(fixtures::ReadBytes(work / "soft.wsram"), fixtures::WsramFile());
  }
  // With the bank named, the backup's RAM 2 converts.
  EXPECT_EQ(RunCli({"convert", "backup.syx", "-o", "out.wsram", "--bank", "RAM2"}).status, 0);
}

TEST(CliSoftwareRam, AnalyseAndListShowWhatTheFileHolds) {
  WorkDir work;
  fixtures::WriteBytes(work / "soft.wsram", fixtures::WsramFile());
  Bytes looped = fixtures::WsramFile();
  // Step slots are 16 bytes long, so 16 * 2 reaches slot 2, and the value 1 written there points
  // back to slot 1, the slot named in the damage message below.
  looped[banks::kWsramAreasOffset + 16 * 2 + 1] = 1;  // sequence 1's second step leads back to its first
  fixtures::WriteBytes(work / "looped.wsram", looped);

  CliResult r = RunCli({"analyse", "soft.wsram", "looped.wsram"});
  // One damaged file sets the status for the whole run, yet the sound file before it is still
  // reported in full.
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(Contains(r.out, "Format            : WSRAM (software RAM)")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Bank type         : Korg Wavestation software - RAM Bank")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Contents          : 50 performances, 35 patches, 32 wave sequences (7 with steps, 28 steps)"))
      << r.out;
  EXPECT_TRUE(Contains(r.out, "Contents          : damaged: wave sequence 1: its chain comes back to step slot 1")) << r.out;

  r = RunCli({"list", "soft.wsram"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "PERF 50")) << r.out;
  EXPECT_TRUE(Contains(r.out, "PATCH 35")) << r.out;
  // The list counts the 7 sequences that have steps, not all 32 that the analysis reports.
  EXPECT_TRUE(Contains(r.out, "WSEQ 07")) << r.out;
}

}  // namespace
}  // namespace bw::test
