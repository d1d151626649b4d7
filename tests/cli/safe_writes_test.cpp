// Writes of the sound commands made safe: programs writing one file at once lose nothing, a
// writer kept waiting too long is told the file is busy, a rewritten file keeps its links, mode
// and attributes, and what cannot be written is found out before anything is recorded or told.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>

#include "banks/formats.h"
#include "banks/library.h"
#include "banks/records.h"
#include "cli_run.h"
#include "fixtures/wavestation.h"
#include "platform/files.h"
#include "support/child_process.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using banks::SoundKind;
using fixtures::BankType;
using fixtures::Bytes;

std::vector<std::string> PatchNames(const std::string& path) {
  const banks::Library library = banks::ReadLibrary(fixtures::ReadBytes(path), 0);
  std::vector<std::string> names;
  if (library.banks.size() != 1) return names;
  for (int n = 0; n < 35; ++n) names.push_back(banks::SoundName(library.banks[0].Data(), SoundKind::Patch, n));
  return names;
}

// Runs the built program once per argument list, all at once, and expects every one to succeed.
void RunAllAtOnce(const std::vector<std::vector<std::string>>& commands) {
  std::vector<std::unique_ptr<Child>> children;
  for (const auto& args : commands) children.push_back(std::make_unique<Child>(BANKWRIGHT_BINARY, args));
  for (size_t i = 0; i < children.size(); ++i) {
    const ChildResult r = children[i]->Wait(60s);
    EXPECT_TRUE(r.exited && r.status == 0) << testing::PrintToString(commands[i]) << ": " << r.status << " " << r.err;
  }
}

// Each of 35 patches given its own name, so that every move of a sound can be followed.
void NameEveryPatch(const std::string& path, const std::string& prefix) {
  for (int n = 0; n < 35; ++n) {
    const CliResult r = RunCli({"rename", path, "patch:" + std::to_string(n), prefix + std::to_string(n)});
    ASSERT_EQ(r.status, 0) << r.err;
  }
}

TEST(CliConcurrentWrites, SixteenRenamesOfOneFileAllStay) {
  WorkDir dir;
  const std::string bank = dir / "bank.syx";
  fixtures::WriteBytes(bank, fixtures::SyxFile(BankType::Patch));
  const std::vector<std::string> before = PatchNames(bank);
  std::vector<std::vector<std::string>> commands;
  for (int n = 0; n < 16; ++n) commands.push_back({"rename", bank, "patch:" + std::to_string(n), "NEW " + std::to_string(n)});
  RunAllAtOnce(commands);
  const std::vector<std::string> after = PatchNames(bank);
  ASSERT_EQ(after.size(), 35u);
  for (int n = 0; n < 35; ++n) EXPECT_EQ(after[n], n < 16 ? "NEW " + std::to_string(n) : before[n]) << n;
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator()), 1);
}

// Exchanges between two files, named in both orders, against renames and channel changes of one
// of them: no sound is lost or doubled and every change stays.
TEST(CliConcurrentWrites, SwapsAgainstRenamesAndChannelChangesLoseNothing) {
  WorkDir dir;
  const std::string a = dir / "a.syx", b = dir / "b.syx";
  fixtures::WriteBytes(a, fixtures::SyxFile(BankType::Patch));
  fixtures::WriteBytes(b, fixtures::SyxFile(BankType::Patch));
  NameEveryPatch(a, "A");
  NameEveryPatch(b, "B");
  std::vector<std::vector<std::string>> commands;
  for (int n = 0; n < 8; ++n) {
    const std::string slot = "patch:" + std::to_string(n);
    commands.push_back(n % 2 ? std::vector<std::string>{"copy", b, slot, a, slot, "--swap"}
                             : std::vector<std::string>{"copy", a, slot, b, slot, "--swap"});
    commands.push_back({"rename", a, "patch:" + std::to_string(10 + n), "R" + std::to_string(n)});
    if (n < 4) commands.push_back({"channel", a, "5"});
  }
  RunAllAtOnce(commands);
  const std::vector<std::string> inA = PatchNames(a), inB = PatchNames(b);
  ASSERT_EQ(inA.size(), 35u);
  ASSERT_EQ(inB.size(), 35u);
  for (int n = 0; n < 35; ++n) {
    const std::string own = std::to_string(n);
    EXPECT_EQ(inA[n], n < 8 ? "B" + own : n >= 10 && n < 18 ? "R" + std::to_string(n - 10) : "A" + own) << n;
    EXPECT_EQ(inB[n], n < 8 ? "A" + own : "B" + own) << n;
  }
  EXPECT_EQ(fixtures::ReadBytes(a).at(2), banks::ChannelByteFor(5));
}

