// Delete and Rename: one file of the current directory, chosen with the file selector.
#include "screens/commands.h"
#include "platform/cp437.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::ui;

namespace {

constexpr std::string_view kRenameBox = "Insert new name        :                                         ";
constexpr int kRenameBoxColumn = 5;
constexpr int kEntryColumn = 32;
// The entry ends where the box's text ends (two columns of frame and blank before the text).
constexpr int kEntryWidth = kRenameBoxColumn + 2 + static_cast<int>(kRenameBox.size()) - kEntryColumn;

}  // namespace

void DeleteCommand(App& app) {
  auto& s = app.screen;
  app.state.fileFilter = std::string(banks::FileFilterFor(app.state.selectedFormat));
  ui::WriteAt(s, 4, 25, ui::palette::kScreenText, "Select file to delete       ");
  const std::string chosenName = FileSelector(app, app.state.fileFilter);
  if (!chosenName.empty()) {
    ui::MessageBox(s, "File to delete    :               ", 11, 20, ui::palette::kEntryBox);
    ui::WriteAt(s, 12, 43, ui::palette::kTitle, platform::Utf8ToCp437(chosenName, platform::Disk::kNameWidth));
    // The focus starts on Abort: Enter alone never deletes.
    app.input.ShowPointer();
    const bool confirmed = ui::Confirm(s, app.input, true);
    app.input.HidePointer();
    if (confirmed) app.platform.files.Delete(chosenName);
  }
  s.RestorePage();
}

void RenameCommand(App& app) {
  auto& s = app.screen;
  app.state.fileFilter = std::string(banks::FileFilterFor(app.state.selectedFormat));
  ui::WriteAt(s, 4, 25, ui::palette::kScreenText, "Select file to rename       ");
  const std::string chosenName = FileSelector(app, app.state.fileFilter);
  if (!chosenName.empty()) {
    const std::string newName = ui::AskLine(s, app.input, {kRenameBox, 13, kRenameBoxColumn, kEntryColumn - 1, kEntryWidth});
    // The typed line is screen codes; the file system name is its UTF-8 form. An existing file
    // of that name is refused, never replaced.
    if (!newName.empty()) app.platform.files.RenameNoReplace(chosenName, platform::Cp437ToUtf8(newName));
  }
  s.RestorePage();
}

}  // namespace bw::screens
