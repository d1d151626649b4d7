// Paging and key movement through the 50 cells of a grid dialog.
#include "ui/grid_pager.h"

#include <algorithm>

#include "ui/draw.h"
#include "ui/events.h"
#include "ui/grid.h"

namespace bw::ui {

using platform::TextScreen;
namespace keys = platform::keys;

namespace {

// Shows a list of names in the grid's cells page by page and moves one highlight through them by
// key, typed letters or a click on the page mark. Cells before firstNameCell_ hold the same fixed
// texts on each page; the others find their name through page_, so a cell number points to a name
// only together with the current page. Key and Click change that state and redraw at once, and
// their result tells the caller whether the input was used.
constexpr int kMarkRow = 7;
constexpr int kMarkLast = 76;
constexpr uint8_t kPreviousMark = 17;  // ◄
constexpr uint8_t kNextMark = 16;      // ►

uint8_t Fold(char c) { return Upper(static_cast<uint8_t>(c)); }

bool StartsWith(const std::string& name, const std::string& prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Fold(name[i]) != Fold(prefix[i])) return false;
  return true;
}

}  // namespace

// Names are ordered without regard to ASCII case. Names equal but for case are then ordered by
// their bytes, which puts "Bank" before "bank" and makes the order the same whatever order they
// arrived in.
void SortNames(std::vector<platform::ListedName>& names) {
  std::stable_sort(names.begin(), names.end(), [](const platform::ListedName& a, const platform::ListedName& b) {
    const bool less = std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                                   [](char x, char y) { return Fold(x) < Fold(y); });
    const bool greater = std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(),
                                                      [](char x, char y) { return Fold(x) < Fold(y); });
    return less || (!greater && a.name < b.name);
  });
}

GridPager::GridPager(TextScreen& s, GridColours colours, std::vector<std::string> fixed, int firstNameCell,
                     const std::vector<platform::ListedName>& names)
    : s_(s), colours_(colours), fixed_(std::move(fixed)), firstNameCell_(firstNameCell), names_(names) {
  const int per = PerPage();
  // Rounds up, and an empty list still has one page. With firstNameCell 3 a page holds 48 names,
  // so 49 names give (49 + 47) / 48 = 2 pages.
  pages_ = std::max(1, (static_cast<int>(names_.size()) + per - 1) / per);
}

int GridPager::PerPage() const { return kGridCells - firstNameCell_ + 1; }

std::optional<size_t> GridPager::NameAt(int cell) const {
  if (cell < firstNameCell_ || cell > kGridCells) return std::nullopt;
  // With 48 names to a page, cell 5 on page_ 1 shows name 48 + 2 = 50. JumpByLetters reverses this
  // calculation.
  const size_t index = static_cast<size_t>(page_ * PerPage() + (cell - firstNameCell_));
  if (index >= names_.size()) return std::nullopt;
  return index;
}

// Gives firstNameCell_ even when there is no name to show there, so callers check LastCell for 0
// before using it.
int GridPager::FirstCell() const {
  for (int cell = 1; cell < firstNameCell_; ++cell)
    if (!fixed_[static_cast<size_t>(cell - 1)].empty()) return cell;
  return firstNameCell_;
}

int GridPager::LastCell() const {
  int last = 0;
  for (int cell = 1; cell < firstNameCell_; ++cell)
    if (!fixed_[static_cast<size_t>(cell - 1)].empty()) last = cell;
  // Names fill their cells without gaps, so the first cell lacking one ends the search. The result
  // stays 0 when the page has neither fixed texts nor names.
  for (int cell = firstNameCell_; cell <= kGridCells && NameAt(cell); ++cell) last = cell;
  return last;
}

std::string GridPager::CellText(int cell) const {
  if (cell < firstNameCell_) return fixed_[static_cast<size_t>(cell - 1)];
  if (auto index = NameAt(cell)) return names_[*index].shown;
  return {};
}

void GridPager::DrawCell(int cell, bool highlighted) {
  const Colours colours = highlighted ? Reversed(FieldColours(colours_)) : FieldColours(colours_);
  SetColours(s_, colours);
  s_.Locate(CellRow(cell), CellColumn(cell));
  // The field is filled before the text, so nothing of a longer name or of the other colours stays
  // behind; a cell without text ends as underscores.
  s_.WriteChar('_', kCellWidth);
  const std::string text = CellText(cell);
  if (!text.empty()) WriteInCell(s_, cell, text, colours);
}

int GridPager::MarkColumn() const {
  const std::string page = std::to_string(page_ + 1) + "/" + std::to_string(pages_);
  // The mark is an arrow, a blank, the page text, a blank and an arrow, ending at kMarkLast. "1/3"
  // starts at 76 - 3 - 3 = 70, with the right arrow on 76.
  return kMarkLast - static_cast<int>(page.size()) - 3;
}

void GridPager::DrawPage() {
  for (int cell = 1; cell <= kGridCells; ++cell) {
    const std::string text = CellText(cell);
    // The first page is written as the dialog always wrote it: names over the drawn cells.
    if (page_ == 0) {
      if (!text.empty()) WriteInCell(s_, cell, text, FieldColours(colours_));
    } else {
      DrawCell(cell, false);
    }
  }
  if (pages_ > 1) {
    const std::string page = std::to_string(page_ + 1) + "/" + std::to_string(pages_);
    // A longer mark of an earlier page leaves nothing behind: the frame is put back first.
    s_.SetColours(colours_.ink, colours_.frame);
    // Six blanks from six columns before the mark bring the cursor exactly to MarkColumn, where
    // the arrow is written without another Locate; the two sixes belong together.
    s_.Locate(kMarkRow, MarkColumn() - 6);
    s_.WriteChar(255, 6);
    s_.SetColours(colour::kWhite, colours_.frame);  // the arrows and the page
    s_.WriteChar(kPreviousMark);
    s_.WriteChar(255);
    s_.Write(page);
    s_.WriteChar(255);
    s_.WriteChar(kNextMark);
  }
  // Comes after the cells, which the loop above writes in their plain colours.
  if (highlight_) DrawCell(*highlight_, true);
}

