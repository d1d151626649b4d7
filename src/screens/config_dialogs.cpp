// The Configure menu's dialogs: setting the default path and showing the MIDI settings.
#include <algorithm>

#include "platform/cp437.h"
#include "screens/commands.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::ui::colour;

namespace {

constexpr int kEntryWidth = 53;
constexpr int kEntryRow = 14;
constexpr int kEntryColumn = 12;
constexpr int kValueColumn = 26;

// A value of a configuration file in screen codes, cut so that it ends at column 80.
std::string ValueText(const std::string& label, const std::string& value) {
  const size_t room = static_cast<size_t>(platform::TextScreen::kColumns - kValueColumn + 1) - label.size();
  return label + platform::Utf8ToCp437(value, room);
}

}  // namespace

void SetDefaultPath(App& app) {
  auto& s = app.screen;
  ui::MessageBox(s, "Insert Default Path             ", 8, 20, kCyan, kYellow);
  ui::MessageBox(s, std::string(kEntryWidth, ' '), 13, 10, kLightGrey, kYellow);
  // The old path is only shown; the entry starts empty and holds what is typed.
  ui::WriteAt(s, kEntryRow, kEntryColumn, kBlack, kLightGrey, platform::Utf8ToCp437(app.state.config.defaultPath, kEntryWidth));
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
  ui::MessageBox(s, "  MIDI Configuration  ", 4, 25, kCyan, kYellow);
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
  ui::ShowNotice(s, app.input, {{}, {ui::kHitAKey, 19, 26, kCyan, kBlue}});
}

}  // namespace bw::screens
