// A terminal emulator (libvterm) fed with the bytes a program writes, read back cell by cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

struct VTerm;
struct VTermScreen;

namespace bw::test {

struct VtermCell {
  char32_t ch = ' ';
  int fgIndex = -1;  // palette index, -1 when the colour is the default or RGB
  int bgIndex = -1;
  uint32_t fgRgb = 0;  // 0xRRGGBB as the emulator resolves it
  uint32_t bgRgb = 0;
  bool reverse = false;
};

class VtermScreen {
 public:
  VtermScreen(int rows = 25, int columns = 80);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);

  // Rows and columns from 1.
  VtermCell At(int row, int column) const;
  // The characters of one row from column first to last, as UTF-8.
  std::string RowText(int row, int first = 1, int last = 80) const;
  std::string Dump() const;

  bool AltScreen() const { return altScreen_; }
  bool CursorVisible() const { return cursorVisible_; }
  int MouseMode() const { return mouseMode_; }  // 0 none, 1 click, 2 drag, 3 move
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  int Bells() const { return bells_; }

  // Differences from the text screen's shown page, shown as the terminal writer maps it
  // (code page 437 as Unicode, DOS colours with red and blue swapped, or the VGA values with
  // trueColour); "" when every cell matches. Cells in skip (row, column) are not compared.
  std::string Compare(const platform::TextScreen::Page& page, bool trueColour = false, int skipRow = 0,
                      int skipColumn = 0) const;

  // Callbacks of libvterm.
  void SetProp(int prop, int value);
  void Bell() { ++bells_; }
  void MoveCursor(int row, int column) {
    cursorRow_ = row;
    cursorColumn_ = column;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  int columns_;
  bool altScreen_ = false;
  bool cursorVisible_ = true;
  int mouseMode_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int bells_ = 0;
  // The start of a UTF-8 sequence that the last feed cut off, kept for the next one.
  std::string partial_;
};

std::string Utf8(char32_t c);

}  // namespace bw::test
