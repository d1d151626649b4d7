// Framed screens and message boxes.
#include "ui/draw.h"

namespace bw::ui {

using platform::TextScreen;

// Paints the page frame and message boxes with code page 437 line characters, moving the screen's
// cursor and colours as it goes. Neither DrawFramedScreen nor MessageBox keeps what was
// underneath, so a caller who wants it back takes a ScreenSnapshot first and calls Restore
// afterwards.
void DrawFramedScreen(TextScreen& s, std::string_view barText, Colours barColours, Colours frame) {
  SetColours(s, palette::kTerminal);
  s.Clear();
  SetColours(s, barColours);
  s.Locate(1, 1);
  std::string_view bar = barText.substr(0, TextScreen::kColumns);
  s.Write(bar);
  s.WriteChar(255, TextScreen::kColumns - static_cast<int>(bar.size()));
  SetColours(s, frame);
  s.Locate(2, 1);
  s.WriteChar(218);
  s.WriteChar(196, 78);
  s.WriteChar(191);
  // Each row writes 1 + 78 + 1 = 80 cells and the next follows without a Locate, so the frame
  // relies on the cursor wrapping at the row's end.
  for (int row = 3; row <= 23; ++row) {
    s.WriteChar(179);
    s.WriteChar(255, 78);
    s.WriteChar(179);
  }
  s.WriteChar(192);
  s.WriteChar(196, 78);
  s.WriteChar(217);
}

void MessageBox(TextScreen& s, std::string_view text, int row, int column, Colours colours) {
  const int n = static_cast<int>(text.size());
  const Colours lines{colour::kBlack, colours.bg};
  SetColours(s, lines);
  s.Locate(row, column);
  s.WriteChar(218);
  s.WriteChar(196, n + 2);
  s.WriteChar(191);
  s.Locate(row + 1, column);
  s.WriteChar(179);
  s.WriteChar(255);
  SetColours(s, colours);
  s.Write(text);
  SetColours(s, lines);
  s.WriteChar(255);
  s.WriteChar(179);
  s.WriteChar(219);
  s.Locate(row + 2, column);
  s.WriteChar(192);
  s.WriteChar(196, n + 2);
  s.WriteChar(217);
  s.WriteChar(219);
  s.Locate(row + 3, column + 1);
  // The shadow is as wide as the box but one column to the right: five characters at column 43
  // give a box over 43 to 51 and a shadow over 44 to 52.
  s.WriteChar(219, n + 4);
  s.Locate(row + 4, 1);
}

void WriteAt(TextScreen& s, int row, int column, Colours colours, std::string_view cp437) {
  SetColours(s, colours);
  s.Locate(row, column);
  s.Write(cp437);
}

ScreenSnapshot::ScreenSnapshot(const TextScreen& s)
    : cells_(s.Shown()), row_(s.CursorRow()), column_(s.CursorColumn()), fg_(s.Foreground()), bg_(s.Background()) {}

void ScreenSnapshot::Restore(TextScreen& s) const {
  for (int row = 1; row <= TextScreen::kRows; ++row)
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const platform::Cell& c = cells_[static_cast<size_t>((row - 1) * TextScreen::kColumns + column - 1)];
      if (s.At(row, column) == c) continue;
      s.SetColours(c.fg, c.bg);
      s.Locate(row, column);
      s.WriteChar(c.ch);
    }
  // Cursor and colours come last, because rewriting cells changes both.
  s.Locate(row_, column_);
  s.SetColours(fg_, bg_);
}

// 5 becomes " 5 " and -5 becomes "-5 ", so both take the same width.
std::string NumberText(long long value) {
  return (value < 0 ? "-" + std::to_string(-value) : " " + std::to_string(value)) + " ";
}

}  // namespace bw::ui
