// The menu bar: pointer tracking as it always was, and keyboard menus with a highlighted item.
#include "ui/menu.h"

#include "ui/draw.h"
#include "ui/events.h"

namespace bw::ui {

using platform::TextScreen;
namespace keys = platform::keys;

// The text grows just far enough for each title. Columns count from 1, so a title of 4 letters at
// column 5 fills indexes 4 to 7. Areas are placed after the menus, so where two titles overlap the
// later one stays.
std::string BarText(const MenuBar& bar) {
  std::string text;
  const auto place = [&](std::string_view title, int column) {
    const size_t at = static_cast<size_t>(column - 1);
    if (text.size() < at + title.size()) text.resize(at + title.size(), ' ');
    text.replace(at, title.size(), title);
  };
  for (const Menu& m : bar.menus) place(m.title, m.titleColumn);
  for (const HotArea& a : bar.areas) place(a.title, a.first);
  return text;
}

// Copies just the texts, in order, so an item number from the pull-down, less 1, still indexes the
// caller's items and their actions. topRow keeps its default of 2, right under the bar.
PullDownLayout LayoutOf(const MenuBar& bar, const Menu& menu, const std::vector<MenuItem>& items) {
  PullDownLayout layout;
  for (const MenuItem& item : items) layout.items.push_back(item.text);
  layout.width = menu.width;
  layout.leftColumn = menu.titleColumn;
  layout.titleFirst = menu.titleColumn;
  layout.titleLast = menu.titleLast;
  layout.hitFirst = menu.titleColumn;
  layout.hitLast = menu.hitLast;
  layout.text = bar.text;
  layout.frame = bar.frame;
  return layout;
}

// The two frame columns are left out of the width. The text is cut or padded to fill the rest, so
// the reversed bar spans the whole row whatever the text's length.
void DrawHighlight(TextScreen& s, const PullDownLayout& layout, int item) {
  const int w = layout.width - 2;
  std::string text = layout.items[static_cast<size_t>(item - 1)];
  if (static_cast<int>(text.size()) > w) text.resize(static_cast<size_t>(w));
  text.resize(static_cast<size_t>(w), static_cast<char>(255));
  SetColours(s, Reversed(layout.text));
  s.Locate(layout.topRow + item, layout.leftColumn + 1);
  s.Write(text);
}

namespace {

// Puts an item back as DrawPullDown wrote it. Width and padding must match DrawHighlight's, or
// reversed cells would stay behind when the highlight moves on.
void DrawItem(TextScreen& s, const PullDownLayout& layout, int item) {
  const int w = layout.width - 2;
  std::string text = layout.items[static_cast<size_t>(item - 1)];
  if (static_cast<int>(text.size()) > w) text.resize(static_cast<size_t>(w));
  text.resize(static_cast<size_t>(w), static_cast<char>(255));
  SetColours(s, layout.text);
  s.Locate(layout.topRow + item, layout.leftColumn + 1);
  s.Write(text);
}

// What a keyboard menu ended with.
struct KeyMenuEnd {
  enum Kind { Close, Choose, Neighbour } kind = Close;
  int item = 0;
  int step = 0;  // -1 or +1 for a neighbour
};

}  // namespace

// Each pass of the loop opens one menu; Left and Right change index and go round again. A menu
// needs at least one item, since item 1 is highlighted at once and the wrapping divides by n.
void RunMenuByKeys(TextScreen& s, platform::Input& input, const MenuBar& bar, size_t index) {
  const size_t count = bar.menus.size();
  input.HidePointer();
  s.SavePage();
  for (;;) {
    const Menu& menu = bar.menus[index];
    // Fetched once per opening, so the rows drawn, the letters matched and the action chosen all
    // come from the same list.
    const std::vector<MenuItem> items = menu.items();
    const PullDownLayout layout = LayoutOf(bar, menu, items);
    const int n = static_cast<int>(items.size());
    DrawPullDown(s, n, layout.width, layout.items, layout.topRow, layout.leftColumn, layout.text, layout.frame);
    int current = 1;
    DrawHighlight(s, layout, current);
    input.ShowPointer();
    const auto moveTo = [&](int item) {
      DrawItem(s, layout, current);
      current = item;
      DrawHighlight(s, layout, current);
    };
    const KeyMenuEnd end = RunEvents(input, [&](const Tick& t) -> std::optional<KeyMenuEnd> {
      if (t.Left()) {
        const bool onItems = t.mouse.row > layout.topRow && t.mouse.row <= layout.topRow + n;
        if (onItems && t.mouse.column >= layout.hitFirst && t.mouse.column <= layout.hitLast)
          return KeyMenuEnd{KeyMenuEnd::Choose, t.mouse.row - layout.topRow};
        return KeyMenuEnd{};
      }
      if (!t.key) return std::nullopt;
      // The throw skips the clean-up after RunEvents, so the pointer is hidden and the screen put
      // back here first.
      if (t.IsKey(kCtrlC)) {
        input.HidePointer();
        s.RestorePage();
        throw QuitRequested{};
      }
      if (t.IsKey(keys::kEsc)) return KeyMenuEnd{};
      if (t.IsKey(keys::kEnter)) return KeyMenuEnd{KeyMenuEnd::Choose, current};
      // Items count from 1, so the remainder is taken from 0 and 1 added. With n = 5, Down from 5
      // gives 5 % 5 + 1 = 1, and Up from 1 gives 4 % 5 + 1 = 5.
      if (t.IsExtended(keys::kDown)) moveTo(current % n + 1);
      else if (t.IsExtended(keys::kUp)) moveTo((current + n - 2) % n + 1);
      else if (t.IsExtended(keys::kHome)) moveTo(1);
      else if (t.IsExtended(keys::kEnd)) moveTo(n);
      else if (t.IsExtended(keys::kLeft)) return KeyMenuEnd{KeyMenuEnd::Neighbour, 0, -1};
      else if (t.IsExtended(keys::kRight)) return KeyMenuEnd{KeyMenuEnd::Neighbour, 0, 1};
      else if (const uint8_t c = Upper(t.Char()); c > ' ') {
        // The search starts after the current item and reaches it last: with n = 4 and current 3
        // it tries 4, 1, 2, 3. Repeating a letter therefore steps through all items that begin
        // with it.
        for (int k = 1; k <= n; ++k) {
          const int item = (current + k - 1) % n + 1;
          if (Initial(items[static_cast<size_t>(item - 1)].text) == c) {
            moveTo(item);
            break;
          }
        }
      }
      return std::nullopt;
    });
    // The menu is taken off the screen before the chosen action runs, so the action draws over the
    // main screen.
    input.HidePointer();
    s.RestorePage();
    if (end.kind == KeyMenuEnd::Neighbour) {
      // Adding count keeps the sum from going below zero before the unsigned cast. With 3 menus,
      // Left from index 0 gives (0 + 3 + 2) % 3 = 2.
      index = (index + count + static_cast<size_t>(end.step + static_cast<int>(count))) % count;
      s.SavePage();
      continue;
    }
    if (end.kind == KeyMenuEnd::Choose) bar.run(items[static_cast<size_t>(end.item - 1)].choose);
    return;
  }
}

// Both kinds of menu return with the pointer hidden, so after either one the inner loop is left
// and the outer loop shows it again.
void RunMenuBar(TextScreen& s, platform::Input& input, platform::MouseState& mouse, const MenuBar& bar) {
  for (;;) {
    input.ShowPointer();
    for (;;) {
      mouse = input.ReadMouse();
      bool opened = false;
      if (mouse.row == 1 && mouse.buttons == 1) {
        for (const Menu& menu : bar.menus) {
          if (mouse.column < menu.titleColumn || mouse.column > menu.titleLast) continue;
          const std::vector<MenuItem> items = menu.items();
          if (auto item = PullDownMenu(s, input, mouse, LayoutOf(bar, menu, items)))
            bar.run(items[static_cast<size_t>(*item - 1)].choose);
          opened = true;
          break;
        }
      }
      if (opened) break;
      // The hot areas are tested in turn on the same reading, even after one of them has run.
      const platform::MouseState m = mouse;
      const bool onBar = m.row == 1 && m.buttons == 1;
      for (const HotArea& area : bar.areas)
        if (onBar && m.column >= area.first && m.column <= area.last) bar.run(area.run);
      const auto key = input.PollKey();
      if (!key) continue;
      if (!key->Extended()) {
        if (key->code == keys::kEsc || key->code == kCtrlC) bar.onEscape();
        continue;
      }
      std::optional<size_t> menuIndex;
      for (size_t i = 0; i < bar.menus.size(); ++i)
        if (bar.menus[i].altScan == key->scan) menuIndex = i;
      // Tested after the Alt codes, so a scan code listed in both places opens the first menu. An
      // empty bar is passed over because RunMenuByKeys needs a valid index.
      for (uint8_t scan : bar.firstMenuScans)
        if (scan == key->scan && !bar.menus.empty()) menuIndex = 0;
      if (menuIndex) {
        RunMenuByKeys(s, input, bar, *menuIndex);
        break;
      }
      for (const HotArea& area : bar.areas)
        for (uint8_t scan : area.scans)
          if (scan == key->scan) bar.run(area.run);
    }
  }
}

}  // namespace bw::ui
