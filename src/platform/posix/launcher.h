// The real launcher: a program started with posix_spawn from an argument vector, with the terminal handed over.
#pragma once

#include <functional>

#include "platform/platform.h"

namespace bw::platform::posix {

// Runs program (searched in PATH when it has no slash) with args as argv[1..], never through
// a shell. While it runs, Ctrl-C and Ctrl-\ reach the child alone: the program ignores them.
class SpawnLauncher : public Launcher {
 public:
  int Run(const std::string& program, const std::vector<std::string>& args) override;

  // Called around the child: give the terminal to it (cooked mode, mouse off, cursor shown, the
  // screen left as it is so the child writes over it) and take it back (raw mode, full repaint).
  std::function<void()> beforeChild;
  std::function<void()> afterChild;
};

}  // namespace bw::platform::posix
