// What the command line prints: names escaped for terminals, strict JSON on every line, every
// error prefixed with its subcommand, entries it cannot use reported, checksums mended safely.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "bank_tree.h"
#include "cli/common.h"
#include "cli/json.h"
#include "cli_run.h"
#include "platform/text.h"

namespace bw::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Each line is one JSON object in strict UTF-8, with no byte a terminal acts on.
void ExpectStrictJsonLines(const std::string& text) {
  ASSERT_FALSE(text.empty());
  for (const std::string& line : Lines(text)) {
    EXPECT_TRUE(platform::IsValidUtf8(line)) << line;
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    for (size_t i = 0; i < line.size(); ++i) {
      const auto b = static_cast<uint8_t>(line[i]);
      EXPECT_FALSE(b < 0x20 || b == 0x7F) << "byte " << int(b) << " in " << line;
      if (b == 0xC2 && i + 1 < line.size()) {
        EXPECT_GT(static_cast<uint8_t>(line[i + 1]), 0x9F) << line;
      }
    }
  }
}

void ExpectNoControlBytes(const std::string& text) {
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    EXPECT_FALSE((b < 0x20 && b != '\n') || b == 0x7F) << "byte " << int(b) << " in " << text;
  }
}

TEST(CliEscaped, AsLsB) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain name.syx", "plain name.syx"},
      {"e\x1b]2;PWNED\x07\x1b[31mx.syx", "e\\x1b]2;PWNED\\a\\x1b[31mx.syx"},
      {"two\nlines\tand\r", "two\\nlines\\tand\\r"},
      {"back\\slash", "back\\\\slash"},
      {"caf\xC3\xA9 \xE2\x94\x80", "caf\xC3\xA9 \xE2\x94\x80"},  // printable UTF-8 stays
      {"csi\xC2\x9B" "31m", "csi\\xc2\\x9b31m"},                // C1 control
      {"bad\xFF\xC0\xAF", "bad\\xff\\xc0\\xaf"},                 // not UTF-8, overlong
      {std::string("nul\0del\x7F", 8), "nul\\x00del\\x7f"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(cli::Escaped(name), shown);
}

TEST(CliJson, StrictUtf8AndReopenableNames) {
  cli::Json o = cli::Json::object();
  const std::string hostile = "x\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xC2\x85\x7F\x1b.syx";
  cli::AddName(o, "file", hostile);
  cli::AddName(o, "output", "caf\xC3\xA9.syx");
  const std::string line = cli::JsonLine(o);
  ExpectStrictJsonLines(line);
  nlohmann::json back = nlohmann::json::parse(line);
  EXPECT_NE(line.find("\\u0085\\u007f\\u001b"), std::string::npos) << line;
  EXPECT_EQ(back["fileBytes"], "78c0afeda080f4908080c2857f1b2e737978");
  EXPECT_EQ(back["output"], "caf\xC3\xA9.syx");
  EXPECT_FALSE(back.contains("outputBytes"));
}

