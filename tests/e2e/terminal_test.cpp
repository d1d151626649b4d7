// The built program in a pseudo-terminal: main screen, Select menu by the mouse, exit, signals, resize.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/pty_terminal.h"
#include "support/sim_app.h"
#include "support/tree.h"

namespace bw::test {
namespace {

constexpr const char* kRestoreParts[] = {"\x1b[?1000l", "\x1b[?1002l", "\x1b[?1003l",      "\x1b[?1006l",
                                         "\x1b[?1049l", "\x1b[?25h",     "\x1b[?1036;1039r"};
constexpr const char* kAltModesSaved = "\x1b[?1036;1039s";
constexpr const char* kAltModesSet = "\x1b[?1036;1039h";

// Alt and Meta sending ESC are saved, then set, in the output from the given offset.
void ExpectAltModesSavedThenSet(const std::string& out, size_t from) {
  const size_t saved = out.find(kAltModesSaved, from);
  ASSERT_NE(saved, std::string::npos) << "modes 1036 and 1039 not saved";
  EXPECT_NE(out.find(kAltModesSet, saved), std::string::npos) << "modes 1036 and 1039 not set after their save";
}

// The main screen as the simulated platform draws it in the folder (named on its frame).
platform::TextScreen::Page ExpectedMainScreen(const std::filesystem::path& folder) {
  SimApp sim;
  InDirectory in(folder);
  sim.Boot();
  return sim.screen.Shown();
}

class ProgramInPty : public ::testing::Test {
 protected:
  // A second call in one test replaces the earlier terminal. The defaults are the smallest size
  // the program accepts.
  void Start(int rows = 25, int columns = 80, std::vector<std::string> args = {}) {
    WriteHomeConfiguration(home_.Path().string());
    PtyTerminal::Options o;
    o.program = BANKWRIGHT_BINARY;
    o.args = std::move(args);
    o.directory = home_.Path().string();
    o.rows = rows;
    o.columns = columns;
    pty_ = std::make_unique<PtyTerminal>(o);
  }

  void StartAtMainScreen() {
    Start();
    ASSERT_TRUE(pty_->WaitFor(MainScreenShown)) << pty_->Screen().Dump();
    pty_->Settle();
  }

  // The terminal is as it was before the program started.
  void ExpectGivenBack(size_t from) {
    const std::string after = pty_->Output().substr(from);
    // part + 1 skips the ESC byte, so a failure message doesn't send a live control sequence to
    // the reader's terminal.
    for (const char* part : kRestoreParts) EXPECT_NE(after.find(part), std::string::npos) << "missing " << part + 1;
    EXPECT_FALSE(pty_->Screen().AltScreen());
    EXPECT_EQ(pty_->Screen().MouseMode(), 0);
    EXPECT_TRUE(pty_->Screen().CursorVisible());
    EXPECT_TRUE(SameTermios(pty_->InitialTermios(), pty_->CurrentTermios()));
  }

  platform::TextScreen::Page ExpectedMainScreen() const { return test::ExpectedMainScreen(home_.Path()); }
  // Every cell and colour of the main screen, waited for: a loaded machine may write a frame in
  // pieces.
  std::function<bool(const VtermScreen&)> ShowsMainScreenExactly() const {
    return [expected = ExpectedMainScreen()](const VtermScreen& s) { return s.Compare(expected).empty(); };
  }

