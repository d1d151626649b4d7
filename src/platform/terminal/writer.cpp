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
    erasable_[i] = glyphs_[i] == " ";
    repeatable_[i] = glyphs_[i].size() == 1 && glyphs_[i][0] >= 0x20 && glyphs_[i][0] < 0x7F;
    look_[i] = code;
    for (int j = 0; j < i; ++j)
      if (glyphs_[j] == glyphs_[i]) {
        look_[i] = look_[j];
        break;
      }
  }
}

bool ScreenWriter::Looks(const Cell& have, const Cell& want, bool exact) const {
  if (look_[have.ch] != look_[want.ch]) return false;
  const bool fgShown = exact || !showsNoForeground_[want.ch];
  const bool bgShown = exact || !showsNoBackground_[want.ch];
  return (!fgShown || have.fg == want.fg) && (!bgShown || have.bg == want.bg);
}

bool ScreenWriter::FitsPen(const Cell& cell) const {
  return (showsNoForeground_[cell.ch] || cell.fg == penFg_) && (showsNoBackground_[cell.ch] || cell.bg == penBg_);
}

void ScreenWriter::Invalidate() { valid_ = false; }

size_t ScreenWriter::MoveCost(int row, int column) const {
  // Forward along the current row: ESC [ n C.
  if (row == cursorRow_ && column > cursorColumn_ && cursorColumn_ > 0) {
    const int n = column - cursorColumn_;
    return n == 1 ? 3 : 3 + Digits(n);
  }
  return column == 1 ? 3 + Digits(row) : 4 + Digits(row) + Digits(column);
}

