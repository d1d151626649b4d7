// How the external transmitter cuts a file's SysEx messages into pieces (pure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bw::midi {

struct SendPiece {
  size_t offset = 0;         // in the file
  size_t length = 0;
  bool endsMessage = false;  // the last piece of its message
  bool closeWithF7 = false;  // the message has no F7 of its own: one is sent after this piece
};

struct SendPlan {
  std::vector<SendPiece> pieces;
  size_t messages = 0;
  size_t unterminated = 0;  // messages closed with an added F7
  size_t skippedBytes = 0;  // bytes outside every message, not sent
  size_t bytes = 0;         // file bytes sent
};

// Every SysEx message of the bytes (F0 to F7), cut into pieces of pieceSize bytes counted from
// the message's start; a message ended by another status byte or by the end of the file is
// closed with an F7 so the receiver is never left inside it.
SendPlan PlanSysexSend(std::span<const uint8_t> bytes, size_t pieceSize);

}  // namespace bw::midi