  TempDir home_;
  std::unique_ptr<PtyTerminal> pty_;
};

TEST_F(ProgramInPty, SelectSxByDraggingThenEscGivesTheTerminalBack) {
  StartAtMainScreen();
  const VtermScreen& s = pty_->Screen();
  EXPECT_TRUE(s.AltScreen());
  EXPECT_EQ(s.MouseMode(), 3);
  EXPECT_FALSE(s.CursorVisible());
  EXPECT_EQ(s.Compare(ExpectedMainScreen()), "") << s.Dump();
  for (const char* mode : {"\x1b[?1000h", "\x1b[?1002h", "\x1b[?1003h", "\x1b[?1006h"})
    EXPECT_NE(pty_->Output().find(mode), std::string::npos) << mode + 1;
  ExpectAltModesSavedThenSet(pty_->Output(), 0);
  EXPECT_EQ(pty_->Output().find(kAltModesSet), pty_->Output().rfind(kAltModesSet));
  // Start-up clears the screen once, with its first frame.
  ASSERT_NE(pty_->Output().find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(pty_->Output().find("\x1b[2J"), pty_->Output().rfind("\x1b[2J"));

  // Press on "Select", drag down to ".SX", release there.
  pty_->Press(1, 14);
  ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) { return v.At(4, 14).ch == U'√'; })) << s.Dump();
  EXPECT_NE(s.RowText(3, 13, 41).find(".SX  (Master Tracks)"), std::string::npos) << s.Dump();
  pty_->Drag(2, 14);
  pty_->Drag(3, 14);
  pty_->Release(3, 14);
  ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) { return v.At(2, 13).ch != U'╒'; })) << s.Dump();

  // Reopened, the mark is on ".SX"; releasing on the title closes the menu again.
  pty_->Press(1, 14);
  ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) { return v.At(2, 13).ch == U'╒'; })) << s.Dump();
  pty_->WaitFor([](const VtermScreen& v) { return v.At(3, 14).ch == U'√'; });
  EXPECT_EQ(s.At(3, 14).ch, U'√') << s.Dump();
  EXPECT_EQ(s.At(4, 14).ch, U' ') << s.Dump();
  pty_->Release(1, 14);
  ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) { return v.At(2, 13).ch != U'╒'; })) << s.Dump();

  const size_t beforeEsc = pty_->Output().size();
  pty_->Send("\x1b");
  const int status = pty_->WaitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectGivenBack(beforeEsc);
}

class KilledWithMenuOpen : public ProgramInPty, public ::testing::WithParamInterface<int> {};

TEST_P(KilledWithMenuOpen, GivesTheTerminalBack) {
  StartAtMainScreen();
  pty_->Press(1, 2);
  ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) { return v.At(2, 1).ch == U'╒'; })) << pty_->Screen().Dump();
  // Lets the menu finish drawing, so the offset below counts only what the signal causes.
  pty_->Settle();
  const size_t beforeSignal = pty_->Output().size();
  pty_->Kill(GetParam());
  const int status = pty_->WaitExit();
  // The program must restore the terminal and then still die of the signal, as its parent reads
  // the cause from the wait status.
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), GetParam());
  ExpectGivenBack(beforeSignal);
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledWithMenuOpen, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT,
                                                                    SIGBUS, SIGFPE, SIGILL),
                         [](const auto& param) { return std::string(sigabbrev_np(param.param)); });

TEST_F(ProgramInPty, FailureRingsTheBellAndItsMessageFollowsTheRestore) {
  TempDir emptyConfig;
  // A plain file takes the place of the configuration folder, so nothing can be created beneath
  // it, whatever the user's rights.
  WriteFile(emptyConfig / "file", "");
  // Start isn't used, as it would write a working configuration first.
  PtyTerminal::Options o;
  o.program = BANKWRIGHT_BINARY;
  o.directory = home_.Path().string();  // no configuration files here or in the user's folder,
  o.env = {{"XDG_CONFIG_HOME", emptyConfig / "file"}};  // and none can be made from the data
  pty_ = std::make_unique<PtyTerminal>(o);
  ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) { return v.RowText(12).find("Not Expected Error") != std::string::npos; }))
      << pty_->Screen().Dump();
  pty_->WaitFor([](const VtermScreen& v) { return v.Bells() > 0; });
  pty_->Settle();
  // Checked after the output settles, so a second ring would be caught.
  EXPECT_EQ(pty_->Screen().Bells(), 1);
  const size_t beforeEsc = pty_->Output().size();
  pty_->Send("\x1b");
  const int status = pty_->WaitExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  ExpectGivenBack(beforeEsc);
  const std::string after = pty_->Output().substr(beforeEsc);
  // Text written to the alternate screen vanishes when it is left, so the message has to come
  // after the restore to stay readable.
  EXPECT_LT(after.find("\x1b[?1049l"), after.find("config.cfg")) << after;
}

