// The scripted input and the SysEx reassembly.
#include "midi/midi_input.h"

#include <algorithm>

namespace bw::midi {

// Take moves a virtual clock instead of sleeping, then hands out the script pieces due by it.
// SysexAssembler is fed bytes separately and keeps an open message from one call to the next.
std::vector<MidiPiece> SimMidiInput::Take(int waitMs) {
  const int64_t before = NowMs();
  int64_t now = before;
  // With now at 100 and waitMs 50, a piece at 120 stops the clock at 120; one at 200 leaves it at
  // 150 with nothing due.
  if (next_ < script_.size() && script_[next_].atMs > now)
    now = std::min(now + std::max(waitMs, 0), script_[next_].atMs);
  else if (next_ == script_.size())
    now += std::max(waitMs, 0);
  if (clock_) waited_ += now - before;
  now_ = now;
  std::vector<MidiPiece> due;
  while (next_ < script_.size() && script_[next_].atMs <= now) due.push_back(script_[next_++]);
  return due;
}

size_t SysexAssembler::Push(std::span<const uint8_t> incoming) {
  size_t taken = 0;
  for (uint8_t byte : incoming) {
    if (byte >= 0xF8) continue;
    // An F0 inside an open SysEx starts current_ afresh, so the unfinished message is never
    // reported.
    if (byte == 0xF0) {
      inSysex_ = true;
      current_.assign(1, byte);
    } else if (!inSysex_) {
      continue;
    } else if (byte == 0xF7) {
      current_.push_back(byte);
      inSysex_ = false;
    } else if (byte >= 0x80) {
      inSysex_ = false;  // cut short: kept as far as it came, never reported as a message
      continue;
    } else if (current_.size() < kLongestMessage) {
      current_.push_back(byte);
    }
    ++taken;
    if (keepAll) bytes.push_back(byte);
    if (byte == 0xF7 && onMessage && current_.size() < kLongestMessage) onMessage(current_);
  }
  return taken;
}

}  // namespace bw::midi
