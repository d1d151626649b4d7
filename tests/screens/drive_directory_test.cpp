// Change Drive and Change Directory on the simulated screen, over drives mapped to temporary folders.
#include <gtest/gtest.h>

#include <cstring>

#include "screens/commands.h"
#include "ui/grid.h"
#include "support/screen_expect.h"
#include "support/tree.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::MainText;
using test::Rep;
using test::SimApp;

// Feeds scripted keys and clicks to the drive prompt and the directory picker, then compares
// screen rows, colours and the current folder. Both fixtures map drive D to a temporary tree, so a
// change of drive or directory can be read from the real current path of the process. A run that
// gives false used up its script while the command still waited, which leaves the open dialog on
// the screen; true means that the command ended. Setting the input to {} drops what an earlier
// script left.
constexpr const char* kNotAB = "Drives A and B are not recognizables. Hit a key to continue";
constexpr const char* kInvalid = "It's not a valid Drive. Hit a key to continue";

// A simulated program whose disk also has drive D over a temporary folder.
class WithDriveD : public testing::Test {
 protected:
  WithDriveD() {
    fs::create_directories(d / "BANKS");
    *sim.disk = platform::Disk({{'D', d.string()}});
  }
  bool RunDrive() { return sim.RunCommand([](App& app) { screens::ChangeDriveCommand(app); }); }

  // Declared first because d is built from its path, and so destroyed last.
  test::TempDir tmp;
  fs::path d = tmp.Path() / "d";
  SimApp sim;
};

TEST_F(WithDriveD, PromptShowsTheCurrentDriveAndWaitsForOneCharacter) {
  EXPECT_FALSE(RunDrive());
  EXPECT_EQ(test::RowText(sim.screen, 9, 27, 50), "│ Current Drive :  C  │█");
  // The runs fill the 24 cells of columns 27 to 50: 18 for frame and label, 3 for the letter with
  // a blank on each side, 3 for the right edge.
  EXPECT_EQ(test::RowColours(sim.screen, 9, 27, 50), test::Runs("03*18 07*3 03*3"));
  EXPECT_EQ(test::RowText(sim.screen, 14, 29, 48), "│ New Drive : ?   │█");
  // The question mark has a colour of its own at column 43 (29 + 2 + 12), the cell where a typed
  // character appears.
  EXPECT_EQ(test::RowColours(sim.screen, 14, 29, 48), test::Runs("04*2 74*12 E4 74*2 04*3"));
  EXPECT_FALSE(sim.input.PointerVisible());
}

TEST_F(WithDriveD, TypedCharactersAndTheirAnswers) {
  struct Case {
    char typed;
    const char* message;  // row 11 from column 7, or none
    int column;
    char driveAfter;
  };
  const Case cases[] = {
      {'a', kNotAB, 7, 'C'},    {'A', kNotAB, 7, 'C'},    {'b', kNotAB, 7, 'C'},    {'B', kNotAB, 7, 'C'},
      {'q', kInvalid, 16, 'C'}, {'1', kInvalid, 16, 'C'}, {'?', kInvalid, 16, 'C'}, {'d', nullptr, 0, 'D'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.typed));
    // The case before may have ended on drive D, so each one starts from C again.
    ASSERT_TRUE(sim.disk->SelectDrive("C"));
    sim.input = {};
    sim.input.Key(static_cast<uint8_t>(c.typed));
    EXPECT_FALSE(RunDrive());  // each answer waits for one more key
    // The character is echoed as typed: 'd' stays small although the drive it selects is D.
    EXPECT_EQ(test::RowText(sim.screen, 14, 42, 44), std::string(" ") + c.typed + " ");
    EXPECT_EQ(test::RowColours(sim.screen, 14, 42, 44), test::Runs("47*3"));
    if (c.message) {
      // One character takes one cell, so the last column is the start plus the length less one: 7
      // + 59 - 1 = 65 for kNotAB.
      EXPECT_EQ(test::RowText(sim.screen, 11, c.column, c.column + static_cast<int>(std::strlen(c.message)) - 1),
                c.message);
      EXPECT_EQ(test::RowColours(sim.screen, 11, c.column, c.column), "E4");
    } else {
      for (int row = 10; row <= 13; ++row) EXPECT_EQ(test::RowText(sim.screen, row).find("Hit a key"), std::string::npos);
    }
    EXPECT_EQ(sim.disk->CurrentDriveLetter(), c.driveAfter);
    EXPECT_EQ(fs::current_path(), c.driveAfter == 'D' ? d : fs::path(sim.Work()));

    sim.input = {};
    // The same answer with a key after it: 'x' takes the wait that ended the first run, so the
    // command finishes.
    sim.input.Key(static_cast<uint8_t>(c.typed)).Key('x');
    ASSERT_TRUE(sim.disk->SelectDrive("C"));
    EXPECT_TRUE(RunDrive());
    // The main screen as the command found it: the frame names the folder it started in.
    EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), MainText(sim.Work())));
  }
}

