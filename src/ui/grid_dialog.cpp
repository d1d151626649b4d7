// Drawing of the grid dialog: the framed body, the path field and the 50 name cells.
#include "ui/grid.h"
#include "platform/cp437.h"
#include "ui/draw.h"

namespace bw::ui {

using platform::TextScreen;

namespace {

// Draws the grid dialog at fixed screen positions and turns a screen position back into a cell
// number. DrawGridDialog paints an empty path field and cells of underscores, so it has to run
// before WritePath and WriteInCell put text over them. Drawing, CellAt, CellRow and CellColumn
// share one spacing, five blocks 15 columns apart, and have to change together.
constexpr int kBlocks = 5;
constexpr uint8_t kBlank = 255;
constexpr uint8_t kSpace = 32;
constexpr uint8_t kUnderscore = 95;
constexpr uint8_t kLowerHalf = 220;
constexpr uint8_t kUpperHalf = 223;
constexpr int kShadowBg = palette::kShadow.bg;  // the shadow right of and below the dialog

void Put(TextScreen& s, int row, int column, uint8_t code, int fg, int bg, int count = 1) {
  s.SetColours(fg, bg);
  s.Locate(row, column);
  s.WriteChar(code, count);
}

// A row of cells; the column right of each block is its raised edge (top row) or its shadow.
void DrawCellRow(TextScreen& s, int row, int ink, int frame, int field, bool top) {
  Put(s, row, 3, kBlank, ink, frame);
  for (int b = 0; b < kBlocks; ++b) {
    const int first = 4 + 15 * b;
    Put(s, row, first, kUnderscore, ink, field, kCellWidth);
    if (top) Put(s, row, first + 12, kLowerHalf, ink, frame);
    else Put(s, row, first + 12, kBlank, ink, kShadowBg);
    // The last block has no gap after it: its edge falls on column 64 + 12 = 76, and the body's
    // last column and the shadow follow at 77 and 78.
    if (b < kBlocks - 1) Put(s, row, first + 13, kBlank, ink, frame, 2);
  }
  Put(s, row, 77, kBlank, ink, frame);
  Put(s, row, 78, kSpace, ink, kShadowBg);
}

}  // namespace

std::optional<int> CellAt(int row, int column) {
  // Columns left of 4 are refused before the division: column 3 would give -1 / 15 = 0 and pass as
  // the first block.
  if (row < 10 || row > 19 || column < 4) return std::nullopt;
  const int block = (column - 4) / 15;
  if (block >= kBlocks || (column - 4) % 15 >= kCellWidth) return std::nullopt;
  // Row 12, column 21 is block 17 / 15 = 1, offset 2 within the cell's 12 columns, so cell 10 + 2
  // + 1 = 13.
  return block * 10 + (row - 10) + 1;
}

void WriteInCell(TextScreen& s, int cell, std::string_view shown, Colours colours) {
  SetColours(s, colours);
  s.Locate(CellRow(cell), CellColumn(cell));
  // A name shorter than the cell leaves the underscores to its right standing; a longer one is cut
  // so that it does not run over the edge.
  s.Write(shown.substr(0, kCellWidth));
}

void WritePath(TextScreen& s, const std::string& path, GridColours grid) {
  SetColours(s, FieldColours(grid));
  s.Locate(kPathRow, kPathColumn);
  s.Write(platform::Utf8ToCp437(path, kPathWidth));
}

void DrawGridDialog(TextScreen& s, GridColours grid) {
  const int ink = grid.ink, gridFrame = grid.frame, gridField = grid.field;
  Put(s, 7, 3, kBlank, ink, gridFrame, 75);

  Put(s, 8, 3, kBlank, ink, gridFrame);
  Put(s, 8, 4, kBlank, ink, gridField, kPathWidth);
  Put(s, 8, 76, kLowerHalf, ink, gridFrame);
  Put(s, 8, 77, kBlank, ink, gridFrame);
  Put(s, 8, 78, kSpace, ink, kShadowBg);

  Put(s, 9, 3, kBlank, ink, gridFrame, 2);
  Put(s, 9, 5, kUpperHalf, ink, gridFrame, 72);
  Put(s, 9, 77, kBlank, ink, gridFrame);
  Put(s, 9, 78, kSpace, ink, kShadowBg);

  for (int row = 10; row <= 19; ++row) DrawCellRow(s, row, ink, gridFrame, gridField, row == 10);

  Put(s, 20, 3, kBlank, ink, gridFrame, 2);
  for (int b = 0; b < kBlocks; ++b) {
    Put(s, 20, 5 + 15 * b, kUpperHalf, ink, gridFrame, kCellWidth);
    if (b < kBlocks - 1) Put(s, 20, 17 + 15 * b, kBlank, ink, gridFrame, 3);
  }
  Put(s, 20, 77, kBlank, ink, gridFrame);
  Put(s, 20, 78, kSpace, ink, kShadowBg);

  // The body covers columns 3 to 77; its shadow lies one to the right, 4 to 78.
  Put(s, 21, 4, kSpace, ink, kShadowBg, 75);
}

}  // namespace bw::ui
