// Turns the bytes a terminal sends into DOS key codes and mouse reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace bw::platform::terminal {

// One decoded input event: the bytes a key puts into the DOS keyboard buffer
// (one character, or 0 and a scan code), or a mouse report with the rebuilt button mask.
struct InputEvent {
  std::vector<uint8_t> keyBytes;       // empty for a mouse report
  std::optional<MouseState> mouse;
  bool operator==(const InputEvent&) const = default;
};

// A pure decoder: bytes in, events out. A sequence may be split across any number of
// Feed calls; a lone ESC becomes the ESC key once kEscTimeoutMs pass without a follow-up.
// ESC and a character in time is Alt and that character, given as a DOS Alt code (0, scan).
// Control strings (OSC, DCS, APC, PM, SOS) and unknown sequences are consumed and give nothing.
class InputDecoder {
 public:
  static constexpr int kEscTimeoutMs = 25;
  // An unfinished escape sequence is dropped after this long with no further byte.
  static constexpr int kSequenceTimeoutMs = 500;

  // Without UTF-8, bytes above 127 are dropped: the encoding they stand for is unknown.
  explicit InputDecoder(bool utf8 = true);

  void Feed(std::string_view bytes, int64_t nowMs);
  // Resolves what is pending once its timeout has run out.
  void Expire(int64_t nowMs);
  // When Expire next has something to do, if anything is pending.
  std::optional<int64_t> Deadline() const;
  std::vector<InputEvent> Take();
  // Forgets what is pending and every event not yet taken.
  void Discard();

  int HeldButtons() const { return buttons_; }

 private:
  // Decodes from the front of pending_; returns the bytes consumed, 0 when more are needed.
  size_t DecodeOne(bool final);
  size_t DecodeEscape(bool final);
  size_t DecodeCsi();
  size_t DecodeSs3(bool final);
  size_t SkipString(bool final);
  size_t DecodeUtf8(bool final);
  void Key(uint8_t code) { events_.push_back({{code}, std::nullopt}); }
  void Extended(uint8_t scan) { events_.push_back({{0, scan}, std::nullopt}); }
  void SgrMouse(int b, int x, int y, bool release);
  void X10Mouse(uint8_t b, uint8_t x, uint8_t y);
  void Mouse(int x, int y);
  void Drain(bool final);

  bool utf8_;
  std::string pending_;
  int64_t pendingSince_ = 0;
  int64_t now_ = 0;
  // Inside a control string since stringSince_; one that never ends is left after
  // kSequenceTimeoutMs.
  bool inString_ = false;
  int64_t stringSince_ = 0;
  int buttons_ = 0;
  std::vector<InputEvent> events_;
};

}  // namespace bw::platform::terminal
