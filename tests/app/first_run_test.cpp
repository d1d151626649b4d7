// First run: the user's configuration folder made from the installed data, then used by start-up.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/config.h"
#include "app/first_run.h"
#include "support/sim_app.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::ReadFileText;
using test::TempDir;
using test::WriteFile;

// Checks that a first start builds a user configuration folder from installed data, and that it
// does nothing when a configuration already exists or the data is absent. SetUp lays out a data
// folder and an empty work folder and makes the latter current, so each test starts without any
// configuration in reach. TearDown returns to the previous folder.
class FirstRun : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::create_directories(dir_.Path() / "data");
    fs::create_directories(dir_.Path() / "work");
    // Each file gets a text naming itself, so a copy can be traced to its source. The three .cfg
    // files are then overwritten with real items, because start-up has to parse them.
    for (const char* name : {"midi.cfg", "intsend.cfg", "sendex.cfg", "PTC.C", "bkwrt24b.txt"})
      WriteFile(Data(name), std::string("installed ") + name + "\r\n");
    WriteFile(Data("midi.cfg"), "10\r\n20\r\n1\r\n");
    WriteFile(Data("intsend.cfg"), "1\r\n");
    WriteFile(Data("sendex.cfg"), "816\r\n817\r\n1000\r\n1\r\n");
    fs::current_path(dir_.Path() / "work");
  }
  void TearDown() override { fs::current_path(previous_); }
  std::string Data(const std::string& name) const { return (dir_.Path() / "data" / name).string(); }
  std::string User(const std::string& name = {}) const {
    return (dir_.Path() / "user" / "bankwright" / name).string();
  }

  TempDir dir_;
  fs::path previous_;
  platform::Files files_;
};

TEST_F(FirstRun, MakesTheUserFolderThatStartUpThenReads) {
  const std::string user = (dir_.Path() / "user" / "bankwright").string();
  ASSERT_TRUE(app::PrepareUserConfiguration(files_, user, (dir_.Path() / "data").string(), "/usr/bin/sxout"));
  // No config.cfg is installed; it is made here and holds the user folder's own path.
  EXPECT_EQ(ReadFileText(User("config.cfg")), user + "\r\n");
  EXPECT_EQ(ReadFileText(User("PTC.C")), "installed PTC.C\r\n");
  EXPECT_EQ(fs::read_symlink(User("sxout")), "/usr/bin/sxout");
  // The work folder has no .cfg files, so these values can only come from the user folder.
  AppConfig c = app::ReadConfiguration(files_, user);
  EXPECT_EQ(c.defaultPath, user);
  EXPECT_EQ(c.blockSize, 1000);
}

TEST_F(FirstRun, LeavesAnExistingConfigurationAlone) {
  const std::string user = (dir_.Path() / "user" / "bankwright").string();
  fs::create_directories(user);
  WriteFile(User("config.cfg"), "/mine\r\n");
  EXPECT_FALSE(app::PrepareUserConfiguration(files_, user, (dir_.Path() / "data").string(), ""));
  EXPECT_EQ(ReadFileText(User("config.cfg")), "/mine\r\n");
  EXPECT_FALSE(fs::exists(User("PTC.C")));

  // Configuration files in the current folder win too: nothing is made.
  fs::remove(User("config.cfg"));
  // The relative name lands in the work folder. With the user's copy removed above, this file
  // alone must prevent the set-up.
  WriteFile("config.cfg", "/here\r\n");
  EXPECT_FALSE(app::PrepareUserConfiguration(files_, user, (dir_.Path() / "data").string(), ""));
  EXPECT_FALSE(fs::exists(User("config.cfg")));
}

TEST_F(FirstRun, WithoutInstalledDataNothingIsMade) {
  const std::string user = (dir_.Path() / "user" / "bankwright").string();
  // The data folder named here does not exist, and not even an empty user folder may be left
  // behind.
  EXPECT_FALSE(app::PrepareUserConfiguration(files_, user, (dir_.Path() / "none").string(), ""));
  EXPECT_FALSE(fs::exists(user));
}

}  // namespace
}  // namespace bw
