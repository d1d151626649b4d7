// The two-page text screen and line input.
#include "platform/platform.h"

namespace bw::platform {

TextScreen::TextScreen() { Clear(); saved_ = shown_; }

void TextScreen::SetColours(int fg, int bg) {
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
  if (row_ < kRows) ++row_;
  column_ = 1;
}

void TextScreen::Clear() {
  shown_.fill(Cell{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)});
  row_ = 1;
  column_ = 1;
}

void TextScreen::SavePage() { saved_ = shown_; }
void TextScreen::RestorePage() { shown_ = saved_; }

void TextScreen::Bell() {
  ++bells_;
  if (onBell) onBell();
}

std::string ReadLine(TextScreen& screen, Input& input, int maxLength) {
  std::string line;
  const int startRow = screen.CursorRow();
  const int startColumn = screen.CursorColumn();
  screen.SetCursorVisible(true);
  struct HideCursor {
    TextScreen& s;
    ~HideCursor() { s.SetCursorVisible(false); }
  } hide{screen};
  for (;;) {
    uint8_t c = input.WaitChar();
    if (c == 0) {
      input.WaitChar();  // the scan code of an extended key: no editing keys beyond Backspace
      continue;
    }
    if (c == keys::kEnter) return line;
    if (c == keys::kBackspace || c == 127) {
      if (!line.empty()) {
        line.pop_back();
        screen.Locate(startRow, startColumn + static_cast<int>(line.size()));
        screen.WriteChar(' ');
        screen.Locate(startRow, startColumn + static_cast<int>(line.size()));
      }
      continue;
    }
    if (c < 32 || static_cast<int>(line.size()) >= maxLength) continue;
    line += static_cast<char>(c);
    screen.WriteChar(c);
  }
}

}  // namespace bw::platform
