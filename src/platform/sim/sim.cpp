// Simulated input timeline and virtual clock.
#include "platform/sim/sim.h"

#include <utility>

namespace bw::platform::sim {

SimInput& SimInput::Mouse(int row, int column, int buttons) {
  script_.emplace_back(MouseState{row, column, buttons});
  return *this;
}

SimInput& SimInput::Key(uint8_t code) {
  script_.emplace_back(KeyBytes{{code}});
  return *this;
}

SimInput& SimInput::Extended(uint8_t scan) {
  script_.emplace_back(KeyBytes{{0, scan}});
  return *this;
}

SimInput& SimInput::Type(std::string_view text) {
  for (char c : text) Key(static_cast<uint8_t>(c));
  return *this;
}

void SimInput::DeliverKeys() {
  while (!script_.empty() && std::holds_alternative<KeyBytes>(script_.front())) {
    for (uint8_t b : std::get<KeyBytes>(script_.front()).bytes) buffer_.push_back(b);
    script_.pop_front();
  }
}

std::optional<KeyPress> SimInput::PollKey() {
  DeliverKeys();
  if (buffer_.empty()) {
    if (script_.empty() && ++emptyPolls_ > 2) throw ScriptExhausted{};
    return std::nullopt;
  }
  emptyPolls_ = 0;
  KeyPress k{buffer_.front(), 0};
  buffer_.pop_front();
  if (k.code == 0 && !buffer_.empty()) {
    k.scan = buffer_.front();
    buffer_.pop_front();
  }
  keyJustTaken_ = true;
  return k;
}

std::optional<KeyPress> SimInput::TakeKeyWhileBusy() {
  DeliverKeys();
  if (buffer_.empty()) return std::nullopt;
  const int empty = emptyPolls_;
  std::optional<KeyPress> key = PollKey();
  emptyPolls_ = empty;
  return key;
}

uint8_t SimInput::WaitChar() {
  for (;;) {
    DeliverKeys();
    if (!buffer_.empty()) {
      uint8_t c = buffer_.front();
      buffer_.pop_front();
      return c;
    }
    if (script_.empty()) throw ScriptExhausted{};
    // The mouse moves while the program waits for a key; it does not end the wait.
    mouse_ = std::get<MouseState>(script_.front());
    script_.pop_front();
  }
}

void SimInput::WaitFor(const Wake& wake) {
  DeliverKeys();
  emptyPolls_ = 0;
  if (buffer_.empty() && script_.empty() && wake.fd < 0 && wake.untilMs < 0) throw ScriptExhausted{};
}

MouseState SimInput::ReadMouse() {
  ++mouseReads_;
  // A key taken just before this read still gets acted on: the script ends after it.
  const bool keyJustTaken = std::exchange(keyJustTaken_, false);
  DeliverKeys();
  if (!script_.empty()) {
    mouse_ = std::get<MouseState>(script_.front());
    script_.pop_front();
    idleReads_ = 0;
  } else if ((buffer_.empty() && !keyJustTaken) || ++idleReads_ > kIdleReadLimit) {
    // Keys left in the buffer get some reads to be taken; a loop that never reads them
    // (a menu being tracked) must not spin forever.
    throw ScriptExhausted{};
  }
  return mouse_;
}

void SimInput::ShowPointer() {
  if (pointerLevel_ < 1) ++pointerLevel_;
}

void SimInput::HidePointer() { --pointerLevel_; }

void SimClock::Pause(int milliseconds) {
  if (onPause) onPause(static_cast<int>(pauses_.size()));
  pauses_.push_back(milliseconds);
  now_ += milliseconds;
}

}  // namespace bw::platform::sim