// A writer kept out longer than the wait says the file is busy (status 1) and writes nothing;
// an exchange is kept out by either of its files.
TEST(CliConcurrentWrites, AWriterKeptWaitingSaysTheFileIsBusy) {
  WorkDir dir;
  const std::string bank = dir / "bank.syx", other = dir / "other.syx";
  fixtures::WriteBytes(bank, fixtures::SyxFile(BankType::Patch));
  fixtures::WriteBytes(other, fixtures::SyxFile(BankType::Patch));
  const Bytes before = fixtures::ReadBytes(bank), otherBefore = fixtures::ReadBytes(other);
  platform::Files holder;
  const platform::Files::Lock held = holder.LockForWriting({bank});
  const std::vector<std::vector<std::string>> commands = {
      {"rename", bank, "patch:1", "X"},
      {"set", bank, "patch:1", "name=BUSY"},
      {"channel", bank, "3"},
      {"rebank", bank, "RAM2"},
      {"copy", other, "patch:1", bank, "patch:2"},
      {"copy", other, "patch:1", bank, "patch:2", "--swap"},
      {"copy", other, "patch:1", bank, "patch:2", "--with-deps"},
      {"inspect", "--fix-checksums", "-o", bank, other},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(testing::PrintToString(args));
    std::ostringstream out, err;
    cli::Context context(out, err);
    platform::Files files;
    files.lockWait = 100ms;
    context.files = &files;
    std::vector<std::string> argv{"bankwright"};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(cli::RunCommandLine(argv, context), cli::kExitFailure);
    EXPECT_NE(err.str().find(bank + ": busy, another program is writing it (waited 0.1 s); nothing written"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(fixtures::ReadBytes(bank), before);
    EXPECT_EQ(fixtures::ReadBytes(other), otherBefore);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator()), 2);
}

// A rewritten bank keeps its other names, its mode and its extended attributes, whichever name
// is given.
TEST(CliFileIdentity, RewrittenBanksKeepLinksModeAndAttributes) {
  WorkDir dir;
  const std::string linked = dir / "linked.syx", alias = dir / "alias.syx", single = dir / "single.syx";
  for (const std::string& path : {linked, single}) {
    fixtures::WriteBytes(path, fixtures::SyxFile(BankType::Patch));
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  }
  fs::create_hard_link(linked, alias);
  const std::string value = "my notes";
  const bool attributes = ::setxattr(linked.c_str(), "user.notes", value.data(), value.size(), 0) == 0 &&
                          ::setxattr(single.c_str(), "user.notes", value.data(), value.size(), 0) == 0;
  struct stat st {};
  ASSERT_EQ(::stat(linked.c_str(), &st), 0);
  const ino_t inode = st.st_ino;

  ASSERT_EQ(RunCli({"rename", alias, "patch:0", "VIA ALIAS"}).status, 0);
  ASSERT_EQ(RunCli({"copy", single, "patch:3", linked, "patch:1", "--swap"}).status, 0);
  ASSERT_EQ(RunCli({"rename", single, "patch:0", "SINGLE"}).status, 0);
  EXPECT_EQ(PatchNames(linked).at(0), "VIA ALIAS");
  EXPECT_EQ(fixtures::ReadBytes(alias), fixtures::ReadBytes(linked));
  EXPECT_EQ(PatchNames(single).at(0), "SINGLE");
  for (const std::string& path : {linked, single}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_nlink, path == linked ? 2u : 1u);
    if (path == linked) {
      EXPECT_EQ(st.st_ino, inode);
    }
    if (!attributes) continue;
    char got[32] = {};
    const ssize_t n = ::getxattr(path.c_str(), "user.notes", got, sizeof got);
    EXPECT_EQ(std::string(got, n < 0 ? 0 : static_cast<size_t>(n)), value);
  }
  if (!attributes) GTEST_LOG_(INFO) << "this file system keeps no user attributes; their part is not tested";
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator()), 3);
}