TEST_F(WithDriveD, EscAndEnterReturnAtOnce) {
  for (uint8_t key : {platform::keys::kEsc, platform::keys::kEnter}) {
    sim.input = {};
    sim.input.Key(key);
    EXPECT_TRUE(RunDrive());
    EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), MainText()));
    EXPECT_EQ(sim.disk->CurrentDriveLetter(), 'C');
  }
}

// The picker in a tree mapped as drive D; the process starts in `start`.
class Picker : public testing::Test {
 protected:
  // Call it after the tree is made, since start must exist before it can be entered.
  void Start(const fs::path& start) {
    in = std::make_unique<test::InDirectory>(start);
    *sim.disk = platform::Disk({{'D', d.string()}});
  }
  bool RunPicker() { return sim.RunCommand([](App& app) { screens::ChangeDirectoryCommand(app); }); }

  test::TempDir tmp;
  fs::path d = tmp.Path() / "d";
  SimApp sim;
  std::unique_ptr<test::InDirectory> in;
};

TEST_F(Picker, AtTheRootCellsOneAndTwoAreEmptyAndInert) {
  fs::create_directories(d / "BANKS");
  Start(d);
  sim.input.Press(10, 4).Press(11, 10).Release(5, 5);
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(fs::current_path(), d);
  EXPECT_EQ(test::RowText(sim.screen, 4, 22, 55), "Select new current directory      ");
  EXPECT_EQ(test::RowText(sim.screen, 7, 36, 43), "   OK   ");
  EXPECT_EQ(test::RowColours(sim.screen, 7, 1, 80), test::Runs("71*2 06*35 76*4 06*36 71*3"));
  EXPECT_EQ(test::RowText(sim.screen, 8, 4, 3 + static_cast<int>(d.string().size())), d.string());
  EXPECT_EQ(test::RowText(sim.screen, 10, 4, 15), Rep("_", 12));
  EXPECT_EQ(test::RowText(sim.screen, 11, 4, 15), Rep("_", 12));
  EXPECT_EQ(test::RowText(sim.screen, 12, 4, 15), "BANKS_______");
  // The brown body: ink 0 on 6, fields 0 on 7, shadows black.
  EXPECT_EQ(test::RowColours(sim.screen, 10, 3, 19), test::Runs("06 07*12 06*3 07"));
  // Column 16 is black here but not on row 10, the first of the grid, as the shadow falls one row
  // lower.
  EXPECT_EQ(test::RowColours(sim.screen, 11, 3, 19), test::Runs("06 07*12 00 06*2 07"));
}

TEST_F(Picker, BelowTheRootTheParentEntryGoesUpAndThePickerOpensAgain) {
  fs::create_directories(d / "BANKS");
  Start(d / "BANKS");
  sim.input.Click(11, 15);
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(fs::current_path(), d);
  // Opened again at the root: no root and parent entries, BANKS in cell 3.
  EXPECT_EQ(test::RowText(sim.screen, 11, 4, 15), Rep("_", 12));
  EXPECT_EQ(test::RowText(sim.screen, 12, 4, 15), "BANKS_______");
}

TEST_F(Picker, RootAndParentEntriesAndTheRootEntryGoesToTheDriveRoot) {
  // Two levels deep, so that the root entry (to d) can be told from the parent entry (to A).
  fs::create_directories(d / "A" / "B");
  Start(d / "A" / "B");
  EXPECT_FALSE(RunPicker());
  EXPECT_EQ(test::RowText(sim.screen, 10, 4, 15), "\\          <");
  EXPECT_EQ(test::RowText(sim.screen, 11, 4, 15), "..         <");
  EXPECT_EQ(test::RowColours(sim.screen, 10, 4, 15), test::Runs("07*12"));

  sim.input.Click(10, 4).RightPress(5, 5);
  EXPECT_TRUE(RunPicker());
  EXPECT_EQ(fs::current_path(), d);
}

