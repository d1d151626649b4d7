// Simulated keyboard, mouse, clock, launcher and ports for behaviour tests.
#pragma once

#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform.h"

namespace bw::platform::sim {

// A scripted timeline of mouse states and keys. Keys reach the keyboard buffer when the
// timeline gets to them; each ReadMouse applies the next mouse state. When the script is
// exhausted (and the keyboard buffer is empty) any further wait or mouse read throws
// ScriptExhausted, so a test can never hang.
class SimInput : public Input {
 public:
  SimInput& Mouse(int row, int column, int buttons);
  SimInput& Press(int row, int column) { return Mouse(row, column, 1); }
  SimInput& Release(int row, int column) { return Mouse(row, column, 0); }
  SimInput& RightPress(int row, int column) { return Mouse(row, column, 2); }
  // Left press then release on one cell (two reads).
  SimInput& Click(int row, int column) { return Press(row, column).Release(row, column); }
  SimInput& Key(uint8_t code);
  SimInput& Extended(uint8_t scan);
  SimInput& Type(std::string_view text);  // characters, as typed
  SimInput& Line(std::string_view text) { return Type(text).Key(keys::kEnter); }

  // Like the terminal's, after two empty reads in a row a read waits for the terminal alone:
  // with the script exhausted nothing could end that wait, so it throws ScriptExhausted.
  std::optional<KeyPress> PollKey() override;
  std::optional<KeyPress> TakeKeyWhileBusy() override;
  uint8_t WaitChar() override;
  // Returns at once while the wait could end (a key due, a descriptor or a deadline given);
  // the simulated MIDI input moves its own clock on.
  void WaitFor(const Wake& wake) override;
  MouseState ReadMouse() override;
  void ShowPointer() override;
  void HidePointer() override;
  bool PointerVisible() const override { return pointerLevel_ > 0; }

  int MouseReads() const { return mouseReads_; }
  bool Exhausted() const { return script_.empty() && buffer_.empty(); }
  const MouseState& LastMouse() const { return mouse_; }

 private:
  struct KeyBytes {
    std::vector<uint8_t> bytes;
  };
  using Event = std::variant<MouseState, KeyBytes>;
  void DeliverKeys();

  std::deque<Event> script_;
  std::deque<uint8_t> buffer_;
  MouseState mouse_{};
  static constexpr int kIdleReadLimit = 10000;
  int pointerLevel_ = 0;  // > 0 visible, as the DOS driver counts
  int mouseReads_ = 0;
  int idleReads_ = 0;
  int emptyPolls_ = 0;
  bool keyJustTaken_ = false;
};

// Virtual time: pauses are recorded and advance the clock; every look at the clock
// advances it by one millisecond, so bounded busy waits end in tests too.
class SimClock : public Clock {
 public:
  void Pause(int milliseconds) override;
  int64_t NowMs() override { return ++now_; }
  const std::vector<int>& Pauses() const { return pauses_; }
  int64_t Elapsed() const { return now_; }
  // Called on every pause with the pause's index, so tests can see what happened before it.
  std::function<void(int)> onPause;

 private:
  std::vector<int> pauses_;
  int64_t now_ = 0;
};

class SimLauncher : public Launcher {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> args;
  };
  int Run(const std::string& program, const std::vector<std::string>& args) override {
    calls.push_back({program, args});
    return result;
  }
  std::vector<Call> calls;
  int result = 0;
};

}  // namespace bw::platform::sim
