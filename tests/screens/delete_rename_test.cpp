// Delete and Rename on the simulated screen: the confirmation's hot columns, the name entry, refusals.
#include <gtest/gtest.h>

#include "screens/commands.h"
#include "support/screen_expect.h"
#include "screens/shell.h"
#include "support/tree.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::MainText;
using test::SimApp;

// Every test starts with a new simulated program whose work directory holds BANK.SYX with the text
// "bank". The tests queue mouse and key events in sim.input, run a command or the whole program,
// then look at the screen and the files. A run gives false when the queue is used up while the
// program still waits, which leaves its last box to be read.
class DeleteRename : public testing::Test {
 protected:
  DeleteRename() { test::WriteFile(sim.Work("BANK.SYX"), "bank"); }
  bool RunDelete() { return sim.RunCommand([](App& app) { screens::DeleteCommand(app); }); }
  bool RunRename() { return sim.RunCommand([](App& app) { screens::RenameCommand(app); }); }
  bool Exists(const std::string& name) { return fs::exists(sim.Work(name)); }

  SimApp sim;
};

TEST_F(DeleteRename, DeleteBoxesShowTheChosenNameOverTheSelector) {
  fs::rename(sim.Work("BANK.SYX"), sim.Work("A_LONG_NAME_OF_20.SYX"));
  sim.input.Press(10, 4);
  EXPECT_FALSE(RunDelete());
  EXPECT_EQ(test::RowText(sim.screen, 4, 25, 52), "Select file to delete       ");
  EXPECT_EQ(test::RowText(sim.screen, 12, 20, 58), "│ File to delete    :  A_LONG_NAME_  │█");
  EXPECT_EQ(test::RowColours(sim.screen, 12, 20, 58), test::Runs("01*2 71*21 F1*12 71 01*3"));
  // This row fixes the columns that ConfirmationHotColumns relies on: OK has its frame at 26 and
  // 33 and its shadow at 34; Abort has its frame at 43 and 51 and its shadow at 52.
  EXPECT_EQ(test::RowText(sim.screen, 20, 26, 52), "│  OK  │█" + test::Rep("▀", 8) + "│ Abort │█");
  EXPECT_EQ(test::RowText(sim.screen, 20, 3, 25), "  " + test::Rep("▀", 12) + "   " + test::Rep("▀", 6));  // the selector stays around them
  EXPECT_TRUE(sim.input.PointerVisible());

  sim.input = {};
  sim.input.Press(10, 4).Press(20, 27);
  EXPECT_TRUE(RunDelete());
  EXPECT_FALSE(Exists("A_LONG_NAME_OF_20.SYX"));  // the full name, not the twelve shown
}

TEST_F(DeleteRename, ConfirmationHotColumns) {
  struct Case {
    const char* what;
    int row, column, buttons;
    bool returned, deleted;
  };
  // OK reacts inside its frame, from 27 to 32, while Abort reacts from 44 through its shadow at
  // 52. A right press (2) closes the box without deleting, even over OK, and both buttons together
  // (3) do nothing.
  const Case cases[] = {
      {"OK first", 20, 27, 1, true, true},        {"OK last", 20, 32, 1, true, true},
      {"OK left frame", 20, 26, 1, false, false}, {"OK right frame", 20, 33, 1, false, false},
      {"Abort first", 20, 44, 1, true, false},    {"Abort shadow", 20, 52, 1, true, false},
      {"past Abort", 20, 53, 1, false, false},    {"row below OK", 21, 28, 1, false, false},
      {"right over OK", 20, 28, 2, true, false},  {"both over OK", 20, 28, 3, false, false},
  };
  for (const Case& c : cases) {
    // Two of the cases delete the file, so it is put back before each one.
    test::WriteFile(sim.Work("BANK.SYX"), "bank");
    sim.input = {};
    sim.input.Press(10, 4).Mouse(c.row, c.column, c.buttons);
    EXPECT_EQ(RunDelete(), c.returned) << c.what;
    EXPECT_EQ(Exists("BANK.SYX"), !c.deleted) << c.what;
  }
  sim.input = {};
  sim.input.Press(10, 4).Key(platform::keys::kEsc).Release(5, 5);
  EXPECT_TRUE(RunDelete());
  EXPECT_TRUE(Exists("BANK.SYX"));
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), MainText()));
  EXPECT_FALSE(sim.input.PointerVisible());
}

TEST_F(DeleteRename, LeavingTheSelectorChangesNothing) {
  sim.input.RightPress(10, 4);
  EXPECT_TRUE(RunDelete());
  sim.input = {};
  sim.input.RightPress(10, 4);
  EXPECT_TRUE(RunRename());
  EXPECT_EQ(test::ReaddirOrder(sim.Work()), std::vector<std::string>{"BANK.SYX"});
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), MainText()));
}

