// The menu bar: three pull-down menus, three hot areas, F1 and ESC.
#include "screens/commands.h"
#include "screens/commands.h"
#include "screens/commands.h"
#include "screens/shell.h"
#include "screens/commands.h"
#include "ui/pulldown.h"

namespace bw::screens {



namespace {

using banks::ContainerFormat;

ui::PullDownSpec FileMenu() {
  ui::PullDownSpec m;
  m.items = {"Change Drive    ", "Change Directory", "Convert         ", "Analyse         ", "Change MIDI CH  ",
             "Send SYSEX      ", "Delete          ", "Rename          ", "Split           ", "Exit         ESC"};
  m.width = 18;
  m.leftColumn = 1;
  m.titleFirst = 1;
  m.titleLast = 4;
  m.hitFirst = 1;
  m.hitLast = 18;
  return m;
}

ui::PullDownSpec SelectMenu(ContainerFormat selected) {
  ui::PullDownSpec m;
  // One row per container of the format table, ticked at the selected one.
  for (const banks::FormatInfo& f : banks::Formats())
    m.items.push_back(std::string(1, static_cast<char>(f.format == selected ? 251 : 32)) + std::string(f.selectLabel));
  m.width = 29;
  m.leftColumn = 13;
  m.titleFirst = 13;
  m.titleLast = 19;
  m.hitFirst = 13;
  m.hitLast = 40;
  return m;
}

ui::PullDownSpec ConfigureMenu() {
  ui::PullDownSpec m;
  m.items = {" Set Default Path ", " MIDI Configuration "};
  m.width = 22;
  m.leftColumn = 25;
  m.titleFirst = 25;
  m.titleLast = 32;
  m.hitFirst = 25;
  m.hitLast = 46;
  return m;
}

// Runs one command; a command that ends early by BackToMenu lands here too.
template <typename F>
void RunCommand(F&& command) {
  try {
    command();
  } catch (const BackToMenu&) {
  }
}

void DispatchFile(App& app, int item) {
  switch (item) {
    case 1: RunCommand([&] { screens::ChangeDriveCommand(app); }); break;
    case 2: RunCommand([&] { screens::ChangeDirectoryCommand(app); }); break;
    case 3: RunCommand([&] { screens::ConvertBankFile(app); }); break;
    case 4: RunCommand([&] { screens::AnalyseCommand(app); }); break;
    case 5: RunCommand([&] { screens::ChangeChannelCommand(app); }); break;
    case 6: RunCommand([&] { screens::SendBankFile(app); }); break;
    case 7: RunCommand([&] { screens::DeleteCommand(app); }); break;
    case 8: RunCommand([&] { screens::RenameCommand(app); }); break;
    case 9: RunCommand([&] { screens::SplitCombinedBank(app); }); break;
    case 10:
      app.input.HidePointer();
      app.screen.Clear();
      ExitProgram(app);
  }
}

}  // namespace

void MenuLoop(App& app) {
  auto& input = app.input;
  auto& mouse = app.state.mouse;
  for (;;) {
    input.ShowPointer();
    for (;;) {
      mouse = input.ReadMouse();
      if (mouse.row == 1 && mouse.buttons == 1) {
        if (mouse.column >= 1 && mouse.column <= 4) {
          if (auto item = ui::PullDownMenu(app.screen, input, mouse, FileMenu())) DispatchFile(app, *item);
          break;
        }
        if (mouse.column >= 13 && mouse.column <= 19) {
          if (auto item = ui::PullDownMenu(app.screen, input, mouse, SelectMenu(app.state.selectedFormat)))
            SelectFormat(app, banks::Formats()[*item - 1].format);
          break;
        }
        if (mouse.column >= 25 && mouse.column <= 32) {
          if (auto item = ui::PullDownMenu(app.screen, input, mouse, ConfigureMenu())) {
            if (*item == 1) RunCommand([&] { SetDefaultPath(app); });
            if (*item == 2) RunCommand([&] { ShowMidiConfiguration(app); });
          }
          break;
        }
      }
      // The hot areas are tested in turn on the same reading, even after one of them has run.
      const platform::MouseState m = mouse;
      const bool onBar = m.row == 1 && m.buttons == 1;
      if (onBar && m.column >= 57 && m.column <= 63) screens::BanksTableScreen(app);
      if (onBar && m.column >= 67 && m.column <= 70) NotesViewer(app);
      if (onBar && m.column >= 73) AboutBox(app);
      if (auto key = input.PollKey()) {
        if (key->Extended() && key->scan == platform::keys::kF1) {
          AboutBox(app);
        } else if (key->code == platform::keys::kEsc) {
          input.HidePointer();
          ExitProgram(app);
        }
      }
    }
  }
}

}  // namespace bw::screens
