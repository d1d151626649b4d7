// The file selector on the simulated screen: the grid cell by cell, names in cells, hit rules.
#include <gtest/gtest.h>

#include "screens/commands.h"
#include "platform/cp437.h"
#include "ui/grid_pager.h"
#include "support/screen_expect.h"
#include "support/tree.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using test::MainColourSpecs;
using test::MainText;
using test::Over;
using test::Rep;
using test::RunRows;
using test::SimApp;

// An empty chosen has two meanings that returned tells apart: true means the selector was left
// without a choice, false means it was still waiting when the scripted input ran out.
struct Outcome {
  bool returned = false;
  std::string chosen;
};

Outcome RunSelector(SimApp& sim, const std::string& filter = ".syx") {
  Outcome o;
  // The assignment runs only if FileSelector returns, so a selector that is still waiting leaves
  // chosen empty.
  o.returned = sim.RunCommand([&](App& app) { o.chosen = screens::FileSelector(app, filter); });
  return o;
}

// Counts bytes, not characters, which is why it suits plain ASCII only. A text longer than width
// is cut as well as a short one filled up, so an 80 byte path gives its first 72 bytes.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// The dialog's rows 7 to 21 over the main screen, with the path (plain ASCII) in its field.
std::vector<std::string> EmptySelectorText(const std::string& path) {
  std::string top, cells, bottom;
  for (int b = 0; b < 5; ++b) {
    // A cell, its edge and the gap take 12 + 1 + 2 = 15 columns, so the five blocks start at
    // columns 4, 19, 34, 49 and 64. The last block has no gap, which keeps the whole row at 80
    // columns.
    top += Rep("_", 12) + "▄" + (b < 4 ? "  " : "");
    cells += Rep("_", 12) + " " + (b < 4 ? "  " : "");
    bottom += Rep("▀", 12) + (b < 4 ? "   " : "");
  }
  std::vector<std::string> rows = {
      "│" + Rep(" ", 78) + "│",
      "│  " + Padded(path, 72) + "▄   │",
      "│   " + Rep("▀", 72) + "   │",
      "│  " + top + "   │",
  };
  // Row 10 was added above as top because its edge is a half block; the other nine of the ten cell
  // rows show a blank there.
  for (int r = 11; r <= 19; ++r) rows.push_back("│  " + cells + "   │");
  rows.push_back("│   " + bottom + "   │");
  rows.push_back("│" + Rep(" ", 78) + "│");
  return Over(MainText(), 7, rows);
}

// Each entry is a run of one attribute, with its length after the star, and the runs of a row must
// add up to 80. The row top has 3 cells at the left, 4 * 15 for four blocks with their gaps and 17
// for the last block and the right side.
std::vector<std::string> EmptySelectorColours() {
  std::string top = "71*2 04", cells = "71*2 04";
  for (int b = 0; b < 4; ++b) {
    top += " 07*12 04*3";
    cells += " 07*12 00 04*2";
  }
  top += " 07*12 04 04 00 71*2";
  cells += " 07*12 00 04 00 71*2";
  std::vector<std::string> rows = {"71*2 04*75 71*3", "71*2 04 07*72 04 04 00 71*2", "71*2 04*75 00 71*2", top};
  for (int r = 11; r <= 19; ++r) rows.push_back(cells);
  rows.push_back("71*2 04*75 00 71*2");
  rows.push_back("71*3 00*75 71*2");
  return RunRows(Over(MainColourSpecs(), 7, rows));
}

TEST(FileSelector, EmptyDialogIsDrawnCellExactAndWaits) {
  SimApp sim;
  // The name lacks only the last letter of the filter, so the directory holds a file and the grid
  // must still come out empty.
  test::Touch(sim.Work(), {"ONLY.SX"});
  const Outcome o = RunSelector(sim);
  EXPECT_FALSE(o.returned);  // no matching file: only the right button or ESC leave
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), EmptySelectorText(fs::current_path().string())));
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(sim.screen), EmptySelectorColours()));
  EXPECT_TRUE(sim.input.PointerVisible());
  // Blanks of the body and field are code 255; the shadow column and row are code 32.
  EXPECT_EQ(sim.screen.At(7, 3).ch, 255);
  // Column 75 is the last of the 72 in the path field; the next one holds its edge.
  EXPECT_EQ(sim.screen.At(8, 75).ch, 255);
  EXPECT_EQ(sim.screen.At(12, 16).ch, 255);
  EXPECT_EQ(sim.screen.At(12, 78).ch, 32);
  EXPECT_EQ(sim.screen.At(21, 4).ch, 32);
}

