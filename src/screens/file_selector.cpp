// The file selector: the files of the current directory that match a filter, chosen with the mouse.
#include "screens/commands.h"
#include "ui/grid.h"

namespace bw::screens {

using namespace bw::ui;

std::string FileSelector(App& app, const std::string& fileFilter) {
  auto& s = app.screen;
  auto& input = app.input;
  auto& disk = app.platform.disk;
  std::string chosenName;
  const std::vector<platform::ListedName> names = disk.ListFiles(fileFilter);
  DrawGridDialog(s, 0, 4, 7);
  WritePath(s, disk.QueryCurrentDirectory().currentPath, 0, 7);
  for (size_t k = 0; k < names.size() && k < kGridCells; ++k)
    WriteInCell(s, static_cast<int>(k) + 1, names[k].shown, 0, 7);
  input.ShowPointer();
  for (;;) {
    const auto key = input.PollKey();
    const platform::MouseState m = input.ReadMouse();
    if (m.buttons == 1) {
      if (auto cell = CellAt(m.row, m.column)) {
        if (static_cast<size_t>(*cell) <= names.size()) {
          chosenName = names[static_cast<size_t>(*cell) - 1].name;
          break;
        }
        continue;
      }
    }
    if (m.buttons == 2) break;
    if (key && key->code == platform::keys::kEsc) break;
  }
  input.HidePointer();
  return chosenName;
}

}  // namespace bw::screens
