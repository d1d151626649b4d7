// Writes that keep a file what it was: the writers' lock, the check that a file read is still
// the one written over, hard links, modes and extended attributes, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <system_error>

#include "platform/files.h"
#include "support/sim_app.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::Bytes;
using platform::Files;
using test::TempDir;

struct stat Stat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// True when the file could be given the attribute: not every file system keeps user ones.
bool SetAttribute(const std::string& path, const std::string& value) {
  return ::setxattr(path.c_str(), "user.bankwright-test", value.data(), value.size(), 0) == 0;
}

std::string Attribute(const std::string& path) {
  char value[64];
  const ssize_t n = ::getxattr(path.c_str(), "user.bankwright-test", value, sizeof value);
  return n < 0 ? std::string("(none)") : std::string(value, static_cast<size_t>(n));
}

// A second program (another Files value) waits for the lock, then is told the file is busy; the
// holder may take it again; once it is released the other gets it.
TEST(FileLock, ASecondWriterWaitsThenIsBusy) {
  TempDir dir;
  test::WriteFile(dir / "bank", "bank");
  Files holder, other;
  other.lockWait = 100ms;
  {
    const Files::Lock held = holder.LockForWriting({dir / "bank"});
    const Files::Lock again = holder.LockForWriting({dir / "bank", dir / "no such file"});
    const auto start = std::chrono::steady_clock::now();
    try {
      (void)other.LockForWriting({dir / "bank"});
      ADD_FAILURE() << "locked twice";
    } catch (const platform::FileBusy& e) {
      EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
      EXPECT_EQ(std::string(e.what()), dir / "bank" + ": busy, another program is writing it (waited 0.1 s); nothing written");
    }
  }
  EXPECT_NO_THROW((void)other.LockForWriting({dir / "bank"}));
}

// A writer that waited while the holder replaced the file locks the file as it is now, so a third
// is kept out of the new file too.
TEST(FileLock, AWaiterLocksTheFileThatReplacedTheOneItWaitedFor) {
  TempDir dir;
  test::WriteFile(dir / "bank", "old");
  Files holder, waiter, third;
  third.lockWait = 50ms;
  std::promise<void> locked;
  std::promise<void> done;
  std::future<void> result;
  {
    Files::Lock held = holder.LockForWriting({dir / "bank"});
    result = std::async(std::launch::async, [&] {
      const Files::Lock lock = waiter.LockForWriting({dir / "bank"});
      locked.set_value();
      done.get_future().wait();
    });
    std::this_thread::sleep_for(50ms);
    holder.WriteAllOrNothing({{dir / "bank", Bytes{'n', 'e', 'w'}}});
  }
  ASSERT_EQ(locked.get_future().wait_for(5s), std::future_status::ready);
  EXPECT_THROW((void)third.LockForWriting({dir / "bank"}), platform::FileBusy);
  done.set_value();
  result.get();
  EXPECT_NO_THROW((void)third.LockForWriting({dir / "bank"}));
}

// A file rewritten or replaced by a program that takes no lock, after it was read, is not
// written over: its change stays, and nothing is left behind.
TEST(FileLock, AFileChangedSinceItWasReadIsNotWrittenOver) {
  TempDir dir;
  Files files;
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "rewritten");
    test::WriteFile(dir / "bank", "read");
    platform::FileIdentity read;
    ASSERT_EQ(files.ReadAll(dir / "bank", read), (Bytes{'r', 'e', 'a', 'd'}));
    if (replaced) {
      test::WriteFile(dir / "other", "theirs");
      fs::rename(dir / "other", dir / "bank");
    } else {
      test::WriteFile(dir / "bank", "theirs!");
    }
    EXPECT_THROW(files.WriteAllOrNothing({{dir / "bank", Bytes{'m', 'i', 'n', 'e'}, read}}), platform::FileChanged);
    EXPECT_THROW(files.PatchInPlace(dir / "bank", {{0, 'X'}}, read), platform::FileChanged);
    EXPECT_THROW(
        {
          Files::AtomicFile out(files, dir / "bank");
          out.Expect(read);
          out.Append(Bytes{'m', 'i', 'n', 'e'});
          out.Commit();
        },
        platform::FileChanged);
    EXPECT_EQ(test::ReadFileText(dir / "bank"), replaced ? "theirs" : "theirs!");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"bank"});
  }
  // Unchanged, it is written, and the identity given back is that of the new file.
  platform::FileIdentity read;
  files.ReadAll(dir / "bank", read);
  const std::vector<platform::FileIdentity> written = files.WriteAllOrNothing({{dir / "bank", Bytes{'m'}, read}});
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], files.Identify(dir / "bank"));
  EXPECT_EQ(test::ReadFileText(dir / "bank"), "m");
}

// A target with a second name is rewritten in place by both writers: one file under both names,
// with its inode, mode and attributes, and no temporary file left.
TEST(FileIdentity, AHardLinkedTargetIsRewrittenInPlace) {
  TempDir dir;
  test::WriteFile(dir / "bank", "old content");
  ASSERT_EQ(::chmod((dir / "bank").c_str(), 0600), 0);
  fs::create_hard_link(dir / "bank", dir / "other name");
  const bool attributes = SetAttribute(dir / "bank", "kept");
  const ino_t inode = Stat(dir / "bank").st_ino;
  Files files;
  files.WriteAllOrNothing({{dir / "bank", Bytes{'n', 'e', 'w'}}});
  EXPECT_EQ(test::ReadFileText(dir / "other name"), "new");
  {
    Files::AtomicFile out(files, dir / "other name");
    out.Append(Bytes{'l', 'o', 'n', 'g', 'e', 'r', ' ', 'o', 'n', 'e'});
    out.Commit();
  }
  EXPECT_EQ(test::ReadFileText(dir / "bank"), "longer one");
  const struct stat st = Stat(dir / "bank");
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (attributes) {
    EXPECT_EQ(Attribute(dir / "bank"), "kept");
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"bank", "other name"}));
}

