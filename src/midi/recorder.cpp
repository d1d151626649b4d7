// The recording loop: wait for the first SysEx, then record until the input falls silent.
#include "midi/recorder.h"

#include <algorithm>

namespace bw::midi {

// Feeds the input's pieces to an assembler that keeps the SysEx bytes, until silence, a stop
// request or the size limit ends the loop. What came by then is returned in each case.
Recording Recorder::Run(const RecordLimits& limits) {
  Recording result;
  SysexAssembler assembler;
  assembler.keepAll = true;
  assembler.onMessage = [&](std::span<const uint8_t>) { ++result.messages; };
  const int64_t start = in_.NowMs();
  int64_t lastSysexMs = -1;
  for (;;) {
    if (stop && stop()) {
      result.stopped = true;
      break;
    }
    const int64_t now = in_.NowMs();
    // -1 means no SysEx yet. With the default limits, a last piece at 5000 ms moves the deadline
    // to 17000.
    const int64_t deadline = lastSysexMs < 0 ? start + limits.waitMs : lastSysexMs + limits.silenceMs;
    if (now >= deadline) break;
    for (const MidiPiece& piece : in_.Take(static_cast<int>(std::min<int64_t>(10, deadline - now)))) {
      if (assembler.Push(piece.bytes) == 0) continue;
      lastSysexMs = piece.atMs;
      if (progress) progress(assembler.bytes.size(), result.messages);
    }
    // Checked after a whole batch, so the result can exceed maxBytes.
    if (assembler.bytes.size() >= limits.maxBytes) {
      result.full = true;
      break;
    }
  }
  result.bytes = std::move(assembler.bytes);
  return result;
}

}  // namespace bw::midi
