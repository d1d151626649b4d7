// The Configure menu's dialogs: setting the default path, and the MIDI settings shown with the
// gap between sent messages to change.
#include <algorithm>

#include "app/ports_config.h"
#include "platform/cp437.h"
#include "screens/commands.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

constexpr int kEntryWidth = 53;
constexpr int kEntryRow = 14;
constexpr int kEntryColumn = 12;
constexpr int kValueColumn = 26;
constexpr int kGapRow = 18;
constexpr int kGapLength = 5;
constexpr const char* kGapLabel = "Gap between messages (ms): ";

// A value of a configuration file in screen codes, cut so that it ends at column 80.
std::string ValueText(const std::string& label, const std::string& value) {
  const size_t room = static_cast<size_t>(platform::TextScreen::kColumns - kValueColumn + 1) - label.size();
  return label + platform::Utf8ToCp437(value, room);
}

void DrawGap(App& app) {
  auto& s = app.screen;
  ui::WriteAt(s, kGapRow, kValueColumn, ui::palette::kScreenText, std::string(platform::TextScreen::kColumns - kValueColumn, ' '));
  ui::WriteAt(s, kGapRow, kValueColumn, ui::palette::kScreenText,
              kGapLabel + std::to_string(app.state.ports.gap) + "   (G: change)");
}

// Typed on the gap's row: an empty entry or ESC keeps the gap; a value outside 0 to 60000 is
// refused with the reason and asked again. A gap taken is kept in ports.cfg at once.
void EditGap(App& app) {
  auto& s = app.screen;
  const ui::ScreenSnapshot before(s);
  for (;;) {
    ui::WriteAt(s, kGapRow, kValueColumn, ui::palette::kScreenText, std::string(platform::TextScreen::kColumns - kValueColumn, ' '));
    ui::WriteAt(s, kGapRow, kValueColumn, ui::palette::kTitle, kGapLabel);
    const std::string typed = ui::LineEntry(s, app.input, kGapLength);
    if (typed.empty()) break;
    if (const std::optional<int> gap = app::ParseGap(typed)) {
      app::PortChoice stored = app.state.ports;
      stored.gap = *gap;
      app::WritePortChoice(app.platform.files, app.state.config.defaultPath, stored);
      app.state.ports.gap = *gap;
      app.state.portsStored = true;
      break;
    }
    constexpr std::string_view kRefusal = "The gap must be a number of milliseconds from 0 to 60000";
    ui::ShowNotice(s, app.input,
                   {{kRefusal, 9, (80 - static_cast<int>(kRefusal.size()) - 5) / 2 + 1, ui::palette::kNoticeBox},
                    {ui::kHitAKey, 19, 26, ui::palette::kPromptBox}, false, false});
    before.Restore(s);
  }
  before.Restore(s);
  DrawGap(app);
}

// "Hit a key to continue" with the gap to change: G, or a click on the gap's row, gives true;
// any other key or click (answered on its release) false.
bool GapAsked(App& app) {
  auto& s = app.screen;
  ui::DrawBox(s, {ui::kHitAKey, 19, 26, ui::palette::kPromptBox});
  app.input.ShowPointer();
  bool pressed = false;
  bool onGap = false;
  for (;;) {
    // The pointer is read only while no key waits, so what follows the key keeps its clicks.
    if (const auto key = app.input.PollKey()) {
      if (!key->Extended() && key->code == ui::kCtrlC) throw ui::QuitRequested{};
      app.input.HidePointer();
      return !key->Extended() && (key->code == 'g' || key->code == 'G');
    }
    const platform::MouseState m = app.input.ReadMouse();
    if (m.buttons != 0) {
      if (!pressed) onGap = m.row == kGapRow && m.column >= kValueColumn;
      pressed = true;
    } else if (pressed) {
      app.input.HidePointer();
      return onGap && m.row == kGapRow && m.column >= kValueColumn;
    }
  }
}

}  // namespace

