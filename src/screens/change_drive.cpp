// Change Drive: shows the current drive and makes a typed drive letter current.
#include "screens/commands.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

// One key decides the outcome, with no retry: a refused letter shows its message and the command
// ends. Each return comes after RestorePage, which takes the boxes off the screen.
void ChangeDriveCommand(App& app) {
  auto& s = app.screen;
  ui::MessageBox(s, "Current Drive :    ", 8, 27, ui::palette::kDriveBox);
  ui::WriteAt(s, 9, 45, ui::palette::kField, std::string{' ', app.platform.disk.CurrentDriveLetter(), ' '});
  ui::MessageBox(s, "New Drive :    ", 13, 29, ui::palette::kNewDriveBox);
  ui::WriteAt(s, 14, 43, ui::palette::kErrorBox, "?");
  const char typed = static_cast<char>(ui::WaitKey(app.input));
  // Three cells from column 42 put the typed character in column 43, over the question mark.
  ui::WriteAt(s, 14, 42, ui::palette::kPanelAccent, std::string{' ', typed, ' '});
  if (typed == platform::keys::kEsc || typed == platform::keys::kEnter) {
    s.RestorePage();
    return;
  }
  // Tested before SelectDrive, so neither letter, in either case, reaches it.
  if (typed == 'A' || typed == 'a' || typed == 'B' || typed == 'b') {
    ui::HitAKey(s, app.input, {"Drives A and B are not recognizables. Hit a key to continue", 10, 5, ui::palette::kErrorBox});
  } else if (!app.platform.disk.SelectDrive(std::string(1, typed))) {
    ui::HitAKey(s, app.input, {"It's not a valid Drive. Hit a key to continue", 10, 14, ui::palette::kErrorBox});
  } else {
    // Waits for another key so the typed letter stays visible before the page is restored.
    ui::HitAKey(app.input);
  }
  s.RestorePage();
}

}  // namespace bw::screens
