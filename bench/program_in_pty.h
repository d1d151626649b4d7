// Shared by the terminal benchmarks: the built program at its main screen in a pseudo-terminal, and screen diffs.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "screens/shell.h"
#include "support/pty_terminal.h"
#include "support/sim_app.h"

namespace bw::bench {

// The program beside this benchmark in the build directory, unless BANKWRIGHT_BINARY says otherwise.
inline std::string ProgramPath() {
  if (const char* path = std::getenv("BANKWRIGHT_BINARY")) return path;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bankwright").string();
}

using test::MainScreenShown;

// A home folder with the configuration files and the program started there, at its main screen.
class ProgramAtMainScreen {
 public:
  ProgramAtMainScreen() {
    test::WriteHomeConfiguration(home_.Path().string());
    test::PtyTerminal::Options o;
    o.program = ProgramPath();
    o.directory = home_.Path().string();
    pty = std::make_unique<test::PtyTerminal>(o);
    if (!pty->WaitFor(MainScreenShown)) throw std::runtime_error("the main screen did not appear");
    pty->Settle();
  }

  test::TempDir home_;
  std::unique_ptr<test::PtyTerminal> pty;
};

// The ncurses anchor program beside this benchmark, started in a pseudo-terminal of its own and
// at its main screen.
class AnchorAtMainScreen {
 public:
  AnchorAtMainScreen() {
    const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ncurses_anchor";
    if (!std::filesystem::exists(path))
      throw std::runtime_error("no ncurses_anchor beside this benchmark (libncurses-dev is needed to build it)");
    test::PtyTerminal::Options o;
    o.program = path.string();
    o.args = {screens::MenuBarText()};
    o.directory = home_.Path().string();
    pty = std::make_unique<test::PtyTerminal>(o);
    if (!pty->WaitFor(MainScreenShown)) throw std::runtime_error("the ncurses anchor did not show its screen");
    pty->Settle();
  }

  test::TempDir home_;
  std::unique_ptr<test::PtyTerminal> pty;
};

using Snapshot = std::vector<test::VtermCell>;

inline Snapshot Take(const test::VtermScreen& s) {
  Snapshot out;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) out.push_back(s.At(r, c));
  return out;
}

// What an ideal writer needs to go from a to b: the UTF-8 bytes of the changed cells and one
// cursor move (ESC [ row ; column H) per run of changed cells.
// colourRunBytes also counts a cursor move wherever the colours change inside a run, the
// smallest SGR costing about as much as a move.
struct Ideal {
  size_t cells = 0;
  size_t runs = 0;
  size_t bytes = 0;
  size_t colourRunBytes = 0;
};

inline Ideal IdealUpdate(const Snapshot& a, const Snapshot& b) {
  Ideal ideal;
  for (int r = 0; r < 25; ++r) {
    bool inRun = false;
    for (int c = 0; c < 80; ++c) {
      const auto& x = a[r * 80 + c];
      const auto& y = b[r * 80 + c];
      const bool changed = x.ch != y.ch || x.fgRgb != y.fgRgb || x.bgRgb != y.bgRgb || x.reverse != y.reverse;
      const size_t move = 4 + std::to_string(r + 1).size() + std::to_string(c + 1).size();
      if (changed) {
        const size_t glyph = test::Utf8(y.ch).size();
        ++ideal.cells;
        ideal.bytes += glyph;
        ideal.colourRunBytes += glyph;
        if (!inRun) {
          ++ideal.runs;
          ideal.bytes += move;
        }
        const auto& previous = b[r * 80 + c - (c > 0 ? 1 : 0)];
        if (!inRun || previous.fgRgb != y.fgRgb || previous.bgRgb != y.bgRgb) ideal.colourRunBytes += move;
      }
      inRun = changed;
    }
  }
  return ideal;
}

inline void PrintBytes(const char* what, size_t written, const Ideal& ideal) {
  std::printf("%-22s %5zu bytes  ideal %5zu (%zu cells, %zu runs)  ratio %.3f (goal <= 1.2); "
              "with a move per colour change %5zu, ratio %.3f\n",
              what, written, ideal.bytes, ideal.cells, ideal.runs, double(written) / double(std::max<size_t>(ideal.bytes, 1)),
              ideal.colourRunBytes, double(written) / double(std::max<size_t>(ideal.colourRunBytes, 1)));
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace bw::bench
