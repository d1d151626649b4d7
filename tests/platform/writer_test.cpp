// The terminal writer's output, read back through a terminal emulator, and the colour mapping.
#include "platform/terminal/writer.h"

#include <gtest/gtest.h>

#include <random>

#include "support/vterm_screen.h"
#include "ui/draw.h"
#include "ui/pulldown.h"

namespace bw::platform::terminal {
namespace {

using test::VtermScreen;

// Every code and every colour pair, in a pattern that changes colour often.
void DrawEverything(TextScreen& s) {
  s.SetColours(7, 1);
  s.Clear();
  for (int code = 0; code < 256; ++code) {
    s.SetColours(code % 16, (code / 16) % 8);
    s.Locate(2 + code / 64, 1 + code % 64);
    s.WriteChar(static_cast<uint8_t>(code));
  }
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      s.SetColours(fg, bg);
      s.Locate(8 + bg, 1 + fg * 4);
      s.Write("Ab\xc4\xdb");
    }
  }
}

void Render(ScreenWriter& w, VtermScreen& vt, const TextScreen& s, std::optional<CellPos> pointer = std::nullopt,
            std::optional<CellPos> cursor = std::nullopt) {
  const std::string out = w.Render(s.Shown(), pointer, cursor);
  for (char c : out) {
    const auto b = static_cast<uint8_t>(c);
    ASSERT_TRUE(b >= 0x20 || b == 0x1b) << "control byte " << int(b) << " in the output";
  }
  vt.Feed(out);
}

TEST(ScreenWriter, TerminalShowsPageAfterEachDraw) {
  TextScreen s;
  ScreenWriter w({true, false});
  VtermScreen vt;
  DrawEverything(s);
  Render(w, vt, s);
  EXPECT_EQ(vt.Compare(s.Shown()), "") << vt.Dump();

  s.SavePage();
  ui::DrawPullDown(s, 4, 29, {" one", " two", " three", " four"}, 2, 13);
  ui::MessageBox(s, "Done !", 11, 30, ui::palette::kNoticeBox);
  Render(w, vt, s);
  EXPECT_EQ(vt.Compare(s.Shown()), "") << vt.Dump();

  s.RestorePage();
  Render(w, vt, s);
  EXPECT_EQ(vt.Compare(s.Shown()), "") << vt.Dump();

  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 30; ++i) {
      s.SetColours(static_cast<int>(random() % 16), static_cast<int>(random() % 8));
      s.Locate(static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1);
      s.WriteChar(static_cast<uint8_t>(random() % 256), static_cast<int>(random() % 5) + 1);
    }
    Render(w, vt, s);
    ASSERT_EQ(vt.Compare(s.Shown()), "") << "round " << round << "\n" << vt.Dump();
  }
}

TEST(ScreenWriter, WritesNothingWhenNothingChanged) {
  TextScreen s;
  ScreenWriter w({true, false});
  DrawEverything(s);
  w.Render(s.Shown(), std::nullopt, std::nullopt);
  EXPECT_EQ(w.Render(s.Shown(), std::nullopt, std::nullopt), "");
}

// After a blank page in 7 on 1, each change is sent as the fewest moves and colour changes.
TEST(ScreenWriter, SendsOnlyTheMovesAndColoursAChangeNeeds) {
  struct Case {
    const char* what;
    void (*draw)(TextScreen& s);
    const char* expected;
  };
  const Case cases[] = {
      // The blank screen never needed a foreground, so the first letters set it; a move along the
      // row goes forward (ESC [ n C).
      {"one cursor move per changed run",
       [](TextScreen& s) {
         s.Locate(5, 10);
         s.Write("abc");
         s.Locate(5, 40);
         s.Write("def");
         s.Locate(20, 1);
         s.Write("g");
       },
       "\x1b[5;10H\x1b[37mabc\x1b[27Cdef\x1b[20Hg"},
      {"colours only where they change",
       [](TextScreen& s) {
         s.Locate(3, 1);
         s.SetColours(14, 1);
         s.Write("ab");
         s.SetColours(14, 4);
         s.Write("c");
         s.SetColours(0, 4);
         s.Write("d");
       },
       "\x1b[3H\x1b[93mab\x1b[41mc\x1b[30md"},
  };
  for (const Case& c : cases) {
    TextScreen s;
    ScreenWriter w({true, false});
    s.SetColours(7, 1);
    s.Clear();
    w.Render(s.Shown(), std::nullopt, std::nullopt);
    c.draw(s);
    EXPECT_EQ(w.Render(s.Shown(), std::nullopt, std::nullopt), c.expected) << c.what;
  }
}

