// The notes viewer: header, paging keys and their letter twins, the line counter, and restart.
#include <gtest/gtest.h>

#include "support/screen_expect.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using platform::keys::kDown;
using platform::keys::kEnd;
using platform::keys::kEnter;
using platform::keys::kEsc;
using platform::keys::kF1;
using platform::keys::kHome;
using platform::keys::kPgDn;
using platform::keys::kPgUp;
using platform::keys::kUp;
using test::MainColourSpecs;
using test::MainText;
using test::Over;
using test::RowText;
using test::RunRows;
using test::SimApp;

std::string NoteLine(int k) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Note line %03d", k);
  return buf;
}

// Numbering starts at 1 and the last line gets its line end too, so a count of 10 means exactly
// ten ended lines; 0 gives an empty string.
std::string NotesOf(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) text += NoteLine(k) + "\r\n";
  return text;
}

// A program whose notes file holds the text, with the viewer opened from the Note hot area.
struct Viewer {
  // The file is written and the press queued before anything runs. Tests append their own keys
  // after construction and only then call Run, so those keys reach the viewer that the press
  // opens.
  explicit Viewer(const std::string& notes) {
    test::WriteFile(sim.Home("bkwrt24b.txt"), notes);
    sim.input.Press(1, 67);
  }
  SimApp sim;
};

// Brings a line to the 80 columns RowText returns for a whole row, so that the comparison also
// proves the rest of the row is blank. Text longer than 80 would be cut.
std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

// Rows 5 to 20 show lines top.. of a file of count lines, and the counter shows top.
void ExpectPage(const SimApp& sim, int top, int count) {
  for (int i = 0; i < 16 && top + i <= count; ++i)
    EXPECT_EQ(RowText(sim.screen, 5 + i), Padded(NoteLine(top + i))) << "row " << 5 + i;
  char counter[16];
  // Without a full page from top onwards the expected counter is 1, which is the case for a file
  // of 10 lines. For top 85 of 100, 85 + 15 just reaches 100, so the counter must read 85,
  // right-aligned in four columns.
  std::snprintf(counter, sizeof counter, "%4d", top + 15 <= count ? top : 1);
  EXPECT_EQ(RowText(sim.screen, 3, 69, 72), counter);
}

TEST(NotesViewer, TenLineFileAsAWholeScreen) {
  Viewer v(NotesOf(10));
  EXPECT_FALSE(v.sim.Run());
  // The entries replace rows 3 to 22 of the main screen: the notes fill rows 5 to 14, the frame
  // sides on rows 15 to 20 are what the viewer leaves standing, and row 21 is blank.
  const std::vector<std::string> rows = {
      "│ BKWRT24B.TXT           [ESC: Exit , PgDn, PgUp, Home, End, ↑↓]       1 : 10  │",
      "└──────────────────────────────────────────────────────────────────────────────┘",
      "Note line 001                                                                   ",
      "Note line 002                                                                   ",
      "Note line 003                                                                   ",
      "Note line 004                                                                   ",
      "Note line 005                                                                   ",
      "Note line 006                                                                   ",
      "Note line 007                                                                   ",
      "Note line 008                                                                   ",
      "Note line 009                                                                   ",
      "Note line 010                                                                   ",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "                                                                                ",
      "┌──────────────────────────────────────────────────────────────────────────────┐",
  };
  EXPECT_TRUE(test::ScreenIs(test::TextRows(v.sim.screen), Over(MainText(), 3, rows)));
  // Only row 3 differs in colour from the main screen. Each run is a colour and a number of
  // columns, and a row's runs must add up to 80: 24 + 40 + 16.
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(v.sim.screen),
                             RunRows(Over(MainColourSpecs(), 3, {"71*24 E1*40 71*16"}))));
  EXPECT_FALSE(v.sim.input.PointerVisible());
}

struct PagingCase {
  const char* name;
  std::vector<std::vector<uint8_t>> keys;  // one entry per key: {code} or {0, scan}
  int top;
};

class HundredLines : public testing::TestWithParam<PagingCase> {};

