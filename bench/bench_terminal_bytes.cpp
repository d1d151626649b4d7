// Bytes the program writes for its first frame and for opening and closing the File menu.
#include "program_in_pty.h"

int main() {
  using namespace bw::bench;
  bw::test::VtermScreen blank;
  const Snapshot empty = Take(blank);

  ProgramAtMainScreen program;
  auto& pty = *program.pty;
  const std::string& out = pty.Output();
  // The frame follows the last screen clear; what comes before it sets the terminal's modes.
  const size_t clear = out.rfind("\x1b[2J");
  const size_t frameStart = clear == std::string::npos ? 0 : clear + 4;
  const Snapshot mainScreen = Take(pty.Screen());
  PrintBytes("first frame", out.size() - frameStart, IdealUpdate(empty, mainScreen));
  std::printf("%-22s %5zu bytes  (modes and first frame together)\n", "start-up total", out.size());

  size_t mark = out.size();
  pty.Press(1, 2);
  if (!pty.WaitFor([](const bw::test::VtermScreen& s) { return s.At(2, 1).ch == U'╒'; }))
    throw std::runtime_error("the File menu did not open");
  pty.Settle();
  const Snapshot menu = Take(pty.Screen());
  PrintBytes("open the File menu", out.size() - mark, IdealUpdate(mainScreen, menu));

  mark = out.size();
  pty.Release(1, 2);
  if (!pty.WaitFor([](const bw::test::VtermScreen& s) { return s.At(2, 1).ch != U'╒'; }))
    throw std::runtime_error("the File menu did not close");
  pty.Settle();
  PrintBytes("close the File menu", out.size() - mark, IdealUpdate(menu, Take(pty.Screen())));

  pty.Send("\x1b");
  pty.WaitExit();
  return 0;
}
