// The SQLite library is loaded when the collection is opened: a run that never opens it maps
// none of it, and a system without it gets a refusal that names the package.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "app/sqlite_library.h"
#include "fixtures/wavestation.h"
#include "support/child_process.h"

namespace bw {
namespace {

TEST(SqliteLibrary, TheSystemLibraryHasEveryFunctionAndAMissingOneIsRefusedByItsPackage) {
  EXPECT_EQ(app::SqliteLibraryProblem(app::kSqliteLibrary), "");
  const std::string problem = app::SqliteLibraryProblem("libbankwright-no-such-sqlite.so.0");
  EXPECT_NE(problem.find("the collection needs the SQLite library"), std::string::npos) << problem;
  EXPECT_NE(problem.find("libsqlite3-0"), std::string::npos) << problem;
}

// The dynamic loader's own account (LD_DEBUG) of what each run of the built program loads.
TEST(SqliteLibrary, OnlyARunThatOpensTheIndexLoadsIt) {
  test::TempDir dir;
  const std::string bank = dir / "PATCH.SYX";
  fixtures::WriteBytes(bank, fixtures::SyxFile(banks::BankType::Patch));
  ::setenv("LD_DEBUG", "files", 1);
  test::Child analyse(BANKWRIGHT_BINARY, {"analyse", bank});
  test::Child index(BANKWRIGHT_BINARY, {"index", dir.Path().string(), "--db", dir / "collection.db"});
  ::unsetenv("LD_DEBUG");
  const test::ChildResult a = analyse.Wait(std::chrono::seconds(30));
  const test::ChildResult i = index.Wait(std::chrono::seconds(60));
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.err.find("file=libc.so.6"), std::string::npos) << a.err;  // the account is there
  EXPECT_EQ(a.err.find("libsqlite3"), std::string::npos) << a.err;
  EXPECT_EQ(i.status, 0) << i.err;
  EXPECT_NE(i.err.find("file=libsqlite3.so.0"), std::string::npos) << i.err;
}

}  // namespace
}  // namespace bw