TEST(FileSelector, NamesFillTheCellsColumnByColumn) {
  SimApp sim;
  test::Touch(sim.Work(), {"A.SYX", "B.SYX", "C.SYX"});
  const auto names = sim.disk->ListFiles(".syx");
  RunSelector(sim);
  // Three names stay in the first block, on rows 10 to 12. Each has 5 characters, so 7 underscores
  // fill it to 12, and the character after them is the edge: a half block on the first row, a
  // blank below.
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(test::RowText(sim.screen, 9 + k, 4, 16), names[k - 1].name + Rep("_", 7) + (k == 1 ? "▄" : " "));
  EXPECT_EQ(test::RowColours(sim.screen, 10, 4, 15), test::Runs("07*12"));
  EXPECT_EQ(test::RowText(sim.screen, 13, 4, 15), Rep("_", 12));
}

// Twelve files of twelve-character names: cells 1 to 10 in the first block, 11 and 12 in the next.
class Hits : public testing::Test {
 protected:
  // The names are sorted as the selector shows them, so names[k] is the text of cell k + 1. Four
  // digits in each number make that order the same as the order of creation.
  Hits() {
    for (int i = 0; i < 12; ++i) test::Touch(sim.Work(), {"BANK" + std::to_string(1000 + i) + ".SYX"});
    auto listed = sim.disk->ListFiles(".syx");
    ui::SortNames(listed);
    for (const auto& n : listed) names.push_back(n.name);
  }
  SimApp sim;
  std::vector<std::string> names;
};

// Cell n stands in block (n - 1) / 10 on row 10 + (n - 1) % 10. Index 10 is cell 11, so it starts
// the second block at row 10, column 19, and row 12 there is the first empty cell.
TEST_F(Hits, FullNamesFillTheirCells) {
  RunSelector(sim);
  EXPECT_EQ(test::RowText(sim.screen, 10, 4, 15), names[0]);
  EXPECT_EQ(test::RowText(sim.screen, 19, 4, 15), names[9]);
  EXPECT_EQ(test::RowText(sim.screen, 10, 19, 30), names[10]);
  EXPECT_EQ(test::RowText(sim.screen, 11, 19, 30), names[11]);
  EXPECT_EQ(test::RowText(sim.screen, 12, 19, 30), Rep("_", 12));
}

TEST_F(Hits, LeftPressOnANamedCellChoosesIt) {
  struct Case {
    int row, column;
    size_t index;
  };
  // Columns 4 and 15 are the two ends of a cell in block 0, 19 and 30 those in block 1; both ends
  // must count as a hit.
  for (const Case& c : {Case{10, 4, 0}, Case{10, 15, 0}, Case{19, 9, 9}, Case{10, 19, 10}, Case{11, 30, 11}}) {
    SimApp& s = sim;
    s.input.Press(c.row, c.column).Press(11, 19);
    const Outcome o = RunSelector(s);
    EXPECT_TRUE(o.returned);
    EXPECT_EQ(o.chosen, names[c.index]) << c.row << "," << c.column;
    EXPECT_FALSE(s.input.PointerVisible());
    EXPECT_FALSE(s.input.Exhausted());  // it acted on the press, without waiting for more
    // Drops the press that was left unread, which the next case would otherwise take as its first
    // event.
    s.input = {};
  }
}

// Every inert event is followed by a press on the cell of names[11]. Getting that name proves that
// the first event neither chose another file nor closed the selector, which would have given an
// empty name.
TEST_F(Hits, InertPlacesAndButtonsLeaveTheSelectorWaiting) {
  struct Case {
    const char* what;
    int row, column, buttons;
  };
  const Case cases[] = {
      {"raised edge of block 0", 10, 16, 1}, {"gap before block 1", 10, 18, 1}, {"empty cell 13", 12, 19, 1},
      {"empty cell 50", 19, 64, 1},          {"row 20", 20, 10, 1},             {"path field", 8, 10, 1},
      {"row 7", 7, 40, 1},                   {"shadow", 12, 78, 1},             {"outside", 3, 3, 1},
      {"both buttons", 10, 4, 3},            {"middle button", 10, 4, 4},       {"released", 10, 4, 0},
  };
  for (const Case& c : cases) {
    sim.input = {};
    sim.input.Mouse(c.row, c.column, c.buttons).Press(11, 19);
    EXPECT_EQ(RunSelector(sim).chosen, names[11]) << c.what;
  }
}

