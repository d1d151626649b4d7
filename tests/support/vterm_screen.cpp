// libvterm wrapper for reading back what a program shows.
#include "support/vterm_screen.h"

#include <vterm.h>

#include <cstdio>

#include "platform/cp437.h"
#include "platform/text.h"

namespace bw::test {

namespace {

// Indexed by the DOS colour number, not the ANSI one: entry 4 is red, 0xAA0000, while AnsiIndex(4)
// is 1.
constexpr uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The ANSI palette index that shows a DOS colour: DOS counts blue as bit 0, ANSI red.
int AnsiIndex(int dos) { return (dos & 0b1010) | ((dos & 1) << 2) | ((dos & 4) >> 2); }

// user is the VtermScreen given at registration. Which member of val is valid depends on the
// property: boolean for the two switches, number for the mouse mode.
int OnSetTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<VtermScreen*>(user);
  switch (prop) {
    case VTERM_PROP_ALTSCREEN:
    case VTERM_PROP_CURSORVISIBLE: self->SetProp(prop, val->boolean); break;
    case VTERM_PROP_MOUSE: self->SetProp(prop, val->number); break;
    default: break;
  }
  return 1;
}

int OnBell(void* user) {
  static_cast<VtermScreen*>(user)->Bell();
  return 1;
}

// libvterm counts rows and columns from 0 and this class from 1, so its top left corner arrives as
// 0,0 and is stored as 1,1.
int OnMoveCursor(VTermPos pos, VTermPos, int, void* user) {
  static_cast<VtermScreen*>(user)->MoveCursor(pos.row + 1, pos.col + 1);
  return 1;
}

// The slots are filled by position, so the order must follow libvterm's struct. libvterm keeps the
// pointer rather than a copy, so the table has to outlive every screen.
const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, OnMoveCursor, OnSetTermProp, OnBell, nullptr, nullptr, nullptr,
};

// The conversion overwrites the colour it is given. Taking c by value leaves the caller's cell,
// and any palette index in it, as it was.
uint32_t Rgb(const VTermScreen* screen, VTermColor c) {
  vterm_screen_convert_color_to_rgb(screen, &c);
  return (uint32_t{c.rgb.red} << 16) | (uint32_t{c.rgb.green} << 8) | c.rgb.blue;
}

// width is a minimum: 0x41 with width 4 gives 0041, and a longer value is not cut. The buffer
// limits width to 15.
std::string Hex(uint32_t v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", width, v);
  return buf;
}

}  // namespace

std::string Utf8(char32_t c) {
  std::string out;
  platform::AppendUtf8(out, c);
  return out;
}

// The callbacks go in before the reset, so the properties it reports reach this object. Without
// the altscreen call libvterm would ignore a program's switch to the alternate screen and
// AltScreen() would stay false.
VtermScreen::VtermScreen(int rows, int columns) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// The screen belongs to the VTerm and is freed with it, so screen_ needs no call of its own.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

// libvterm misplaces a character whose UTF-8 sequence is split between two writes when it
// lands in the last column, so a sequence cut off at the end of a read waits for its rest.
void VtermScreen::Feed(std::string_view bytes) {
  // bytes may be made to view this string, so it has to live until the end of the function and not
  // just inside the if.
  std::string joined;
  if (!partial_.empty()) {
    joined = partial_ + std::string(bytes);
    partial_.clear();
    bytes = joined;
  }
  size_t keep = 0;
  // A cut-off sequence is at most 3 bytes long, so looking 3 back is enough. For a read ending in
  // E2 94, 94 is a continuation byte, then E2 promises 3 bytes with only 2 present, so keep
  // becomes 2. With E2 94 80 complete, the length equals back and nothing is held.
  for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (length > back) keep = back;
    break;
  }
  // The tail is copied before it is dropped from the view. With keep at 0 this leaves partial_
  // empty.
  partial_.assign(bytes.substr(bytes.size() - keep));
  bytes.remove_suffix(keep);
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

// rows_ and columns_ bound Dump and RowText, so they must change together with the emulator's
// size.
void VtermScreen::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