// Each shortening sequence, read back through the emulator: the page shows exactly, erased
// blanks in the background the pen had.
TEST(ScreenWriter, BlankAndRepeatedRunsAreErasedOrRepeated) {
  struct Case {
    const char* what;
    int row, column, count, fg, bg;
    uint8_t ch;
    int changedAfter;  // a column changed further along the row, or 0
    const char* expected;
  };
  const Case cases[] = {
      {"blanks to the row's end", 4, 30, 51, 7, 4, ' ', 0, "\x1b[4;30H\x1b[41m\x1b[K"},
      {"blanks with nothing after", 5, 10, 20, 7, 2, ' ', 0, "\x1b[5;10H\x1b[42m\x1b[20X"},
      {"blanks before a change", 6, 10, 20, 7, 3, ' ', 75, "\x1b[6;10H\x1b[46m \x1b[19b"},
      {"an ASCII run", 7, 5, 12, 14, 1, '=', 0, "\x1b[7;5H\x1b[93m=\x1b[11b"},
      {"a box-drawing run", 8, 5, 12, 14, 1, 0xC4, 0, nullptr},
      // libvterm wraps early after a repeat that ends next to the last column.
      {"a run up to the last column but one", 9, 52, 28, 14, 1, 'x', 80, "\x1b[9;52H\x1b[93mx\x1b[27b\x1b[9;80H"},
  };
  for (const Case& c : cases) {
    TextScreen s;
    ScreenWriter w({true, false});
    VtermScreen vt;
    s.SetColours(7, 1);
    s.Clear();
    Render(w, vt, s);
    s.SetColours(c.fg, c.bg);
    s.Locate(c.row, c.column);
    s.WriteChar(c.ch, c.count);
    if (c.changedAfter) {
      s.SetColours(15, 1);
      s.Locate(c.row, c.changedAfter);
      s.Write("z");
    }
    const std::string out = w.Render(s.Shown(), std::nullopt, std::nullopt);
    vt.Feed(out);
    EXPECT_EQ(vt.Compare(s.Shown()), "") << c.what << "\n" << vt.Dump();
    if (c.expected) {
      EXPECT_EQ(out.substr(0, std::string(c.expected).size()), c.expected) << c.what;
    } else {
      EXPECT_EQ(out.find('b'), std::string::npos) << c.what << ": " << out;
    }
  }
}

// Long runs of blanks and glyphs in random colours, so that erases and repeats meet pointer,
// cursor and colour changes.
TEST(ScreenWriter, LongRunsStayExactThroughManyUpdates) {
  TextScreen s;
  ScreenWriter w({true, false});
  VtermScreen vt;
  std::mt19937 random(11);
  const uint8_t glyphs[] = {' ', ' ', '-', 'x', 0xC4, 0xDB, 0xFF};
  for (int round = 0; round < 60; ++round) {
    for (int i = 0; i < 8; ++i) {
      s.SetColours(static_cast<int>(random() % 16), static_cast<int>(random() % 8));
      s.Locate(static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1);
      s.WriteChar(glyphs[random() % sizeof glyphs], static_cast<int>(random() % 60) + 1);
    }
    std::optional<CellPos> pointer, cursor;
    if (round % 3 == 0) pointer = CellPos{static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1};
    if (round % 4 == 0) cursor = CellPos{static_cast<int>(random() % 25) + 1, static_cast<int>(random() % 80) + 1};
    if (round % 10 == 9) w.Invalidate();
    Render(w, vt, s, pointer, cursor);
    ASSERT_EQ(vt.Compare(s.Shown(), false, pointer ? pointer->row : 0, pointer ? pointer->column : 0), "")
        << "round " << round << "\n" << vt.Dump();
    if (cursor) {
      ASSERT_EQ(vt.CursorRow(), cursor->row);
      ASSERT_EQ(vt.CursorColumn(), cursor->column);
    }
  }
}

