// The names of a grid dialog in pages of cells, with a highlighted cell moved by keys.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/platform.h"
#include "ui/palette.h"

namespace bw::ui {

// Puts names in case-insensitive order (ties in byte order), as a person looks for them.
void SortNames(std::vector<platform::ListedName>& names);

// Pages the names through cells firstNameCell..50; cells before firstNameCell are fixed
// entries shown on every page (those of them that are used count as cells to move through).
// Nothing is highlighted until a key moves the highlight, so the grid looks as it always has
// for the mouse. With more than one page, a mark on the frame's top row shows "page/pages"
// between a previous and a next arrow that a left press turns.
class GridPager {
 public:
  GridPager(platform::TextScreen& s, GridColours colours, std::vector<std::string> fixed, int firstNameCell,
            const std::vector<platform::ListedName>& names);

  // Writes the current page's names into their cells and the page mark; DrawGridDialog first.
  void DrawPage();

  // Acts on a navigation key (arrows, Home, End, PgUp, PgDn, letters, Enter with nothing
  // highlighted yet); true when it was one.
  bool Key(const platform::KeyPress& key);
  // Acts on a left press on the page mark; true when it turned the page. Give it every reading.
  bool Click(const platform::MouseState& mouse);

  std::optional<int> Highlighted() const { return highlight_; }
  // The index in names of the name in a cell of the current page, if one is there.
  std::optional<size_t> NameAt(int cell) const;
  int Page() const { return page_; }
  int Pages() const { return pages_; }

 private:
  int PerPage() const;
  int LastCell() const;
  int FirstCell() const;
  void ShowHighlight(int cell);
  void DrawCell(int cell, bool highlighted);
  void TurnTo(int page);
  void JumpByLetters(uint8_t c);
  std::string CellText(int cell) const;
  int MarkColumn() const;

  platform::TextScreen& s_;
  GridColours colours_;
  std::vector<std::string> fixed_;
  int firstNameCell_;
  const std::vector<platform::ListedName>& names_;
  int page_ = 0;
  int pages_ = 1;
  std::optional<int> highlight_;
  std::string typed_;  // letters typed in a row, matched as the start of a name
  bool leftHeld_ = false;
};

}  // namespace bw::ui
