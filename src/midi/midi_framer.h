// Cuts a stream of MIDI bytes into the messages and SysEx pieces that a MIDI library takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace bw::midi {

// SysEx goes out in pieces of exactly kPieceLimit bytes (or the smaller limit given), the last
// piece ending with F7: some MIDI back ends drop larger messages without a word, and some only
// pass on a partial SysEx when it fills their buffer. Channel and common messages go out whole (running status made
// explicit), real-time bytes at once, even in the middle of a SysEx. Bytes that fit no message
// (data with no status before it, a lone F7) are passed on as they stand.
class MidiFramer {
 public:
  static constexpr size_t kPieceLimit = 4096;
  using Output = std::function<void(std::span<const uint8_t>)>;

  explicit MidiFramer(Output output, size_t pieceLimit = kPieceLimit)
      : output_(std::move(output)), pieceLimit_(pieceLimit) {}
  void SetPieceLimit(size_t limit) { pieceLimit_ = limit; }

  void Push(uint8_t byte);
  // Hands on a SysEx that is still open (its F7 has not come) as it stands.
  void Flush();

 private:
  static int DataBytesFor(uint8_t status);
  void Emit();

  Output output_;
  size_t pieceLimit_;
  std::vector<uint8_t> pending_;
  bool inSysex_ = false;
  uint8_t runningStatus_ = 0;
  int needed_ = 0;  // data bytes still missing from the message in pending_
};

}  // namespace bw::midi
