// The Library menu and its Contents screen on the simulated platform, by keys and by mouse.
#include <gtest/gtest.h>

#include <iostream>

#include "screens/commands.h"
#include "screens/shell.h"
#include "support/bank_sim.h"
#include "support/screen_expect.h"

namespace bw {
namespace {

using banks::BankType;
using test::SimApp;
namespace keys = platform::keys;

TEST(LibraryContents, Explore) {
  SimApp sim;
  test::Place(sim, "BANK.SYX", fixtures::LibraryCombined());
  sim.input.Press(10, 4).Release(10, 4).Extended(keys::kDown).Extended(keys::kRight);
  EXPECT_FALSE(sim.RunCommand([](App& app) { screens::LibraryContents(app); }));
  std::cout << test::TextDump(sim.screen) << test::ColourDump(sim.screen);
}

}  // namespace
}  // namespace bw