// Hostile names on both streams, in text and JSON, for analyse and inspect, and in errors.
TEST(CliNames, NeverReachTheTerminalRaw) {
  WorkDir work;
  const std::string name = "e\x1b]2;PWNED\x07\x1b[31m\nx\xFF.syx";
  fixtures::WriteBytes(work / name, fixtures::SyxFile(BankType::Patch));
  for (const char* sub : {"analyse", "inspect"}) {
    SCOPED_TRACE(sub);
    CliResult text = RunCli({sub, name, "missing\x1b[2J.syx"});
    EXPECT_EQ(text.status, cli::kExitFailure);
    ExpectNoControlBytes(text.out);
    ExpectNoControlBytes(text.err);
    EXPECT_NE(text.out.find("File name         : e\\x1b]2;PWNED\\a\\x1b[31m\\nx\\xff.syx\n"), std::string::npos)
        << text.out;
    EXPECT_EQ(text.err.rfind(std::string("bankwright ") + sub + ": ", 0), 0u) << text.err;
    EXPECT_NE(text.err.find(" missing\\x1b[2J.syx: No such file"), std::string::npos) << text.err;
    CliResult json = RunCli({sub, "--json-lines", name, "missing\x1b[2J.syx"});
    ExpectStrictJsonLines(json.out);
    ExpectNoControlBytes(json.err);
    auto first = nlohmann::json::parse(Lines(json.out).at(0));
    EXPECT_EQ(first["fileBytes"], "651b5d323b50574e4544071b5b33316d0a78ff2e737978");
    // With --json the two files are one document, an array, every line of it strict too.
    CliResult array = RunCli({sub, "--json", name, "missing\x1b[2J.syx"});
    for (const std::string& line : Lines(array.out)) EXPECT_TRUE(platform::IsValidUtf8(line));
    ExpectNoControlBytes(array.out);
    auto both = nlohmann::json::parse(array.out);
    ASSERT_TRUE(both.is_array());
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], first);
    EXPECT_EQ(both[1]["status"], cli::kExitFailure);
  }
  // The sound subcommands give the exact bytes too, so a script can reopen the file.
  const std::string bytes = "651b5d323b50574e4544071b5b33316d0a78ff2e737978";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"list", "--json", name}, {"check", "--json", "--model", "ad", name},
           {"copy", "--json", "--dry-run", name, "patch:1", name, "patch:2"}}) {
    SCOPED_TRACE(args[0]);
    CliResult r = RunCli(args);
    ExpectStrictJsonLines(r.out);
    auto line = nlohmann::json::parse(Lines(r.out).at(0));
    EXPECT_EQ(line[args[0] == "copy" ? "sourceBytes" : "fileBytes"], bytes) << r.out;
  }
}

// Every error line begins "bankwright SUBCOMMAND:", the parser's too, and with --json a usage
// error is an object like any other way out.
TEST(CliErrors, PrefixedWithTheSubcommand) {
  WorkDir work;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"inspect", "--bogus", "x.syx"}, {"analyse"}, {"inspect", "--format", "mid", "x.syx"}, {"ports", "--api", "x"}}) {
    CliResult r = RunCli(args);
    EXPECT_EQ(r.status, cli::kExitUsage);
    EXPECT_EQ(r.err.rfind("bankwright " + args[0] + ": ", 0), 0u) << r.err;
  }
  CliResult json = RunCli({"inspect", "--json", "--fix-checksums", "x.syx"});
  EXPECT_EQ(json.status, cli::kExitUsage);
  ExpectStrictJsonLines(json.out);
  auto o = nlohmann::json::parse(json.out);
  EXPECT_EQ(o["status"], cli::kExitUsage);
  EXPECT_EQ(o["error"], "--fix-checksums takes exactly one FILE and -o OUT");
  CliResult parse = RunCli({"analyse", "--json", "--bogus"});
  ExpectStrictJsonLines(parse.out);
  EXPECT_EQ(nlohmann::json::parse(parse.out)["status"], cli::kExitUsage);
  // A one-object subcommand gives its own keys, blank, on a usage error.
  CliResult ports = RunCli({"ports", "--json", "--api", "x"});
  EXPECT_EQ(ports.out, "{\"inputs\":[],\"outputs\":[],\"status\":2,\"error\":\"--api: x not in {alsa,jack}\"}\n");
}

