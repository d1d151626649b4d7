// Change Drive: shows the current drive and makes a typed drive letter current.
#include "screens/commands.h"
#include "ui/draw.h"

namespace bw::screens {

void ChangeDriveCommand(App& app) {
  auto& s = app.screen;
  ui::MessageBox(s, "Current Drive :    ", 8, 27, 3, 0);
  ui::WriteAt(s, 9, 45, 0, 7, std::string{' ', app.platform.disk.CurrentDriveLetter(), ' '});
  ui::MessageBox(s, "New Drive :    ", 13, 29, 4, 7);
  ui::WriteAt(s, 14, 43, 14, 4, "?");
  const char typed = static_cast<char>(ui::WaitKey(app.input));
  ui::WriteAt(s, 14, 42, 4, 7, std::string{' ', typed, ' '});
  if (typed == platform::keys::kEsc || typed == platform::keys::kEnter) {
    s.RestorePage();
    return;
  }
  if (typed == 'A' || typed == 'a' || typed == 'B' || typed == 'b') {
    ui::MessageBox(s, "Drives A and B are not recognizables. Hit a key to continue", 10, 5, 4, 14);
  } else if (!app.platform.disk.SelectDrive(std::string(1, typed))) {
    ui::MessageBox(s, "It's not a valid Drive. Hit a key to continue", 10, 14, 4, 14);
  }
  ui::WaitKey(app.input);
  s.RestorePage();
}

}  // namespace bw::screens