TEST_F(ProgramInPty, SmallTerminalShowsANoticeUntilResized) {
  Start(24, 80);
  ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) { return v.RowText(1).find("at least 80x25") != std::string::npos; }))
      << pty_->Screen().Dump();
  EXPECT_NE(pty_->Screen().RowText(2).find("80x24"), std::string::npos) << pty_->Screen().Dump();
  pty_->Resize(25, 80);
  ASSERT_TRUE(pty_->WaitFor(MainScreenShown)) << pty_->Screen().Dump();
  pty_->WaitFor(ShowsMainScreenExactly());
  EXPECT_EQ(pty_->Screen().Compare(ExpectedMainScreen()), "") << pty_->Screen().Dump();
}

TEST_F(ProgramInPty, StopGivesTheTerminalBackAndContinueRepaints) {
  StartAtMainScreen();
  const size_t beforeStop = pty_->Output().size();
  // The harness's process group is orphaned, so the stop itself is skipped; the program still
  // gives the terminal back first and takes it again as after a continue.
  pty_->Kill(SIGTSTP);
  auto restoredThenEntered = [&](const VtermScreen& v) {
    const size_t left = pty_->Output().find("\x1b[?1049l", beforeStop);
    return v.AltScreen() && left != std::string::npos &&
           pty_->Output().find("\x1b[?1049h", left) != std::string::npos;
  };
  ASSERT_TRUE(pty_->WaitFor(restoredThenEntered));
  // The Alt modes go back with the rest, and are saved and set again on entering.
  const size_t left = pty_->Output().find("\x1b[?1049l", beforeStop);
  EXPECT_NE(pty_->Output().rfind("\x1b[?1036;1039r", left), std::string::npos);
  ExpectAltModesSavedThenSet(pty_->Output(), left);
  pty_->WaitFor(ShowsMainScreenExactly());
  EXPECT_EQ(pty_->Screen().Compare(ExpectedMainScreen()), "") << pty_->Screen().Dump();
  const size_t beforeContinue = pty_->Output().size();
  pty_->Kill(SIGCONT);
  // Still in the alternate screen: the continue repaints everything without entering it again.
  ASSERT_TRUE(pty_->WaitFor([&](const VtermScreen&) {
    return pty_->Output().find("\x1b[2J", beforeContinue) != std::string::npos;
  }));
  EXPECT_EQ(pty_->Output().find("\x1b[?1049h", beforeContinue), std::string::npos);
  pty_->WaitFor(ShowsMainScreenExactly());
  EXPECT_EQ(pty_->Screen().Compare(ExpectedMainScreen()), "") << pty_->Screen().Dump();
  const size_t beforeExit = pty_->Output().size();
  pty_->Send("\x1b");
  EXPECT_TRUE(WIFEXITED(pty_->WaitExit()));
  ExpectGivenBack(beforeExit);
}

TEST_F(ProgramInPty, VersionAndHelp) {
  // Both options print and exit without any key, so there is no wait for the main screen.
  Start(25, 80, {"--version"});
  int status = pty_->WaitExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(pty_->Output().find("bankwright " BANKWRIGHT_VERSION), std::string::npos) << pty_->Output();

  Start(25, 80, {"--help"});
  status = pty_->WaitExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const char* option : {"--midi-out", "--mpu-direct", "--no-pacing", "--list-midi-outputs", "--version"})
    EXPECT_NE(pty_->Output().find(option), std::string::npos) << option << "\n" << pty_->Output();
}

}  // namespace
}  // namespace bw::test