// A mistyped subcommand is named with the nearest one; a missing file is one that cannot be
// opened, in every subcommand that reads one; a model is taken in any case.
TEST(CliErrors, SayWhatTheUserTyped) {
  WorkDir work;
  fixtures::WriteBytes(work / "a.syx", fixtures::LibraryCombined());
  const std::pair<std::vector<std::string>, std::string> unknown[] = {
      {{"lsit", "aquila.syx"}, "bankwright: unknown subcommand 'lsit'; did you mean 'list'?\n"},
      {{"analyze", "--json", "a.syx"}, "bankwright: unknown subcommand 'analyze'; did you mean 'analyse'?\n"},
      {{"frobnicate"}, "bankwright: unknown subcommand 'frobnicate'; the subcommands are analyse, inspect, convert,"},
  };
  for (const auto& [args, said] : unknown) {
    CliResult r = RunCli(args);
    EXPECT_EQ(r.status, cli::kExitUsage);
    EXPECT_EQ(r.err.rfind(said, 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The commands that need the format from the extension are given a missing .syx.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"analyse", "aquila.sxy"}, {"inspect", "aquila.sxy"}, {"list", "aquila.sxy"}, {"channel", "aquila.syx", "2"},
           {"split", "aquila.syx"}, {"convert", "aquila.syx", "-o", "x.sx"}, {"diff", "aquila.sxy", "a.syx"},
           {"check", "--model", "ad", "aquila.sxy"}}) {
    SCOPED_TRACE(args[0]);
    CliResult r = RunCli(args);
    const std::string name = args[0] == "check" ? args[3] : args[1];
    EXPECT_NE(r.err.find("bankwright " + args[0] + ": cannot open " + name + ": No such file or directory\n"),
              std::string::npos)
        << r.err;
  }
  for (const char* model : {"AD", "Ex", "ORIGINAL"}) {
    CliResult r = RunCli({"check", "--json", "--model", model, "a.syx"});
    EXPECT_NE(r.status, cli::kExitUsage) << model << r.err;
    EXPECT_NE(r.out.find(R"("model":")" + platform::AsciiLower(model) + "\""), std::string::npos) << r.out;
  }
}

// A FIFO is never opened (nothing would ever write to it), named or met in a walk; each skipped
// entry is said and makes the status a failure, in walk order among the files.
TEST(CliWalk, ReportsWhatItSkips) {
  WorkDir work;
  std::filesystem::create_directories(work / "tree/sub");
  fixtures::WriteBytes(work / "tree/a.syx", fixtures::SyxFile(BankType::Patch));
  fixtures::WriteBytes(work / "tree/sub/c.syx", fixtures::SyxFile(BankType::Scales));
  ASSERT_EQ(::mkfifo((work / "tree/b.syx").c_str(), 0600), 0);
  std::filesystem::create_directory_symlink(work / "tree", work / "tree/sub/up");
  for (const char* sub : {"analyse", "inspect"}) {
    SCOPED_TRACE(sub);
    CliResult named = RunCli({sub, "tree/b.syx"});
    EXPECT_EQ(named.status, cli::kExitFailure);
    EXPECT_EQ(named.err, std::string("bankwright ") + sub + ": cannot open tree/b.syx: not a regular file\n");
    CliResult walked = RunCli({sub, "--json-lines", "-r", "tree"});
    EXPECT_EQ(walked.status, cli::kExitFailure);
    EXPECT_NE(walked.err.find("tree/b.syx: skipped: not a regular file"), std::string::npos) << walked.err;
    EXPECT_NE(walked.err.find("tree/sub/up: skipped: a link to a directory, not followed"), std::string::npos);
    ExpectStrictJsonLines(walked.out);
    std::vector<std::string> files;
    for (const std::string& line : Lines(walked.out)) files.push_back(nlohmann::json::parse(line)["file"]);
    EXPECT_EQ(files, (std::vector<std::string>{"tree/a.syx", "tree/b.syx", "tree/sub/c.syx", "tree/sub/up"}));
  }
}

