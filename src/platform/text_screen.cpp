// The two-page text screen and line input.
#include "platform/platform.h"

namespace bw::platform {

// Keeps a shown page of coloured cells and one saved copy of it. Text goes through Put, which
// stamps the current colours on the cell at the cursor and then advances. The constructor clears
// before copying, so a restore without an earlier save gives a blank page.
TextScreen::TextScreen() { Clear(); saved_ = shown_; }

void TextScreen::SetColours(int fg, int bg) {
  // Out-of-range colours wrap instead of clamping: background 9 becomes 1.
  fg_ = fg & 15;
  bg_ = bg & 7;
}

void TextScreen::Locate(int row, int column) {
  row_ = row < 1 ? 1 : row > kRows ? kRows : row;
  column_ = column < 1 ? 1 : column > kColumns ? kColumns : column;
}

void TextScreen::Put(uint8_t code) {
  shown_[Index(row_, column_)] = Cell{code, static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
  if (column_ < kColumns) {
    ++column_;
  } else if (row_ < kRows) {
    column_ = 1;
    ++row_;
  }
  // At the last cell the cursor stays put: nothing scrolls.
}

void TextScreen::Write(std::string_view cp437) {
  for (char c : cp437) Put(static_cast<uint8_t>(c));
}

void TextScreen::WriteChar(uint8_t code, int count) {
  for (int i = 0; i < count; ++i) Put(code);
}

void TextScreen::WriteLine(std::string_view cp437) {
  Write(cp437);
  // Text that ends in the last column has already wrapped in Put, so this skips a further row.
  if (row_ < kRows) ++row_;
  column_ = 1;
}

void TextScreen::Clear() {
  shown_.fill(Cell{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)});
  row_ = 1;
  column_ = 1;
}

void TextScreen::SavePage() { saved_ = shown_; }
// The cursor and colours are not part of a page and stay as they are.
void TextScreen::RestorePage() { shown_ = saved_; }

void TextScreen::Bell() {
  ++bells_;
  if (onBell) onBell();
}

}  // namespace bw::platform
