// Whole-file and prefix reads: the file's own size is read in one go, a limit cuts it, and a file
// that reports no size (a kernel file) is still read to its end.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using platform::Files;
using test::TempDir;

TEST(FilesRead, PrefixAndWholeFile) {
  TempDir dir;
  std::string big(200000, 'x');
  big[199999] = 'y';
  test::WriteFile(dir / "big", big);
  test::WriteFile(dir / "empty", "");
  Files files;
  struct Case {
    const char* name;
    size_t limit;
    size_t length;
  } cases[] = {{"big", SIZE_MAX, 200000}, {"big", 65537, 65537}, {"big", 0, 0}, {"empty", SIZE_MAX, 0}};
  for (const Case& c : cases) {
    const auto bytes = files.ReadPrefix(dir / c.name, c.limit);
    EXPECT_EQ(bytes.size(), c.length) << c.name << " limit " << c.limit;
  }
  const auto all = files.ReadAll(dir / "big");
  ASSERT_EQ(all.size(), 200000u);
  EXPECT_EQ(all.back(), 'y');
}

TEST(FilesRead, FileThatReportsNoSize) {
  Files files;
  const auto bytes = files.ReadAll("/proc/self/status");
  EXPECT_GT(bytes.size(), 0u);
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Name:"), std::string::npos);
}

// Reads at offsets are served from the last piece read while it holds them; a piece ends where
// the file ends.
TEST(FilesRead, PiecesAtOffsets) {
  TempDir dir;
  std::string text(10000, '.');
  for (size_t i = 0; i < text.size(); i += 100) text[i] = static_cast<char>('a' + i / 100 % 26);
  test::WriteFile(dir / "file", text);
  Files files;
  int reads = 0;
  files.failHook = [&](Files::Op op, const std::string&) {
    reads += op == Files::Op::Read ? 1 : 0;
    return false;
  };
  Files::Reader reader(files, dir / "file");
  const auto at = [&](uint64_t offset, size_t count) {
    const auto piece = reader.At(offset, count);
    return std::string(piece.begin(), piece.end());
  };
  struct Case {
    uint64_t offset;
    size_t count;
    std::string bytes;
    int reads;  // in all, after this one
  } cases[] = {{0, 3, "a..", 1},  {100, 2, "b.", 1},          {4094, 4, "....", 2},  // past the piece's end: read again
               {4150, 1, ".", 2}, {9999, 10, ".", 3},         {10000, 5, "", 3},
               {20000, 5, "", 4}, {0, 5000, text.substr(0, 5000), 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(at(c.offset, c.count), c.bytes) << c.offset;
    EXPECT_EQ(reads, c.reads) << c.offset;
  }
}

}  // namespace
}  // namespace bw
