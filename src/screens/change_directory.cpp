// Change Directory: the directory picker, opened again after every move until the user closes it.
#include "screens/commands.h"
#include "ui/grid.h"
#include "ui/draw.h"

namespace bw::screens {

using namespace bw::ui;

namespace {

constexpr int kFirstNameCell = 3;
constexpr int kOkRow = 7;
constexpr int kOkFirst = 38;
constexpr int kOkLast = 40;  // the blank after "OK" in column 41 is not part of the button

}  // namespace

void DirectoryPicker(App& app, int16_t& keepPicking, bool leftStillHeld) {
  auto& s = app.screen;
  auto& input = app.input;
  auto& disk = app.platform.disk;
  const std::vector<platform::ListedName> names = disk.ListSubdirectories();
  DrawGridDialog(s, 0, 6, 7);
  ui::WriteAt(s, kOkRow, kOkFirst, 7, 6, " OK ");
  const platform::CurrentDirectory here = disk.QueryCurrentDirectory();
  WritePath(s, here.currentPath, 0, 7);
  if (!here.atRoot) {
    WriteInCell(s, 1, "\\          <", 0, 7);
    WriteInCell(s, 2, "..         <", 0, 7);
  }
  const size_t shownNames = std::min<size_t>(names.size(), kGridCells - kFirstNameCell + 1);
  for (size_t j = 0; j < shownNames; ++j) WriteInCell(s, static_cast<int>(j) + kFirstNameCell, names[j].shown, 0, 7);
  input.ShowPointer();
  for (;;) {
    const auto key = input.PollKey();
    platform::MouseState m = input.ReadMouse();
    // The press that chose the last move counts once: until it is let go, the left button does
    // nothing here, or one click would go down through every folder under the pointer.
    if ((m.buttons & 1) == 0) leftStillHeld = false;
    if (leftStillHeld && m.buttons == 1) m.buttons = 0;
    const auto cell = m.buttons == 1 ? CellAt(m.row, m.column) : std::nullopt;
    if (cell == 1 && !here.atRoot) {
      disk.ChangeToRoot();
      break;
    }
    if (cell == 2 && !here.atRoot) {
      disk.ChangeToParent();
      break;
    }
    if (cell && *cell >= kFirstNameCell) {
      const size_t index = static_cast<size_t>(*cell - kFirstNameCell);
      if (index < shownNames) {
        disk.ChangeInto(names[index].name);
        break;
      }
      continue;
    }
    if ((m.buttons == 1 && m.row == kOkRow && m.column >= kOkFirst && m.column <= kOkLast) || m.buttons == 2 ||
        (key && key->code == platform::keys::kEsc)) {
      keepPicking = 0;
      break;
    }
  }
  input.HidePointer();
}

void ChangeDirectoryCommand(App& app) {
  int16_t keepPicking = 1;
  bool moved = false;
  while (keepPicking == 1) {
    ui::WriteAt(app.screen, 4, 22, 7, 1, "Select new current directory      ");
    keepPicking = 1;
    DirectoryPicker(app, keepPicking, moved);
    moved = true;
  }
  app.screen.RestorePage();
}

}  // namespace bw::screens
