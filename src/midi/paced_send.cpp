// Collecting a bank's SysEx for sending and pacing it onto the output.
#include "midi/paced_send.h"

#include <algorithm>

#include "banks/sysex.h"
#include "midi/interrupt.h"
#include "midi/ports.h"
#include "midi/send_plan.h"
#include "midi/wire_timer.h"

namespace bw::midi {

namespace {

constexpr size_t kMaxPiece = 256;  // bytes handed on between two looks at the clock

}  // namespace

std::string TooLargeText(const std::string& name, uint64_t length) {
  return name + ": too large to send (" + std::to_string(length) + " bytes; at most " +
         std::to_string(kMaxSendFileBytes) + ")";
}

SendData CollectSysex(std::span<const uint8_t> file, size_t start) {
  std::span<const uint8_t> from = file.subspan(std::min(start, file.size()));
  const midi::SendPlan plan = midi::PlanSysexSend(from, kMaxPiece);
  SendData data;
  data.bytes.reserve(plan.bytes + plan.unterminated);
  for (const midi::SendPiece& piece : plan.pieces) {
    data.bytes.insert(data.bytes.end(), from.begin() + static_cast<std::ptrdiff_t>(piece.offset),
                      from.begin() + static_cast<std::ptrdiff_t>(piece.offset + piece.length));
    if (piece.closeWithF7) data.bytes.push_back(banks::kSysexEnd);
    if (piece.endsMessage) data.ends.push_back(data.bytes.size());
  }
  data.addedF7 = plan.unterminated;
  data.skippedBytes = plan.skippedBytes;
  return data;
}

void SendPaced(midi::MidiSink& out, const SendData& data, const Pacing& pacing,
               const std::function<void(size_t, double)>& progress, PacedResult& result) {
  const platform::Bytes& bytes = data.bytes;
  const auto block = static_cast<size_t>(std::max(pacing.block, 0));
  WireTimer wire(pacing.rate);
  RealWireClock clock;
  size_t message = 0;
  size_t& sent = result.sent;
  while (sent < bytes.size() && !InterruptGuard::Interrupted()) {
    const int64_t now = clock.NowUs();
    while (data.ends[message] <= sent) ++message;
    const size_t messageStart = message > 0 ? data.ends[message - 1] : 0;
    size_t piece = std::min({wire.Due(now), kMaxPiece, data.ends[message] - sent});
    if (block > 0) piece = std::min(piece, block - sent % block);
    if (pacing.piece > 0) piece = std::min(piece, pacing.piece - (sent - messageStart) % pacing.piece);
    if (piece == 0) {
      PauseMs(2);
      continue;
    }
    for (size_t i = sent; i < sent + piece; ++i) out.Send(bytes[i]);
    wire.Take(now, piece);
    sent += piece;
    int pauseMs = 0;
    if (block > 0 && sent % block == 0) {
      // The output's SysEx pieces stay whole here: RtMidi's ALSA output passes on a partial SysEx
      // only when it fills the encoder's buffer, so a shorter piece in mid-message would fail.
      pauseMs += pacing.delay;
    }
    if (pacing.piece > 0 && (sent - messageStart) % pacing.piece == 0) pauseMs += pacing.pieceDelay;
    if (sent == data.ends[message]) pauseMs += pacing.messageDelay;
    if (pauseMs > 0 && sent < bytes.size()) {
      // The pause begins once the bytes handed on are out, as on a real wire.
      clock.SleepUntilUs(std::max(wire.FreeUs(), clock.NowUs()));
      PauseMs(pauseMs);
      wire.Paused();
    }
    size_t blocksLeft = block > 0 ? (bytes.size() - sent) / block : 0;
    progress(sent, static_cast<double>(bytes.size() - sent) / pacing.rate +
                       static_cast<double>(blocksLeft) * pacing.delay / 1000.0);
  }
  if (sent < bytes.size() && sent > 0 && bytes[sent - 1] != banks::kSysexEnd) {
    // Leave the receiver outside any SysEx: the open message is ended here.
    out.Send(banks::kSysexEnd);
    result.closedWithF7 = true;
  }
  out.Flush();
}

}  // namespace bw::midi