void SetDefaultPath(App& app) {
  auto& s = app.screen;
  ui::MessageBox(s, "Insert Default Path             ", 8, 20, ui::palette::kNoticeBox);
  ui::MessageBox(s, std::string(kEntryWidth, ' '), 13, 10, ui::palette::kPathEntryBox);
  // Which folder is which: the default path is the program's own, the banks are worked on in
  // the current folder (the frame's bottom line names it too), and setting one never moves the
  // other.
  constexpr size_t kFolderRoom = platform::TextScreen::kColumns - kEntryColumn - 14;  // to column 79
  std::string folder = platform::Utf8ToCp437(app.platform.disk.KnownCurrentPath());
  if (folder.size() > kFolderRoom) folder = "..." + folder.substr(folder.size() - (kFolderRoom - 3));
  // Rows 17 and 18, clear of the error boxes a failed write draws from row 19.
  ui::WriteAt(s, 17, kEntryColumn, ui::palette::kScreenText, "Default path: the folder of the configuration, notes and templates");
  ui::WriteAt(s, 18, kEntryColumn, ui::palette::kScreenText, "Bank folder:  " + folder);
  // The old path is only shown; the entry starts empty and holds what is typed.
  ui::WriteAt(s, kEntryRow, kEntryColumn, ui::palette::kField, platform::Utf8ToCp437(app.state.config.defaultPath, kEntryWidth));
  s.Locate(kEntryRow, kEntryColumn);
  const std::string typed = ui::LineEntry(s, app.input, kEntryWidth);
  if (!typed.empty()) {
    const std::string path = platform::Cp437ToUtf8(typed);
    const std::string line = path + "\r\n";
    // Written beside the old file and renamed over it, so a failed write never leaves it cut short.
    platform::Files::AtomicFile out(app.platform.files, path + "/config.cfg");
    out.Append(platform::Bytes(line.begin(), line.end()));
    out.Commit();
    app.state.config.defaultPath = path;
  }
  s.RestorePage();
}

void ShowMidiConfiguration(App& app) {
  auto& s = app.screen;
  const AppConfig& c = app.state.config;
  ui::MessageBox(s, "  MIDI Configuration  ", 4, 25, ui::palette::kNoticeBox);
  if (app.state.portsStored) {
    // A stored port that the MIDI layer no longer lists is said to be gone, never replaced.
    const auto shown = [&](const std::string& name, bool inputs, const char* none) {
      if (name.empty()) return std::string(none);
      const std::vector<std::string> names = app.midiPortNames ? app.midiPortNames(inputs) : std::vector<std::string>{};
      const bool present = std::find(names.begin(), names.end(), name) != names.end();
      return present ? name : name + " (not present)";
    };
    ui::WriteAt(s, 7, kValueColumn, ui::palette::kScreenText, ValueText("MIDI output     : ", shown(app.state.ports.output, false, "first output")));
    ui::WriteAt(s, 8, kValueColumn, ui::palette::kScreenText, ValueText("MIDI input      : ", shown(app.state.ports.input, true, "none")));
  }
  ui::WriteAt(s, 9, kValueColumn, ui::palette::kTitle, "External SysEX Trasmitter:");
  ui::WriteAt(s, 10, kValueColumn, ui::palette::kScreenText, ValueText("Sysex delay     : ", c.sysexDelay));
  ui::WriteAt(s, 11, kValueColumn, ui::palette::kScreenText, ValueText("Kilobyte delay  : ", c.kilobyteDelay));
  ui::WriteAt(s, 12, kValueColumn, ui::palette::kScreenText, ValueText("MIDI port number: ", c.midiPortNumber));
  ui::WriteAt(s, 13, kValueColumn, ui::palette::kTitle, "Internal SysEX Trasmitter:");
  ui::WriteAt(s, 14, kValueColumn, ui::palette::kScreenText, "Block size      :" + ui::NumberText(c.blockSize) + "bytes");
  ui::WriteAt(s, 15, kValueColumn, ui::palette::kScreenText, "Delay           : " + c.sendDelayText);
  ui::WriteAt(s, 16, kValueColumn, ui::palette::kScreenText, "Dataport        :" + ui::NumberText(c.dataPort));
  ui::WriteAt(s, 17, kValueColumn, ui::palette::kScreenText, "Comport         :" + ui::NumberText(c.commandPort));
  DrawGap(app);
  while (GapAsked(app)) EditGap(app);
  s.RestorePage();
}

}  // namespace bw::screens
