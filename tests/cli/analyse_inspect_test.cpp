// analyse and inspect: golden outputs for people and for scripts, exit statuses, checksum fixing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "bank_tree.h"
#include "banks/sysex.h"
#include "cli/common.h"
#include "cli_run.h"

namespace bw::test {
namespace {

// Runs the analyse and inspect commands in-process on a generated tree of banks and checks their
// text, JSON, exit statuses and repaired files. The fixture makes a temporary directory current
// and fills its banks folder before each test, so the command lines use relative paths. Whole
// reports are compared with golden files, while the other tests look for single fragments. The
// foreign-message test writes its own few files and also runs send on those it must refuse, tying
// the two commands to the same judgement.
class CliBankTree : public testing::Test {
 protected:
  // The work member already exists here, so the current directory has changed before the tree is
  // written.
  void SetUp() override { WriteBankTree(work / "banks"); }
  WorkDir work;
};

TEST_F(CliBankTree, AnalyseGolden) {
  CliResult human = RunCli({"analyse", "-r", "banks"});
  ExpectGolden("analyse.txt", human.out);
  EXPECT_EQ(human.status, cli::kExitNotRecognised);  // the foreign files
  CliResult json = RunCli({"analyse", "-r", "--json-lines", "banks"});
  ExpectGolden("analyse.jsonl", json.out);
  EXPECT_EQ(json.status, cli::kExitNotRecognised);
  // --json over a walk: the same objects as one array.
  CliResult array = RunCli({"analyse", "-r", "--json", "banks"});
  EXPECT_EQ(array.out, JsonArrayOfLines(json.out));
  EXPECT_EQ(array.status, json.status);
}

TEST_F(CliBankTree, InspectGolden) {
  CliResult human = RunCli({"inspect", "-r", "banks"});
  ExpectGolden("inspect.txt", human.out);
  EXPECT_EQ(human.status, cli::kExitDamaged);  // badsum.syx and the foreign messages
  CliResult json = RunCli({"inspect", "-r", "--json-lines", "banks"});
  ExpectGolden("inspect.jsonl", json.out);
  EXPECT_EQ(json.status, cli::kExitDamaged);
  // --json over a walk: the same objects as one array.
  CliResult array = RunCli({"inspect", "-r", "--json", "banks"});
  EXPECT_EQ(array.out, JsonArrayOfLines(json.out));
  EXPECT_EQ(array.status, json.status);
}

// list of a tree, or of many files, is each file's own list in turn, text and JSON alike: an
// entry the walk cannot use is told in its turn, and the worst status is the run's.
TEST_F(CliBankTree, ListOfATreeIsEachFileListedInTurn) {
  ASSERT_EQ(::mkfifo((work / "banks/pipe").c_str(), 0600), 0);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("banks")) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  std::string text, lines, err;
  std::vector<std::string> files;
  int status = cli::kExitOk;
  for (const std::string& name : names) {
    if (name == "banks/pipe") {
      err += "bankwright list: banks/pipe: skipped: not a regular file\n";
      lines += R"({"file":"banks/pipe","banks":[],"status":1,"error":"banks/pipe: skipped: not a regular file"})" "\n";
      status = cli::WorseStatus(status, cli::kExitFailure);
      continue;
    }
    files.push_back(name);
    const CliResult one = RunCli({"list", name});
    text += one.out;
    err += one.err;
    lines += RunCli({"list", "--json", name}).out;
    status = cli::WorseStatus(status, one.status);
  }
  const CliResult tree = RunCli({"list", "-r", "banks"});
  EXPECT_EQ(tree.out, text);
  EXPECT_EQ(tree.err, err);
  EXPECT_EQ(tree.status, status);
  EXPECT_EQ(RunCli({"list", "-r", "--json-lines", "banks"}).out, lines);
  EXPECT_EQ(RunCli({"list", "-r", "--json", "banks"}).out, JsonArrayOfLines(lines));
  files.insert(files.begin(), "list");
  EXPECT_EQ(RunCli(files).out, text);
  // A file whose list is too long to keep until its turn is listed again straight out, in turn.
  fixtures::Bytes big;
  const fixtures::Bytes patches = fixtures::SyxFile(BankType::Patch);
  for (int i = 0; i < 100; ++i) big.insert(big.end(), patches.begin(), patches.end());
  fixtures::WriteBytes("big.syx", big);
  const std::vector<std::string> mixed = {"banks/patch.syx", "big.syx", "banks/global.syx"};
  std::string mixedText;
  for (const std::string& name : mixed) mixedText += RunCli({"list", name}).out;
  ASSERT_GT(mixedText.size(), 300000u);
  EXPECT_EQ(RunCli({"list", mixed[0], mixed[1], mixed[2]}).out, mixedText);
  // Without -r a directory is a file that cannot be opened, as it always was.
  const CliResult dir = RunCli({"list", "banks"});
  EXPECT_EQ(dir.err, "bankwright list: cannot open banks: not a regular file\n");
  EXPECT_EQ(dir.status, cli::kExitFailure);
}

TEST_F(CliBankTree, ExitStatuses) {
  // One command line without the program name, which RunCli puts in front, and the status it must
  // return.
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // With several files the gravest result wins: a missing file beats a damaged one, and a damaged
  // one beats one not recognised. Thus badsum.syx with foreign-yamaha.syx gives the damaged
  // status, and with missing.syx the failure status. --fix-checksums and -o are each a usage error
  // without the other.
  const Case cases[] = {
      {{"analyse", "banks/patch.syx", "banks/combined.syx", "banks/xor.wsb"}, cli::kExitOk},
      {{"analyse", "banks/backup.syx"}, cli::kExitOk},  // recognised by content as a full backup
      {{"analyse", "banks/foreign-notes.txt"}, cli::kExitNotRecognised},
      {{"analyse", "--format", "sx", "banks/patch.syx"}, cli::kExitNotRecognised},
      {{"analyse", "banks/patch.syx", "banks/missing.syx"}, cli::kExitFailure},
      {{"analyse", "banks"}, cli::kExitFailure},
      {{"analyse"}, cli::kExitUsage},
      {{"analyse", "--format", "mid", "banks/patch.syx"}, cli::kExitUsage},
      {{"analyse", "--bogus", "banks/patch.syx"}, cli::kExitUsage},
      {{"inspect", "banks/backup.syx", "banks/patch.blk", "banks/global.sx"}, cli::kExitOk},
      {{"inspect", "banks/badsum.syx"}, cli::kExitDamaged},
      {{"inspect", "banks/foreign-yamaha.syx"}, cli::kExitNotRecognised},
      {{"inspect", "banks/empty.syx"}, cli::kExitNotRecognised},
      {{"inspect", "banks/short.syx"}, cli::kExitNotRecognised},
      {{"inspect", "banks/foreign-yamaha.syx", "banks/badsum.syx"}, cli::kExitDamaged},
      {{"inspect", "banks/badsum.syx", "banks/missing.syx"}, cli::kExitFailure},
      {{"inspect", "--fix-checksums", "banks/badsum.syx"}, cli::kExitUsage},
      {{"inspect", "-o", "x.syx", "banks/badsum.syx"}, cli::kExitUsage},
      {{}, cli::kExitUsage},
      {{"frobnicate"}, cli::kExitUsage},
  };
  // The cases can share one tree because no command line here writes a file.
  for (const Case& c : cases) {
    CliResult r = RunCli(c.args);
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(r.status, c.status) << line << "\n" << r.err;
  }
}

TEST(CliHelp, EverySubcommandHasHelp) {
  CliResult top = RunCli({"--help"});
  EXPECT_EQ(top.status, 0);
  // A new subcommand has to be added to this list by hand to be covered.
  for (const char* name : {"analyse", "inspect", "convert", "channel", "split", "send", "receive", "ports"}) {
    EXPECT_NE(top.out.find(name), std::string::npos) << name;
    CliResult r = RunCli({name, "--help"});
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_NE(r.out.find("Usage: bankwright " + std::string(name)), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Exit status"), std::string::npos) << name;
  }
}

TEST_F(CliBankTree, FixChecksumsChangesExactlyTheChecksumBytes) {
  fixtures::Bytes a = fixtures::SyxFile(banks::BankType::MultimodeSetup);
  fixtures::Bytes damaged = a;
  // The file is two messages of 2761 bytes, each ending in checksum and F7. The checksums are thus
  // at 2759 and 2761 + 2759 = 5520.
  damaged[2759] ^= 0x01;   // checksum of the first part
  damaged[5520] ^= 0x02;   // checksum of the second part
  fixtures::WriteBytes(work / "mm.syx", damaged);
  CliResult r = RunCli({"inspect", "--fix-checksums", "-o", "fixed.syx", "mm.syx"});
  EXPECT_EQ(r.status, cli::kExitOk) << r.err;
  EXPECT_EQ(fixtures::ReadBytes(work / "fixed.syx"), a);
  // The repair goes to the output file; the input must keep its wrong bytes.
  EXPECT_EQ(fixtures::ReadBytes(work / "mm.syx"), damaged);
  EXPECT_NE(r.out.find("Fixed checksum of message #1 at offset 2759"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Fixed checksum of message #2 at offset 5520"), std::string::npos) << r.out;

  CliResult json = RunCli({"inspect", "--json", "--no-names", "--fix-checksums", "-o", "fixed2.syx", "banks/badsum.syx"});
  EXPECT_EQ(json.status, cli::kExitOk);
  // A Patch message is 29828 bytes and its checksum is the last byte but one, hence offset 29826.
  EXPECT_NE(json.out.find("\"fixed\":[{\"message\":1,\"offset\":29826,"), std::string::npos) << json.out;
  EXPECT_EQ(fixtures::ReadBytes(work / "fixed2.syx"), fixtures::SyxFile(banks::BankType::Patch));

  // A sound file gives an identical copy; a file that cannot be written leaves nothing behind.
  CliResult same = RunCli({"inspect", "--fix-checksums", "-o", "same.syx", "banks/global.syx"});
  EXPECT_EQ(same.status, cli::kExitOk);
  // A byte-for-byte comparison shows that a file with nothing to repair is still written out in
  // full.
  EXPECT_EQ(fixtures::ReadBytes(work / "same.syx"), fixtures::ReadBytes(work / "banks/global.syx"));
  CliResult bad = RunCli({"inspect", "--fix-checksums", "-o", "no/such/dir/x.syx", "banks/badsum.syx"});
  EXPECT_EQ(bad.status, cli::kExitFailure);
  EXPECT_NE(bad.err.find("no/such/dir/x.syx"), std::string::npos) << bad.err;
}

TEST_F(CliBankTree, BackupOfNineMessages) {
  // Stops the test here if the fixture changes size, since the offset checked at the end depends
  // on every length before it.
  ASSERT_EQ(Backup().size(), 117102u);
  CliResult r = RunCli({"inspect", "--json", "banks/backup.syx"});
  EXPECT_EQ(r.status, cli::kExitOk);
  // Nine messages give seven types, as the performance and patch banks are each there twice.
  for (const char* type : {"\"type\":\"4D\"", "\"type\":\"4C\"", "\"type\":\"54\"", "\"type\":\"55\"",
                           "\"type\":\"5A\"", "\"type\":\"5D\"", "\"type\":\"51\""}) {
    EXPECT_NE(r.out.find(type), std::string::npos) << type;
  }
  // The last message starts at 117102 - 75 = 117027, so this one fragment also checks the lengths
  // of the eight before it.
  EXPECT_NE(r.out.find("\"index\":9,\"offset\":117027,\"length\":75"), std::string::npos);
}

// Another device's message, framed F0 to F7, in front of a bank is listed but is no fault; one cut
// short still is, and a file of foreign messages alone is no bank. send refuses the same files.
TEST(CliForeign, WellFramedForeignMessagesAreNoFault) {
  WorkDir work;
  // The standard General MIDI System On message: complete, but from no Wavestation.
  const fixtures::Bytes gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  // Has no F7, so the F0 of the bank that follows comes while this message is still open.
  const fixtures::Bytes cutShort = {0xF0, 0x43, 0x10, 0x4C};
  fixtures::WriteBytes(work / "gm-patch.syx", JoinParts({gmOn, fixtures::SyxFile(BankType::Patch)}));
  fixtures::WriteBytes(work / "gm-badsum.syx", JoinParts({gmOn, BadChecksumPatch()}));
  fixtures::WriteBytes(work / "gm.syx", gmOn);
  fixtures::WriteBytes(work / "cut-patch.syx", JoinParts({cutShort, fixtures::SyxFile(BankType::Patch)}));
  struct Case {
    const char* file;
    int inspect;
    int sendRefusal;  // 0: send goes on to look for a MIDI port
  };
  // The first two rows differ only in the bank's checksum, so the foreign message in front neither
  // causes a fault nor hides one.
  for (const Case& c : {Case{"gm-patch.syx", cli::kExitOk, 0}, Case{"gm-badsum.syx", cli::kExitDamaged, cli::kExitDamaged},
                        Case{"gm.syx", cli::kExitNotRecognised, cli::kExitNotRecognised},
                        Case{"cut-patch.syx", cli::kExitDamaged, cli::kExitDamaged}}) {
    EXPECT_EQ(RunCli({"inspect", c.file}).status, c.inspect) << c.file;
    // A file that send accepts is not tried, because the outcome would then depend on the MIDI
    // ports of the machine.
    if (c.sendRefusal != 0) {
      EXPECT_EQ(RunCli({"send", c.file}).status, c.sendRefusal) << c.file;
    }
  }

  CliResult human = RunCli({"inspect", "--no-names", "gm-patch.syx"});
  EXPECT_NE(human.out.find("#1  offset 0  length 6\n    not a Wavestation message\n"), std::string::npos) << human.out;
  // The heading for faults must be missing altogether, not just be empty.
  EXPECT_EQ(human.out.find("FAULTS"), std::string::npos) << human.out;
  EXPECT_NE(human.out.find("Result            : 1 message, sound; 1 other message not Wavestation\n"), std::string::npos)
      << human.out;
  CliResult json = RunCli({"inspect", "--json", "--no-names", "gm-patch.syx"});
  // The foreign message itself is not called sound, yet its fault list is empty. The file as a
  // whole, checked next, is sound with status 0.
  EXPECT_NE(json.out.find("\"sound\":false,\"foreign\":true,\"faults\":[]"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"sound\":true,\"status\":0}"), std::string::npos) << json.out;
}

}  // namespace
}  // namespace bw::test