// Damage other than the checksum is never "mended": the message stays as it is, and the run
// says which and why, and ends with status 4.
TEST(CliFixChecksums, LeavesOtherDamageAlone) {
  WorkDir work;
  Bytes bank = fixtures::SyxFile(BankType::Combined);
  bank[19036] = 0xF7;  // inside the performance bank that follows the patch bank
  fixtures::WriteBytes(work / "cut.syx", bank);
  CliResult r = RunCli({"inspect", "--no-names", "--fix-checksums", "-o", "out.syx", "cut.syx"});
  EXPECT_EQ(r.status, cli::kExitDamaged) << r.err;
  EXPECT_EQ(fixtures::ReadBytes(work / "out.syx"), bank);
  EXPECT_NE(r.out.find("    not mended: length"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Not mended        : "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Fixed checksum"), std::string::npos) << r.out;
  CliResult json = RunCli({"inspect", "--json", "--no-names", "--fix-checksums", "-o", "out2.syx", "cut.syx"});
  ExpectStrictJsonLines(json.out);
  auto o = nlohmann::json::parse(json.out);
  EXPECT_EQ(o["fixed"], nlohmann::json::array());
  EXPECT_GE(o["notMended"].get<int>(), 1);
  bool said = false;
  for (const auto& m : o["messages"]) said = said || m.contains("notMendedBecause");
  EXPECT_TRUE(said) << json.out;

  // A file far larger than any bank is refused with a message, and nothing is written.
  std::filesystem::resize_file(work / "cut.syx", 17u << 20);
  CliResult big = RunCli({"inspect", "--fix-checksums", "-o", "out3.syx", "cut.syx"});
  EXPECT_EQ(big.status, cli::kExitFailure);
  EXPECT_NE(big.err.find("bankwright inspect: cut.syx: 17825792 bytes is more than any bank"), std::string::npos)
      << big.err;
  EXPECT_FALSE(std::filesystem::exists(work / "out3.syx"));
}


// A file whose listing outgrows what a worker keeps is inspected again straight to the output,
// in its place among the others and whole.
TEST(CliInspectWalk, LongListingsComeWholeAndInOrder) {
  WorkDir work;
  std::filesystem::create_directories(work / "tree");
  Bytes many;
  for (int i = 0; i < 20000; ++i) many.insert(many.end(), {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
  fixtures::WriteBytes(work / "tree/a.syx", fixtures::SyxFile(BankType::Scales));
  fixtures::WriteBytes(work / "tree/b.syx", many);
  fixtures::WriteBytes(work / "tree/c.syx", fixtures::SyxFile(BankType::Patch));
  for (bool json : {false, true}) {
    SCOPED_TRACE(json);
    std::vector<std::string> walk = {"inspect", "--no-names", "-r", "tree"};
    if (json) walk.insert(walk.begin() + 1, "--json");
    CliResult r = RunCli(walk);
    std::string expected;
    for (const char* f : {"tree/a.syx", "tree/b.syx", "tree/c.syx"}) {
      std::vector<std::string> one = {"inspect", "--no-names", f};
      if (json) one.insert(one.begin() + 1, "--json");
      expected += (expected.empty() || json ? "" : "\n") + RunCli(one).out;
    }
    // With --json the walk is one array of the files' objects, the long one among them.
    if (json) expected = JsonArrayOfLines(expected);
    EXPECT_EQ(r.out, expected);
    EXPECT_GT(r.out.size(), 256u << 10);
  }
}

// The BLK name and notes are read within the 256-byte header that holds them, behind leading
// blanks; what lies past the header is never read, so a huge sparse file costs one read.
TEST(CliAnalyseBlk, NameWithinTheHeaderOnly) {
  WorkDir work;
  const std::string field = "WLONG NAME    SOME NOTES      ,rest";
  const std::string near = std::string(100, ' ') + field;
  const std::string far = std::string(10000, ' ') + field;
  fixtures::WriteBytes(work / "near.blk", Bytes(near.begin(), near.end()));
  fixtures::WriteBytes(work / "far.blk", Bytes(far.begin(), far.end()));
  fixtures::WriteBytes(work / "blank.blk", Bytes(9000, ' '));
  // 64 GiB of zeros, which the field would otherwise run on through (zeros do not end it).
  const std::string sparse = work / "sparse.blk";
  fixtures::WriteBytes(sparse, Bytes{'W', 'S', 'P', 'A', 'R', 'S', 'E'});
  ASSERT_EQ(::truncate(sparse.c_str(), off_t{64} << 30), 0);

  std::ostringstream out, err;
  cli::Context context(out, err);
  platform::Files files;
  int reads = 0;
  files.failHook = [&](platform::Files::Op op, const std::string& path) {
    reads += op == platform::Files::Op::Read && path == sparse;
    return false;
  };
  context.files = &files;
  // None is a bank of a known length (status 3); each is analysed all the same.
  EXPECT_EQ(cli::RunCommandLine({"bankwright", "analyse", "--json-lines", "near.blk", "far.blk", "blank.blk", sparse}, context),
            cli::kExitNotRecognised)
      << err.str();
  std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 4u) << out.str();
  auto found = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(found["bankName"], "LONG NAME    ");
  EXPECT_EQ(found["bankNotes"], "SOME NOTES      ");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["bankName"], "");
  EXPECT_EQ(nlohmann::json::parse(lines[2])["bankName"], "");
  EXPECT_EQ(nlohmann::json::parse(lines[3])["bankName"], "SPARSE");
  EXPECT_EQ(nlohmann::json::parse(lines[3])["length"], uint64_t{64} << 30);
  EXPECT_EQ(reads, 1);
}


