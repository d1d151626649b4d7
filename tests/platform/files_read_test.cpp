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

}  // namespace
}  // namespace bw
