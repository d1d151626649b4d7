// The all-or-nothing writer, the single-file write and the in-place byte writer on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "support/sim_app.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;
using platform::Files;
using test::TempDir;

// A replaced file keeps its mode and its owner (the tests run as root, who may give it back); a
// new one gets the usual defaults.
TEST(WriteAllOrNothing, ReplacedFilesKeepModeAndOwner) {
  TempDir dir;
  test::WriteFile(dir / "old", "old");
  ASSERT_EQ(::chown((dir / "old").c_str(), 1234, 5678), 0);
  ASSERT_EQ(::chmod((dir / "old").c_str(), 0640), 0);
  Files files;
  files.WriteAllOrNothing({{dir / "old", Bytes{'n', 'e', 'w'}}, {dir / "fresh", Bytes{'x'}}});
  struct stat st {};
  ASSERT_EQ(::stat((dir / "old").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);
  EXPECT_EQ(test::ReadFileText(dir / "old"), "new");
  EXPECT_EQ(test::ReadFileText(dir / "fresh"), "x");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"fresh", "old"}));
}

// The single-file write replaces what a link names and leaves the link; the replaced file keeps
// mode and owner; a dangling link or a directory fails with the target untouched and no
// temporary file left.
TEST(AtomicFile, FollowsLinksAndKeepsModeAndOwner) {
  TempDir dir;
  test::WriteFile(dir / "real", "old");
  ASSERT_EQ(::chown((dir / "real").c_str(), 1234, 5678), 0);
  ASSERT_EQ(::chmod((dir / "real").c_str(), 0640), 0);
  fs::create_symlink("real", dir / "link");
  Files files;
  {
    Files::AtomicFile out(files, dir / "link");
    out.Append(Bytes{'n', 'e', 'w'});
    out.Commit();
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(test::ReadFileText(dir / "real"), "new");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "real").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);

  fs::create_symlink("nowhere/x", dir / "dangling");
  EXPECT_THROW(Files::AtomicFile(files, dir / "dangling"), std::system_error);
  fs::create_directory(dir / "folder");
  EXPECT_THROW(
      {
        Files::AtomicFile out(files, dir / "folder");
        out.Append(Bytes{'x'});
        out.Commit();
      },
      std::system_error);
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"dangling", "folder", "link", "real"}));
}

// Targets that cannot be written, or two names for one file, are refused before anything is.
TEST(WriteAllOrNothing, RefusesBeforeWritingAny) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> setup;
    const char* second;
  };
  const Case cases[] = {
      {"two names for one file", [](const TempDir& d) { fs::create_hard_link(d / "a", d / "b"); }, "b"},
      {"a link to the first", [](const TempDir& d) { fs::create_symlink("a", d / "b"); }, "b"},
      {"a dangling link", [](const TempDir& d) { fs::create_symlink("nowhere", d / "b"); }, "b"},
      {"a directory", [](const TempDir& d) { fs::create_directory(d / "b"); }, "b"},
      {"a read-only file", [](const TempDir& d) {
         test::WriteFile(d / "b", "b");
         fs::permissions(d / "b", fs::perms::owner_read);
       }, "b"},
      {"a missing folder", [](const TempDir&) {}, "no/such/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    test::WriteFile(dir / "a", "a");
    c.setup(dir);
    const std::vector<std::string> before = dir.Names();
    Files files;
    EXPECT_THROW(files.WriteAllOrNothing({{dir / "a", Bytes{'1'}}, {dir / c.second, Bytes{'2'}}}), std::system_error);
    EXPECT_EQ(test::ReadFileText(dir / "a"), "a");
    EXPECT_EQ(dir.Names(), before);
  }
}

TEST(PatchInPlace, WritesOnlyTheGivenBytesAndNeverGrowsTheFile) {
  TempDir dir;
  test::WriteFile(dir / "f", "abcdef");
  Files files;
  files.PatchInPlace(dir / "f", {{0, 'A'}, {5, 'F'}});
  EXPECT_EQ(test::ReadFileText(dir / "f"), "AbcdeF");
  EXPECT_THROW(files.PatchInPlace(dir / "f", {{1, 'B'}, {6, 'G'}}), std::system_error);
  EXPECT_EQ(test::ReadFileText(dir / "f"), "AbcdeF");
}

}  // namespace
}  // namespace bw
