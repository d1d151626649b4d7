// Pull-down menus under the menu bar: drawing and pointer tracking.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "ui/palette.h"

namespace bw::ui {

struct PullDownLayout {
  std::vector<std::string> items;
  int width = 0;
  int topRow = 2;
  int leftColumn = 1;
  Colours text = palette::kMenuText;
  Colours frame = palette::kMenuFrame;
  int titleFirst = 1;
  int titleLast = 1;
  int hitFirst = 1;
  int hitLast = 1;
};

void DrawPullDown(platform::TextScreen& s, int n, int width, const std::vector<std::string>& items, int topRow,
                  int leftColumn, Colours text = palette::kMenuText, Colours frame = palette::kMenuFrame);

// Polls the mouse until an item is chosen (1..n) or the menu closes (nothing).
std::optional<int> TrackPullDown(platform::Input& input, platform::MouseState& mouse, const PullDownLayout& layout);

// Opens the menu over a saved copy of the screen, tracks it, and puts the screen back.
std::optional<int> PullDownMenu(platform::TextScreen& s, platform::Input& input, platform::MouseState& mouse,
                                const PullDownLayout& layout);

}  // namespace bw::ui