// A press on the first cell follows each way of leaving, so an ignored right button or ESC would
// show up as names[0] instead of an empty choice. The right button works over a name as well as
// below the dialog, at row 22.
TEST_F(Hits, RightButtonAndEscLeaveWithoutAChoiceAndOtherKeysAreDropped) {
  sim.input.RightPress(10, 4).Press(10, 4);
  Outcome o = RunSelector(sim);
  EXPECT_TRUE(o.returned);
  EXPECT_EQ(o.chosen, "");

  sim.input = {};
  sim.input.RightPress(22, 70).Press(10, 4);
  EXPECT_EQ(RunSelector(sim).chosen, "");

  sim.input = {};
  sim.input.Key(platform::keys::kEsc).Mouse(5, 5, 0).Press(10, 4);
  o = RunSelector(sim);
  EXPECT_TRUE(o.returned);
  EXPECT_EQ(o.chosen, "");
  EXPECT_FALSE(sim.input.PointerVisible());

  sim.input = {};
  // Enter is among the dropped keys: it does not choose a file. Only the closing press on the
  // twelfth cell gives a name.
  sim.input.Key('a').Mouse(5, 5, 0).Extended(platform::keys::kF1).Mouse(5, 5, 0).Key(platform::keys::kEnter);
  sim.input.Mouse(5, 5, 0).Press(11, 19);
  EXPECT_EQ(RunSelector(sim).chosen, names[11]);
}

TEST(FileSelector, FiftyNamesFillEveryCellAndTheRestAreOnTheNextPage) {
  SimApp sim;
  // Three digits in every name keep the sorted order numeric. Index 49, B149.SYX, is then the last
  // of the 50 cells, and B150 to B154 need the second page.
  for (int i = 0; i < 55; ++i) test::Touch(sim.Work(), {"B" + std::to_string(100 + i) + ".SYX"});
  sim.input.Press(19, 75);
  EXPECT_EQ(RunSelector(sim).chosen, "B149.SYX");
  EXPECT_EQ(test::RowText(sim.screen, 19, 64, 75), "B149.SYX____");
  EXPECT_EQ(test::RowText(sim.screen, 7, 70, 76), "◄ 1/2 ►");
}

TEST(FileSelector, ShowsTwelveScreenCodesAndGivesTheFullName) {
  SimApp sim;
  test::Touch(sim.Work(), {"A_LONG_NAME_OF_20.SYX"});
  sim.input.Press(10, 4);
  EXPECT_EQ(RunSelector(sim).chosen, "A_LONG_NAME_OF_20.SYX");
  EXPECT_EQ(test::RowText(sim.screen, 10, 4, 16), "A_LONG_NAME_▄");

  // With the first file gone, the new name takes cell 1 and the same press reaches it.
  fs::remove(sim.Work("A_LONG_NAME_OF_20.SYX"));
  test::Touch(sim.Work(), {"\x1b[31m\xc3\xa9.syx"});
  sim.input = {};
  sim.input.Press(10, 4);
  EXPECT_EQ(RunSelector(sim).chosen, "\x1b[31m\xc3\xa9.syx");
  EXPECT_EQ(sim.screen.At(10, 4).ch, '?');
  EXPECT_EQ(sim.screen.At(10, 9).ch, 130);  // é
  EXPECT_EQ(test::RowText(sim.screen, 10, 4, 15), "?[31mé.syx__");
}

TEST(FileSelector, PathLineIsConvertedAndCutToItsField) {
  SimApp sim;
  fs::path deep = sim.Work();
  // Each level adds 18 characters and a slash, so six levels make 114, more than the 72 of the
  // field wherever the work directory lies.
  for (int i = 0; i < 6; ++i) deep /= "d\xc3\xa9pt_" + std::to_string(i) + "_of_the_tree";
  fs::create_directories(deep);
  test::InDirectory in(deep);
  test::Touch(deep, {"X.SYX"});
  RunSelector(sim);
  const std::string shown = platform::Utf8ToCp437(deep.string(), 72);
  ASSERT_EQ(shown.size(), 72u);
  // The cast matters where char is signed: the code 130 of é would otherwise compare as a negative
  // number.
  for (int c = 0; c < 72; ++c) EXPECT_EQ(sim.screen.At(8, 4 + c).ch, static_cast<uint8_t>(shown[c])) << c;
  EXPECT_EQ(sim.screen.At(8, 76).ch, 220);
  EXPECT_EQ(test::RowText(sim.screen, 10, 4, 8), "X.SYX");
}

TEST(FileSelector, ListingFailureEndsInErrorRecovery) {
  SimApp sim;
  // Only the listing fails, so the program gets through the menu and breaks inside the selector,
  // before the grid is drawn.
  sim.disk->failHook = [](std::string_view op) { return op == "list"; };
  test::ChooseFileItem(sim.input, "Delete");
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 12, 30, 50), "Not Expected Error  !");
  EXPECT_EQ(test::RowText(sim.screen, 10, 4, 15), "            ");  // nothing of the grid was drawn
}

}  // namespace
}  // namespace bw