// A fresh start clears once, in the background most blanks have, and writes only the rest.
TEST(ScreenWriter, FirstFrameClearsInTheCommonBackground) {
  TextScreen s;
  ScreenWriter w({true, false});
  VtermScreen vt;
  s.SetColours(7, 1);
  s.Clear();
  // A code that shows as a blank too (255) is not written over the cleared screen.
  s.Locate(3, 1);
  s.WriteChar(255, 160);
  s.SetColours(0, 7);
  s.Locate(1, 1);
  s.Write(std::string(80, ' '));
  s.Locate(1, 3);
  s.Write("File");
  const std::string out = w.Render(s.Shown(), std::nullopt, std::nullopt);
  vt.Feed(out);
  EXPECT_EQ(vt.Compare(s.Shown()), "") << vt.Dump();
  EXPECT_EQ(out.substr(0, 13), "\x1b[0m\x1b[44m\x1b[2J");
  EXPECT_EQ(out.find("\x1b[2J", 13), std::string::npos);
  EXPECT_LT(out.size(), 60u) << out;
}

TEST(ScreenWriter, ShortUnchangedGapIsRewrittenInsteadOfAMove) {
  TextScreen s;
  ScreenWriter w({true, false});
  s.SetColours(7, 1);
  s.Clear();
  w.Render(s.Shown(), std::nullopt, std::nullopt);
  s.Locate(4, 10);
  s.Write("a");
  s.Locate(4, 12);
  s.Write("b");
  EXPECT_EQ(w.Render(s.Shown(), std::nullopt, std::nullopt), "\x1b[4;10H\x1b[37ma b");
}

// A blank shows no foreground and a full block no background: neither changes the pen for
// it, except under the text cursor, where a terminal may draw the cursor in the cell's colours.
TEST(ScreenWriter, ColoursAGlyphDoesNotShowAreNotSent) {
  TextScreen s;
  ScreenWriter w({true, false});
  s.SetColours(7, 1);
  s.Clear();
  s.Locate(2, 1);
  s.Write("a");
  w.Render(s.Shown(), std::nullopt, std::nullopt);
  s.Locate(2, 2);
  s.SetColours(0, 1);
  s.Write(" ");
  s.SetColours(4, 0);
  s.Write("\xdb");
  s.SetColours(4, 3);
  s.Write("b");
  // The blank's new foreground and the block's new background are invisible: the blank is not
  // even a change.
  EXPECT_EQ(w.Render(s.Shown(), std::nullopt, std::nullopt), "\x1b[C\x1b[31m\u2588\x1b[46mb");
  s.Locate(2, 5);
  s.SetColours(0, 3);
  s.Write(" ");
  VtermScreen vt;
  ScreenWriter exact({true, false});
  vt.Feed(exact.Render(s.Shown(), std::nullopt, CellPos{2, 5}));
  EXPECT_EQ(vt.Compare(s.Shown()), "");
  EXPECT_EQ(vt.At(2, 5).fgIndex, 0);
  // The cursor moving onto a blank written in another foreground rewrites it exactly.
  EXPECT_EQ(w.Render(s.Shown(), std::nullopt, CellPos{2, 2}), "\x1b[2;2H\x1b[30;44m \x1b[2C\x1b[46m \x1b[2;2H\x1b[?25h");
}

