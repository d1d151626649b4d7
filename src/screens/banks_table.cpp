// The Table panel: the fixed list of recognisable banks and the formats each one works with.
#include <array>

#include "screens/commands.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::banks;

namespace {

// Shows a fixed table over the current page until the user closes it, then puts the page back.
// Draw paints from the top down, text first, then the shadow along the right and bottom edges, and
// the column bars last. The positions are constants that depend on each other, so moving or
// widening the panel means changing the rows, bars and shadow together.
constexpr int kColumn = 15;
constexpr int kWidth = 56;
constexpr uint8_t kShadow = ' ';

constexpr std::array<const char*, 10> kRows{
    "   Patch Bank              A   C   A   C   A   A        ",
    "   Performance Bank        A   C   A   C   A   A        ",
    "   Wave Sequence Bank      A   C   A   C   A   A        ",
    "   Performance Map Bank    A   C   A   C   A   A        ",
    "   Global Data Bank        A   C   A   C   A   A        ",
    "   Multimode Setup Bank    A   C   A   C   A   A        ",
    "   Scales Bank             A       A       A   A        ",
    "   Ptc + Prf + Seq                 A              A C   ",
    "   Single Patch                    A                    ",
    "   Single Performance              A                    ",
};
constexpr int kFirstRow = 6;
constexpr int kLastRow = kFirstRow + static_cast<int>(kRows.size()) - 1;

// The last column is the software RAM file's: analysed, and converted to and from Syx.
constexpr const char* kLegend = "   A: analysed    C: converted (WSR: to and from Syx)   ";
constexpr std::array<int, 8> kSeparatorColumns{40, 44, 48, 52, 56, 60, 64, 68};

void ShadowCell(platform::TextScreen& s) {
  ui::SetColours(s, ui::palette::kShadow);
  s.WriteChar(kShadow);
}

void Draw(platform::TextScreen& s) {
  const std::string blank(kWidth, ' ');
  ui::WriteAt(s, 4, kColumn, ui::palette::kPanelHeading, blank);
  ui::WriteAt(s, 5, kColumn, ui::palette::kPanelHeading, "   Recognizables  Banks    Sx <-> Syx <-  BLK XoR WSR   ");
  ShadowCell(s);
  for (size_t i = 0; i < kRows.size(); ++i) {
    ui::WriteAt(s, kFirstRow + static_cast<int>(i), kColumn, ui::palette::kPanel, kRows[i]);
    ShadowCell(s);
  }
  // What the letters stand for, on the row below them.
  ui::WriteAt(s, kLastRow + 1, kColumn, ui::palette::kPanel, kLegend);
  ShadowCell(s);
  s.Locate(kLastRow + 2, kColumn + 1);
  s.WriteChar(kShadow, kWidth);
  for (int row = 5; row <= kLastRow; ++row)
    for (int column : kSeparatorColumns) ui::WriteAt(s, row, column, ui::palette::kPanelAccent, "|");
}

}  // namespace

void BanksTableScreen(App& app) {
  auto& s = app.screen;
  app.input.HidePointer();
  s.SavePage();
  Draw(s);
  // Closed by the right button, ESC or Enter.
  ui::RunEvents(app.input, [](const ui::Tick& t) -> std::optional<bool> {
    if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
    if (t.Cancelled() || t.IsKey(platform::keys::kEnter)) return true;
    return std::nullopt;
  });
  s.RestorePage();
  app.input.ShowPointer();
}

}  // namespace bw::screens
