// convert -d and channel of several files: each file done in turn as it is done alone, the worst
// status the run's.
#include <gtest/gtest.h>

#include <filesystem>

#include "bank_tree.h"
#include "cli/common.h"
#include "cli_run.h"

namespace bw::test {
namespace {

// Checks runs over several files by first doing each file alone and adding up the output, errors
// and worst status, then running the batch and comparing it with that sum. Each test gets a fresh
// bank tree in its own work folder. Paths differ between the two ways of running, so the tests
// replace folder names in the expected text before comparing.
class CliBatch : public testing::Test {
 protected:
  void SetUp() override { WriteBankTree(work / "banks"); }
  WorkDir work;
};

// Puts an empty line between blocks that end in a newline: "a\n" and "b\n" give "a\n\nb\n".
// Callers leave out empty blocks, which would add a stray separator.
std::string Joined(const std::vector<std::string>& blocks) {
  std::string out;
  for (const std::string& b : blocks) out += (out.empty() ? "" : "\n") + b;
  return out;
}

TEST_F(CliBatch, ConvertIntoAFolderIsEachFileConvertedAlone) {
  std::filesystem::create_directories("one");
  std::filesystem::create_directories("all");
  const std::vector<std::string> files = {"banks/patch.sx", "banks/global.syx", "banks/waveseq.blk", "banks/xor.wpt",
                                          "banks/patch.blk", "banks/missing.sx"};
  std::vector<std::string> text;
  std::string err, lines;
  int status = cli::kExitOk;
  for (const std::string& file : files) {
    const std::string stem = std::filesystem::path(file).stem().string();
    // patch.blk and patch.sx share the stem patch, so both would become all/patch.syx. Converted
    // alone it would meet no such clash, so its expected error is written out here.
    if (file == "banks/patch.blk") {  // patch.sx has written all/patch.syx already
      err += "bankwright convert: banks/patch.blk: all/patch.syx was written from an earlier file of this run; "
             "nothing written\n";
      status = cli::WorseStatus(status, cli::kExitFailure);
      continue;
    }
    // The expected target form: a .syx file becomes .sx, and the other forms become .syx.
    const std::string ext = file.ends_with(".syx") ? ".sx" : ".syx";
    const CliResult r = RunCli({"convert", file, "-o", "one/" + stem + ext});
    if (!r.out.empty()) text.push_back(r.out);
    err += r.err;
    status = cli::WorseStatus(status, r.status);
  }
  std::vector<std::string> args = {"convert"};
  args.insert(args.end(), files.begin(), files.end());
  args.insert(args.end(), {"-d", "all"});
  const CliResult batch = RunCli(args);
  std::string expected = Joined(text);
  for (const char* stem : {"patch", "global", "waveseq"})
    for (const char* ext : {".syx", ".sx"}) {
      const std::string name = "/" + std::string(stem) + ext;
      // Only one of the two endings exists for a stem; patch.sx gives patch.syx, while global.syx
      // gives global.sx.
      if (!std::filesystem::exists("one" + name)) continue;
      EXPECT_EQ(fixtures::ReadBytes("all" + name), fixtures::ReadBytes("one" + name)) << name;
      // Turns one/patch.syx into all/patch.syx in the expected text. Both folder names have three
      // letters, and the loop ends because a replaced path no longer matches.
      for (size_t at; (at = expected.find("one" + name)) != std::string::npos;) expected.replace(at, 3, "all");
    }
  EXPECT_EQ(batch.out, expected);
  // Compared without replacing paths, so an error for a file that fails must not name the output
  // folder.
  EXPECT_EQ(batch.err, err);
  EXPECT_EQ(batch.status, status);
  // With one file, -d says what -o says; the JSON of several is an array of the one-file objects.
  const CliResult single = RunCli({"convert", "banks/patch.sx", "-d", "all", "--json"});
  EXPECT_EQ(single.out, RunCli({"convert", "banks/patch.sx", "-o", "all/patch.syx", "--json"}).out);
  const CliResult two = RunCli({"convert", "banks/patch.sx", "banks/global.syx", "-d", "all", "--json"});
  // Each one-file run prints its object on a line of its own, so the lines can be strung together
  // and made into an array.
  EXPECT_EQ(two.out, JsonArrayOfLines(single.out + RunCli({"convert", "banks/global.syx", "-o", "all/global.sx", "--json"}).out));
  // Usage: several files need -d, and -d excludes -o.
  EXPECT_EQ(RunCli({"convert", "banks/patch.sx", "banks/global.syx", "-o", "x.syx"}).status, cli::kExitUsage);
  EXPECT_EQ(RunCli({"convert", "banks/patch.sx", "-o", "x.syx", "-d", "all"}).status, cli::kExitUsage);
  // A missing folder is a failure of the run, not a mistake in usage.
  EXPECT_EQ(RunCli({"convert", "banks/patch.sx", "-d", "nowhere"}).status, cli::kExitFailure);
}

TEST_F(CliBatch, ChannelOfSeveralFilesIsEachFileChangedAlone) {
  // channel changes files in place, so the one-by-one runs need a second copy of the tree to leave
  // banks untouched for the batch.
  std::filesystem::copy("banks", "alone", std::filesystem::copy_options::recursive);
  const std::vector<std::string> names = {"patch.syx", "combined.syx", "foreign-yamaha.syx", "backup.syx"};
  std::vector<std::string> text;
  std::string err;
  int status = cli::kExitOk;
  std::vector<std::string> args = {"channel"};
  for (const std::string& name : names) {
    const CliResult r = RunCli({"channel", "alone/" + name, "9"});
    if (!r.out.empty()) text.push_back(r.out);
    err += r.err;
    status = cli::WorseStatus(status, r.status);
    args.push_back("banks/" + name);
  }
  // The channel comes last, after all the files.
  args.push_back("9");
  const CliResult batch = RunCli(args);
  std::string expectedErr = err;
  // Both folder names are six characters long with the slash, so the replacement fits exactly.
  for (size_t at; (at = expectedErr.find("alone/")) != std::string::npos;) expectedErr.replace(at, 6, "banks/");
  EXPECT_EQ(batch.out, Joined(text));
  EXPECT_EQ(batch.err, expectedErr);
  EXPECT_EQ(batch.status, status);
  // Files that were refused are compared too, so a batch may not alter what a single run leaves
  // alone.
  for (const std::string& name : names)
    EXPECT_EQ(fixtures::ReadBytes("banks/" + name), fixtures::ReadBytes("alone/" + name)) << name;
  // MIDI has 16 channels, so 17 is refused as usage.
  EXPECT_EQ(RunCli({"channel", "banks/patch.syx", "banks/combined.syx", "17"}).status, cli::kExitUsage);
  // A lone argument is taken as the file, which leaves CH missing.
  EXPECT_EQ(RunCli({"channel", "banks/patch.syx"}).err,
            "bankwright channel: CH is required\nRun 'bankwright channel --help' for the options.\n");
}

}  // namespace
}  // namespace bw::test