// Two hard-linked targets of one write: when the second fails, the first gets its old content
// back.
TEST(FileIdentity, AFailedWriteOfTwoLinkedTargetsPutsTheFirstBack) {
  TempDir dir;
  test::WriteFile(dir / "a", "first");
  test::WriteFile(dir / "b", "second");
  fs::create_hard_link(dir / "a", dir / "a2");
  fs::create_hard_link(dir / "b", dir / "b2");
  Files files;
  files.failHook = [&](Files::Op op, const std::string& path) { return op == Files::Op::Rename && path == dir / "b"; };
  EXPECT_THROW(files.WriteAllOrNothing({{dir / "a", Bytes{'A'}}, {dir / "b", Bytes{'B'}}}), std::system_error);
  EXPECT_EQ(test::ReadFileText(dir / "a2"), "first");
  EXPECT_EQ(test::ReadFileText(dir / "b2"), "second");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "a2", "b", "b2"}));
}

// A replaced file keeps its mode and extended attributes; what is being written is private
// until complete; a new file gets the umask's mode.
TEST(FileIdentity, ReplacedFilesKeepModeAndAttributesAndTemporaryFilesArePrivate) {
  TempDir dir;
  test::WriteFile(dir / "private", "old");
  ASSERT_EQ(::chmod((dir / "private").c_str(), 0600), 0);
  test::WriteFile(dir / "shared", "old");
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 0644), 0);
  const bool attributes = SetAttribute(dir / "private", "private's") && SetAttribute(dir / "shared", "shared's");
  Files files;
  files.WriteAllOrNothing({{dir / "private", Bytes{'1'}}});
  for (const char* name : {"shared", "new"}) {
    Files::AtomicFile out(files, dir / name);
    out.Append(Bytes{'2'});
    EXPECT_EQ(Stat(out.TempPath()).st_mode & 07777, 0600u) << name;
    out.Commit();
  }
  EXPECT_EQ(Stat(dir / "private").st_mode & 07777, 0600u);
  EXPECT_EQ(Stat(dir / "shared").st_mode & 07777, 0644u);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(Stat(dir / "new").st_mode & 07777, 0666u & ~mask);
  if (attributes) {
    EXPECT_EQ(Attribute(dir / "private"), "private's");
    EXPECT_EQ(Attribute(dir / "shared"), "shared's");
  } else {
    GTEST_LOG_(INFO) << "this file system keeps no user attributes; their part is not tested";
  }
  EXPECT_EQ(Attribute(dir / "new"), "(none)");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"new", "private", "shared"}));
}

// An access control list (user 1234 may read) goes with the file it was given to.
TEST(FileIdentity, AReplacedFileKeepsItsAccessControlList) {
  TempDir dir;
  test::WriteFile(dir / "bank", "old");
  ASSERT_EQ(::chmod((dir / "bank").c_str(), 0640), 0);
  // The kernel's form: a version, then tag, permissions and id of each entry.
  const auto entry = [](uint16_t tag, uint16_t perm, uint32_t id) {
    return std::string{char(tag & 0xFF), char(tag >> 8), char(perm & 0xFF), char(perm >> 8),
                       char(id & 0xFF), char((id >> 8) & 0xFF), char((id >> 16) & 0xFF), char(id >> 24)};
  };
  const std::string acl = std::string{2, 0, 0, 0} + entry(0x01, 6, 0xFFFFFFFF) + entry(0x02, 4, 1234) +
                          entry(0x04, 4, 0xFFFFFFFF) + entry(0x10, 4, 0xFFFFFFFF) + entry(0x20, 0, 0xFFFFFFFF);
  if (::setxattr((dir / "bank").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "this file system keeps no access control lists";
  Files files;
  files.WriteAllOrNothing({{dir / "bank", Bytes{'n', 'e', 'w'}}});
  char got[128];
  const ssize_t n = ::getxattr((dir / "bank").c_str(), "system.posix_acl_access", got, sizeof got);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(got, static_cast<size_t>(n)), acl);
  EXPECT_EQ(Stat(dir / "bank").st_mode & 07777, 0640u);
  EXPECT_EQ(test::ReadFileText(dir / "bank"), "new");
}

// A target that can never be replaced is refused before any output is made.
TEST(AtomicFile, RefusesAReadOnlyTargetBeforeAnyOutput) {
  TempDir dir;
  test::WriteFile(dir / "kept", "kept");
  fs::permissions(dir / "kept", fs::perms::owner_read);
  fs::create_directory(dir / "folder");
  Files files;
  EXPECT_THROW(Files::AtomicFile(files, dir / "kept"), std::system_error);
  EXPECT_THROW(Files::AtomicFile(files, dir / "folder"), std::system_error);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder", "kept"}));
}

}  // namespace
}  // namespace bw
