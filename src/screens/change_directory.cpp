// Change Directory: the directory picker, opened again after every move until the user closes it.
// Folders are listed in name order, 48 to a page after the root and parent entries.
#include "screens/commands.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/grid.h"
#include "ui/grid_pager.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::ui;

namespace {

constexpr int kFirstNameCell = 3;
constexpr int kOkRow = 7;
constexpr int kOkFirst = 38;
constexpr int kOkLast = 40;  // the blank after "OK" in column 41 is not part of the button

}  // namespace

void DirectoryPicker(App& app, int16_t& keepPicking, bool leftStillHeld, bool* movedByKeys) {
  auto& s = app.screen;
  auto& input = app.input;
  auto& disk = app.platform.disk;
  std::vector<platform::ListedName> names = disk.ListSubdirectories(kListedNamesLimit);
  SortNames(names);
  DrawGridDialog(s, ui::palette::kFolderGrid);
  ui::WriteAt(s, kOkRow, kOkFirst, ui::palette::kButton, " OK ");
  const platform::CurrentDirectory here = disk.QueryCurrentDirectory();
  WritePath(s, here.currentPath, ui::palette::kFolderGrid);
  std::vector<std::string> fixed{std::string(), std::string()};
  if (!here.atRoot) fixed = {"\\          <", "..         <"};
  GridPager pager(s, ui::palette::kFolderGrid, fixed, kFirstNameCell, names);
  pager.DrawPage();
  // After a move made with the keys the highlight is there at once, on the first cell.
  const bool keysBefore = movedByKeys && *movedByKeys;
  if (keysBefore) pager.Key({0, platform::keys::kHome});
  if (movedByKeys) *movedByKeys = false;
  // Tab puts the focus on OK (drawn reversed) and back on the grid.
  bool okFocused = false;
  const auto focusOk = [&](bool on) {
    okFocused = on;
    ui::WriteAt(s, kOkRow, kOkFirst, on ? ui::Reversed(ui::palette::kButton) : ui::palette::kButton, " OK ");
  };
  // What a cell does: 1 the root, 2 the parent, a name the folder; false when it is empty.
  const auto enter = [&](int cell) {
    if (cell == 1 && !here.atRoot) {
      disk.ChangeToRoot();
      return true;
    }
    if (cell == 2 && !here.atRoot) {
      disk.ChangeToParent();
      return true;
    }
    if (auto index = pager.NameAt(cell)) {
      disk.ChangeInto(names[*index].name);
      return true;
    }
    return false;
  };
  input.ShowPointer();
  RunEvents(input, [&](const Tick& tick) -> std::optional<bool> {
    Tick t = tick;
    // The press that chose the last move counts once: until it is let go, the left button does
    // nothing here, or one click would go down through every folder under the pointer.
    if ((t.mouse.buttons & 1) == 0) leftStillHeld = false;
    if (leftStillHeld && t.mouse.buttons == 1) t.mouse.buttons = 0;
    const bool turned = pager.Click(t.mouse);
    const auto cell = t.Left() ? CellAt(t.mouse.row, t.mouse.column) : std::nullopt;
    if (cell && (*cell >= kFirstNameCell || !here.atRoot)) {
      if (enter(*cell)) return true;
      if (*cell >= kFirstNameCell) return std::nullopt;
    }
    if ((t.Left() && t.On(kOkRow, kOkFirst, kOkLast)) || t.Cancelled() ||
        (okFocused && t.IsKey(platform::keys::kEnter))) {
      keepPicking = 0;
      return true;
    }
    if (t.IsKey(kCtrlC)) throw QuitRequested{};
    if (turned || !t.key) return std::nullopt;
    if (t.IsKey(kTab) || t.IsExtended(kShiftTab)) {
      focusOk(!okFocused);
      return std::nullopt;
    }
    if (t.IsKey(platform::keys::kEnter) && pager.Highlighted()) {
      if (!enter(*pager.Highlighted())) return std::nullopt;
      if (movedByKeys) *movedByKeys = true;
      return true;
    }
    if (pager.Key(*t.key) && okFocused) focusOk(false);
    return std::nullopt;
  });
  input.HidePointer();
}

void ChangeDirectoryCommand(App& app) {
  int16_t keepPicking = 1;
  bool moved = false;
  bool movedByKeys = false;
  while (keepPicking == 1) {
    ui::WriteAt(app.screen, 4, 22, ui::palette::kScreenText, "Select new current directory      ");
    keepPicking = 1;
    DirectoryPicker(app, keepPicking, moved, &movedByKeys);
    moved = true;
  }
  app.screen.RestorePage();
}

}  // namespace bw::screens
