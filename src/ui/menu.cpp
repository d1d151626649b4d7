// The menu bar: pointer tracking as it always was, and keyboard menus with a highlighted item.
#include "ui/menu.h"

#include "ui/events.h"

namespace bw::ui {

using platform::TextScreen;
namespace keys = platform::keys;

std::string BarText(const MenuBar& bar) {
  std::string text;
  // Columns count from 1. The text grows with blanks as far as a title needs, so titles may come
  // in any order: "File" at column 3 makes it 6 long.
  const auto place = [&](std::string_view title, int column) {
    const size_t at = static_cast<size_t>(column - 1);
    if (text.size() < at + title.size()) text.resize(at + title.size(), ' ');
    text.replace(at, title.size(), title);
  };
  for (const Menu& m : bar.menus) place(m.title, m.titleColumn);
  for (const HotArea& a : bar.areas) place(a.title, a.first);
  return text;
}

// The caller passes the items in, so that the texts drawn and the action run later come from the
// same list, even if menu.items() would give another one next time.
PullDownSpec SpecOf(const MenuBar& bar, const Menu& menu, const std::vector<MenuItem>& items) {
  PullDownSpec spec;
  for (const MenuItem& item : items) spec.items.push_back(item.text);
  spec.width = menu.width;
  spec.leftColumn = menu.titleColumn;
  spec.titleFirst = menu.titleColumn;
  spec.titleLast = menu.titleLast;
  spec.hitFirst = menu.titleColumn;
  spec.hitLast = menu.hitLast;
  spec.textColour = bar.textColour;
  spec.frameColour = bar.frameColour;
  spec.background = bar.background;
  return spec;
}

void DrawHighlight(TextScreen& s, const PullDownSpec& spec, int item) {
  const int w = spec.width - 2;
  std::string text = spec.items[static_cast<size_t>(item - 1)];
  if (static_cast<int>(text.size()) > w) text.resize(static_cast<size_t>(w));
  // Padding to the inner width makes the reversed bar span the menu and covers whatever the row
  // held before.
  text.resize(static_cast<size_t>(w), static_cast<char>(255));
  s.SetColours(spec.background, spec.textColour);
  s.Locate(spec.topRow + item, spec.leftColumn + 1);
  s.Write(text);
}

namespace {

// Puts an item back in its normal colours; moveTo calls it for the old item before highlighting
// the new one.
void DrawItem(TextScreen& s, const PullDownSpec& spec, int item) {
  const int w = spec.width - 2;
  std::string text = spec.items[static_cast<size_t>(item - 1)];
  if (static_cast<int>(text.size()) > w) text.resize(static_cast<size_t>(w));
  text.resize(static_cast<size_t>(w), static_cast<char>(255));
  s.SetColours(spec.textColour, spec.background);
  s.Locate(spec.topRow + item, spec.leftColumn + 1);
  s.Write(text);
}

// What a keyboard menu ended with.
struct KeyMenuEnd {
  // Close is the default, so an empty KeyMenuEnd{} closes the menu without a choice.
  enum Kind { Close, Choose, Neighbour } kind = Close;
  int item = 0;
  int step = 0;  // -1 or +1 for a neighbour
};

}  // namespace

void RunMenuByKeys(TextScreen& s, platform::Input& input, const MenuBar& bar, size_t index) {
  const size_t count = bar.menus.size();
  input.HidePointer();
  // Each pass of the loop draws on a page saved just before it and restores that page at its end;
  // the first save is made here, later ones when moving to a neighbour.
  s.SavePage();
  for (;;) {
    const Menu& menu = bar.menus[index];
    const std::vector<MenuItem> items = menu.items();
    const PullDownSpec spec = SpecOf(bar, menu, items);
    const int n = static_cast<int>(items.size());
    DrawPullDown(s, n, spec.width, spec.items, spec.topRow, spec.leftColumn, spec.textColour, spec.background,
                 spec.frameColour);
    int current = 1;
    DrawHighlight(s, spec, current);
    input.ShowPointer();
    const auto moveTo = [&](int item) {
      DrawItem(s, spec, current);
      current = item;
      DrawHighlight(s, spec, current);
    };
    const KeyMenuEnd end = RunEvents(input, [&](const Tick& t) -> std::optional<KeyMenuEnd> {
      if (t.Left()) {
        // Items take the rows topRow + 1 to topRow + n. Unlike TrackPullDown, a press is enough
        // here; it does not wait for the release.
        const bool onItems = t.mouse.row > spec.topRow && t.mouse.row <= spec.topRow + n;
        if (onItems && t.mouse.column >= spec.hitFirst && t.mouse.column <= spec.hitLast)
          return KeyMenuEnd{KeyMenuEnd::Choose, t.mouse.row - spec.topRow};
        return KeyMenuEnd{};
      }
      if (!t.key) return std::nullopt;
      if (t.IsKey(kCtrlC)) {
        // The throw skips the restore after RunEvents, so the menu has to be taken off the screen
        // here.
        input.HidePointer();
        s.RestorePage();
        throw QuitRequested{};
      }
      if (t.IsKey(keys::kEsc)) return KeyMenuEnd{};
      if (t.IsKey(keys::kEnter)) return KeyMenuEnd{KeyMenuEnd::Choose, current};
      // Items count from 1, so the wrap works on item - 1. With n = 4, Down from 4 gives 4 % 4 + 1
      // = 1, and Up from 1 gives (1 + 4 - 2) % 4 + 1 = 4.
      if (t.IsExtended(keys::kDown)) moveTo(current % n + 1);
      else if (t.IsExtended(keys::kUp)) moveTo((current + n - 2) % n + 1);
      else if (t.IsExtended(keys::kHome)) moveTo(1);
      else if (t.IsExtended(keys::kEnd)) moveTo(n);
      else if (t.IsExtended(keys::kLeft)) return KeyMenuEnd{KeyMenuEnd::Neighbour, 0, -1};
      else if (t.IsExtended(keys::kRight)) return KeyMenuEnd{KeyMenuEnd::Neighbour, 0, 1};
      else if (const uint8_t c = Upper(t.Char()); c > ' ') {
        for (int k = 1; k <= n; ++k) {
          // Starts with the item after the current one and comes to the current one last: with n =
          // 4 from item 3 the order is 4, 1, 2, 3. Repeating a letter thus goes round the items
          // that share it.
          const int item = (current + k - 1) % n + 1;
          if (Initial(items[static_cast<size_t>(item - 1)].text) == c) {
            moveTo(item);
            break;
          }
        }
      }
      return std::nullopt;
    });
    // The menu is off the screen before anything is run, so an action finds the screen as it was
    // before the menu opened.
    input.HidePointer();
    s.RestorePage();
    if (end.kind == KeyMenuEnd::Neighbour) {
      // count is added to the step before the cast to keep it from going negative. With 5 menus,
      // left from 0 gives (0 + 5 + 4) % 5 = 4.
      index = (index + count + static_cast<size_t>(end.step + static_cast<int>(count))) % count;
      s.SavePage();
      continue;
    }
    if (end.kind == KeyMenuEnd::Choose) bar.run(items[static_cast<size_t>(end.item - 1)].choose);
    return;
  }
}

void RunMenuBar(TextScreen& s, platform::Input& input, platform::MouseState& mouse, const MenuBar& bar) {
  for (;;) {
    // Both kinds of menu return with the pointer hidden, so leaving the inner loop after one
    // brings it back here.
    input.ShowPointer();
    for (;;) {
      mouse = input.ReadMouse();
      bool opened = false;
      if (mouse.row == 1 && mouse.buttons == 1) {
        for (const Menu& menu : bar.menus) {
          if (mouse.column < menu.titleColumn || mouse.column > menu.titleLast) continue;
          const std::vector<MenuItem> items = menu.items();
          if (auto item = PullDownMenu(s, input, mouse, SpecOf(bar, menu, items)))
            bar.run(items[static_cast<size_t>(*item - 1)].choose);
          // Set even when nothing was chosen, because PullDownMenu has hidden the pointer either
          // way.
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
      // If two menus share a scan code the later one wins, and a match in firstMenuScans below
      // overrides both.
      for (size_t i = 0; i < bar.menus.size(); ++i)
        if (bar.menus[i].altScan == key->scan) menuIndex = i;
      for (uint8_t scan : bar.firstMenuScans)
        if (scan == key->scan && !bar.menus.empty()) menuIndex = 0;
      if (menuIndex) {
        RunMenuByKeys(s, input, bar, *menuIndex);
        break;
      }
      // Reached only when the key opened no menu, so a menu's code takes precedence over the same
      // code on a hot area.
      for (const HotArea& area : bar.areas)
        for (uint8_t scan : area.scans)
          if (scan == key->scan) bar.run(area.run);
    }
  }
}

}  // namespace bw::ui
