// The built program in a pseudo-terminal: a Library copy confirmed with OK ends on "Done !" over
// the main screen, cell for cell as the simulated platform draws it, nothing of the OK/Abort
// buttons left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/wavestation.h"
#include "support/library_sim.h"
#include "support/pty_terminal.h"
#include "support/sim_app.h"
#include "support/tree.h"

namespace bw::test {
namespace {

constexpr const char* kDown = "\x1b[B";

// Copy Sound: sound 5 of the first file onto sound 2 of the second, by keys, OK by Enter.
void CopyByKeys(SimApp& sim) {
  LibraryItemByKeys(sim, "Copy Sound");
  FileByKeys(sim, 0);
  SoundByKeys(sim, 5);
  FileByKeys(sim, 1);
  SoundByKeys(sim, 2);
  sim.input.Key(platform::keys::kEnter);
}

TEST(DoneInPty, ACopyConfirmedWithOkEndsOnTheMainScreenWithItsBoxesAlone) {
  TempDir home;
  WriteHomeConfiguration(home.Path().string());
  for (const char* name : {"A.SYX", "B.SYX"}) fixtures::WriteBytes(home / name, fixtures::LibraryCombined());

  // The simulated program's screen after the same keys, its frame naming the pty's folder.
  platform::TextScreen::Page expected;
  {
    SimApp sim;
    for (const char* name : {"A.SYX", "B.SYX"}) fixtures::WriteBytes(sim.Home(name), fixtures::LibraryCombined());
    CopyByKeys(sim);
    EXPECT_FALSE(sim.Run());
    expected = sim.screen.Shown();
    SimApp there;
    InDirectory in(home.Path());
    there.Boot();
    for (int c = 0; c < platform::TextScreen::kColumns; ++c)
      expected[23 * platform::TextScreen::kColumns + c] = there.screen.Shown()[23 * platform::TextScreen::kColumns + c];
  }

  PtyTerminal::Options o;
  o.program = BANKWRIGHT_BINARY;
  o.directory = home.Path().string();
  PtyTerminal pty(o);
  ASSERT_TRUE(pty.WaitFor(MainScreenShown)) << pty.Screen().Dump();
  pty.Settle();
  const int libraryRow = *screens::MenuItemRow("Library", "Copy Sound");
  std::vector<std::string> keys = {"\x1bl"};
  for (int r = 3; r < libraryRow; ++r) keys.push_back(kDown);
  keys.push_back("\r");
  for (const std::vector<std::string>& step : std::vector<std::vector<std::string>>{
           {kDown, "\r"},                                     // A.SYX
           {"\x1b[H", kDown, kDown, kDown, kDown, kDown, "\r"},  // sound 5
           {kDown, kDown, "\r"},                              // B.SYX
           {"\x1b[H", kDown, kDown, "\r"}})                     // sound 2
    keys.insert(keys.end(), step.begin(), step.end());
  // One key a write, each given its time, so that no key is taken for part of another.
  for (const std::string& k : keys) {
    pty.Send(k);
    pty.Settle(30);
  }
  ASSERT_TRUE(pty.WaitFor([](const VtermScreen& v) { return v.Dump().find("  OK  ") != std::string::npos; }))
      << pty.Screen().Dump();
  pty.Settle();
  pty.Send("\r");
  ASSERT_TRUE(pty.WaitFor([&](const VtermScreen& v) { return v.Compare(expected).empty(); }))
      << pty.Screen().Compare(expected) << pty.Screen().Dump();
}

}  // namespace
}  // namespace bw::test