TEST(ScreenWriter, PointerIsAnInvertedCellAndLeavesNoTrace) {
  TextScreen s;
  ScreenWriter w({true, false});
  VtermScreen vt;
  s.SetColours(7, 1);
  s.Clear();
  s.Locate(5, 5);
  s.Write("X");
  Render(w, vt, s, CellPos{5, 5});
  EXPECT_EQ(vt.Compare(s.Shown(), false, 5, 5), "");
  const auto cell = vt.At(5, 5);
  EXPECT_EQ(cell.ch, U'X');
  EXPECT_EQ(cell.fgIndex, 0);  // light grey on blue becomes black on brown
  EXPECT_EQ(cell.bgIndex, 3);
  Render(w, vt, s, CellPos{6, 7});
  Render(w, vt, s);
  EXPECT_EQ(vt.Compare(s.Shown()), "");
}

TEST(ScreenWriter, CursorShownOnlyWhenAsked) {
  TextScreen s;
  ScreenWriter w({true, false});
  VtermScreen vt;
  Render(w, vt, s);
  EXPECT_FALSE(vt.CursorVisible());
  Render(w, vt, s, std::nullopt, CellPos{12, 34});
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorRow(), 12);
  EXPECT_EQ(vt.CursorColumn(), 34);
  Render(w, vt, s);
  EXPECT_FALSE(vt.CursorVisible());
}

TEST(ScreenWriter, InvalidateRepaintsEveryCell) {
  TextScreen s;
  ScreenWriter w({true, false});
  DrawEverything(s);
  w.Render(s.Shown(), std::nullopt, std::nullopt);
  w.Invalidate();
  VtermScreen vt;
  Render(w, vt, s);
  EXPECT_EQ(vt.Compare(s.Shown()), "");
}

TEST(ScreenWriter, TrueColourSendsTheVgaValues) {
  TextScreen s;
  ScreenWriter w({true, true});
  VtermScreen vt;
  DrawEverything(s);
  Render(w, vt, s);
  EXPECT_EQ(vt.Compare(s.Shown(), true), "") << vt.Dump();
}

TEST(ScreenWriter, AsciiStandInsWithoutUtf8) {
  TextScreen s;
  ScreenWriter w({false, false});
  s.Write("\xd5\xcd\xb8\xb3\xfb\xdb\xff" "A");
  const std::string out = w.Render(s.Shown(), std::nullopt, std::nullopt);
  for (char c : out) EXPECT_LT(static_cast<uint8_t>(c), 0x80);
  EXPECT_NE(out.find("+-+|v# A"), std::string::npos) << out;
}

struct ColourCase {
  int dos;
  const char* fg;
  const char* bg;
  const char* fgTrue;
};

TEST(ColourMapping, RedAndBlueSwap) {
  const ColourCase cases[] = {
      {0, "30", "40", "38;2;0;0;0"},         {1, "34", "44", "38;2;0;0;170"},
      {2, "32", "42", "38;2;0;170;0"},       {3, "36", "46", "38;2;0;170;170"},
      {4, "31", "41", "38;2;170;0;0"},       {5, "35", "45", "38;2;170;0;170"},
      {6, "33", "43", "38;2;170;85;0"},      {7, "37", "47", "38;2;170;170;170"},
      {8, "90", "40", "38;2;85;85;85"},      {9, "94", "44", "38;2;85;85;255"},
      {12, "91", "41", "38;2;255;85;85"},    {14, "93", "43", "38;2;255;255;85"},
      {15, "97", "47", "38;2;255;255;255"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SgrForeground(c.dos, false), c.fg) << c.dos;
    EXPECT_EQ(SgrBackground(c.dos & 7, false), c.bg) << c.dos;
    EXPECT_EQ(SgrForeground(c.dos, true), c.fgTrue) << c.dos;
  }
  EXPECT_EQ(SgrBackground(6, true), "48;2;170;85;0");
}

TEST(ColourMapping, PointerCellAsTheMouseDriverDrawsIt) {
  EXPECT_EQ(PointerCell(Cell{'A', 7, 1}), (Cell{'A', 0, 6}));
  EXPECT_EQ(PointerCell(Cell{'A', 14, 1}), (Cell{'A', 1, 6}));
  EXPECT_EQ(PointerCell(Cell{'A', 0, 7}), (Cell{'A', 7, 0}));
}

}  // namespace
}  // namespace bw::platform::terminal