TEST_P(HundredLines, KeysMoveThePage) {
  Viewer v(NotesOf(100));
  for (const auto& key : GetParam().keys) {
    // The entry's length tells the two kinds of key apart: a pair goes in as an extended key by
    // its scan code, a single byte as a plain character.
    if (key.size() == 2) {
      v.sim.input.Extended(key[1]);
    } else {
      v.sim.input.Key(key[0]);
    }
  }
  EXPECT_FALSE(v.sim.Run());
  ExpectPage(v.sim, GetParam().top, 100);
}

std::vector<uint8_t> X(uint8_t scan) { return {0, scan}; }
std::vector<uint8_t> K(char c) { return {static_cast<uint8_t>(c)}; }

// A page is 16 lines, so PgDn goes from 1 to 17, and PgDn then Up gives 16. The last top line of
// 100 is 100 - 15 = 85: six PgDn would reach 1 + 6 * 16 = 97 but stop at 85, and PgUp from there
// gives 69. Moves beyond the start stay at 1. In OtherKeys only Down has an effect, hence 2.
INSTANTIATE_TEST_SUITE_P(
    Paging, HundredLines,
    testing::Values(PagingCase{"Start", {}, 1}, PagingCase{"PgDn", {X(kPgDn)}, 17},
                    PagingCase{"Enter", {K(kEnter)}, 17}, PagingCase{"End", {X(kEnd)}, 85},
                    PagingCase{"EndPgDn", {X(kEnd), X(kPgDn)}, 85}, PagingCase{"EndPgUp", {X(kEnd), X(kPgUp)}, 69},
                    PagingCase{"EndHome", {X(kEnd), X(kHome)}, 1}, PagingCase{"Down", {X(kDown)}, 2},
                    PagingCase{"UpAtStart", {X(kUp)}, 1}, PagingCase{"PgUpAtStart", {X(kPgUp)}, 1},
                    PagingCase{"SixPgDn", {X(kPgDn), X(kPgDn), X(kPgDn), X(kPgDn), X(kPgDn), X(kPgDn)}, 85},
                    PagingCase{"PgDnUp", {X(kPgDn), X(kUp)}, 16}, PagingCase{"F1KeepsThePage", {X(kPgDn), X(kF1)}, 17},
                    PagingCase{"OtherKeys", {K('x'), X(kDown), K(' '), X(77)}, 2},
                    // The plain letters carry the scan codes' values and act alike.
                    PagingCase{"LetterQ", {K('Q')}, 17}, PagingCase{"LetterO", {K('O')}, 85},
                    PagingCase{"LetterOI", {K('O'), K('I')}, 69}, PagingCase{"LetterOG", {K('O'), K('G')}, 1},
                    PagingCase{"LetterP", {K('P')}, 2}, PagingCase{"LetterQH", {K('Q'), K('H')}, 16},
                    PagingCase{"Semicolon", {K('Q'), K(';')}, 17}, PagingCase{"LowerCaseIsNothing", {K('q')}, 1}),
    [](const testing::TestParamInfo<PagingCase>& p) { return std::string(p.param.name); });

TEST(NotesViewer, ShortFileStaysOnItsOnePage) {
  for (uint8_t scan : {kPgDn, kDown, kEnd}) {
    Viewer v(NotesOf(10));
    v.sim.input.Extended(scan);
    EXPECT_FALSE(v.sim.Run());
    ExpectPage(v.sim, 1, 10);
    // Row 15 is the first one below the ten notes and must still be the main screen's; the
    // expected rows are indexed from 0, hence 14.
    EXPECT_EQ(RowText(v.sim.screen, 15), MainText()[14]);
  }
}

TEST(NotesViewer, EmptyFileDrawsNoLineAndNoCounter) {
  Viewer v("");
  EXPECT_FALSE(v.sim.Run());
  EXPECT_EQ(RowText(v.sim.screen, 3, 69, 80), "     : 0   │");
  // The row text above shows these four cells as spaces although they hold code 255, so the cells
  // themselves have to be compared.
  for (int c = 69; c <= 72; ++c) EXPECT_EQ(v.sim.screen.At(3, c).ch, 255) << c;
  for (int r = 5; r <= 21; ++r) EXPECT_EQ(RowText(v.sim.screen, r), MainText()[static_cast<size_t>(r - 1)]) << r;
}

