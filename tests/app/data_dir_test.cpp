// The data-folder rule: beside the program first, the source tree only for the build tree's programs.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/data_dir.h"
#include "support/sim_app.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

TEST(DataDirectory, AnInstalledTreeFindsItsOwnDataAndTransmitter) {
  test::TempDir prefix;
  fs::create_directories(prefix.Path() / "bin");
  fs::create_directories(prefix.Path() / "share" / "bankwright");
  test::WriteFile(prefix / "share/bankwright/midi.cfg", "10\r\n20\r\n1\r\n");
  test::WriteFile(prefix / "bin/sxout", "");
  platform::Files files;
  const std::string bin = prefix / "bin";
  EXPECT_EQ(app::FindDataDirectory(files, bin), (prefix.Path() / "share" / "bankwright").string());
  EXPECT_EQ(app::FindTransmitter(files, bin), bin + "/sxout");

  // A folder without midi.cfg is no data folder, whatever else it holds.
  fs::remove(prefix / "share/bankwright/midi.cfg");
  test::WriteFile(prefix / "share/bankwright/PTC.C", "template");
  EXPECT_NE(app::FindDataDirectory(files, bin), (prefix.Path() / "share" / "bankwright").string());
}

TEST(DataDirectory, TheSourceTreeServesOnlyTheBuildTree) {
  const std::string sourceData = BANKWRIGHT_SOURCE_DIR "/data";
  const auto build = app::DataDirectoryCandidates(BANKWRIGHT_BUILD_DIR);
  ASSERT_FALSE(build.empty());
  EXPECT_EQ(build.front(), fs::path(BANKWRIGHT_BUILD_DIR).parent_path() / "share" / "bankwright");
  EXPECT_EQ(build.back(), sourceData);

  test::TempDir elsewhere;
  for (const std::string& dir : app::DataDirectoryCandidates(elsewhere.Path().string())) EXPECT_NE(dir, sourceData);
}

}  // namespace
}  // namespace bw