// The picker lists again at once after a move: a press still held over the same cell must not
// choose again in the new listing, or one click would go down through every nested folder.
TEST_F(Picker, OneClickIsOneMoveHoweverLongTheButtonIsHeld) {
  fs::create_directories(d / "AA" / "BB" / "CC" / "DD");
  Start(d);
  // Five presses over the two lines but only two clicks: AA, then BB. CC and DD are there so that
  // a move for each press would be noticed.
  sim.input.Press(12, 4).Press(12, 4).Press(12, 4).Release(12, 4);
  sim.input.Press(12, 4).Press(12, 4).Release(12, 4).RightPress(5, 5);
  EXPECT_TRUE(RunPicker());
  EXPECT_EQ(fs::current_path(), d / "AA" / "BB");
}

TEST_F(Picker, FiftySubdirectoriesShowFortyEightToAPage) {
  for (int i = 0; i < 50; ++i) fs::create_directories(d / ("DIR" + std::to_string(100 + i)));
  Start(d);
  EXPECT_FALSE(RunPicker());
  std::string cells;
  for (int k = 1; k <= 50; ++k)
    cells += test::RowText(sim.screen, ui::CellRow(k), ui::CellColumn(k), ui::CellColumn(k) + 11) + "|";
  // The grid has 50 cells and the first two are kept for the root and parent entries, which leaves
  // 48: DIR100 to DIR147.
  for (int j = 0; j < 48; ++j) EXPECT_NE(cells.find("DIR" + std::to_string(100 + j) + "______|"), std::string::npos) << j;
  EXPECT_EQ(cells.find("DIR148"), std::string::npos);
  EXPECT_EQ(cells.find("DIR149"), std::string::npos);

  // The last cell, number 50, so it holds the 48th name: 100 + 47 = 147.
  sim.input.Press(19, 64).RightPress(5, 5);
  EXPECT_TRUE(RunPicker());
  EXPECT_EQ(fs::current_path(), d / "DIR147");
}

TEST_F(Picker, OkClosesOnItsFirstThreeColumnsOnly) {
  fs::create_directories(d / "BANKS");
  Start(d / "BANKS");
  for (int column : {38, 39, 40}) {
    sim.input = {};
    sim.input.Press(7, column);
    EXPECT_TRUE(RunPicker()) << column;
  }
  // Column 41 has the same colour as 38 to 40 but does not close the picker, and neither does 37
  // just before them.
  for (int column : {37, 41}) {
    sim.input = {};
    sim.input.Press(7, column);
    EXPECT_FALSE(RunPicker()) << column;
  }
  sim.input = {};
  sim.input.Key(platform::keys::kEsc).Release(5, 5);
  EXPECT_TRUE(RunPicker());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), MainText()));
  EXPECT_EQ(fs::current_path(), d / "BANKS");
}

TEST_F(Picker, TheLastDirectoryReachedStaysCurrentForTheNextSelector) {
  fs::create_directories(d / "A" / "B");
  test::Touch(d / "A" / "B", {"X.SYX"});
  Start(d);
  // Each level lists its only subdirectory in cell 3, so the same spot is clicked twice: A, then
  // B.
  sim.input.Click(12, 4).Click(12, 4).RightPress(5, 5);
  EXPECT_TRUE(RunPicker());
  EXPECT_EQ(fs::current_path(), d / "A" / "B");
  EXPECT_EQ(sim.disk->QueryCurrentDirectory().currentPath, (d / "A" / "B").string());

  sim.input = {};
  std::string chosen;
  EXPECT_FALSE(sim.RunCommand([&](App& app) { chosen = screens::FileSelector(app, ".syx"); }));
  EXPECT_EQ(test::RowText(sim.screen, 10, 4, 15), "X.SYX_______");
}

TEST_F(Picker, AFailingChangeOpensThePickerAgainWhereItWas) {
  fs::create_directories(d / "BANKS");
  Start(d);
  int listings = 0;
  // Returning true makes the operation fail: listings are counted and go through, changes of
  // directory do not.
  sim.disk->failHook = [&](std::string_view op) {
    listings += op == "list";
    return op == "chdir";
  };
  sim.input.Click(12, 4);
  EXPECT_FALSE(RunPicker());
  // Once when the picker opens and once when it opens again after the failed change.
  EXPECT_EQ(listings, 2);
  EXPECT_EQ(fs::current_path(), d);
}

}  // namespace
}  // namespace bw
