// Bytes written for the first frame and for opening and closing the File menu: the program
// beside an ncurses program drawing the same screens, both through the same pseudo-terminal
// and libvterm, bytes counted the same way; and the program against an ideal update.
#include "program_in_pty.h"

namespace {

using namespace bw::bench;

struct Figures {
  size_t startup = 0;  // modes and first frame together, up to the main screen's settling
  size_t open = 0;
  size_t close = 0;
  Snapshot main, menu, closed;
};

bool MenuOpen(const bw::test::VtermScreen& s) { return s.At(2, 1).ch == U'╒'; }

// Presses and releases on the File title, as a click does, counting what each step writes.
Figures Measure(bw::test::PtyTerminal& pty) {
  Figures f;
  const std::string& out = pty.Output();
  f.startup = out.size();
  f.main = Take(pty.Screen());
  size_t mark = out.size();
  pty.Press(1, 2);
  if (!pty.WaitFor(MenuOpen)) throw std::runtime_error("the File menu did not open");
  pty.Settle();
  f.open = out.size() - mark;
  f.menu = Take(pty.Screen());
  mark = out.size();
  pty.Release(1, 2);
  if (!pty.WaitFor([](const bw::test::VtermScreen& s) { return !MenuOpen(s); }))
    throw std::runtime_error("the File menu did not close");
  pty.Settle();
  f.close = out.size() - mark;
  f.closed = Take(pty.Screen());
  pty.Send("\x1b");
  pty.WaitExit();
  return f;
}

// Cells that look different: the glyph, the background, and the foreground of a visible glyph.
int Differences(const Snapshot& a, const Snapshot& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const bool blank = a[i].ch == U' ' && b[i].ch == U' ';
    if (a[i].ch != b[i].ch || a[i].bgRgb != b[i].bgRgb || (!blank && a[i].fgRgb != b[i].fgRgb)) ++n;
  }
  return n;
}

void PrintBytes(const char* figure, size_t ours, size_t anchor) {
  const double ratio = double(ours) / double(std::max<size_t>(anchor, 1));
  std::printf("%-34s %6zu bytes | ncurses %6zu bytes | ratio %.3f (goal <= 1): %s\n", figure, ours, anchor, ratio,
              ours <= anchor ? "met" : "NOT met");
}

}  // namespace

int main() {
  try {
    bw::test::VtermScreen blank;
    const Snapshot empty = Take(blank);

    ProgramAtMainScreen program;
    const std::string output = program.pty->Output();
    const Figures ours = Measure(*program.pty);

    AnchorAtMainScreen anchorProgram;
    const Figures anchor = Measure(*anchorProgram.pty);

    std::printf("bench_terminal_bytes: bytes through a pseudo-terminal, beside an ncurses program drawing the same screens\n");
    PrintBytes("first frame (modes included)", ours.startup, anchor.startup);
    PrintBytes("opening the File menu", ours.open, anchor.open);
    PrintBytes("closing the File menu", ours.close, anchor.close);
    std::printf("cells that differ from the anchor's screens: main %d, menu %d, closed %d\n",
                Differences(ours.main, anchor.main), Differences(ours.menu, anchor.menu),
                Differences(ours.closed, anchor.closed));

    // The program against an ideal writer; the frame follows the last screen clear.
    const size_t clear = output.rfind("\x1b[2J");
    const size_t frameStart = clear == std::string::npos ? 0 : clear + 4;
    PrintBytes("first frame", output.size() - frameStart, IdealUpdate(empty, ours.main));
    PrintBytes("open the File menu", ours.open, IdealUpdate(ours.main, ours.menu));
    PrintBytes("close the File menu", ours.close, IdealUpdate(ours.menu, ours.closed));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_terminal_bytes: %s\n", e.what());
    return 1;
  }
}