TEST_F(DeleteRename, RenameTakesTheNameAsTyped) {
  sim.input.Press(10, 4).Line("NEW.SX");
  EXPECT_TRUE(RunRename());
  EXPECT_FALSE(Exists("BANK.SYX"));
  EXPECT_EQ(test::ReadFileText(sim.Work("NEW.SX")), "bank");
  // Extensions match without regard to case: NEW.SX turns up under .sx and no longer under .syx.
  EXPECT_TRUE(sim.disk->ListFiles(".syx").empty());
  EXPECT_EQ(sim.disk->ListFiles(".sx").size(), 1u);

  // Screen codes typed become the UTF-8 name; an empty line changes nothing.
  fs::rename(sim.Work("NEW.SX"), sim.Work("BANK.SYX"));
  sim.input = {};
  // Byte 0x82 is é in code page 437 and becomes C3 A9 in UTF-8. The escape ends before the t,
  // which is not a hex digit.
  sim.input.Press(10, 4).Line("\x82t.syx");
  EXPECT_TRUE(RunRename());
  EXPECT_TRUE(Exists("\xc3\xa9t.syx"));
  sim.input = {};
  sim.input.Press(10, 4).Key(platform::keys::kEnter);
  EXPECT_TRUE(RunRename());
  EXPECT_TRUE(Exists("\xc3\xa9t.syx"));
}

TEST_F(DeleteRename, RenameEntryStaysInsideItsField) {
  const std::string typed(45, 'N');
  sim.input.Press(10, 4).Type(typed);
  EXPECT_FALSE(RunRename());
  EXPECT_EQ(test::RowText(sim.screen, 4, 25, 52), "Select file to rename       ");
  EXPECT_EQ(test::RowText(sim.screen, 14, 5, 30), "│ Insert new name        :");
  // The field takes 40 letters, columns 32 to 71. The last five of the 45 typed are dropped, and
  // the second run shows that the file really gets the 40-letter name.
  EXPECT_EQ(test::RowText(sim.screen, 14, 32, 74), std::string(40, 'N') + " │█");
  EXPECT_EQ(test::RowColours(sim.screen, 14, 31, 74), test::Runs("E1*41 01*3"));

  sim.input = {};
  sim.input.Press(10, 4).Line(typed);
  EXPECT_TRUE(RunRename());
  EXPECT_TRUE(Exists(std::string(40, 'N')));
}

TEST_F(DeleteRename, RenameNeverReplacesAnExistingFile) {
  // The whole program starts in its home directory.
  test::WriteFile(sim.Home("BANK.SYX"), "bank");
  test::WriteFile(sim.Home("OTHER.SX"), "other");
  // The whole program is run here so that the failure ends in its error box, which waits for a key
  // and makes Run give false.
  test::ChooseFileItem(sim.input, "Rename");
  sim.input.Press(10, 4).Line("OTHER.SX");
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 12, 30, 50), "Not Expected Error  !");
  // A plain POSIX rename would silently replace OTHER.SX, so both contents are checked, not just
  // the message.
  EXPECT_EQ(test::ReadFileText(sim.Home("BANK.SYX")), "bank");
  EXPECT_EQ(test::ReadFileText(sim.Home("OTHER.SX")), "other");
}

// A file with no write permission is read-only, as DOS's attribute makes it: neither deleted
// nor renamed, whoever runs the program.
TEST_F(DeleteRename, ReadOnlyFileIsRefusedAndKept) {
  test::WriteFile(sim.Home("BANK.SYX"), "bank");
  // On POSIX, deleting or renaming depends on the directory's permissions, not the file's, so the
  // refusal has to come from the program's own look at the write bits.
  fs::permissions(sim.Home("BANK.SYX"), fs::perms::owner_read | fs::perms::group_read);
  for (int fileRow : {9, 10}) {
    SCOPED_TRACE(fileRow == 9 ? "delete" : "rename");
    sim.input = {};
    test::ChooseFileItem(sim.input, fileRow);
    sim.input.Press(10, 4).Release(10, 4);
    if (fileRow == 9) sim.input.Press(20, 28).Release(20, 28);
    if (fileRow == 10) sim.input.Line("NEW.SYX");
    EXPECT_FALSE(sim.Run());
    EXPECT_EQ(test::RowText(sim.screen, 12, 30, 50), "Not Expected Error  !");
    EXPECT_EQ(test::ReadFileText(sim.Home("BANK.SYX")), "bank");
    EXPECT_FALSE(fs::exists(sim.Home("NEW.SYX")));
  }
}

TEST_F(DeleteRename, XorSelectedListsTheExtensionsBeginningWithW) {
  test::Touch(sim.Work(), {"BANK.WPT"});
  // With XOR selected the first cell holds BANK.WPT, so the press on it and then on OK deletes
  // that file and keeps BANK.SYX, which is not listed.
  sim.input.Press(10, 4).Press(20, 27);
  EXPECT_TRUE(sim.RunCommand([](App& app) {
    screens::SelectFormat(app, banks::ContainerFormat::XOR);
    screens::DeleteCommand(app);
  }));
  EXPECT_FALSE(Exists("BANK.WPT"));
  EXPECT_TRUE(Exists("BANK.SYX"));
}

}  // namespace
}  // namespace bw
