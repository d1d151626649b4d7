// The built program in a pseudo-terminal: signals while a dialog waits, stop and continue, resizes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "support/pty_terminal.h"
#include "support/sim_app.h"

namespace bw::test {
namespace {

// The two kinds of wait a dialog does: for one key, and for a typed line (cursor shown).
enum class Dialog { MidiConfiguration, SetDefaultPath };

// Tests call StartAtMainScreen first, as it creates the pty_ that Open and ExpectGivenBack use.
// Calling it again in one test replaces the earlier terminal, though the temporary home stays the
// same.
class DialogInPty : public ::testing::Test {
 protected:
  void StartAtMainScreen() {
    WriteHomeConfiguration(home_.Path().string());
    PtyTerminal::Options o;
    o.program = BANKWRIGHT_BINARY;
    o.directory = home_.Path().string();
    pty_ = std::make_unique<PtyTerminal>(o);
    ASSERT_TRUE(pty_->WaitFor(MainScreenShown)) << pty_->Screen().Dump();
    pty_->Settle();
  }

  void Open(Dialog d) {
    const int row = d == Dialog::SetDefaultPath ? 3 : 4;
    // The button stays down from here: the menu opens on the press, the drag moves to the item and
    // the release picks it, so each step needs the one before.
    pty_->Press(1, 26);
    ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) {
      return v.RowText(3).find("Set Default Path") != std::string::npos;
    })) << pty_->Screen().Dump();
    pty_->Drag(row, 30);
    pty_->Release(row, 30);
    const char* text = d == Dialog::SetDefaultPath ? "Insert Default Path" : "Hit a key to continue";
    ASSERT_TRUE(pty_->WaitFor([text](const VtermScreen& v) { return v.Dump().find(text) != std::string::npos; }))
        << pty_->Screen().Dump();
    pty_->Settle();
    if (d == Dialog::SetDefaultPath) {
      // No Enter follows, so the entry stays open with half-typed text when the test sends its
      // signal.
      pty_->Send("/tm");
      ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) { return v.RowText(14).find("/tm") != std::string::npos; }));
      EXPECT_TRUE(pty_->Screen().CursorVisible());
    }
  }

  // The terminal is as it was before the program started.
  void ExpectGivenBack() {
    EXPECT_FALSE(pty_->Screen().AltScreen());
    EXPECT_EQ(pty_->Screen().MouseMode(), 0);
    EXPECT_TRUE(pty_->Screen().CursorVisible());
    // The screen checks can't see line settings such as echo and raw mode, so the current termios
    // are compared with the initial ones.
    EXPECT_TRUE(SameTermios(pty_->InitialTermios(), pty_->CurrentTermios()));
  }

  TempDir home_;
  std::unique_ptr<PtyTerminal> pty_;
};

struct SignalCase {
  int signal;
  Dialog dialog;
};

class KilledInDialog : public DialogInPty, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(KilledInDialog, GivesTheTerminalBack) {
  StartAtMainScreen();
  Open(GetParam().dialog);
  pty_->Kill(GetParam().signal);
  const int status = pty_->WaitExit();
  // The program must die of the signal itself, not exit with a code after catching it, so that its
  // parent sees the true cause.
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), GetParam().signal);
  ExpectGivenBack();
}

// Six signals in two dialogs give twelve cases.
std::vector<SignalCase> AllSignalCases() {
  std::vector<SignalCase> cases;
  for (Dialog d : {Dialog::MidiConfiguration, Dialog::SetDefaultPath})
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT}) cases.push_back({sig, d});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledInDialog, ::testing::ValuesIn(AllSignalCases()), [](const auto& p) {
  // sigabbrev_np drops the SIG prefix, so SIGINT in the key wait is named INT_InKeyWait; the
  // suffix keeps the two cases of one signal apart, as test names must be unique.
  return std::string(sigabbrev_np(p.param.signal)) +
         (p.param.dialog == Dialog::SetDefaultPath ? "_InLineEntry" : "_InKeyWait");
});

