// Cell geometry of the 50-cell grid dialog shared by the file selector and the directory picker.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "ui/palette.h"

namespace bw::ui {

inline constexpr int kGridCells = 50;
inline constexpr int kCellWidth = 12;
inline constexpr int kPathRow = 8;
inline constexpr int kPathColumn = 4;
inline constexpr int kPathWidth = 72;

// Cells fill column by column: ten rows per block of 12 columns, blocks 15 columns apart.
constexpr int CellRow(int cell) { return 10 + (cell - 1) % 10; }
constexpr int CellColumn(int cell) { return 4 + 15 * ((cell - 1) / 10); }

// The cell under a screen position, if any.
std::optional<int> CellAt(int row, int column);

// Writes shown text (already code page 437) at the first column of a cell.
void WriteInCell(platform::TextScreen& s, int cell, std::string_view shown, Colours colours);

// The colours of the grid's fields (the path and the cells).
constexpr Colours FieldColours(GridColours grid) { return {grid.ink, grid.field}; }

// Writes a native path into the path field, converted to code page 437 and cut to the field.
void WritePath(platform::TextScreen& s, const std::string& path, GridColours grid);

// The frame, title row and buttons of the grid dialog in the given colours.
void DrawGridDialog(platform::TextScreen& s, GridColours grid);

}  // namespace bw::ui
