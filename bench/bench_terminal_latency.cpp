// Time from the mouse bytes being written to the File menu's frame having arrived, over many
// openings: the program beside the ncurses anchor drawing the same menu, in the same run.
#include <chrono>

#include "program_in_pty.h"

namespace {

constexpr int kRounds = 200;

// The menu's frame is complete when its last row, the bottom shadow, has arrived (black on black).
bool MenuDrawn(const bw::test::VtermScreen& s) { return s.At(14, 19).bgIndex == 0 && s.At(13, 18).ch == U'╛'; }
bool MenuGone(const bw::test::VtermScreen& s) { return s.At(14, 19).bgIndex != 0 && s.At(2, 1).ch != U'╒'; }

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Latencies {
  std::vector<double> open, close;
};

Latencies Measure(bw::test::PtyTerminal& pty) {
  Latencies l;
  for (int i = 0; i < kRounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    pty.Press(1, 2);
    if (!pty.WaitFor(MenuDrawn)) throw std::runtime_error("the File menu did not open");
    l.open.push_back(Ms(pty.LastOutputTime() - t0));
    pty.Settle(5);
    t0 = std::chrono::steady_clock::now();
    pty.Release(1, 2);
    if (!pty.WaitFor(MenuGone)) throw std::runtime_error("the File menu did not close");
    l.close.push_back(Ms(pty.LastOutputTime() - t0));
    // Let the program fall back to its idle wait, as between real clicks.
    pty.Settle(60);
  }
  pty.Send("\x1b");
  pty.WaitExit();
  return l;
}

void Report(const char* what, std::vector<double> ours, std::vector<double> anchor) {
  std::sort(ours.begin(), ours.end());
  std::sort(anchor.begin(), anchor.end());
  const double median = ours[ours.size() / 2];
  std::printf("%-31s median %.3f ms  p90 %.3f ms  max %.3f ms | ncurses median %.3f ms  p90 %.3f ms"
              "  (%zu rounds, goal: median < 1 ms: %s)\n",
              what, median, ours[ours.size() * 9 / 10], ours.back(), anchor[anchor.size() / 2],
              anchor[anchor.size() * 9 / 10], ours.size(), median < 1 ? "met" : "NOT met");
}

}  // namespace

int main() {
  try {
    Latencies ours, anchor;
    {
      bw::bench::ProgramAtMainScreen program;
      ours = Measure(*program.pty);
    }
    {
      bw::bench::AnchorAtMainScreen anchorProgram;
      anchor = Measure(*anchorProgram.pty);
    }
    Report("mouse press to File menu frame", ours.open, anchor.open);
    Report("mouse release to menu removed", ours.close, anchor.close);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_terminal_latency: %s\n", e.what());
    return 1;
  }
}