// A bank whose messages carry different channels loads in part: a fault.
TEST(CliInspect, MixedChannelsAreAFault) {
  WorkDir work;
  fixtures::DumpOptions one;
  one.channel = 1;
  fixtures::DumpOptions two;
  two.channel = 2;
  fixtures::WriteBytes(work / "mixed.syx", JoinParts({OnePart(BankType::GlobalData, 0, one), OnePart(BankType::GlobalData, 1, two)}));
  CliResult r = RunCli({"inspect", "mixed.syx"});
  EXPECT_EQ(r.status, cli::kExitDamaged);
  EXPECT_NE(r.out.find("Result            : 2 messages, all sound; FAULT: mixed channels\n"), std::string::npos) << r.out;
  auto o = nlohmann::json::parse(RunCli({"inspect", "--json", "mixed.syx"}).out);
  EXPECT_EQ(o["mixedChannels"], true);
  EXPECT_EQ(o["sound"], false);
  fixtures::WriteBytes(work / "same.syx", fixtures::SyxFile(BankType::GlobalData));
  EXPECT_EQ(RunCli({"inspect", "same.syx"}).status, cli::kExitOk);
}


// The lines that name written files show the names escaped too.
TEST(CliNames, GeneratedFileLinesAreEscaped) {
  WorkDir work;
  fixtures::WriteBytes(work / "patch.sx", fixtures::SxFile(BankType::Patch));
  fixtures::WriteBytes(work / "combined.syx", fixtures::SyxFile(BankType::Combined));
  const std::string dir = "out\x1b]0;x\x07";
  std::filesystem::create_directory(work / dir);
  CliResult convert = RunCli({"convert", "patch.sx", "-o", dir + "/p\n.syx"});
  EXPECT_EQ(convert.status, cli::kExitOk) << convert.err;
  ExpectNoControlBytes(convert.out);
  EXPECT_NE(convert.out.find("Generated file: out\\x1b]0;x\\a/p\\n.syx (29828 bytes)\n"), std::string::npos)
      << convert.out;
  CliResult split = RunCli({"split", "combined.syx", "-C", dir});
  EXPECT_EQ(split.status, cli::kExitOk) << split.err;
  ExpectNoControlBytes(split.out);
  EXPECT_NE(split.out.find("Generated file: out\\x1b]0;x\\a/%patch%.syx\n"), std::string::npos) << split.out;
  CliResult missing = RunCli({"channel", "gone\x1b[2J.syx", "3"});
  EXPECT_EQ(missing.status, cli::kExitFailure);
  EXPECT_EQ(missing.err.rfind("bankwright channel: ", 0), 0u) << missing.err;
  ExpectNoControlBytes(missing.err);
}

}  // namespace
}  // namespace bw::test
