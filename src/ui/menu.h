// The menu bar, declared once: pull-down menus and hot areas with their bar columns, their
// keys and what each item does. Run by the pointer as it always was, and by the keyboard.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "ui/pulldown.h"

namespace bw::ui {

struct MenuItem {
  std::string text;
  std::function<void()> choose;
};

// A pull-down menu: its title at titleColumn (a left press on titleColumn..titleLast opens it),
// a pull-down of the given width whose items a pointer chooses up to column hitLast, and the
// Alt code (scan code) that opens it from the keyboard.
struct Menu {
  std::string_view title;
  int titleColumn = 1;
  int titleLast = 1;
  int width = 0;
  int hitLast = 1;
  uint8_t altScan = 0;
  // The items as they are now (an item may show a mark that changes).
  std::function<std::vector<MenuItem>()> items;
};

// A title that runs its action when pressed (columns first..last) or when one of its keys
// (scan codes of extended keys) is typed.
struct HotArea {
  std::string_view title;
  int first = 1;
  int last = 1;
  std::vector<uint8_t> scans;
  std::function<void()> run;
};

struct MenuBar {
  std::vector<Menu> menus;
  std::vector<HotArea> areas;
  // Extended keys that open the first menu as well (F10).
  std::vector<uint8_t> firstMenuScans;
  Colours text = palette::kMenuText;
  Colours frame = palette::kMenuFrame;
  // ESC and Ctrl-C on the main screen.
  std::function<void()> onEscape;
  // Wraps every chosen item and action, so that one ending early lands back here.
  std::function<void(const std::function<void()>&)> run;
};

// The bar's text: every title at its column, blanks between.
std::string BarText(const MenuBar& bar);

// The pull-down of a menu with its items' texts.
PullDownLayout LayoutOf(const MenuBar& bar, const Menu& menu, const std::vector<MenuItem>& items);

// Draws the highlight of one item (1..n) of an open pull-down: its text reversed.
void DrawHighlight(platform::TextScreen& s, const PullDownLayout& layout, int item);

// Opens menu `index` from the keyboard over a saved copy of the screen and runs it: Up/Down
// (wrapping), Home/End, a letter to the next item beginning with it, Left/Right to the
// neighbouring menu, Enter chooses, ESC closes. A left press on an item chooses it; one
// elsewhere closes the menu. Ctrl-C ends the program.
void RunMenuByKeys(platform::TextScreen& s, platform::Input& input, const MenuBar& bar, size_t index);

// The main screen's loop: the pointer on the bar, the menus' Alt codes and the hot areas'
// keys. Never returns; actions leave by throwing.
[[noreturn]] void RunMenuBar(platform::TextScreen& s, platform::Input& input, platform::MouseState& mouse,
                             const MenuBar& bar);

}  // namespace bw::ui