TEST_F(DialogInPty, StopAndContinueRepaintTheOpenDialogInFull) {
  for (Dialog d : {Dialog::MidiConfiguration, Dialog::SetDefaultPath}) {
    SCOPED_TRACE(d == Dialog::SetDefaultPath ? "line entry" : "key wait");
    StartAtMainScreen();
    Open(d);
    const std::string shown = pty_->Screen().Dump();
    // Start-up has already entered the alternate screen once, so the searches begin at this offset
    // to match only what the stop writes.
    const size_t beforeStop = pty_->Output().size();
    pty_->Kill(SIGTSTP);
    ASSERT_TRUE(pty_->WaitFor([&](const VtermScreen&) {
      // The second search starts where the first one matched, which proves the order: alternate
      // screen left, then entered again.
      const size_t left = pty_->Output().find("\x1b[?1049l", beforeStop);
      return left != std::string::npos && pty_->Output().find("\x1b[?1049h", left) != std::string::npos;
    }));
    const size_t beforeContinue = pty_->Output().size();
    pty_->Kill(SIGCONT);
    // The continue clears the screen: only a full repaint shows the dialog again.
    ASSERT_TRUE(pty_->WaitFor(
        [&](const VtermScreen&) { return pty_->Output().find("\x1b[2J", beforeContinue) != std::string::npos; }));
    // A timeout here isn't checked, because the next line fails with both screens in its message.
    pty_->WaitFor([&](const VtermScreen& v) { return v.Dump() == shown; });
    EXPECT_EQ(pty_->Screen().Dump(), shown);
    EXPECT_EQ(pty_->Screen().CursorVisible(), d == Dialog::SetDefaultPath);
    pty_->Kill(SIGTERM);
    pty_->WaitExit();
  }
}

TEST_F(DialogInPty, ResizeBelowTheScreenShowsTheNoticeAndResizeBackRestoresTheDialog) {
  StartAtMainScreen();
  Open(Dialog::MidiConfiguration);
  const std::string shown = pty_->Screen().Dump();
  // The program needs 25 rows and 80 columns: these sizes are one row short, one column short and
  // short in both.
  for (auto [rows, columns] : {std::pair{24, 80}, std::pair{25, 79}, std::pair{10, 40}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    pty_->Resize(rows, columns);
    ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) {
      return v.Dump().find("make the window larger") != std::string::npos;
    })) << pty_->Screen().Dump();
    pty_->Resize(25, 80);
    ASSERT_TRUE(pty_->WaitFor([&](const VtermScreen& v) { return v.Dump() == shown; })) << pty_->Screen().Dump();
  }
  // The dialog still waits for its key, then the main screen comes back.
  pty_->Send(" ");
  ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) { return v.Dump().find("Hit a key") == std::string::npos; }));
  pty_->Send("\x1b");
  const int status = pty_->WaitExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ExpectGivenBack();
}

// Keys typed at the "too small" notice are dropped; a button let go meanwhile closes the menu
// it held open.
TEST_F(DialogInPty, KeysAtTheSmallWindowNoticeAreDroppedAndAReleaseIsApplied) {
  StartAtMainScreen();
  const std::string main = pty_->Screen().Dump();
  // No release yet, so the menu is still held open when the window shrinks.
  pty_->Press(1, 2);
  ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) { return v.RowText(3).find("Change Drive") != std::string::npos; }));
  pty_->Resize(20, 60);
  ASSERT_TRUE(pty_->WaitFor([](const VtermScreen& v) {
    return v.Dump().find("make the window larger") != std::string::npos;
  })) << pty_->Screen().Dump();
  pty_->Release(1, 2);
  // Each ESC is followed by a quiet spell, so it counts as the key and not as the start of a
  // sequence with the bytes after it.
  pty_->Send("\x1b");
  pty_->Settle();
  pty_->Send("x\x1b");
  pty_->Settle();
  pty_->Resize(25, 80);
  ASSERT_TRUE(pty_->WaitFor([&](const VtermScreen& v) { return v.Dump() == main; })) << pty_->Screen().Dump();
  pty_->Settle(300);
  EXPECT_EQ(pty_->WaitExit(100), -1) << "a key typed at the notice ended the program";
  EXPECT_EQ(pty_->Screen().Dump(), main);
  // The same key now ends the program, which shows that only the keys typed at the notice were
  // lost.
  pty_->Send("\x1b");
  const int status = pty_->WaitExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace bw::test
