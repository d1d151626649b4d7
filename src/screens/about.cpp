// The About box: a fixed box of text with a drop shadow, closed by the right button, ESC or Enter.
#include <string>
#include <vector>

#include "screens/commands.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

// Builds the rows of a text box from a fixed heading, one line per container format and closing
// notes, then draws them and waits for a closing key or button. AboutBox saves the page before its
// first write so that RestorePage can bring it back. The box grows downwards with the number of
// formats.
constexpr int kWidth = 49;
constexpr int kColumn = 15;

constexpr const char* kCredit = "Free software for Wavestation owners.";
// These 46 characters after the three blanks of BoxLine fill the 49 columns exactly; a longer text
// would lose its end.
constexpr const char* kContact = "Guide: Note on the menu bar, bankwright --help";
constexpr const char* kKeys = "Alt+F: menus, F1: this box, ESC: close";

struct AboutRow {
  ui::Colours colours;
  std::string text;
};

// Three blanks, the text, blanks up to the width of the box.
std::string BoxLine(const std::string& text) {
  std::string line = "   " + text;
  line.resize(kWidth, ' ');
  return line;
}

// The heading above the list of formats.
std::vector<AboutRow> Heading() {
  // These rows skip BoxLine, so each literal carries its own padding to 49 characters; a shorter
  // one would leave a gap before the shadow.
  return {
      {ui::palette::kPanelHeading, "   Bankwright v.2.4 b                            "},
      {ui::palette::kPanelAccent, "   Korg Wavestation A/D SysEx Utility            "},
      {ui::palette::kPanel, "   System exclusive Korg Wavestation A/D banks   "},
      {ui::palette::kPanel, "   convertion and analyses utility.              "},
      {ui::palette::kPanel, "   Current version convert and analise           "},
      {ui::palette::kPanel, "   following sysex format :                      "},
  };
}

std::vector<AboutRow> AboutRows() {
  std::vector<AboutRow> rows = Heading();
  for (banks::ContainerFormat f : banks::AboutOrder()) rows.push_back({ui::palette::kPanel, BoxLine(std::string(banks::Format(f).aboutLine))});
  rows.push_back({ui::palette::kPanel, std::string(kWidth, ' ')});
  rows.push_back({ui::palette::kField, BoxLine(kCredit)});
  rows.push_back({ui::palette::kField, std::string(kWidth, ' ')});
  rows.push_back({ui::palette::kField, BoxLine(kContact)});
  rows.push_back({ui::palette::kField, BoxLine(kKeys)});
  return rows;
}

}  // namespace

void AboutBox(App& app) {
  auto& s = app.screen;
  auto& input = app.input;
  input.HidePointer();
  s.SavePage();
  int row = 5;
  for (const AboutRow& r : AboutRows()) {
    ui::WriteAt(s, row, kColumn, r.colours, r.text);
    // The box covers columns 15 to 63 and the shadow column 64; the top row has none, so the
    // shadow starts one row lower.
    if (row > 5) ui::WriteAt(s, row, kColumn + kWidth, ui::palette::kShadow, " ");
    ++row;
  }
  // Shifted by one column, the bottom shadow runs from 16 to 64 and meets the side shadow at the
  // corner.
  ui::WriteAt(s, row, kColumn + 1, ui::palette::kShadow, std::string(kWidth, ' '));
  ui::RunEvents(input, [](const ui::Tick& t) -> std::optional<bool> {
    if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
    if (t.Cancelled() || t.IsKey(platform::keys::kEnter)) return true;
    return std::nullopt;
  });
  s.RestorePage();
  input.ShowPointer();
}

}  // namespace bw::screens
