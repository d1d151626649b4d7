// The built program in a pseudo-terminal worked with keys alone, from start to exit: not one
// mouse report is sent. Alt keys arrive as ESC and the letter; a terminal's reply strings
// typed over the screens change nothing.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "fixtures/wavestation.h"
#include "support/pty_terminal.h"
#include "support/sim_app.h"

namespace bw::test {
namespace {

using banks::BankType;

bool Has(const VtermScreen& v, int row, const std::string& text) { return v.RowText(row).find(text) != std::string::npos; }

TEST(KeysOnly, EveryScreenFromStartToExitWithoutAMouseReport) {
  TempDir home;
  WriteHomeConfiguration(home.Path().string());
  fixtures::WriteBytes(home / "PATCHES.SYX", fixtures::SyxFile(BankType::Patch));
  PtyTerminal::Options o;
  o.program = BANKWRIGHT_BINARY;
  o.directory = home.Path().string();
  PtyTerminal pty(o);
  ASSERT_TRUE(pty.WaitFor(MainScreenShown)) << pty.Screen().Dump();
  pty.Settle();
  const std::string main = pty.Screen().Dump();
  const auto waitFor = [&](int row, const std::string& text) {
    return pty.WaitFor([&](const VtermScreen& v) { return Has(v, row, text); });
  };
  const auto backToMain = [&] { return pty.WaitFor([&](const VtermScreen& v) { return v.Dump() == main; }); };
  // A lone ESC needs the quiet after it that tells it from the start of a sequence.
  const auto esc = [&] {
    pty.Settle(60);
    pty.Send("\x1b");
    pty.Settle(60);
  };

  // Replies a terminal may send (colour, device attributes, cursor position, a title string).
  pty.Send("\x1b]11;rgb:0000/0000/0000\x07\x1b[?62;22c\x1b[12;40R\x1bP1$r0m\x1b\\");
  pty.Settle();
  EXPECT_EQ(pty.Screen().Dump(), main);

  // Alt+C opens Configure with its first item highlighted; ESC closes it, the program goes on.
  pty.Send("\x1b" "c");
  ASSERT_TRUE(waitFor(3, "Set Default Path")) << pty.Screen().Dump();
  esc();
  ASSERT_TRUE(backToMain()) << pty.Screen().Dump();

  // Alt+F, Right twice (Select, then Configure), Down to MIDI Configuration, Enter: its notice;
  // a key closes it.
  pty.Send("\x1b" "f");
  ASSERT_TRUE(waitFor(3, "Change Drive")) << pty.Screen().Dump();
  pty.Send("\x1b[C\x1b[C\x1b[B\r");
  ASSERT_TRUE(waitFor(20, "Hit a key to continue")) << pty.Screen().Dump();
  pty.Send(" ");
  ASSERT_TRUE(backToMain()) << pty.Screen().Dump();

  // Analyse from the File menu by its letter, the bank by the arrow and Enter.
  pty.Send("\x1b" "f" "a\r");
  ASSERT_TRUE(waitFor(10, "PATCHES.SYX")) << pty.Screen().Dump();
  pty.Send("\x1b[B\r");
  ASSERT_TRUE(waitFor(8, "Patch")) << pty.Screen().Dump();
  pty.Send("x");
  ASSERT_TRUE(backToMain()) << pty.Screen().Dump();

  // The banks table (Alt+T) and the About box (F1) close with Enter.
  pty.Send("\x1b" "t");
  ASSERT_TRUE(waitFor(5, "Recognizables")) << pty.Screen().Dump();
  pty.Send("\r");
  ASSERT_TRUE(backToMain()) << pty.Screen().Dump();
  pty.Send("\x1bOP");
  ASSERT_TRUE(waitFor(20, "Alt+F: menus")) << pty.Screen().Dump();
  esc();
  ASSERT_TRUE(backToMain()) << pty.Screen().Dump();

  // Alt+X is not ESC: the program is still there. Then ESC ends it.
  pty.Send("\x1bx");
  pty.Settle(200);
  EXPECT_EQ(pty.WaitExit(50), -1);
  esc();
  const int status = pty.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// In raw mode Ctrl-C arrives as the byte 3: in a menu opened by Alt+F it ends the program with
// status 0 and the terminal given back.
TEST(KeysOnly, CtrlCInAMenuEndsTheProgramCleanly) {
  TempDir home;
  WriteHomeConfiguration(home.Path().string());
  PtyTerminal::Options o;
  o.program = BANKWRIGHT_BINARY;
  o.directory = home.Path().string();
  PtyTerminal pty(o);
  ASSERT_TRUE(pty.WaitFor(MainScreenShown)) << pty.Screen().Dump();
  pty.Send("\x1b" "f");
  ASSERT_TRUE(pty.WaitFor([](const VtermScreen& v) { return Has(v, 3, "Change Drive"); })) << pty.Screen().Dump();
  pty.Send("\x03");
  const int status = pty.WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(pty.Screen().AltScreen());
  EXPECT_TRUE(SameTermios(pty.InitialTermios(), pty.CurrentTermios()));
}

}  // namespace
}  // namespace bw::test
