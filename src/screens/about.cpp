// The About box: a fixed box of text with a drop shadow, closed by the right button, ESC or Enter.
#include <string>
#include <vector>

#include "screens/commands.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::ui::colour;

namespace {

constexpr int kWidth = 49;
constexpr int kColumn = 15;

constexpr const char* kCredit = "Free software for Wavestation owners.";
constexpr const char* kContact = "Guide: Note on the menu bar, bankwright --help";
constexpr const char* kKeys = "Alt+F: menus, F1: this box, ESC: close";

struct AboutRow {
  int fg;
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
  return {
      {14, "   Bankwright v.2.4 b                            "},
      {4, "   Korg Wavestation A/D SysEx Utility            "},
      {1, "   System exclusive Korg Wavestation A/D banks   "},
      {1, "   convertion and analyses utility.              "},
      {1, "   Current version convert and analise           "},
      {1, "   following sysex format :                      "},
  };
}

std::vector<AboutRow> AboutRows() {
  std::vector<AboutRow> rows = Heading();
  for (banks::ContainerFormat f : banks::AboutOrder()) rows.push_back({1, BoxLine(std::string(banks::Format(f).aboutLine))});
  rows.push_back({1, std::string(kWidth, ' ')});
  rows.push_back({0, BoxLine(kCredit)});
  rows.push_back({0, std::string(kWidth, ' ')});
  rows.push_back({0, BoxLine(kContact)});
  rows.push_back({0, BoxLine(kKeys)});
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
    ui::WriteAt(s, row, kColumn, r.fg, kLightGrey, r.text);
    if (row > 5) ui::WriteAt(s, row, kColumn + kWidth, kBlack, kBlack, " ");
    ++row;
  }
  ui::WriteAt(s, row, kColumn + 1, kBlack, kBlack, std::string(kWidth, ' '));
  ui::RunEvents(input, [](const ui::Tick& t) -> std::optional<bool> {
    if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
    if (t.Cancelled() || t.IsKey(platform::keys::kEnter)) return true;
    return std::nullopt;
  });
  s.RestorePage();
  input.ShowPointer();
}

}  // namespace bw::screens
