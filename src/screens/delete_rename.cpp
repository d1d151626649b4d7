// Delete and Rename: one file of the current directory, chosen with the file selector.
#include "screens/commands.h"
#include "platform/cp437.h"
#include "ui/dialog.h"
#include "ui/draw.h"

namespace bw::screens {

using namespace bw::ui;

namespace {

constexpr std::string_view kRenameBox = "Insert new name        :                                         ";
constexpr int kRenameBoxColumn = 5;
constexpr int kEntryColumn = 32;
// The entry ends where the box's text ends (two columns of frame and blank before the text).
constexpr int kEntryWidth = kRenameBoxColumn + 2 + static_cast<int>(kRenameBox.size()) - kEntryColumn;

bool On(const platform::MouseState& m, int row, int first, int last) {
  return m.row == row && m.column >= first && m.column <= last;
}

// True when the user confirmed with " OK ", false for "Abort", the right button or ESC.
bool Confirmed(App& app) {
  auto& input = app.input;
  input.ShowPointer();
  bool confirmed = false;
  for (;;) {
    const auto key = input.PollKey();
    const platform::MouseState m = input.ReadMouse();
    if (m.buttons == 1 && On(m, 20, 27, 32)) {
      confirmed = true;
      break;
    }
    if (m.buttons == 1 && On(m, 20, 44, 52)) break;
    if (m.buttons == 2 || (key && key->code == platform::keys::kEsc)) break;
  }
  input.HidePointer();
  return confirmed;
}

}  // namespace

void DeleteCommand(App& app) {
  auto& s = app.screen;
  app.state.fileFilter = std::string(banks::FileFilterFor(app.state.selectedFormat));
  ui::WriteAt(s, 4, 25, 7, 1, "Select file to delete       ");
  const std::string chosenName = FileSelector(app, app.state.fileFilter);
  if (!chosenName.empty()) {
    ui::MessageBox(s, "File to delete    :               ", 11, 20, 1, 7);
    ui::WriteAt(s, 12, 43, 15, 1, platform::Utf8ToCp437(chosenName, platform::Disk::kNameWidth));
    ui::MessageBox(s, " OK ", 19, 26, 6, 7);
    ui::MessageBox(s, "Abort", 19, 43, 6, 7);
    if (Confirmed(app)) app.platform.files.Delete(chosenName);
  }
  s.RestorePage();
}

void RenameCommand(App& app) {
  auto& s = app.screen;
  app.state.fileFilter = std::string(banks::FileFilterFor(app.state.selectedFormat));
  ui::WriteAt(s, 4, 25, 7, 1, "Select file to rename       ");
  const std::string chosenName = FileSelector(app, app.state.fileFilter);
  if (!chosenName.empty()) {
    ui::MessageBox(s, kRenameBox, 13, kRenameBoxColumn, 1, 7);
    ui::WriteAt(s, 14, kEntryColumn - 1, 14, 1, " ");
    const std::string newName = ui::LineEntry(s, app.input, kEntryWidth);
    // The typed line is screen codes; the file system name is its UTF-8 form. An existing file
    // of that name is refused, never replaced.
    if (!newName.empty()) app.platform.files.RenameNoReplace(chosenName, platform::Cp437ToUtf8(newName));
  }
  s.RestorePage();
}

}  // namespace bw::screens
