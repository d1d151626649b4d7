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

std::vector<AboutRow> AboutRows() {
  return {
      {14, "   Bankwright v.2.4 b                            "},
      {4, "   Korg Wavestation A/D SysEx Utility            "},
      {1, "   System exclusive Korg Wavestation A/D banks   "},
      {1, "   convertion and analyses utility.              "},
      {1, "   Current version convert and analise           "},
      {1, "   following sysex format :                      "},
      {1, "   MRB 500 Bulk Librarian - Roland - (.BLK)      "},
      {1, "   RAW - Cakewalk - Twelve Tone System - (.SYX)  "},
      {1, "   Master Track - (.SX)                          "},
      // Split so that the question marks are not read as a trigraph.
      {1, "   X-oR Sound Creation Station - (W?" "?)           "},
      {1, std::string(kWidth, ' ')},
      {0, BoxLine(kCredit)},
      {0, std::string(kWidth, ' ')},
      {0, BoxLine(kContact)},
      {0, BoxLine(kKeys)},
  };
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
    if (t.Right() || t.IsKey(platform::keys::kEsc) || t.IsKey(platform::keys::kEnter)) return true;
    return std::nullopt;
  });
  s.RestorePage();
  input.ShowPointer();
}

}  // namespace bw::screens