void GridPager::ShowHighlight(int cell) {
  // The old cell is drawn from the current page_, so highlight_ must already belong to this page
  // or be empty.
  if (highlight_) DrawCell(*highlight_, false);
  highlight_ = cell;
  DrawCell(cell, true);
}

void GridPager::TurnTo(int page) {
  // Page keys at either end come here with a page out of range and change nothing.
  if (page < 0 || page >= pages_ || page == page_) return;
  page_ = page;
  if (highlight_) highlight_ = FirstCell();
  DrawPage();
}

bool GridPager::Click(const platform::MouseState& mouse) {
  // A page turns once per press, however long the button is held.
  const bool pressed = mouse.buttons == 1 && !leftHeld_;
  // Updated before the early returns, so a press begun elsewhere and dragged onto an arrow does
  // not turn the page. This needs Click to see the readings with the button up as well.
  leftHeld_ = (mouse.buttons & 1) != 0;
  if (pages_ < 2 || !pressed || mouse.row != kMarkRow) return false;
  const int previous = MarkColumn();
  const int next = kMarkLast;
  if (mouse.column == previous && page_ > 0) {
    TurnTo(page_ - 1);
    return true;
  }
  if (mouse.column == next && page_ + 1 < pages_) {
    TurnTo(page_ + 1);
    return true;
  }
  return false;
}

void GridPager::JumpByLetters(uint8_t c) {
  typed_ += static_cast<char>(c);
  const size_t n = names_.size();
  if (n == 0) return;
  const auto current = highlight_ ? NameAt(*highlight_) : std::nullopt;
  const auto find = [&](const std::string& prefix, size_t from) -> std::optional<size_t> {
    for (size_t k = 0; k < n; ++k) {
      const size_t i = (from + k) % n;
      if (StartsWith(names_[i].name, prefix)) return i;
    }
    return std::nullopt;
  };
  // The letters typed so far still fit this name, or the next one; else the last letter alone
  // goes to the next name that begins with it.
  const size_t next = current ? *current + 1 : 0;
  // A longer prefix is searched from the current name itself, so it can stay put. With Bach, Bass
  // and Bell, "b" then "a" stays on Bach and "s" goes to Bass; another "b" matches nothing as
  // "basb", so "b" alone goes on to Bell. A single letter starts after the current name, so
  // repeating it steps through the matches.
  std::optional<size_t> found = typed_.size() > 1 ? find(typed_, current.value_or(0)) : find(typed_, next);
  if (!found && typed_.size() > 1) {
    typed_ = std::string(1, static_cast<char>(c));
    found = find(typed_, next);
  }
  if (!found) return;
  const int page = static_cast<int>(*found) / PerPage();
  const int cell = firstNameCell_ + static_cast<int>(*found) % PerPage();
  if (page != page_) {
    page_ = page;
    // The old highlight's cell number belongs to the page just left, so it is dropped before the
    // new page is drawn.
    highlight_.reset();
    DrawPage();
  }
  ShowHighlight(cell);
}

bool GridPager::Key(const platform::KeyPress& key) {
  const int first = FirstCell();
  const int last = LastCell();
  if (!key.Extended()) {
    const uint8_t c = key.code;
    // The first Enter only brings up the highlight. With one showing, Enter falls through to false
    // and is left to the caller.
    if (c == keys::kEnter && !highlight_) {
      if (last > 0) ShowHighlight(first);
      return true;
    }
    if (c > ' ' && c < 127) {
      JumpByLetters(c);
      return true;
    }
    return false;
  }
  // An extended key ends the typed prefix, so the next letter starts a new search.
  typed_.clear();
  switch (key.scan) {
    case keys::kPgDn: TurnTo(page_ + 1); return true;
    case keys::kPgUp: TurnTo(page_ - 1); return true;
    default: break;
  }
  if (last == 0) return false;
  // Without a highlight, the first arrow key or Home shows the first cell and does not move yet;
  // End shows the last.
  int to = highlight_.value_or(first);
  if (highlight_) {
    switch (key.scan) {
      case keys::kDown: to += 1; break;
      case keys::kUp: to -= 1; break;
      // Cells are numbered down columns of ten, so ten further is the same row in the next block.
      case keys::kRight: to += 10; break;
      case keys::kLeft: to -= 10; break;
      case keys::kHome: to = first; break;
      case keys::kEnd: to = last; break;
      default: return false;
    }
  } else if (key.scan == keys::kEnd) {
    to = last;
  } else if (key.scan != keys::kDown && key.scan != keys::kUp && key.scan != keys::kLeft &&
             key.scan != keys::kRight && key.scan != keys::kHome) {
    return false;
  }
  // Moves past an end stop at it: Right from cell 45 on a full page gives 55, held to 50. The
  // return for last == 0 above keeps first from exceeding last here, which std::clamp requires.
  to = std::clamp(to, first, last);
  // Unused fixed cells (at the root) are stepped over.
  while (to < firstNameCell_ && fixed_[static_cast<size_t>(to - 1)].empty()) ++to;
  ShowHighlight(to);
  return true;
}

}  // namespace bw::ui
