// The real input on a pseudo-terminal pair: report queueing, key waits, flushing before waits, hangup.
#include "platform/terminal/terminal_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/text.h"


namespace bw::platform::terminal {
namespace {

class TerminalInputOnPty : public ::testing::Test {
 protected:
  TerminalInputOnPty() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    // Without O_NONBLOCK the loop in Drain would hang as soon as nothing was left to read.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    terminal_ = std::make_unique<Terminal>(slave_, slave_);
    input_ = std::make_unique<TerminalInput>(*terminal_, screen_, WriterOptions{});
    input_->Start();
    // Throws away what starting up wrote, so each test sees only its own output.
    Drain();
  }
  ~TerminalInputOnPty() override {
    // The input refers to the terminal and must go first; the descriptors are closed once neither
    // object is left.
    input_.reset();
    terminal_.reset();
    // The hangup test closes this end itself and sets it to -1.
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // What the program has written to the terminal so far.
  std::string Drain() {
    std::string out;
    char buf[65536];
    ssize_t n;
    while ((n = read(master_, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }

  int master_ = -1;
  int slave_ = -1;
  TextScreen screen_;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<TerminalInput> input_;
};

TEST_F(TerminalInputOnPty, FastPressAndReleaseAreBothSeenOnePerRead) {
  Type("\x1b[<0;5;3M\x1b[<0;5;3m");
  // The report gives column 5 then row 3, while MouseState holds the row first. A final M is a
  // press and m a release.
  EXPECT_EQ(input_->ReadMouse(), (MouseState{3, 5, 1}));
  EXPECT_EQ(input_->ReadMouse(), (MouseState{3, 5, 0}));
  // With nothing queued, a read repeats the last state.
  EXPECT_EQ(input_->ReadMouse(), (MouseState{3, 5, 0}));
}

TEST_F(TerminalInputOnPty, KeysComeAsDosBytes) {
  Type("\x1b[Ax\x1bOP");
  // Keys without a character come as 0 plus a scan code: 72 for the up arrow. WaitChar hands out
  // the same pair in two calls, 0 and then 59 for F1.
  EXPECT_EQ(input_->PollKey(), (KeyPress{0, 72}));
  EXPECT_EQ(input_->PollKey(), (KeyPress{'x', 0}));
  EXPECT_EQ(input_->WaitChar(), 0);
  EXPECT_EQ(input_->WaitChar(), 59);
  EXPECT_EQ(input_->PollKey(), std::nullopt);
}

TEST_F(TerminalInputOnPty, LoneEscArrivesAfterItsTimeout) {
  Type("\x1b");
  // ESC may be the start of a longer sequence, so it is held back until no more bytes follow in
  // time.
  EXPECT_EQ(input_->WaitChar(), 27);
}

TEST_F(TerminalInputOnPty, MouseMovesDuringAKeyWaitWithoutEndingIt) {
  Type("\x1b[<0;9;9M\x1b[<0;9;9m\x1b[<35;10;11Ma\x1b[<0;12;12M");
  EXPECT_EQ(input_->WaitChar(), 'a');
  // The reports ahead of 'a' were used up during the wait, so the first read gives the press at
  // 12;12 that came after the key.
  EXPECT_EQ(input_->ReadMouse(), (MouseState{12, 12, 1}));
  EXPECT_EQ(input_->ReadMouse(), (MouseState{12, 12, 1}));
  // A key already typed ends the wait at once; reports before it stay queued, in order.
  Type("\x1b[<35;3;3Mbc");
  // The key is taken past the mouse report in front of it, which is still there for ReadMouse two
  // lines on.
  EXPECT_EQ(input_->PollKey(), (KeyPress{'b', 0}));
  EXPECT_EQ(input_->WaitChar(), 'c');
  EXPECT_EQ(input_->ReadMouse(), (MouseState{3, 3, 0}));
}

TEST_F(TerminalInputOnPty, ScreenIsWrittenOnlyWhenTheProgramIsAboutToWait) {
  screen_.Write("Hello");
  // These are the first two empty polls; neither may write anything yet.
  input_->PollKey();
  input_->ReadMouse();
  EXPECT_EQ(Drain().find("Hello"), std::string::npos);
  // The third empty poll shows the screen first, then blocks until something comes.
  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    (void)!write(master_, "k", 1);
  });
  EXPECT_EQ(input_->PollKey(), (KeyPress{'k', 0}));
  typist.join();
  EXPECT_NE(Drain().find("Hello"), std::string::npos);
  screen_.Bell();
  screen_.Write("!");
  Type("k");
  // The key is already there, yet the pending text and bell are still written.
  EXPECT_EQ(input_->WaitChar(), 'k');
  const std::string out = Drain();
  EXPECT_NE(out.find("!"), std::string::npos);
  EXPECT_NE(out.find('\a'), std::string::npos);
}

// An idle wait ends at the lone ESC's timeout and at a signal, not only at input.
TEST_F(TerminalInputOnPty, IdleWaitEndsAtADeadlineOrASignal) {
  Type("\x1b");
  EXPECT_EQ(input_->PollKey(), std::nullopt);
  EXPECT_EQ(input_->PollKey(), std::nullopt);
  // Two empty polls return at once; the third blocks until the ESC timeout turns the held byte
  // into a key.
  EXPECT_EQ(input_->PollKey(), (KeyPress{27, 0}));

  // Uses up the two free polls again, so the next one really blocks.
  input_->PollKey();
  input_->PollKey();
  Drain();
  std::thread resizer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(getpid(), SIGWINCH);
  });
  // The signal ends the wait without a key, hence the empty result.
  EXPECT_EQ(input_->PollKey(), std::nullopt);
  resizer.join();
  // The size change repaints the whole screen at the next wait.
  input_->Flush();
  EXPECT_NE(Drain().find("\x1b[2J"), std::string::npos);
}

// A wait on the terminal and another descriptor (a MIDI input's): it shows the screen, ends when
// the descriptor turns readable, at the caller's deadline or at a key, and reads no key.
TEST_F(TerminalInputOnPty, WaitForEndsForTheOtherDescriptorTheDeadlineOrAKey) {
  int news[2];
  ASSERT_EQ(pipe(news), 0);
  screen_.Write("Receiving");
  std::thread midi([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    (void)!write(news[1], "x", 1);
  });
  const auto start = std::chrono::steady_clock::now();
  input_->WaitFor({news[0], NowMs() + 10000});
  midi.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_NE(Drain().find("Receiving"), std::string::npos);

  char byte;
  ASSERT_EQ(read(news[0], &byte, 1), 1);
  const int64_t before = NowMs();
  input_->WaitFor({news[0], before + 150});
  EXPECT_GE(NowMs() - before, 140);

  Type("k");
  input_->WaitFor({news[0], NowMs() + 10000});
  EXPECT_EQ(input_->TakeKeyWhileBusy(), (KeyPress{'k', 0}));
  close(news[0]);
  close(news[1]);
}

TEST_F(TerminalInputOnPty, PointerIsDrawnWhereTheMouseIsOnlyWhileShown) {
  input_->Flush();
  Drain();
  Type("\x1b[<35;7;4M");
  input_->ReadMouse();
  input_->ShowPointer();
  input_->Flush();
  // The mouse report says column 7, row 4, while the cursor sequence puts the row first. The move
  // came before the pointer was shown, so its position is tracked while hidden.
  EXPECT_NE(Drain().find("\x1b[4;7H"), std::string::npos);
  input_->HidePointer();
  input_->Flush();
  // Hiding must write the same cell again to restore what was under the pointer.
  EXPECT_NE(Drain().find("\x1b[4;7H"), std::string::npos);
  input_->Flush();
  // With nothing changed, a flush writes no bytes at all.
  EXPECT_EQ(Drain(), "");
}

TEST_F(TerminalInputOnPty, HangupEndsTheProgramInsteadOfSpinning) {
  close(master_);
  master_ = -1;
  try {
    // The limit makes a read that keeps returning on the dead terminal fail the test instead of
    // looping forever.
    for (int i = 0; i < 100; ++i) input_->ReadMouse();
    FAIL() << "no TerminalLost";
  } catch (const TerminalLost& e) {
    EXPECT_NE(std::string(e.what()).find("closed"), std::string::npos);
  }
  // By the time the exception arrives, the terminal has already been left.
  EXPECT_FALSE(terminal_->Entered());
}

}  // namespace
}  // namespace bw::platform::terminal
