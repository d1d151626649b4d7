// Start-up, restart, error recovery and exit.
#include <iostream>

#include <utility>

#include "app/config.h"
#include "platform/cp437.h"
#include "screens/shell.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::app;

ExitSignal RunProgram(App& app) {
  std::exception_ptr failure;
  for (;;) {
    try {
      if (failure) {
        auto f = failure;
        failure = nullptr;
        RecoverFromError(app, f);
      }
      StartUp(app);
    } catch (const RestartSignal&) {
    } catch (const ExitSignal& e) {
      return e;
    } catch (const ui::QuitRequested&) {
      // Ctrl-C: the program ends as ESC on the main screen ends it.
      try {
        if (app.input.PointerVisible()) app.input.HidePointer();
        ExitProgram(app);
      } catch (const ExitSignal& e) {
        return e;
      }
    } catch (const platform::TerminalLost& e) {
      return ExitSignal{1, std::string("bankwright: ") + e.what()};
    } catch (const platform::ScriptExhausted&) {
      throw;
    } catch (const BackToMenu&) {
    } catch (...) {
      failure = std::current_exception();
    }
  }
}

void StartUp(App& app) {
  // A terminal has no function-key label line on row 25 to switch off at the first start.
  InitialiseState(app);
  // A folder that has gone meanwhile leaves the program in the default path.
  if (!app.folderAfterRestart.empty()) app.platform.disk.ChangeToPath(std::exchange(app.folderAfterRestart, {}));
  DrawMainScreen(app);
  MenuLoop(app);
}

namespace {

// The MIDI ports chosen on the MIDI Ports screen; a ports.cfg that cannot be read fails as the
// other configuration files do.
void ReadStoredPorts(App& app) {
  if (auto choice = app::ReadPortChoice(app.platform.files, app.state.config.defaultPath)) {
    app.state.ports = *choice;
    app.state.portsStored = true;
  }
}

}  // namespace

void InitialiseState(App& app) {
  app.state = AppState{};
  AppState& st = app.state;
  // Read into the state itself, so that recovery from a failing later file returns to the
  // default path already read.
  ReadConfiguration(app.platform.files, app.userConfigDir, st.config);
  ReadStoredPorts(app);
  st.mpuBusyMask = 64;
  st.mpuUartCommand = 63;
  st.mpuResetCommand = 255;
  st.notesCapacity = 160;
  st.noteLines.assign(static_cast<size_t>(st.notesCapacity) + 1, std::string());
  SelectFormat(app, banks::ContainerFormat::SYX);
}

void SelectFormat(App& app, banks::ContainerFormat format) {
  app.state.selectedFormat = format;
  app.state.fileFilter = std::string(banks::FileFilterFor(format));
}

void DrawMainScreen(App& app) {
  auto& s = app.screen;
  ui::DrawFramedScreen(s, MenuBarText());
  ui::WriteAt(s, 23, 3, ui::palette::kValue, " Bankwright v.2.4 b");
  ui::WriteAt(s, 23, 46, ui::palette::kScreenText, " Korg Wavestation A/D Utility ");
  DrawCurrentFolder(app);
}

void DrawCurrentFolder(App& app) {
  // From column 3 of the frame's bottom line, between blanks; a long path is shown by its end.
  constexpr size_t kRoom = platform::TextScreen::kColumns - 6;
  std::string folder = platform::Utf8ToCp437(app.platform.disk.KnownCurrentPath());
  if (folder.size() > kRoom) folder = "..." + folder.substr(folder.size() - (kRoom - 3));
  auto& s = app.screen;
  ui::SetColours(s, ui::palette::kFrame);
  s.Locate(24, 2);
  s.WriteChar(196, platform::TextScreen::kColumns - 2);
  ui::WriteAt(s, 24, 3, ui::palette::kScreenText, " " + folder + " ");
}

void ReturnToDefaultPath(App& app) {
  const std::string& path = app.state.config.defaultPath;
  // A failing change is not detected: the current directory simply stays as it was.
  if (!path.empty()) app.platform.disk.ChangeToPath(path);
}

void Restart(App& app) {
  app.folderAfterRestart = app.platform.disk.KnownCurrentPath();
  app.screen.RestorePage();
  ReturnToDefaultPath(app);
  app.state = AppState{};
  throw RestartSignal{};
}

void RecoverFromError(App& app, std::exception_ptr failure) {
  ReturnToDefaultPath(app);
  app.state = AppState{};
  auto& s = app.screen;
  ui::MessageBox(s, "Not Expected Error  !", 11, 28, ui::palette::kErrorBox);
  s.Bell();
  // Ctrl-C ends the program; with a configuration file missing it ends as ESC does, with the
  // message naming the file.
  bool quit = false;
  uint8_t key = 0;
  try {
    key = ui::HitAKey(s, app.input, {"Hit a key continue", 19, 26, ui::palette::kNoticeBox});
  } catch (const ui::QuitRequested&) {
    quit = true;
  }
  app.state = AppState{};
  // With a configuration file missing, ESC is the way out instead of trying again.
  if (key == platform::keys::kEsc || quit) {
    try {
      std::rethrow_exception(failure);
    } catch (const ConfigError& e) {
      ui::SetColours(app.screen, ui::palette::kTerminal);
      app.screen.Clear();
      throw ExitSignal{1, std::string("bankwright: ") + e.what()};
    } catch (...) {
    }
  }
  if (quit) throw ui::QuitRequested{};
}

void ExitProgram(App& app) {
  ui::SetColours(app.screen, ui::palette::kTerminal);
  ReturnToDefaultPath(app);
  app.screen.Clear();
  throw ExitSignal{0, {}};
}

}  // namespace bw::screens
