// Framed screens and message boxes: where every cell goes and in which colours.
#include <gtest/gtest.h>

#include "support/screen_dump.h"
#include "ui/draw.h"

namespace bw {
namespace {

using platform::TextScreen;
using test::RowColours;
using test::RowText;

// A screen filled with dots in 7 on 2, so untouched cells are easy to tell.
TextScreen Dotted() {
  TextScreen s;
  s.SetColours(7, 2);
  s.Clear();
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    s.Locate(r, 1);
    // The last row gets 79 dots, not 80, so the page's final cell is never written and the cursor
    // does not run past the end of the page.
    s.Write(std::string(r == TextScreen::kRows ? 79 : 80, '.'));
  }
  return s;
}

// The box is the text plus a filler cell and a frame cell on either side: one character at column
// 10 gives columns 10 to 14, on rows 5 to 7. The shadow lies one cell right and one down, on
// column 15 from row 6 and on row 8 from column 11.
TEST(MessageBox, OneCharacterTextGivesAFiveByThreeBoxAndItsShadow) {
  TextScreen s = Dotted();
  ui::MessageBox(s, "X", 5, 10, ui::palette::kNoticeBox);
  EXPECT_EQ(RowText(s, 4, 9, 16), "........");
  EXPECT_EQ(RowText(s, 5, 9, 16), ".┌───┐..");
  EXPECT_EQ(RowText(s, 6, 9, 16), ".│ X │█.");
  EXPECT_EQ(RowText(s, 7, 9, 16), ".└───┘█.");
  EXPECT_EQ(RowText(s, 8, 9, 16), "..█████.");
  EXPECT_EQ(RowText(s, 9, 9, 16), "........");
  // A cell is two hex digits, text colour then background: 72 is an untouched dot, 03 the frame,
  // filler and shadow, E3 the text itself.
  EXPECT_EQ(RowColours(s, 5, 9, 16), "72030303030372" "72");
  EXPECT_EQ(RowColours(s, 6, 9, 16), "72" "0303E30303" "03" "72");
  EXPECT_EQ(RowColours(s, 7, 9, 16), "72030303030303" "72");
  EXPECT_EQ(RowColours(s, 8, 9, 16), "7272" "0303030303" "72");
  // The filler beside the text is code 255, the shadow code 219.
  EXPECT_EQ(s.At(6, 11).ch, 255);
  EXPECT_EQ(s.At(6, 13).ch, 255);
  EXPECT_EQ(s.At(8, 15).ch, 219);
  EXPECT_EQ(s.CursorRow(), 9);
  EXPECT_EQ(s.CursorColumn(), 1);
}

// The 21 characters start two columns in from 28, on 30 to 50; filler on 51 and the frame on 52
// follow.
TEST(MessageBox, ErrorBoxCoversColumns28To52WithShadowOn53AndRow14) {
  TextScreen s = Dotted();
  ui::MessageBox(s, "Not Expected Error  !", 11, 28, ui::palette::kErrorBox);
  EXPECT_EQ(RowText(s, 10, 27, 54), "............................");
  EXPECT_EQ(RowText(s, 11, 27, 54), ".┌───────────────────────┐..");
  EXPECT_EQ(RowText(s, 12, 27, 54), ".│ Not Expected Error  ! │█.");
  EXPECT_EQ(RowText(s, 13, 27, 54), ".└───────────────────────┘█.");
  EXPECT_EQ(RowText(s, 14, 27, 54), "..█████████████████████████.");
  EXPECT_EQ(RowText(s, 15, 27, 54), "............................");
  EXPECT_EQ(RowColours(s, 12, 28, 31), "0404E4E4");
  EXPECT_EQ(RowColours(s, 12, 48, 54), "E4E4E404040472");
}

TEST(MessageBox, BlankTextMakesAnEmptyEntryField) {
  TextScreen s = Dotted();
  ui::MessageBox(s, std::string(53, ' '), 13, 10, ui::palette::kPathEntryBox);
  EXPECT_EQ(RowText(s, 14, 12, 64), std::string(53, ' '));
  EXPECT_EQ(RowText(s, 14, 65, 68), " │█.");
}

// With the bar filling row 1 exactly, the frame's corner must still land on row 2, not a row
// lower.
TEST(DrawFramedScreen, EightyCharacterBarWritesNoFiller) {
  TextScreen s = Dotted();
  const std::string bar = "0123456789" "0123456789" "0123456789" "0123456789" "0123456789" "0123456789"
                          "0123456789" "012345678Z";
  ui::DrawFramedScreen(s, bar);
  EXPECT_EQ(RowText(s, 1), bar);
  EXPECT_EQ(s.At(1, 80).ch, 'Z');
  EXPECT_EQ(RowColours(s, 1, 79, 80), "0707");
  EXPECT_EQ(s.At(2, 1).ch, 218);
}

TEST(DrawFramedScreen, ShortBarIsFilledAndRow25StaysBlank) {
  TextScreen s = Dotted();
  ui::DrawFramedScreen(s, "Bar");
  EXPECT_EQ(RowText(s, 1, 1, 3), "Bar");
  // RowText shows code 255 as a blank, so only the raw code tells filler from a space.
  for (int c = 4; c <= 80; ++c) ASSERT_EQ(s.At(1, c).ch, 255) << c;
  EXPECT_EQ(RowText(s, 2, 1, 3), "┌──");
  EXPECT_EQ(RowText(s, 2, 79, 80), "─┐");
  for (int r = 3; r <= 23; ++r) {
    ASSERT_EQ(s.At(r, 1).ch, 179) << r;
    ASSERT_EQ(s.At(r, 80).ch, 179) << r;
  }
  EXPECT_EQ(RowText(s, 24, 1, 2), "└─");
  EXPECT_EQ(RowText(s, 24, 79, 80), "─┘");
  EXPECT_EQ(RowText(s, 25), std::string(80, ' '));
  EXPECT_EQ(RowColours(s, 25, 1, 2), "7070");
  EXPECT_EQ(RowColours(s, 12, 1, 2), "7171");
}

// The first place is kept for the sign, so a positive number and zero start with a blank where a
// negative one has its minus.
TEST(NumberText, BlankOrMinusThenDigitsThenBlank) {
  EXPECT_EQ(ui::NumberText(1024), " 1024 ");
  EXPECT_EQ(ui::NumberText(0), " 0 ");
  EXPECT_EQ(ui::NumberText(-816), "-816 ");
}

}  // namespace
}  // namespace bw
