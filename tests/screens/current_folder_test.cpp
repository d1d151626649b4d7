// The current folder on the main screen's frame, and kept when the notes viewer restarts the
// program.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fault_injection.h"
#include "support/screen_expect.h"
#include "support/sim_app.h"
#include "support/tree.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::SimApp;

// From the home folder into its BANKS folder with the picker, which is then closed.
void IntoBanks(SimApp& sim) {
  fs::create_directory(sim.Home("BANKS"));
  test::FileMenu(sim.input, "Change Directory");
  // Below the root: the root and parent entries, then BANKS in cell 3.
  sim.input.Click(12, 4).RightPress(5, 5).Release(5, 5);
}

TEST(CurrentFolder, TheFrameNamesTheFolderAndFollowsAChange) {
  SimApp sim;
  EXPECT_FALSE(sim.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), test::MainText(sim.Home())));
  EXPECT_EQ(test::RowText(sim.screen, 24, 1, 4 + static_cast<int>(sim.Home().size())), "└─ " + sim.Home() + " ");

  SimApp moved;
  IntoBanks(moved);
  EXPECT_FALSE(moved.Run());
  EXPECT_EQ(fs::current_path(), fs::path(moved.Home("BANKS")));
  EXPECT_TRUE(test::ScreenIs(test::TextRows(moved.screen), test::MainText(moved.Home("BANKS"))));
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(moved.screen), test::RunRows(test::MainColourSpecs())));
}

TEST(CurrentFolder, ALongFolderIsShownByItsEnd) {
  SimApp sim;
  const std::string deep = sim.Home(std::string(40, 'x') + "/" + std::string(40, 'y'));
  fs::create_directories(deep);
  test::InDirectory in(deep);
  EXPECT_TRUE(sim.RunCommand([](App&) {}));
  const std::string shown = "..." + deep.substr(deep.size() - 71);
  EXPECT_EQ(test::RowText(sim.screen, 24), "└─ " + shown + " ─┘");
}

// The viewer restarts the program: the configuration is read again in the default path, and the
// folder the user was working in is current again, named on the frame.
TEST(CurrentFolder, TheNotesViewerComesBackToTheFolderItWasOpenedIn) {
  SimApp sim;
  test::WriteFile(sim.Home("bkwrt24b.txt"), "A note\r\n");
  IntoBanks(sim);
  sim.input.Press(1, 67).Release(1, 67).Key(platform::keys::kEsc).Release(10, 10);
  std::vector<std::string> configOpenedIn;
  sim.files.failHook = [&](platform::Files::Op op, const std::string& path) {
    if (op == platform::Files::Op::Open && path == "config.cfg") configOpenedIn.push_back(fs::current_path().string());
    return false;
  };
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(configOpenedIn, (std::vector<std::string>{sim.Home(), sim.Home()}));
  EXPECT_EQ(fs::current_path(), fs::path(sim.Home("BANKS")));
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), test::MainText(sim.Home("BANKS"))));
}

}  // namespace
}  // namespace bw
