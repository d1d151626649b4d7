// The recording loop: wait for the first SysEx, then record until the input falls silent.
#include "midi/recorder.h"

#include <algorithm>

#include "midi/midi_errors.h"

namespace bw::midi {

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
    // Before any SysEx lastSysexMs is -1 and the deadline counts from start; afterwards it follows
    // the latest SysEx piece: with the default silence, one at 5000 ms ends the recording at
    // 17000.
    const int64_t deadline = lastSysexMs < 0 ? start + limits.waitMs : lastSysexMs + limits.silenceMs;
    if (now >= deadline) break;
    std::vector<MidiPiece> pieces;
    try {
      pieces = in_.Take(static_cast<int>(std::min<int64_t>(std::max(stepMs, 1), deadline - now)));
    } catch (const MidiLost& e) {
      result.lost = e.what();
      break;
    }
    for (const MidiPiece& piece : pieces) {
      // Pieces without SysEx bytes don't move the deadline, so steady real-time bytes cannot keep
      // a recording open.
      if (assembler.Push(piece.bytes) == 0) continue;
      lastSysexMs = piece.atMs;
      if (progress) progress(assembler.bytes.size(), result.messages);
    }
    // Looked at after the whole batch, so the recording can come out longer than maxBytes.
    if (assembler.bytes.size() >= limits.maxBytes) {
      result.full = true;
      break;
    }
  }
  result.openMessage = assembler.InSysex();
  result.bytes = std::move(assembler.bytes);
  return result;
}

}  // namespace bw::midi
