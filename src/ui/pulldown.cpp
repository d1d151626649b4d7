// Pull-down menu drawing and tracking.
#include "ui/pulldown.h"

#include "ui/draw.h"

#include <cstdlib>

namespace bw::ui {

using platform::TextScreen;

// The frame takes width columns, and the shadow adds one column on the right and one row below.
// With topRow 2 and n = 3 the items are on rows 3 to 5, the bottom line on 6 and the shadow on 7.
void DrawPullDown(TextScreen& s, int n, int width, const std::vector<std::string>& items, int topRow,
                  int leftColumn, Colours text, Colours frame) {
  const int w = std::abs(width - 2);
  SetColours(s, frame);
  s.Locate(topRow, leftColumn);
  s.WriteChar(213);
  s.WriteChar(205, w);
  s.WriteChar(184);
  for (int i = 1; i <= n; ++i) {
    s.Locate(topRow + i, leftColumn);
    SetColours(s, frame);
    s.WriteChar(179);
    // A row beyond the end of items is drawn blank, so n may exceed the list.
    std::string item = i <= static_cast<int>(items.size()) ? items[i - 1] : std::string();
    if (static_cast<int>(item.size()) > w) item.resize(w);
    item.resize(w, static_cast<char>(255));
    SetColours(s, text);
    s.Write(item);
    SetColours(s, frame);
    s.WriteChar(179);
    SetColours(s, palette::kShadow);
    s.WriteChar(255);
  }
  s.Locate(topRow + n + 1, leftColumn);
  SetColours(s, frame);
  s.WriteChar(212);
  s.WriteChar(205, w);
  s.WriteChar(190);
  SetColours(s, palette::kShadow);
  s.WriteChar(255);
  s.Locate(topRow + n + 2, leftColumn + 1);
  s.WriteChar(255, w + 2);
}

std::optional<int> TrackPullDown(platform::Input& input, platform::MouseState& mouse, const PullDownLayout& layout) {
  const int n = static_cast<int>(layout.items.size());
  for (;;) {
    mouse = input.ReadMouse();
    const bool onItems = mouse.row >= layout.topRow + 1 && mouse.row <= layout.topRow + n;
    const bool inColumns = mouse.column >= layout.hitFirst && mouse.column <= layout.hitLast;
    // The menu opens while the button is held, so having it up over an item is the choice.
    if (onItems && inColumns && mouse.buttons == 0) return mouse.row - layout.topRow;
    // Moving below the items or out of the columns closes the menu, whatever the button does.
    if (mouse.row > layout.topRow + n || !inColumns) return std::nullopt;
    if (mouse.row == 1 && mouse.buttons == 0) return std::nullopt;
    // Dragging along the bar past the title closes this menu with the button still down, so
    // RunMenuBar's next reading can open the neighbouring one.
    if (mouse.row == 1 && mouse.column > layout.titleLast && mouse.buttons == 1) return std::nullopt;
  }
}

std::optional<int> PullDownMenu(TextScreen& s, platform::Input& input, platform::MouseState& mouse,
                                const PullDownLayout& layout) {
  input.HidePointer();
  s.SavePage();
  DrawPullDown(s, static_cast<int>(layout.items.size()), layout.width, layout.items, layout.topRow, layout.leftColumn,
               layout.text, layout.frame);
  input.ShowPointer();
  auto choice = TrackPullDown(input, mouse, layout);
  // The pointer is hidden before the screen is put back and stays so on return; showing it again
  // is left to the caller.
  input.HidePointer();
  s.RestorePage();
  return choice;
}

}  // namespace bw::ui
