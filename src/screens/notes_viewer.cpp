// The notes viewer: pages through the notes file of the default path, then restarts.
#include <algorithm>

#include "screens/commands.h"
#include "app/notes_file.h"
#include "screens/shell.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::app;

namespace {

// The text takes rows 5 to 20, between the edges drawn on rows 4 and 22.
constexpr int kPageLines = 16;
constexpr int kFirstRow = 5;
// The viewer keeps at most notesCapacity lines of 80 characters; reading further than this
// would only let a huge or endless file exhaust memory.
constexpr size_t kNotesReadLimit = size_t{1} << 20;

struct DrawingLines {
  std::string topEdge;
  std::string bottomEdge;
  std::string blank;
};

// Each edge is a corner, 78 horizontal strokes of code page 437 and the other corner, so one Write
// covers all 80 columns.
DrawingLines BuildDrawingLines() {
  const auto edge = [](char left, char right) {
    return std::string(1, left) + std::string(78, static_cast<char>(196)) + std::string(1, right);
  };
  return {edge(static_cast<char>(218), static_cast<char>(191)), edge(static_cast<char>(192), static_cast<char>(217)),
          std::string(80, ' ')};
}

// Only ASCII a to z change; every other byte passes through as it is.
std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void DrawHeader(platform::TextScreen& s, const DrawingLines& lines, int lineCount, int capacity) {
  ui::WriteAt(s, 3, 25, ui::palette::kValue, " [ESC: Exit , PgDn, PgUp, Home, End, \x18\x19]");
  ui::WriteAt(s, 4, 1, ui::palette::kScreenText, lines.bottomEdge);
  s.Locate(3, 74);
  // A count equal to the capacity is shown as " Out": the list is full, and the file may hold more
  // than it shows.
  s.Write(":" + (lineCount == capacity ? std::string(" Out") : ui::NumberText(lineCount)));
  s.Locate(22, 1);
  s.Write(lines.topEdge);
  s.Locate(3, 3);
  s.Write(UpperCase(kNotesFileName));
}

// The counter shows the first line of the page once the page is full.
std::string CounterText(int k) {
  // With k = 5 or 16 this gives 1, with k = 20 it gives 5, the line at the top of that page.
  std::string digits = std::to_string(std::max(1, k - (kPageLines - 1)));
  return std::string(digits.size() < 4 ? 4 - digits.size() : 0, ' ') + digits;
}

// Lines are counted from 1, so topLine must be at least 1. Rows past lineCount keep what they
// showed; that leaves nothing stale, because topLine passes 1 only when sixteen lines follow from
// it.
void DrawPage(platform::TextScreen& s, const DrawingLines& lines, const std::vector<std::string>& noteLines,
              int lineCount, int topLine) {
  ui::SetColours(s, ui::palette::kScreenText);
  for (int i = 1; i <= kPageLines; ++i) {
    const int k = topLine + i - 1;
    if (k > lineCount) break;
    s.Locate(3, 69);
    // Written again for each line, so the value that stays belongs to the last line drawn.
    s.Write(CounterText(k));
    s.Locate(i + kFirstRow - 1, 1);
    s.Write(lines.blank);
    s.Locate(i + kFirstRow - 1, 1);
    s.Write(noteLines[static_cast<size_t>(k)]);
    s.Locate(21, 1);
    s.Write(lines.blank);
  }
}

// The key's code, or the scan code of an extended key: the two are not told apart.
uint8_t WaitKeyCode(platform::Input& input) {
  const platform::KeyPress key = ui::WaitKeyPress(input);
  return key.Extended() ? key.scan : key.code;
}

}  // namespace

void NotesViewer(App& app) {
  auto& s = app.screen;
  AppState& st = app.state;
  app.input.HidePointer();
  s.SavePage();
  const DrawingLines lines = BuildDrawingLines();

  const std::string path = st.config.defaultPath + "/" + kNotesFileName;
  const auto bytes = app.platform.files.ReadPrefix(path, kNotesReadLimit);
  const auto loaded = ParseNoteLines(bytes, static_cast<size_t>(st.notesCapacity));
  const int lineCount = static_cast<int>(loaded.size());
  // Index 0 of noteLines is left alone, so it needs one entry more than the lines loaded.
  for (int k = 1; k <= lineCount; ++k) st.noteLines[static_cast<size_t>(k)] = loaded[static_cast<size_t>(k - 1)];

  DrawHeader(s, lines, lineCount, st.notesCapacity);
  int topLine = 1;
  // 40 lines give 25, and the last page shows 25 to 40. 5 lines give -10, which the clamp at the
  // end of the loop turns into 1.
  const int lastTop = lineCount - (kPageLines - 1);
  for (;;) {
    DrawPage(s, lines, st.noteLines, lineCount, topLine);
    switch (WaitKeyCode(app.input)) {
      case platform::keys::kEnter:
      case platform::keys::kPgDn: topLine = std::min(topLine + kPageLines, lastTop); break;
      case platform::keys::kPgUp: topLine = std::max(topLine - kPageLines, 1); break;
      case platform::keys::kDown: topLine = std::min(topLine + 1, lastTop); break;
      case platform::keys::kUp: topLine = std::max(topLine - 1, 1); break;
      case platform::keys::kHome: topLine = 1; break;
      case platform::keys::kEnd: topLine = lastTop; break;
      case platform::keys::kF1:
        s.Locate(1, 1);
        DrawHeader(s, lines, lineCount, st.notesCapacity);
        break;
      case platform::keys::kEsc:
        s.Clear();
        // Restart does not return, so control never runs on into the default case; this is the
        // only way out of the loop.
        Restart(app);
      default: break;
    }
    topLine = std::max(topLine, 1);
  }
}

}  // namespace bw::screens
