// The file selector: the files of the current directory that match a filter, in name order and
// pages of 50, chosen with the mouse or the keys.
#include <algorithm>

#include "screens/commands.h"
#include "ui/events.h"
#include "ui/grid.h"
#include "ui/grid_pager.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::ui;

std::string FileSelector(App& app, const std::string& fileFilter) {
  auto& s = app.screen;
  auto& input = app.input;
  auto& disk = app.platform.disk;
  std::vector<platform::ListedName> names = disk.ListFiles(fileFilter, kListedNamesLimit);
  SortNames(names);
  DrawGridDialog(s, ui::palette::kFileGrid);
  WritePath(s, disk.QueryCurrentDirectory().currentPath, ui::palette::kFileGrid);
  GridPager pager(s, ui::palette::kFileGrid, {}, 1, names);
  pager.DrawPage();
  input.ShowPointer();
  const std::string chosenName = RunEvents(input, [&](const Tick& t) -> std::optional<std::string> {
    const bool turned = pager.Click(t.mouse);
    if (t.Left()) {
      if (auto cell = CellAt(t.mouse.row, t.mouse.column)) {
        if (auto index = pager.NameAt(*cell)) return names[*index].name;
        return std::nullopt;  // an empty cell: the press does nothing, and keys wait
      }
    }
    if (t.Cancelled()) return std::string();
    if (t.IsKey(kCtrlC)) throw QuitRequested{};
    if (turned || !t.key) return std::nullopt;
    if (t.IsKey(platform::keys::kEnter) && pager.Highlighted()) {
      if (auto index = pager.NameAt(*pager.Highlighted())) return names[*index].name;
      return std::nullopt;
    }
    pager.Key(*t.key);
    return std::nullopt;
  });
  input.HidePointer();
  return chosenName;
}

}  // namespace bw::screens
