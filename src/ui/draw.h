// Framed screens, message boxes and the small text helpers every screen uses.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::ui {

// The screen cleared to the terminal's colours, the bar on row 1 and the frame around rows 2-24.
void DrawFramedScreen(platform::TextScreen& s, std::string_view barText, Colours bar = palette::kMenuBar,
                      Colours frame = palette::kFrame);

// A framed one-line box with black frame lines and a black drop shadow: the text in
// colours.fg on the box's colours.bg.
void MessageBox(platform::TextScreen& s, std::string_view text, int row, int column, Colours colours);

inline void SetColours(platform::TextScreen& s, Colours colours) { s.SetColours(colours.fg, colours.bg); }

// Writes text at (row, column) in the given colours.
void WriteAt(platform::TextScreen& s, int row, int column, Colours colours, std::string_view cp437);

// The shown page set aside, to be put back after a notice drawn over it (the saved page is the
// main screen's): a step asked again looks as it did.
class ScreenSnapshot {
 public:
  explicit ScreenSnapshot(const platform::TextScreen& s);
  void Restore(platform::TextScreen& s) const;

 private:
  platform::TextScreen::Page cells_;
  int row_, column_, fg_, bg_;
};

// The program's number form: a blank (or "-"), the digits, a blank.
std::string NumberText(long long value);

}  // namespace bw::ui
