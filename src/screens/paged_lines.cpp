// The paged list of lines that Compare and Convert's list of references show.
#include "screens/paged_lines.h"

#include <algorithm>

#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

namespace keys = platform::keys;

// Seventeen rows from row 5 end at row 21, inside the rows 3 to 23 that DrawPage clears.
constexpr int kFirstListRow = 5;
constexpr int kListRows = 17;

// Cuts or pads to exactly width, so a shorter text also wipes what stood there before.
std::string Fit(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

void DrawPage(platform::TextScreen& s, const std::vector<std::string>& lines, int first, const std::string& title,
              const std::string& summary) {
  for (int row = 3; row <= 23; ++row) ui::WriteAt(s, row, 2, ui::palette::kScreenText, std::string(78, ' '));
  ui::WriteAt(s, 3, 3, ui::palette::kTitle, Fit(title, kPagedLineWidth));
  ui::WriteAt(s, 4, 3, ui::palette::kValue, Fit(summary, kPagedLineWidth));
  for (int i = 0; i < kListRows && first + i < static_cast<int>(lines.size()); ++i)
    ui::WriteAt(s, kFirstListRow + i, 3, ui::palette::kScreenText, Fit(lines[static_cast<size_t>(first + i)], kPagedLineWidth));
  // Rounds up and shows at least one page: 34 lines make 2 pages, 35 make 3, an empty list 1.
  const int pages = std::max(1, (static_cast<int>(lines.size()) + kListRows - 1) / kListRows);
  const std::string help = " PgDn/PgUp, arrows: page " + std::to_string(first / kListRows + 1) + " of " +
                           std::to_string(pages) + "   ESC: close";
  ui::WriteAt(s, 25, 1, ui::palette::kHelpLine, Fit(help, 80));
}

}  // namespace

void PagedLines(App& app, const std::string& title, const std::string& summary, const std::vector<std::string>& lines) {
  auto& s = app.screen;
  int first = 0;
  // The first line of the last page, a multiple of 17: 35 lines give 34, 34 lines give 17, and
  // none gives 0.
  const int last = std::max(0, static_cast<int>(lines.size()) - 1) / kListRows * kListRows;
  DrawPage(s, lines, first, title, summary);
  app.input.ShowPointer();
  // Returning nullopt keeps the event loop going; a value ends it.
  ui::RunEvents(app.input, [&](const ui::Tick& t) -> std::optional<bool> {
    if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
    if (t.Cancelled() || t.IsKey(keys::kEnter)) return true;
    int next = first;
    if (t.IsExtended(keys::kPgDn) || t.IsExtended(keys::kDown)) next = std::min(last, first + kListRows);
    if (t.IsExtended(keys::kPgUp) || t.IsExtended(keys::kUp)) next = std::max(0, first - kListRows);
    // At either end next equals first, and the page is not drawn again. The pointer is hidden
    // while the rows under it change.
    if (next != first) {
      first = next;
      app.input.HidePointer();
      DrawPage(s, lines, first, title, summary);
      app.input.ShowPointer();
    }
    return std::nullopt;
  });
  app.input.HidePointer();
  // Nothing here saves a page, so the one saved last must be the screen the caller wants back.
  s.RestorePage();
}

}  // namespace bw::screens
