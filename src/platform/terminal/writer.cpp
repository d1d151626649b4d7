// The diffing terminal writer and the DOS colour mapping.
#include "platform/terminal/writer.h"

#include "platform/cp437.h"

namespace bw::platform::terminal {

namespace {

constexpr int kRows = TextScreen::kRows;
constexpr int kColumns = TextScreen::kColumns;

constexpr uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

std::string Rgb(const char* lead, int dosColour) {
  const uint32_t v = VgaRgb(dosColour);
  return std::string(lead) + ";2;" + std::to_string(v >> 16) + ";" + std::to_string((v >> 8) & 0xFF) + ";" +
         std::to_string(v & 0xFF);
}

size_t Digits(int n) { return n >= 10 ? 2 : 1; }

}  // namespace

int SgrColourIndex(int dosColour) {
  const int c = dosColour & 15;
  return (c & 0b1010) | ((c & 1) << 2) | ((c & 4) >> 2);
}

uint32_t VgaRgb(int dosColour) { return kVga[dosColour & 15]; }

std::string SgrForeground(int dosColour, bool trueColour) {
  if (trueColour) return Rgb("38", dosColour);
  const int i = SgrColourIndex(dosColour);
  return std::to_string(i < 8 ? 30 + i : 90 + (i - 8));
}

std::string SgrBackground(int dosColour, bool trueColour) {
  if (trueColour) return Rgb("48", dosColour & 7);
  return std::to_string(40 + SgrColourIndex(dosColour & 7));
}

Cell PointerCell(Cell under) {
  // The driver's default text pointer: attribute AND 77h, then XOR 77h.
  return Cell{under.ch, static_cast<uint8_t>((under.fg & 7) ^ 7), static_cast<uint8_t>((under.bg & 7) ^ 7)};
}

ScreenWriter::ScreenWriter(WriterOptions options) : options_(options) {
  for (int i = 0; i < 256; ++i) {
    const auto code = static_cast<uint8_t>(i);
    glyphs_[i] = options_.utf8 ? Cp437ToUtf8(code) : std::string(1, Cp437ToAscii(code));
    showsNoForeground_[i] = glyphs_[i] == " " || glyphs_[i] == "\u00A0";
    showsNoBackground_[i] = glyphs_[i] == "\u2588";
  }
}

bool ScreenWriter::Looks(const Cell& have, const Cell& want, bool exact) const {
  if (have.ch != want.ch) return false;
  const bool fgShown = exact || !showsNoForeground_[want.ch];
  const bool bgShown = exact || !showsNoBackground_[want.ch];
  return (!fgShown || have.fg == want.fg) && (!bgShown || have.bg == want.bg);
}

bool ScreenWriter::FitsPen(const Cell& cell) const {
  return (showsNoForeground_[cell.ch] || cell.fg == penFg_) && (showsNoBackground_[cell.ch] || cell.bg == penBg_);
}

void ScreenWriter::Invalidate() { valid_ = false; }

size_t ScreenWriter::MoveCost(int row, int column) const {
  return column == 1 ? 3 + Digits(row) : 4 + Digits(row) + Digits(column);
}

void ScreenWriter::MoveTo(std::string& out, int row, int column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  out += "\x1b[";
  if (row != 1 || column != 1) out += std::to_string(row);
  if (column != 1) out += ";" + std::to_string(column);
  out += 'H';
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ScreenWriter::Emit(std::string& out, const Cell& cell, bool exact, Cell& shown) {
  const bool fgChanged = cell.fg != penFg_ && (exact || !showsNoForeground_[cell.ch]);
  const bool bgChanged = cell.bg != penBg_ && (exact || !showsNoBackground_[cell.ch]);
  if (fgChanged || bgChanged) {
    out += "\x1b[";
    if (fgChanged) out += SgrForeground(cell.fg, options_.trueColour);
    if (fgChanged && bgChanged) out += ';';
    if (bgChanged) out += SgrBackground(cell.bg, options_.trueColour);
    out += 'm';
    if (fgChanged) penFg_ = cell.fg;
    if (bgChanged) penBg_ = cell.bg;
  }
  out += glyphs_[cell.ch];
  shown = Cell{cell.ch, penFg_ < 0 ? kUnknownColour : static_cast<uint8_t>(penFg_),
               penBg_ < 0 ? kUnknownColour : static_cast<uint8_t>(penBg_)};
  // Past the last column the terminal's cursor position depends on its width and wrap state.
  if (++cursorColumn_ > kColumns) cursorRow_ = -1;
}

std::string ScreenWriter::Render(const TextScreen::Page& page, std::optional<CellPos> pointer,
                                 std::optional<CellPos> cursor) {
  TextScreen::Page target = page;
  if (pointer) {
    Cell& c = target[(pointer->row - 1) * kColumns + (pointer->column - 1)];
    c = PointerCell(c);
  }
  std::string out;
  if (!valid_) {
    out += "\x1b[0m";
    penFg_ = penBg_ = -1;
    cursorRow_ = cursorColumn_ = -1;
    cursorShown_ = -1;
  }
  const int exactAt = cursor ? (cursor->row - 1) * kColumns + (cursor->column - 1) : -1;
  auto changed = [&](int i) { return !valid_ || !Looks(shadow_[i], target[i], i == exactAt); };
  for (int r = 0; r < kRows; ++r) {
    const int base = r * kColumns;
    int c = 0;
    while (c < kColumns) {
      if (!changed(base + c)) {
        ++c;
        continue;
      }
      MoveTo(out, r + 1, c + 1);
      for (;;) {
        Emit(out, target[base + c], base + c == exactAt, shadow_[base + c]);
        if (++c == kColumns) break;
        if (changed(base + c)) continue;
        // Rewriting a short unchanged gap in the current colours is cheaper than a cursor move.
        int g = c;
        size_t cost = 0;
        const size_t limit = MoveCost(r + 1, c + 1);
        while (g < kColumns && !changed(base + g) && base + g != exactAt && FitsPen(target[base + g]) &&
               cost < limit) {
          cost += glyphs_[target[base + g].ch].size();
          ++g;
        }
        if (g == kColumns || !changed(base + g) || cost >= MoveCost(r + 1, g + 1)) break;
        for (; c < g; ++c) Emit(out, target[base + c], false, shadow_[base + c]);
      }
    }
  }
  if (cursor) {
    MoveTo(out, cursor->row, cursor->column);
    if (cursorShown_ != 1) out += "\x1b[?25h";
    cursorShown_ = 1;
  } else {
    if (cursorShown_ != 0) out += "\x1b[?25l";
    cursorShown_ = 0;
  }
  valid_ = true;
  return out;
}

}  // namespace bw::platform::terminal
