// The menu bar, declared once: File, Select, Configure and Library, the Table, Note and Info areas,
// their columns, their keys and the commands behind every item.
#include "screens/commands.h"
#include "screens/shell.h"
#include "ui/events.h"
#include "ui/menu.h"

namespace bw::screens {

namespace {

using banks::ContainerFormat;

// The Alt letters that open menus and areas.
using platform::keys::kAltC;
using platform::keys::kAltF;
using platform::keys::kAltL;
using platform::keys::kAltN;
using platform::keys::kAltS;
using platform::keys::kAltT;


struct Command {
  const char* text;
  void (*run)(App&);
};

void ExitFromMenu(App& app) {
  app.input.HidePointer();
  app.screen.Clear();
  ExitProgram(app);
}

constexpr Command kFileCommands[] = {
    {"Change Drive    ", ChangeDriveCommand}, {"Change Directory", ChangeDirectoryCommand},
    {"Convert         ", ConvertBankFile},    {"Analyse         ", AnalyseCommand},
    {"Change MIDI CH  ", ChangeChannelCommand}, {"Send SYSEX      ", SendBankFile},
    {"Delete          ", DeleteCommand},      {"Rename          ", RenameCommand},
    {"Split           ", SplitCombinedBank},  {"Exit         ESC", ExitFromMenu},
};

constexpr Command kLibraryCommands[] = {
    {"Contents            ", LibraryContents},
    {"Edit Sound          ", LibraryEditSound},
    {"Copy Sound          ", LibraryCopySound},
    {"Swap Sounds         ", LibrarySwapSounds},
    {"Rename Sound        ", LibraryRenameSound},
    {"Extract Single      ", LibraryExtractSingle},
    {"Insert Single       ", LibraryInsertSingle},
    {"Move to Bank        ", LibraryMoveToBank},
    {"Compare             ", LibraryCompare},
    {"Receive SYSEX       ", LibraryReceiveSysex},
    {"Find Sound          ", LibraryFindSound},
    {"Index Folder        ", LibraryIndexFolder},
    {"New Bank from Marked", LibraryNewBankFromMarked},
};

constexpr Command kConfigureCommands[] = {
    {" Set Default Path ", SetDefaultPath},
    {" MIDI Configuration ", ShowMidiConfiguration},
    {" MIDI Ports         ", MidiPortsCommand},
};

template <size_t N>
std::vector<ui::MenuItem> Items(App& app, const Command (&commands)[N]) {
  std::vector<ui::MenuItem> items;
  for (const Command& c : commands) items.push_back({c.text, [&app, run = c.run] { run(app); }});
  return items;
}

std::vector<ui::MenuItem> SelectItems(App& app) {
  std::vector<ui::MenuItem> items;
  // One row per container of the format table, ticked at the selected one.
  for (const banks::FormatInfo& info : banks::Formats()) {
    const ContainerFormat f = info.format;
    const char mark = static_cast<char>(f == app.state.selectedFormat ? 251 : 32);
    items.push_back({std::string(1, mark) + std::string(info.selectLabel), [&app, f] { SelectFormat(app, f); }});
  }
  return items;
}

// The whole bar. Its titles and columns need no App: for them alone, app may be null.
ui::MenuBar Bar(App* app) {
  ui::MenuBar bar;
  bar.menus = {
      {"File", 1, 4, 18, 18, kAltF, [app] { return Items(*app, kFileCommands); }},
      {"Select", 13, 19, 29, 40, kAltS, [app] { return SelectItems(*app); }},
      {"Configure", 25, 32, 22, 46, kAltC, [app] { return Items(*app, kConfigureCommands); }},
      {"Library", 37, 43, 22, 58, kAltL, [app] { return Items(*app, kLibraryCommands); }},
  };
  bar.areas = {
      {"Table", 57, 63, {kAltT}, [app] { BanksTableScreen(*app); }},
      {"Note", 67, 70, {kAltN}, [app] { NotesViewer(*app); }},
      {"F1=Info", 73, 80, {platform::keys::kF1}, [app] { AboutBox(*app); }},
  };
  bar.firstMenuScans = {ui::kF10};
  bar.onEscape = [app] {
    app->input.HidePointer();
    ExitProgram(*app);
  };
  // A command that ends early by BackToMenu lands here too. The folder shown on the frame is
  // the current one again afterwards (a command may have changed it).
  bar.run = [app](const std::function<void()>& command) {
    try {
      command();
    } catch (const BackToMenu&) {
    }
    DrawCurrentFolder(*app);
  };
  return bar;
}

}  // namespace

std::string MenuBarText() { return ui::BarText(Bar(nullptr)); }

std::optional<int> MenuItemRow(std::string_view menuTitle, std::string_view itemText) {
  const auto find = [&](const auto& commands) -> std::optional<int> {
    int row = 3;
    for (const Command& c : commands) {
      if (std::string_view(c.text).find(itemText) != std::string_view::npos) return row;
      ++row;
    }
    return std::nullopt;
  };
  if (menuTitle == "File") return find(kFileCommands);
  if (menuTitle == "Configure") return find(kConfigureCommands);
  if (menuTitle == "Library") return find(kLibraryCommands);
  if (menuTitle == "Select") {
    int row = 3;
    for (const banks::FormatInfo& info : banks::Formats()) {
      if (info.selectLabel.find(itemText) != std::string_view::npos) return row;
      ++row;
    }
  }
  return std::nullopt;
}

void MenuLoop(App& app) {
  const ui::MenuBar bar = Bar(&app);
  ui::RunMenuBar(app.screen, app.input, app.state.mouse, bar);
}

}  // namespace bw::screens