TEST(NotesViewer, LineCountOrOutInTheHeader) {
  struct Case {
    int lines;
    const char* shown;  // row 3, columns 74 to 80
  };
  // The values stand on both sides of the limit: 159 lines are still counted, while from 160 on
  // the header says Out. Lines past 160 are dropped, so End on 1000 lines shows 145 to 160, the
  // same page as for 160 lines.
  for (const Case& c : {Case{159, ": 159 │"}, Case{160, ": Out │"}, Case{161, ": Out │"}, Case{1000, ": Out │"}}) {
    SCOPED_TRACE(c.lines);
    Viewer v(NotesOf(c.lines));
    v.sim.input.Extended(kEnd);
    EXPECT_FALSE(v.sim.Run());
    EXPECT_EQ(RowText(v.sim.screen, 3, 74, 80), c.shown);
    const int kept = std::min(c.lines, 160);
    ExpectPage(v.sim, kept - 15, kept);
  }
}

// A line of exactly 80 characters must not spill into an extra blank row, and a last line without
// a line end still counts. The total of 3 confirms that the cut remainder of the first line does
// not become a line of its own.
TEST(NotesViewer, LongLinesAreCutAndLinesOfEightyFillTheRow) {
  const std::string eighty(80, 'e');
  Viewer v(std::string(100, 'L') + "\r\n" + eighty + "\r\nlast line without an end");
  EXPECT_FALSE(v.sim.Run());
  EXPECT_EQ(RowText(v.sim.screen, 5), std::string(80, 'L'));
  EXPECT_EQ(RowText(v.sim.screen, 6), eighty);
  EXPECT_EQ(RowText(v.sim.screen, 7), Padded("last line without an end"));
  EXPECT_EQ(RowText(v.sim.screen, 3, 74, 78), ": 3  ");
}

TEST(NotesViewer, EscRestartsWithTheMainScreenAndSyxSelected) {
  SimApp sim;
  test::WriteFile(sim.Home("bkwrt24b.txt"), NotesOf(20));
  // Select .BLK first, then open the notes, leave them and open Select again.
  sim.input.Press(1, 13).Press(5, 14).Release(5, 14);
  sim.input.Press(1, 67).Release(1, 67).Extended(kPgDn).Key(kEsc);
  sim.input.Release(10, 10).Press(1, 13);
  int configReads = 0;
  // The hook serves as a counter here: it returns false each time, so no operation fails. One open
  // of config.cfg belongs to the first start and one to the restart after Esc.
  sim.files.failHook = [&](platform::Files::Op op, const std::string& path) {
    configReads += op == platform::Files::Op::Open && path == "config.cfg";
    return false;
  };
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(configReads, 2);
  // The single mark must be back on row 4, although .BLK on row 5 was chosen before the notes were
  // opened. This shows that Esc starts the program afresh instead of merely redrawing the screen.
  EXPECT_EQ(test::CountCode(sim.screen, 251), 1);
  EXPECT_EQ(sim.screen.At(4, 14).ch, 251);
  EXPECT_EQ(RowText(sim.screen, 3, 1, 13), "│           │");
}

TEST(NotesViewer, EscShowsTheMainScreenAgain) {
  Viewer v(NotesOf(20));
  // Paging first makes sure that Esc also works away from the first page, and that nothing of the
  // scrolled text is left on the screen.
  v.sim.input.Extended(kPgDn).Key(kEsc).Release(10, 10);
  EXPECT_FALSE(v.sim.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(v.sim.screen), MainText()));
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(v.sim.screen), RunRows(MainColourSpecs())));
  EXPECT_TRUE(v.sim.input.PointerVisible());
}

}  // namespace
}  // namespace bw