// receive finds out that its output cannot be written before it listens or asks for anything.
TEST(CliReceive, AnOutputThatCannotBeWrittenIsRefusedFirst) {
  WorkDir dir;
  fixtures::WriteBytes(dir / "kept.syx", Bytes{1, 2, 3});
  fs::permissions(dir / "kept.syx", fs::perms::owner_read);
  fs::create_directory(dir / "folder");
  for (const char* output : {"kept.syx", "folder", "no/such/dir/x.syx"}) {
    SCOPED_TRACE(output);
    const CliResult r = RunCli({"receive", "-o", output, "--in", "no such port", "--request", "all", "--wait", "1"});
    EXPECT_EQ(r.status, cli::kExitFailure);
    EXPECT_NE(r.err.find("bankwright receive: cannot create " + std::string(output) + ": "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(fixtures::ReadBytes(dir / "kept.syx"), (Bytes{1, 2, 3}));
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator()), 2);
}

// inspect --fix-checksums tells a copy as written only once it is: onto a read-only file or a
// full disk, nothing is said to be fixed or written.
TEST(CliInspect, NothingIsToldAsWrittenThatWasNot) {
  WorkDir dir;
  Bytes damaged = fixtures::SyxFile(BankType::Patch);
  damaged[29826] ^= 0x01;  // the checksum
  fixtures::WriteBytes(dir / "damaged.syx", damaged);
  fixtures::WriteBytes(dir / "sound.syx", fixtures::SyxFile(BankType::Patch));
  fixtures::WriteBytes(dir / "kept.syx", Bytes{1, 2, 3});
  fs::permissions(dir / "kept.syx", fs::perms::owner_read);
  for (const char* source : {"damaged.syx", "sound.syx"}) {
    for (const char* output : {"kept.syx", "full.syx"}) {
      SCOPED_TRACE(std::string(source) + " onto " + output);
      std::ostringstream out, err;
      cli::Context context(out, err);
      platform::Files files;
      // A disk that is full: the copy's bytes cannot be written.
      files.failHook = [](platform::Files::Op op, const std::string& path) {
        return op == platform::Files::Op::Append && path == "full.syx";
      };
      context.files = &files;
      EXPECT_EQ(cli::RunCommandLine({"bankwright", "inspect", "--fix-checksums", "-o", output, source}, context),
                cli::kExitFailure);
      EXPECT_EQ(out.str().find("Wrote"), std::string::npos) << out.str();
      EXPECT_EQ(out.str().find("wrote"), std::string::npos) << out.str();
      EXPECT_EQ(out.str().find("Fixed checksum"), std::string::npos) << out.str();
      EXPECT_NE(out.str().find("Nothing written to " + std::string(output) + "\n"), std::string::npos) << out.str();
      if (source == std::string("damaged.syx")) {
        EXPECT_NE(out.str().find("Not fixed (nothing written): checksum of message #1 at offset 29826"), std::string::npos);
      }
      EXPECT_NE(err.str().find(output), std::string::npos) << err.str();

      std::ostringstream jsonOut, jsonErr;
      cli::Context jsonContext(jsonOut, jsonErr);
      jsonContext.files = &files;
      cli::RunCommandLine({"bankwright", "inspect", "--json", "--fix-checksums", "-o", output, source}, jsonContext);
      EXPECT_NE(jsonOut.str().find("\"written\":false"), std::string::npos) << jsonOut.str();
    }
  }
  EXPECT_EQ(fixtures::ReadBytes(dir / "kept.syx"), (Bytes{1, 2, 3}));
  EXPECT_FALSE(fs::exists(dir / "full.syx"));
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace bw::test