void ScreenWriter::MoveTo(std::string& out, int row, int column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  if (row == cursorRow_ && column > cursorColumn_ && cursorColumn_ > 0) {
    out += "\x1b[";
    if (column - cursorColumn_ > 1) out += std::to_string(column - cursorColumn_);
    out += 'C';
  } else {
    out += "\x1b[";
    if (row != 1 || column != 1) out += std::to_string(row);
    if (column != 1) out += ";" + std::to_string(column);
    out += 'H';
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ScreenWriter::SetPen(std::string& out, int fg, int bg) {
  const bool fgChanged = fg >= 0 && fg != penFg_;
  const bool bgChanged = bg >= 0 && bg != penBg_;
  if (!fgChanged && !bgChanged) return;
  out += "\x1b[";
  if (fgChanged) out += SgrForeground(fg, options_.trueColour);
  if (fgChanged && bgChanged) out += ';';
  if (bgChanged) out += SgrBackground(bg, options_.trueColour);
  out += 'm';
  if (fgChanged) penFg_ = fg;
  if (bgChanged) penBg_ = bg;
}

Cell ScreenWriter::PenCell(uint8_t ch) const {
  return Cell{ch, penFg_ < 0 ? kUnknownColour : static_cast<uint8_t>(penFg_),
              penBg_ < 0 ? kUnknownColour : static_cast<uint8_t>(penBg_)};
}

void ScreenWriter::Emit(std::string& out, const Cell& cell, bool exact, Cell& shown) {
  SetPen(out, exact || !showsNoForeground_[cell.ch] ? cell.fg : -1, exact || !showsNoBackground_[cell.ch] ? cell.bg : -1);
  out += glyphs_[cell.ch];
  shown = PenCell(cell.ch);
  // Past the last column the terminal's cursor position depends on its width and wrap state.
  if (++cursorColumn_ > kColumns) cursorRow_ = -1;
}

bool ScreenWriter::SameLook(const Cell& a, const Cell& b) const {
  if (look_[a.ch] != look_[b.ch]) return false;
  return (showsNoForeground_[a.ch] || a.fg == b.fg) && (showsNoBackground_[a.ch] || a.bg == b.bg);
}

int ScreenWriter::EmitRun(std::string& out, const TextScreen::Page& target, int row, int column, int exactAt,
                          const std::function<bool(int)>& changed) {
  const int base = row * kColumns;
  const int i = base + column;
  const Cell& first = target[i];
  if (i == exactAt) {
    Emit(out, first, true, shadow_[i]);
    return column + 1;
  }
  // The cells from here on that look the same (changed or not, the cursor's cell excluded),
  // and the last changed one among them.
  int end = column + 1;
  while (end < kColumns && base + end != exactAt && SameLook(first, target[base + end])) ++end;
  int last = end;
  while (last > column + 1 && !changed(base + last - 1)) --last;
  const int n = last - column;
  const size_t glyphBytes = glyphs_[first.ch].size();

  if (erasable_[first.ch]) {
    // Erasing fills with the pen's background in every terminal written for, so the pen
    // gets the blank's background first. The erased cells' foreground is not known.
    bool laterChange = false;
    for (int j = last; j < kColumns && !laterChange; ++j) laterChange = changed(base + j);
    const char* erase = nullptr;
    std::string count;
    int upTo = last;
    if (end == kColumns && static_cast<size_t>(n) * glyphBytes > 3) {
      erase = "K";
      upTo = kColumns;
    } else if (!laterChange && n > 1 && static_cast<size_t>(n) * glyphBytes > 3 + Digits(n)) {
      erase = "X";
      count = std::to_string(n);
    }
    if (erase) {
      SetPen(out, -1, first.bg);
      out += "\x1b[" + count + erase;
      for (int j = column; j < upTo; ++j) shadow_[base + j] = Cell{first.ch, kUnknownColour, static_cast<uint8_t>(penBg_)};
      return upTo;  // the cursor stays where the erase began
    }
  }
  Emit(out, first, false, shadow_[i]);
  // An ASCII glyph is repeated with ESC [ n b right after it; other glyphs are written out,
  // since a multiplexer may repeat only the last byte of a multi-byte character.
  const int repeats = n - 1;
  if (repeatable_[first.ch] && repeats > 0 && 3 + Digits(repeats) < static_cast<size_t>(repeats) * glyphBytes) {
    out += "\x1b[" + std::to_string(repeats) + "b";
    for (int j = column + 1; j < last; ++j) shadow_[base + j] = shadow_[i];
    cursorColumn_ += repeats;
    // libvterm wraps early when a repeat stops just short of the last column, so the cursor
    // is placed afresh there as past the end.
    if (cursorColumn_ >= kColumns) cursorRow_ = -1;
    return last;
  }
  return column + 1;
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
    // A fresh start: the screen is cleared in the background most blanks have, and only what
    // differs from that is written.
    int count[8] = {};
    for (const Cell& c : target)
      if (erasable_[c.ch]) ++count[c.bg & 7];
    int background = 0;
    for (int b = 1; b < 8; ++b)
      if (count[b] > count[background]) background = b;
    out += "\x1b[0m";
    penFg_ = penBg_ = -1;
    cursorRow_ = cursorColumn_ = -1;
    cursorShown_ = -1;
    SetPen(out, -1, background);
    out += "\x1b[2J";
    shadow_.fill(Cell{' ', kUnknownColour, static_cast<uint8_t>(background)});
    valid_ = true;
  }
  const int exactAt = cursor ? (cursor->row - 1) * kColumns + (cursor->column - 1) : -1;
  const std::function<bool(int)> changed = [&](int i) { return !Looks(shadow_[i], target[i], i == exactAt); };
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
        c = EmitRun(out, target, r, c, exactAt, changed);
        // At the row's end, or after an erase, which leaves the cursor behind.
        if (c == kColumns || cursorRow_ != r + 1 || cursorColumn_ != c + 1) break;
        if (changed(base + c)) continue;
        // Rewriting a short unchanged gap in the current colours is cheaper than a cursor move.
        int g = c;
        size_t cost = 0;
        while (g < kColumns && !changed(base + g) && base + g != exactAt && FitsPen(target[base + g]) &&
               cost < MoveCost(r + 1, g + 1)) {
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
  return out;
}

}  // namespace bw::platform::terminal