void VtermScreen::SetProp(int prop, int value) {
  if (prop == VTERM_PROP_ALTSCREEN) altScreen_ = value != 0;
  if (prop == VTERM_PROP_CURSORVISIBLE) cursorVisible_ = value != 0;
  if (prop == VTERM_PROP_MOUSE) mouseMode_ = value;
}

VtermCell VtermScreen::At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  VtermCell out;
  // A cell never written holds 0 and reads as a blank. Of a character with combining marks only
  // the base is kept.
  out.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  out.fgIndex = VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : -1;
  out.bgIndex = VTERM_COLOR_IS_INDEXED(&cell.bg) ? cell.bg.indexed.idx : -1;
  out.fgRgb = Rgb(screen_, cell.fg);
  out.bgRgb = Rgb(screen_, cell.bg);
  out.reverse = cell.attrs.reverse != 0;
  return out;
}

std::string VtermScreen::RowText(int row, int first, int last) const {
  std::string out;
  // The upper bound is cut to the screen's width, so the default last of 80 also works on a
  // narrower terminal.
  for (int c = first; c <= last && c <= columns_; ++c) out += Utf8(At(row, c).ch);
  return out;
}

std::string VtermScreen::Dump() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) out += RowText(r, 1, columns_) + "\n";
  return out;
}

// Positions count from 1, so the default skipRow and skipColumn of 0 match no cell. The emulator
// should be at least as large as the page, since every page cell is looked up in it.
std::string VtermScreen::Compare(const platform::TextScreen::Page& page, bool trueColour, int skipRow,
                                 int skipColumn) const {
  std::string out;
  int mismatches = 0;
  for (int r = 1; r <= platform::TextScreen::kRows; ++r) {
    for (int c = 1; c <= platform::TextScreen::kColumns; ++c) {
      if (r == skipRow && c == skipColumn) continue;
      const platform::Cell& want = page[(r - 1) * platform::TextScreen::kColumns + (c - 1)];
      const VtermCell got = At(r, c);
      const char32_t wantCh = platform::kCp437ToUnicode[want.ch];
      // Reverse video counts as a difference even on a blank, where it would show the foreground
      // colour.
      bool same = got.ch == wantCh && !got.reverse;
      // A colour the glyph does not show is not compared: a blank's foreground, a full block's
      // background.
      const bool fgShown = wantCh != U' ' && wantCh != U'\u00A0';
      const bool bgShown = wantCh != U'\u2588';
      if (trueColour) {
        same = same && (!fgShown || got.fgRgb == kVga[want.fg & 15]) && (!bgShown || got.bgRgb == kVga[want.bg & 7]);
      } else {
        // DOS colour 12 (binary 1100) keeps its bright bit 8 and moves bit 4 down to 1, so index 9
        // is expected. A colour sent as RGB or left at the default has index -1 and never matches
        // here.
        same = same && (!fgShown || got.fgIndex == AnsiIndex(want.fg & 15)) &&
               (!bgShown || got.bgIndex == AnsiIndex(want.bg & 7));
      }
      if (same) continue;
      // Only the first ten differences are spelled out, but counting goes on, so a wholly wrong
      // page still gives a short message.
      if (++mismatches <= 10) {
        out += std::to_string(r) + "," + std::to_string(c) + ": want U+" + Hex(wantCh, 4) + " fg " +
               std::to_string(want.fg) + " bg " + std::to_string(want.bg) + ", got U+" + Hex(got.ch, 4) +
               " index " + std::to_string(got.fgIndex) + "/" + std::to_string(got.bgIndex) + " rgb " +
               Hex(got.fgRgb, 6) + "/" + Hex(got.bgRgb, 6) + (got.reverse ? " reverse" : "") + "\n";
      }
    }
  }
  // The total includes the ten listed: 12 differences give ten lines and "12 cells differ", while
  // exactly ten give no total.
  if (mismatches > 10) out += std::to_string(mismatches) + " cells differ\n";
  return out;
}

}  // namespace bw::test
