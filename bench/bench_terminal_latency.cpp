// Time from the mouse bytes being written to the File menu's frame having arrived, over many openings.
#include <chrono>

#include "program_in_pty.h"

namespace {

constexpr int kRounds = 200;

// The menu's frame is complete when its last row, the bottom shadow, has arrived (black on black).
bool MenuDrawn(const bw::test::VtermScreen& s) { return s.At(14, 19).bgIndex == 0 && s.At(13, 18).ch == U'╛'; }
bool MenuGone(const bw::test::VtermScreen& s) { return s.At(14, 19).bgIndex != 0 && s.At(2, 1).ch != U'╒'; }

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  bw::bench::ProgramAtMainScreen program;
  auto& pty = *program.pty;
  std::vector<double> open, close;
  for (int i = 0; i < kRounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    pty.Press(1, 2);
    if (!pty.WaitFor(MenuDrawn)) throw std::runtime_error("the File menu did not open");
    open.push_back(Ms(pty.LastOutputTime() - t0));
    pty.Settle(5);
    t0 = std::chrono::steady_clock::now();
    pty.Release(1, 2);
    if (!pty.WaitFor(MenuGone)) throw std::runtime_error("the File menu did not close");
    close.push_back(Ms(pty.LastOutputTime() - t0));
    // Let the program fall back to its idle wait, as between real clicks.
    pty.Settle(60);
  }
  auto report = [](const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-34s median %.3f ms  p90 %.3f ms  max %.3f ms  (%zu rounds, goal: median < 1 ms)\n", what,
                v[v.size() / 2], v[v.size() * 9 / 10], v.back(), v.size());
  };
  report("mouse press to File menu frame", open);
  report("mouse release to menu removed", close);
  pty.Send("\x1b");
  pty.WaitExit();
  return 0;
}
