// Compare: two bank files chosen one after the other, the sounds that differ listed as the
// command line tells them, a page at a time.
#include <algorithm>

#include "banks/compare.h"
#include "screens/commands.h"
#include "screens/library_view.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

using namespace ui::colour;
namespace keys = platform::keys;

constexpr int kFirstListRow = 5;
constexpr int kListRows = 17;
constexpr size_t kLineWidth = 76;

std::string Fit(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

void DrawPage(platform::TextScreen& s, const std::vector<std::string>& lines, int first, const std::string& title,
              const std::string& summary) {
  for (int row = 3; row <= 23; ++row) ui::WriteAt(s, row, 2, kLightGrey, kBlue, std::string(78, ' '));
  ui::WriteAt(s, 3, 3, kWhite, kBlue, Fit(title, 76));
  ui::WriteAt(s, 4, 3, kYellow, kBlue, Fit(summary, 76));
  for (int i = 0; i < kListRows && first + i < static_cast<int>(lines.size()); ++i)
    ui::WriteAt(s, kFirstListRow + i, 3, kLightGrey, kBlue, Fit(lines[static_cast<size_t>(first + i)], kLineWidth));
  const int pages = std::max(1, (static_cast<int>(lines.size()) + kListRows - 1) / kListRows);
  const std::string help = " PgDn/PgUp, arrows: page " + std::to_string(first / kListRows + 1) + " of " +
                           std::to_string(pages) + "   ESC: close";
  ui::WriteAt(s, 25, 1, kLightGrey, kBlack, Fit(help, 80));
}

}  // namespace

void LibraryCompare(App& app) {
  std::optional<LibraryDocument> a = ChooseLibraryFile(app, "Select the first file to compare");
  if (!a) return;
  std::optional<LibraryDocument> b = ChooseLibraryFile(app, "Select the second file to compare");
  if (!b) return;
  std::vector<std::string> lines;
  int sounds = 0;
  for (const banks::SoundComparison& c : banks::CompareLibraries(a->library, b->library)) {
    ++sounds;
    if (c.verdict != banks::Verdict::Same) lines.push_back(banks::ComparisonLine(c, ScreenName, kLineWidth));
  }
  const std::string title = "Compare  A: " + a->shown + "   B: " + b->shown;
  const std::string summary = lines.empty() ? "All " + std::to_string(sounds) + " sounds are the same"
                                            : std::to_string(lines.size()) + " of " + std::to_string(sounds) +
                                                  " sounds differ";
  auto& s = app.screen;
  int first = 0;
  const int last = std::max(0, static_cast<int>(lines.size()) - 1) / kListRows * kListRows;
  DrawPage(s, lines, first, title, summary);
  app.input.ShowPointer();
  ui::RunEvents(app.input, [&](const ui::Tick& t) -> std::optional<bool> {
    if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
    if (t.Right() || t.IsKey(keys::kEsc) || t.IsKey(keys::kEnter)) return true;
    int next = first;
    if (t.IsExtended(keys::kPgDn) || t.IsExtended(keys::kDown)) next = std::min(last, first + kListRows);
    if (t.IsExtended(keys::kPgUp) || t.IsExtended(keys::kUp)) next = std::max(0, first - kListRows);
    if (next != first) {
      first = next;
      app.input.HidePointer();
      DrawPage(s, lines, first, title, summary);
      app.input.ShowPointer();
    }
    return std::nullopt;
  });
  app.input.HidePointer();
  s.RestorePage();
}

}  // namespace bw::screens
