// convert, channel and split give the same files as the screens' commands on the same inputs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "banks/sysex.h"
#include "support/bank_sim.h"
#include "screens/commands.h"
#include "cli_run.h"
#include "screens/shell.h"

namespace bw::test {
namespace {

using banks::BankType;
using banks::ContainerFormat;
using fixtures::Bytes;

// These six kinds are the ones convert is compared on. Scales and Combined are left out because
// convert refuses them, as the refusal test below checks.
const BankType kConverted[] = {BankType::Patch,          BankType::Performance, BankType::WaveSequence,
                               BankType::PerformanceMap, BankType::GlobalData,  BankType::MultimodeSetup};

// Runs a screen command on the only file of the work directory, typing entry when given.
void RunScreen(SimApp& sim, ContainerFormat format, void (*command)(App&), std::string_view entry) {
  // The typed line and the key are queued before the command starts, so the order here is the
  // order in which it reads them.
  ChooseFirstFile(sim);
  if (!entry.empty()) sim.input.Line(entry);
  sim.input.Key(' ');
  // A failed ASSERT in a helper returns from the helper alone. The calling test carries on and
  // will then report differing or missing output as well.
  ASSERT_TRUE(sim.RunCommand([&](App& app) {
    screens::SelectFormat(app, format);
    command(app);
  }));
}

TEST(CliRewrite, ConvertEqualsTheScreenForEveryKindAndDirection) {
  struct Direction {
    ContainerFormat from;
    const char* source;
    const char* screenOutput;
  };
  // SX and BLK banks become SYX and SYX becomes SX, so the file the screen writes for the entry
  // OUT gets its extension from the source format.
  for (const Direction& d : {Direction{ContainerFormat::SX, "BANK.SX", "OUT.syx"},
                             Direction{ContainerFormat::SYX, "BANK.SYX", "OUT.sx"},
                             Direction{ContainerFormat::BLK, "BANK.BLK", "OUT.syx"}}) {
    for (BankType type : kConverted) {
      SCOPED_TRACE(testing::Message() << d.source << " kind " << static_cast<int>(type));
      SimApp sim;
      // Writing SX takes a header from a template file, so the templates must be in place before
      // either side converts.
      CopyTemplates(sim);
      fixtures::DumpOptions o;
      // Each kind gets its own seed; a kind whose enumerator is 2, for instance, is built from
      // seed 5.
      o.seed = 3 + static_cast<uint32_t>(type);
      Place(sim, d.source, fixtures::BankFile(d.from, type, o));
      RunScreen(sim, d.from, screens::ConvertBankFile, "OUT");
      // The name cli-out has no extension to choose a target, so the default for the source format
      // applies, and it cannot collide with the screen's OUT file.
      CliResult r = RunCli({"convert", d.source, "-o", "cli-out"});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(fixtures::ReadBytes(sim.Work("cli-out")), fixtures::ReadBytes(sim.Work(d.screenOutput)));
    }
  }
}

TEST(CliRewrite, ConvertRefusesWhatTheScreenRefusesAndWritesNothing) {
  SimApp sim;
  Place(sim, "SCALES.SYX", fixtures::SyxFile(BankType::Scales));
  Place(sim, "COMBINED.SYX", fixtures::SyxFile(BankType::Combined));
  Place(sim, "BANK.WPT", fixtures::XorFile(BankType::Patch));
  EXPECT_EQ(RunCli({"convert", "SCALES.SYX", "-o", "a"}).status, cli::kExitNotRecognised);
  EXPECT_EQ(RunCli({"convert", "COMBINED.SYX", "-o", "b"}).status, cli::kExitNotRecognised);
  EXPECT_EQ(RunCli({"convert", "BANK.WPT", "-o", "c"}).status, cli::kExitUsage);  // no such conversion
  // A SYX source goes to SX only. The same file without --to gives kExitNotRecognised above, so
  // the contradictory option is expected to be judged before the kind of bank.
  EXPECT_EQ(RunCli({"convert", "SCALES.SYX", "--to", "syx", "-o", "d"}).status, cli::kExitUsage);
  // Only the three sources may be there: a refused run must not leave even an empty a, b, c or d
  // behind.
  EXPECT_EQ(Listing(sim.Work()), (std::vector<std::string>{"BANK.WPT", "COMBINED.SYX", "SCALES.SYX"}));
}

TEST(CliRewrite, ChannelEqualsTheScreen) {
  for (BankType type : {BankType::Patch, BankType::GlobalData, BankType::Scales}) {
    SimApp sim;
    Bytes original = fixtures::SyxFile(type);
    Place(sim, "A.SYX", original);
    RunScreen(sim, ContainerFormat::SYX, screens::ChangeChannelCommand, "16");
    // The second copy is placed only now because RunScreen works on the only file of the
    // directory. It comes from the original bytes, as A.SYX already carries the new channel.
    Place(sim, "b.syx", original);
    CliResult r = RunCli({"channel", "b.syx", "16"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Channels are shown counted from 1 and padded to two digits, so the fixture's default channel
    // reads 01.
    EXPECT_EQ(r.out, "File type : " + std::string(banks::ShortName(type)) +
                         "\nCurrent MIDI Channel: 01\nNew MIDI Channel    : 16\n");
    EXPECT_EQ(fixtures::ReadBytes(sim.Work("b.syx")), fixtures::ReadBytes(sim.Work("A.SYX")));
  }
}

TEST(CliRewrite, ChannelRefusalsLeaveTheFileAlone) {
  WorkDir work;
  Bytes combined = fixtures::SyxFile(BankType::Combined);
  fixtures::WriteBytes(work / "c.syx", combined);
  fixtures::WriteBytes(work / "p.sx", fixtures::SxFile(BankType::Patch));
  // 0 and 17 lie just outside the range 1 to 16, and the others are negative, no number or no
  // whole number. The bank itself is a valid one, so the refusal can only come from the entry.
  for (const char* entry : {"0", "17", "-3", "x", "1.5"}) EXPECT_EQ(RunCli({"channel", "c.syx", entry}).status, cli::kExitUsage) << entry;
  // 5 is a valid channel, so here it is the SX bank that makes this a usage error.
  EXPECT_EQ(RunCli({"channel", "p.sx", "5"}).status, cli::kExitUsage);
  EXPECT_EQ(fixtures::ReadBytes(work / "c.syx"), combined);
  EXPECT_EQ(RunCli({"channel", "missing.syx", "5"}).status, cli::kExitFailure);
  // A file of the combined length with no Wavestation message in it, and one of no known length.
  const Bytes foreign(banks::kCombinedLength, 0x30);
  // System exclusive messages start with F0, so a file filled with 0x30 holds none even though its
  // length fits a combined bank.
  fixtures::WriteBytes(work / "f.syx", foreign);
  fixtures::WriteBytes(work / "odd.syx", Bytes(1000, 0x30));
  // Both files must give the same status: a matching length alone does not make a file a bank.
  for (const char* name : {"f.syx", "odd.syx"}) EXPECT_EQ(RunCli({"channel", name, "5"}).status, cli::kExitNotRecognised) << name;
  EXPECT_EQ(fixtures::ReadBytes(work / "f.syx"), foreign);
}

// A combined bank and a full backup: every Wavestation message moves to the new channel, the
// same bytes as the screen writes.
TEST(CliRewrite, ChannelOfACombinedBankAndABackupEqualsTheScreen) {
  for (const Bytes& original : {fixtures::LibraryCombined(), fixtures::FullBackup(3)}) {
    SimApp sim;
    Place(sim, "A.SYX", original);
    RunScreen(sim, ContainerFormat::SYX, screens::ChangeChannelCommand, "16");
    Place(sim, "b.syx", original);
    CliResult r = RunCli({"channel", "b.syx", "16", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes changed = fixtures::ReadBytes(sim.Work("b.syx"));
    EXPECT_EQ(changed, fixtures::ReadBytes(sim.Work("A.SYX")));
    size_t messages = 0;
    // The walk goes over the changed file, which gives both the places of the channel bytes and
    // the count that the JSON report must agree with.
    for (const banks::SysexMessage& m : banks::WalkSysex(changed, 0).messages) {
      // The third byte of a message holds 0x30 plus the channel counted from 0, so channel 16
      // gives 0x30 + 15 = 0x3F.
      EXPECT_EQ(changed[m.offset + 2], 0x3F);
      ++messages;
    }
    // The comma belongs to the search text: without it a count of 3 would also be found in a
    // report of 31.
    EXPECT_NE(r.out.find("\"messages\":" + std::to_string(messages) + ","), std::string::npos) << r.out;
  }
}

TEST(CliRewrite, ChannelRewritesTheBankALinkLeadsTo) {
  WorkDir work;
  namespace fs = std::filesystem;
  Bytes original = fixtures::SyxFile(BankType::Patch);
  fs::create_directory(work / "real");
  fixtures::WriteBytes(work / "real/bank.syx", original);
  // A relative link target is resolved from the folder of the link, so this leads to real/bank.syx
  // inside the work directory.
  fs::create_symlink("real/bank.syx", work / "link.syx");
  CliResult r = RunCli({"channel", "link.syx", "16"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Writing a new file and renaming it over the given name would have put a regular file where the
  // link was.
  EXPECT_TRUE(fs::is_symlink(work / "link.syx"));
  Bytes changed = fixtures::ReadBytes(work / "real/bank.syx");
  EXPECT_EQ(changed[2], 0x3F);
  // With the channel byte put back the whole file must equal the original, which shows that no
  // other byte was touched.
  changed[2] = original[2];
  EXPECT_EQ(changed, original);
  // Nothing but the bank may remain in its folder, so a temporary file left beside it would fail
  // here.
  EXPECT_EQ(Listing(work / "real"), (std::vector<std::string>{"bank.syx"}));

  fs::create_symlink("nowhere.syx", work / "dangling.syx");
  // Creating a link does not check its target, so loop-a can be made before loop-b exists.
  // Together they form a circle that no path lookup can finish.
  fs::create_symlink("loop-b.syx", work / "loop-a.syx");
  fs::create_symlink("loop-a.syx", work / "loop-b.syx");
  for (const char* name : {"dangling.syx", "loop-a.syx"}) {
    CliResult bad = RunCli({"channel", name, "5"});
    EXPECT_EQ(bad.status, cli::kExitFailure) << name;
    // The message must contain the name the user typed, so that the failing link can be told from
    // the command's output.
    EXPECT_NE(bad.err.find(name), std::string::npos) << bad.err;
    // is_symlink looks at the link itself and does not follow it, so it also works on a link
    // without a target.
    EXPECT_TRUE(fs::is_symlink(work / name)) << name;
  }
  EXPECT_FALSE(fs::exists(work / "nowhere.syx"));
}

// config.cfg alone names where the templates are; the other configuration files are missing.
TEST(CliRewrite, ConvertFindsTemplatesInTheDefaultPathOfAnIncompleteConfiguration) {
  WorkDir work;
  TempDir userConfig;
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because setenv may invalidate the pointer getenv returned. After that
  // oldXdg only tells whether the variable was set.
  std::string savedXdg = oldXdg ? oldXdg : "";
  // An empty folder takes the place of the user's configuration, so that settings of the person
  // running the tests cannot supply the template path.
  setenv("XDG_CONFIG_HOME", userConfig.Path().c_str(), 1);
  std::filesystem::create_directory(work / "templates");
  std::filesystem::copy_file(BANKWRIGHT_SOURCE_DIR "/data/PTC.C", work / "templates/PTC.C");
  // The temporary stream is closed at the end of this statement, so the quoted path is on disk
  // before the program reads it.
  std::ofstream(work / "config.cfg") << "\"" << (work / "templates") << "\"\n";
  fixtures::WriteBytes(work / "patch.syx", fixtures::SyxFile(BankType::Patch));
  CliResult r = RunCli({"convert", "patch.syx", "-o", "patch.sx"}, false);
  // The environment is shared by the whole test process and is put back before the results are
  // checked. A variable that was not set is removed again, since an empty one is not the same.
  if (oldXdg) {
    setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("SX header from " + (work / "templates")), std::string::npos) << r.out;
  EXPECT_EQ(std::filesystem::file_size(work / "patch.sx"), 30446u);
}

TEST(CliRewrite, SplitEqualsTheScreenInEveryOrder) {
  // Three of the six possible orders, each starting with a different kind. The part files must
  // come out under the right names wherever their bank stands.
  const std::array<BankType, 3> orders[] = {
      {BankType::Patch, BankType::Performance, BankType::WaveSequence},
      {BankType::WaveSequence, BankType::Performance, BankType::Patch},
      {BankType::Performance, BankType::Patch, BankType::WaveSequence},
  };
  for (const auto& order : orders) {
    SimApp sim;
    fixtures::DumpOptions o;
    o.combinedOrder = order;
    Place(sim, "ALL.SYX", fixtures::SyxFile(BankType::Combined, o));
    RunScreen(sim, ContainerFormat::SYX, screens::SplitCombinedBank, "");
    // The folder has to exist, because split refuses a missing -C folder. It also keeps these
    // parts apart from the screen's, which have the same names.
    std::filesystem::create_directory(sim.Work("cli"));
    CliResult r = RunCli({"split", "ALL.SYX", "-C", "cli"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"%patch%.syx", "%perf%.syx", "%seq%.syx"}) {
      EXPECT_EQ(fixtures::ReadBytes(sim.Work(std::string("cli/") + name)), fixtures::ReadBytes(sim.Work(name))) << name;
    }
  }
}

TEST(CliRewrite, SplitOfAForeignFileWarnsAndOfAWrongLengthWritesNothing) {
  WorkDir work;
  fixtures::WriteBytes(work / "junk.syx", Bytes(banks::kCombinedLength, 0x11));
  // One byte short of a combined bank, to test the length check right at its edge.
  fixtures::WriteBytes(work / "short.syx", Bytes(banks::kCombinedLength - 1, 0xF7));
  CliResult junk = RunCli({"split", "--json", "junk.syx"});
  EXPECT_EQ(junk.status, cli::kExitDamaged);  // split as the screen does (order 6), but said so
  EXPECT_NE(junk.out.find("\"order\":6"), std::string::npos) << junk.out;
  // The folder out is missing too, yet the expected status is the one for an unknown length and
  // not kExitFailure, so the length is judged before the folder.
  EXPECT_EQ(RunCli({"split", "short.syx", "-C", "out"}).status, cli::kExitNotRecognised);
  EXPECT_FALSE(std::filesystem::exists(work / "out"));
}

// An output that is the input under another name, a relative path, a hard link or a symbolic
// link is refused before anything is written, whatever the formats would say.
TEST(CliRewrite, ConvertNeverWritesOverItsInput) {
  namespace fs = std::filesystem;
  struct Case {
    const char* source;
    ContainerFormat format;
    const char* output;
    std::function<void(const WorkDir&)> setup;
  };
  // By its extension alone X.SX onto X.SX would be a usage error, as P.SX onto q.sx is further
  // down. Here kExitFailure is expected, so the check for the same file has to come first.
  const Case cases[] = {
      {"X.BLK", ContainerFormat::BLK, "X.BLK", nullptr},
      {"X.SX", ContainerFormat::SX, "X.SX", nullptr},
      {"X.SX", ContainerFormat::SX, "./X.SX", nullptr},
      {"X.SYX", ContainerFormat::SYX, "hard.bin", [](const WorkDir& w) { fs::create_hard_link(w / "X.SYX", w / "hard.bin"); }},
      {"X.BLK", ContainerFormat::BLK, "link.syx", [](const WorkDir& w) { fs::create_symlink("X.BLK", w / "link.syx"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -o " + c.output);
    WorkDir work;
    const Bytes original = fixtures::BankFile(c.format, BankType::GlobalData);
    fixtures::WriteBytes(work / c.source, original);
    // A row with nullptr gives an empty function, and calling that would throw. The setup runs
    // after the source is written because a hard link needs an existing file.
    if (c.setup) c.setup(work);
    // Taken after the setup, so the links count as present beforehand and only what convert adds
    // or removes makes a difference.
    const std::vector<std::string> before = Listing(work / ".");
    CliResult r = RunCli({"convert", c.source, "-o", c.output});
    EXPECT_EQ(r.status, cli::kExitFailure) << r.err;
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    // The hard link and the symbolic link lead to the same data as the source, so a write through
    // either would show up here.
    EXPECT_EQ(fixtures::ReadBytes(work / c.source), original);
    EXPECT_EQ(Listing(work / "."), before);
  }
}

// A link as output leads to the file it names, which is replaced and the link kept; a link that
// leads nowhere or round in a circle fails with nothing written.
TEST(CliRewrite, ConvertFollowsAnOutputLink) {
  namespace fs = std::filesystem;
  WorkDir work;
  fixtures::WriteBytes(work / "P.SX", fixtures::SxFile(BankType::Patch));
  fs::create_directory(work / "real");
  // Ten zero bytes stand in for an older output, so a target left unreplaced cannot pass for a
  // converted bank.
  fixtures::WriteBytes(work / "real/out.syx", Bytes(10, 0));
  fs::create_symlink("real/out.syx", work / "link.syx");
  CliResult r = RunCli({"convert", "P.SX", "-o", "link.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(work / "link.syx"));
  // Both fixtures build the same patch bank with default options, so converting the SX form must
  // give the SYX form byte for byte.
  EXPECT_EQ(fixtures::ReadBytes(work / "real/out.syx"), fixtures::SyxFile(BankType::Patch));
  EXPECT_EQ(Listing(work / "real"), (std::vector<std::string>{"out.syx"}));

  fs::create_symlink("nowhere.syx", work / "dangling.syx");
  fs::create_symlink("loop-b.syx", work / "loop-a.syx");
  fs::create_symlink("loop-a.syx", work / "loop-b.syx");
  const std::vector<std::string> before = Listing(work / ".");
  for (const char* name : {"dangling.syx", "loop-a.syx"}) {
    CliResult bad = RunCli({"convert", "P.SX", "-o", name});
    EXPECT_EQ(bad.status, cli::kExitFailure) << name;
    EXPECT_TRUE(fs::is_symlink(work / name)) << name;
  }
  // This also catches a nowhere.syx created through the dangling link, since the earlier listing
  // does not have it.
  EXPECT_EQ(Listing(work / "."), before);
}

// An output named .sx or .syx gives --to; a --to or a source that says otherwise is a usage error.
TEST(CliRewrite, ConvertTakesTheTargetFromTheOutputExtension) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Q.SX shows that the extension counts in capitals too. The rows with --to disagree with the
  // output's extension, one way round and the other, and both are refused.
  const Case cases[] = {
      {{"convert", "P.SYX", "-o", "q.syx"}, cli::kExitUsage},  // SYX goes to SX only
      {{"convert", "P.SYX", "-o", "Q.SX"}, cli::kExitOk},
      {{"convert", "P.SYX", "--to", "sx", "-o", "q.syx"}, cli::kExitUsage},
      {{"convert", "P.SYX", "--to", "syx", "-o", "q.sx"}, cli::kExitUsage},
      {{"convert", "P.SX", "-o", "q.sx"}, cli::kExitUsage},
      {{"convert", "P.SX", "-o", "q.bin"}, cli::kExitOk},  // no telling extension: the default
  };
  for (const Case& c : cases) {
    // Output names repeat between rows, so the number of arguments is added: q.syx with 4
    // arguments is the plain row, with 6 the one with --to.
    SCOPED_TRACE(c.args[c.args.size() - 1] + " " + std::to_string(c.args.size()));
    WorkDir work;
    fixtures::WriteBytes(work / "P.SYX", fixtures::SyxFile(BankType::Patch));
    fixtures::WriteBytes(work / "P.SX", fixtures::SxFile(BankType::Patch));
    CliResult r = RunCli(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // Each row ends with the output name, which the checks below rely on; a new row must keep to
    // that.
    const std::string out = c.args.back();
    EXPECT_EQ(std::filesystem::exists(work / out), c.status == cli::kExitOk);
    if (c.status == cli::kExitOk) {
      // Of the two accepted rows only Q.SX gives an SX file of 30446 bytes. The other, q.bin,
      // falls back to SYX with 29828 bytes.
      const bool sx = out == "Q.SX";
      EXPECT_EQ(fixtures::ReadBytes(work / out).size(), sx ? 30446u : 29828u);
    }
  }
}

// Split is all or nothing: read-only parts, or the source among the targets, stop it before
// any part is written.
TEST(CliRewrite, SplitWritesAllThreePartsOrNone) {
  const Bytes combined = fixtures::SyxFile(BankType::Combined);
  {
    WorkDir work;
    fixtures::WriteBytes(work / "C.SYX", combined);
    // The patch part is left out on purpose: nothing hinders its creation, so it would appear in
    // the listing if split wrote parts one by one until it met an obstacle.
    for (const char* name : {"%perf%.syx", "%seq%.syx"}) {
      fixtures::WriteBytes(work / name, Bytes{1, 2, 3});
      ASSERT_EQ(::chmod((work / name).c_str(), 0444), 0);
    }
    CliResult r = RunCli({"split", "C.SYX"});
    EXPECT_EQ(r.status, cli::kExitFailure);
    EXPECT_EQ(r.out, "");  // the refusal is all a failed split says
    EXPECT_EQ(Listing(work / "."), (std::vector<std::string>{"%perf%.syx", "%seq%.syx", "C.SYX"}));
    for (const char* name : {"%perf%.syx", "%seq%.syx"}) EXPECT_EQ(fixtures::ReadBytes(work / name), (Bytes{1, 2, 3}));
  }
  {
    WorkDir work;
    // The source bears the name of the patch part, and without -C the parts go to the current
    // directory, so the first part would replace the bank being split.
    fixtures::WriteBytes(work / "%patch%.syx", combined);
    EXPECT_EQ(RunCli({"split", "%patch%.syx"}).status, cli::kExitFailure);
    EXPECT_EQ(Listing(work / "."), (std::vector<std::string>{"%patch%.syx"}));
    EXPECT_EQ(fixtures::ReadBytes(work / "%patch%.syx"), combined);
  }
  // A folder for -C that is missing or no folder is said before anything else, for a combined
  // bank and a backup alike.
  for (const Bytes& source : {combined, fixtures::FullBackup()}) {
    WorkDir work;
    fixtures::WriteBytes(work / "C.SYX", source);
    // The messages are compared whole, including the slash at the end of parts/, which is shown as
    // it was typed.
    const std::pair<const char*, std::string> cases[] = {
        {"parts/", "bankwright split: the folder parts/ does not exist; nothing written\n"},
        {"C.SYX", "bankwright split: C.SYX is not a folder; nothing written\n"},
    };
    for (const auto& [folder, said] : cases) {
      CliResult r = RunCli({"split", "C.SYX", "-C", folder});
      EXPECT_EQ(r.status, cli::kExitFailure);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, said);
    }
    // One listing after both runs is enough: it would show a parts folder created by the first as
    // well as parts written by the second.
    EXPECT_EQ(Listing(work / "."), (std::vector<std::string>{"C.SYX"}));
  }
}

// The channel bytes are written into the file: another user's file keeps its owner, mode and
// hard links, and both messages of a two-message bank move to the new channel.
TEST(CliRewrite, ChannelRewritesEveryMessageInPlace) {
  WorkDir work;
  fixtures::DumpOptions o;
  o.channel = 3;
  const Bytes original = fixtures::SyxFile(BankType::MultimodeSetup, o);
  fixtures::WriteBytes(work / "m.syx", original);
  // Giving a file to another user needs privileges on Linux, so without them the test stops at
  // this line.
  ASSERT_EQ(::chown((work / "m.syx").c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod((work / "m.syx").c_str(), 0640), 0);
  std::filesystem::create_hard_link(work / "m.syx", work / "other-name");
  // The word struct is needed because the function stat hides the type of the same name.
  struct stat was {};
  ASSERT_EQ(::stat((work / "m.syx").c_str(), &was), 0);
  CliResult r = RunCli({"channel", "m.syx", "12"});
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat now {};
  ASSERT_EQ(::stat((work / "m.syx").c_str(), &now), 0);
  // The same inode means the bytes were written into the existing file. A replacement moved into
  // its place would have an inode of its own and leave other-name with the old data.
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_EQ(now.st_nlink, 2u);
  EXPECT_EQ(now.st_uid, 4321u);
  EXPECT_EQ(now.st_gid, 8765u);
  // The mask drops the file type bits, which st_mode holds along with the permissions.
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  Bytes expected = original;
  // The second message starts at offset 2761, so its channel byte is at 2763. Channel 12 gives
  // 0x30 + 11 = 0x3B.
  expected[2] = expected[2761 + 2] = 0x3B;
  // Reading through the second name shows that the hard link still leads to the changed bank.
  EXPECT_EQ(fixtures::ReadBytes(work / "other-name"), expected);
  EXPECT_EQ(Listing(work / "."), (std::vector<std::string>{"m.syx", "other-name"}));
}

TEST(CliRewrite, AnalyseShowsNoMemoryBankForKindsWithoutOne) {
  WorkDir work;
  fixtures::WriteBytes(work / "g.syx", fixtures::SyxFile(BankType::GlobalData));
  fixtures::WriteBytes(work / "p.syx", fixtures::SyxFile(BankType::Patch));
  // The line break at the end pins the whole value, so longer text after N/A would not match.
  EXPECT_NE(RunCli({"analyse", "g.syx"}).out.find("Memory bank       : N/A\n"), std::string::npos);
  EXPECT_NE(RunCli({"analyse", "--json", "g.syx"}).out.find("\"memoryBank\":\"N/A\""), std::string::npos);
  // The patch bank is the counter-check: a program that printed N/A for each kind would pass the
  // two lines above but fail here.
  EXPECT_NE(RunCli({"analyse", "p.syx"}).out.find("Memory bank       : RAM 1\n"), std::string::npos);
}

}  // namespace
}  // namespace bw::test
