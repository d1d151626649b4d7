// The transfer on the MIDI layer's paced sender: pieces at the wire rate, the two pauses, the
// progress line, and the stop signals.
#include "sender.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/files.h"
#include "midi/interrupt.h"
#include "midi/midi_out.h"
#include "midi/paced_send.h"

namespace sxout {

namespace {

// Both the output's piece limit and the pacing use this size, so the two must change together. It
// is also what makes a per-piece pause a per-kilobyte one.
constexpr size_t kPieceSize = 1024;
// Bytes per second: MIDI runs at 31250 baud with 10 bits per byte on the wire. A full 1024-byte
// piece takes about 328 ms.
constexpr int kWireRate = 3125;

class Progress {
 public:
  Progress(const std::string& file, const std::string& output, size_t total)
      : file_(file), output_(output), total_(total), live_(isatty(STDOUT_FILENO) != 0) {}
  void Show(size_t sent) {
    // When stdout is not a terminal, the line is left out, so redirected output holds no carriage
    // returns.
    if (!live_) return;
    std::printf("\rsxout: %s to %s: %zu of %zu bytes", file_.c_str(), output_.c_str(), sent, total_);
    // The text has no newline, so a line-buffered stdout would hold it back without the flush.
    std::fflush(stdout);
  }
  void End() {
    // Leaves the rewritten line, so call it before printing anything else once the transfer ends.
    if (live_) std::printf("\n");
  }

 private:
  std::string file_;
  std::string output_;
  size_t total_;
  bool live_;
};

}  // namespace

int SendFile(const SendOptions& options) {
  bw::platform::Files files;
  // A missing file is told by the open that reads it.
  const uint64_t length = files.Exists(options.file) ? files.Length(options.file) : 0;
  // Checked before ReadAll, so an oversized file is refused without being loaded.
  if (length > bw::midi::kMaxSendFileBytes) {
    std::fprintf(stderr, "sxout: %s\n", bw::midi::TooLargeText(options.file, length).c_str());
    return 1;
  }
  const bw::midi::SendData data = bw::midi::CollectSysex(files.ReadAll(options.file), 0);
  const size_t messages = data.ends.size();
  if (messages == 0) {
    std::fprintf(stderr, "sxout: no SysEx message in %s\n", options.file.c_str());
    return 1;
  }
  if (data.skippedBytes != 0)
    std::fprintf(stderr, "sxout: %zu bytes outside SysEx messages in %s are not sent\n", data.skippedBytes,
                 options.file.c_str());

  auto output = bw::midi::MidiOutput::Open(options.port, "sxout");
  output->SetPieceLimit(kPieceSize);
  // The transmitter is stopped by the signals a terminal or a parent sends, not only Ctrl-C.
  bw::midi::InterruptGuard guard({SIGINT, SIGTERM, SIGHUP, SIGQUIT});
  Progress progress(options.file, output->Name(), data.bytes.size());
  progress.Show(0);

  bw::midi::Pacing pacing;
  pacing.rate = kWireRate;
  pacing.piece = kPieceSize;
  pacing.pieceDelay = options.kilobyteDelayMs;
  pacing.messageDelay = options.sysexDelayMs;
  // Declared outside the try because the code after it reads how far the transfer got.
  bw::midi::PacedResult result;
  try {
    bw::midi::SendPaced(*output, data, pacing, [&](size_t sent, double) { progress.Show(sent); }, result);
  } catch (const bw::midi::MidiStalled& e) {
    progress.End();
    std::fprintf(stderr, "sxout: %s\n", bw::midi::StalledText(e.taken, data.bytes.size()).c_str());
    return 1;
  }
  progress.End();

  // A stop by signal arrives here as a short count, not as an exception. All four signals give
  // 130, the shell's 128 plus SIGINT's 2.
  if (result.sent < data.bytes.size()) {
    std::fprintf(stderr, "sxout: stopped after %zu of %zu bytes%s\n", result.sent, data.bytes.size(),
                 result.closedWithF7 ? "; the open message was closed with F7" : "");
    return 130;
  }
  // The buffer includes the F7 bytes added to unterminated messages, so they are subtracted: 11
  // buffered with 1 added reports 10.
  std::printf("sxout: sent %zu bytes in %zu message%s to %s\n", data.bytes.size() - data.addedF7, messages,
              messages == 1 ? "" : "s", output->Name().c_str());
  if (data.addedF7 != 0)
    std::fprintf(stderr, "sxout: %zu message%s without F7 closed with F7\n", data.addedF7,
                 data.addedF7 == 1 ? "" : "s");
  return 0;
}

}  // namespace sxout
