// The terminal writer: a shadow copy of what the terminal shows and the bytes that update it.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace bw::platform::terminal {

struct WriterOptions {
  bool utf8 = true;         // code page 437 as UTF-8; otherwise ASCII stand-ins
  bool trueColour = false;  // exact VGA colours as 24-bit SGR
};

// A cell on the 80x25 screen, rows and columns from 1.
struct CellPos {
  int row = 1;
  int column = 1;
  bool operator==(const CellPos&) const = default;
};

// SGR colour index of a DOS colour: the red and blue bits swap places.
int SgrColourIndex(int dosColour);
// The SGR parameters for a foreground (0-15) or background (0-7) DOS colour,
// such as "34" or "38;2;0;0;170".
std::string SgrForeground(int dosColour, bool trueColour);
std::string SgrBackground(int dosColour, bool trueColour);
// The VGA palette value of a DOS colour, 0xRRGGBB.
uint32_t VgaRgb(int dosColour);

// How the mouse driver shows its pointer in text mode: the cell's colours inverted.
Cell PointerCell(Cell under);

class ScreenWriter {
 public:
  explicit ScreenWriter(WriterOptions options);

  // The bytes that make the terminal show page, with the pointer cell when given and the
  // text cursor at cursor when given (hidden otherwise). Only changed runs are written, each
  // after one cursor move, with SGR only where the colours change; a colour that a glyph does
  // not show (the foreground of a blank, the background of a full block) is left as the pen
  // has it, except under the text cursor. Blanks up to the end of a row are erased (ESC [ K),
  // a run of blanks with nothing changed after it is erased in place (ESC [ n X), and a run
  // of one ASCII glyph is written once and repeated (ESC [ n b); erasing fills with the pen's
  // background, as xterm, tmux, VTE, kitty and libvterm all do. The shadow is updated.
  std::string Render(const TextScreen::Page& page, std::optional<CellPos> pointer, std::optional<CellPos> cursor);

  // Forgets what the terminal shows, so the next Render clears the screen (in the background
  // most blanks have) and writes every cell that differs from that.
  void Invalidate();

 private:
  void MoveTo(std::string& out, int row, int column);
  void Emit(std::string& out, const Cell& cell, bool exact, Cell& shown);
  // Writes the changed cell at row (from 0) and column (from 0) and as many cells after it as
  // one erase or repeat covers; returns the column after the last cell written.
  int EmitRun(std::string& out, const TextScreen::Page& target, int row, int column, int exactAt,
              const std::function<bool(int)>& changed);
  // SGR for the colours given; -1 leaves a colour as the pen has it.
  void SetPen(std::string& out, int fg, int bg);
  // What a glyph written now shows, in the shadow's terms.
  Cell PenCell(uint8_t ch) const;
  // Whether two cells look the same on the terminal (only the colours the glyph shows).
  bool SameLook(const Cell& a, const Cell& b) const;
  size_t MoveCost(int row, int column) const;
  // Whether the terminal showing have looks like want; exact compares both colours always.
  bool Looks(const Cell& have, const Cell& want, bool exact) const;
  // Whether cell can be written in the pen's colours without an SGR.
  bool FitsPen(const Cell& cell) const;

  WriterOptions options_;
  std::array<std::string, 256> glyphs_;
  // Glyphs that show only their background (blanks) or only their foreground (a full block).
  std::array<bool, 256> showsNoForeground_{};
  std::array<bool, 256> showsNoBackground_{};
  // Glyphs an erase produces (the space), and glyphs safe to repeat (printable ASCII).
  std::array<bool, 256> erasable_{};
  std::array<bool, 256> repeatable_{};
  // The lowest code with the same glyph: codes that look alike compare equal.
  std::array<uint8_t, 256> look_{};
  // The cells as the terminal shows them, with the colours they were written in; a colour of
  // kUnknownColour was left at the terminal's default.
  static constexpr uint8_t kUnknownColour = 0xFF;
  TextScreen::Page shadow_{};
  bool valid_ = false;
  // What the terminal's pen and cursor are known to be; -1 when unknown.
  int penFg_ = -1;
  int penBg_ = -1;
  int cursorRow_ = -1;
  int cursorColumn_ = -1;
  int cursorShown_ = -1;
};

}  // namespace bw::platform::terminal
