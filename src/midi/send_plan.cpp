// Pieces of the SysEx messages of a file.
#include "midi/send_plan.h"

#include <algorithm>
#include <stdexcept>

#include "banks/sysex.h"

namespace bw::midi {

// Cuts each message from its own start, so no piece spans two messages. A pieceSize of 0 throws,
// since the inner loop would never advance.
SendPlan PlanSysexSend(std::span<const uint8_t> bytes, size_t pieceSize) {
  if (pieceSize == 0) throw std::invalid_argument("piece size 0");
  SendPlan plan;
  const banks::SysexWalk walk = banks::WalkSysex(bytes, 0);
  plan.skippedBytes = walk.skippedBytes;
  for (const auto& message : walk.messages) {
    ++plan.messages;
    if (!message.terminated) ++plan.unterminated;
    plan.bytes += message.length;
    // A 600-byte message with pieceSize 256 gives 256, 256 and 88 bytes; an F7 to be added is only
    // flagged, not counted.
    for (size_t done = 0; done < message.length; done += pieceSize) {
      SendPiece piece;
      piece.offset = message.offset + done;
      piece.length = std::min(pieceSize, message.length - done);
      piece.endsMessage = done + piece.length == message.length;
      piece.closeWithF7 = piece.endsMessage && !message.terminated;
      plan.pieces.push_back(piece);
    }
  }
  return plan;
}

}  // namespace bw::midi
