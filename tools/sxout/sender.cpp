// The transfer: pieces at the wire rate, the two pauses, the progress line, Ctrl-C.
#include "sender.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/files.h"
#include "midi/midi_out.h"
#include "midi/mpu_device.h"
#include "midi/paced_send.h"
#include "midi/send_plan.h"

namespace sxout {

namespace {

constexpr size_t kPieceSize = 1024;
constexpr int64_t kByteUs = bw::midi::MpuDevice::kByteUs;

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) { stopRequested = 1; }

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a signal cuts a sleep short
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

// Sleeps until the monotonic time `until` (microseconds) or a stop request.
void SleepUntil(bw::midi::RealWireClock& clock, int64_t until) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(until / 1000000);
  ts.tv_nsec = static_cast<long>(until % 1000000) * 1000;
  while (!stopRequested && clock.NowUs() < until) clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

class Progress {
 public:
  Progress(const std::string& file, const std::string& output, size_t total)
      : file_(file), output_(output), total_(total), live_(isatty(STDOUT_FILENO) != 0) {}
  void Show(size_t sent) {
    if (!live_) return;
    std::printf("\rsxout: %s to %s: %zu of %zu bytes", file_.c_str(), output_.c_str(), sent, total_);
    std::fflush(stdout);
  }
  void End() {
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
  const uint64_t length = files.Length(options.file);
  if (length > bw::midi::kMaxSendFileBytes) {
    std::fprintf(stderr, "\nsxout: %s\n", bw::midi::TooLargeText(options.file, length).c_str());
    return 1;
  }
  const bw::platform::Bytes bytes = files.ReadAll(options.file);
  const bw::midi::SendPlan plan = bw::midi::PlanSysexSend(bytes, kPieceSize);
  if (plan.messages == 0) {
    std::fprintf(stderr, "\nsxout: no SysEx message in %s\n", options.file.c_str());
    return 1;
  }
  if (plan.skippedBytes != 0)
    std::fprintf(stderr, "\nsxout: %zu bytes outside SysEx messages in %s are not sent\n", plan.skippedBytes,
                 options.file.c_str());

  auto output = bw::midi::MidiOutput::Open(options.port, "sxout");
  CatchStopSignals();
  bw::midi::RealWireClock clock;
  Progress progress(options.file, output->Name(), plan.bytes);
  progress.Show(0);

  static constexpr uint8_t kEnd[] = {0xF7};
  int64_t wireFree = clock.NowUs();
  size_t sent = 0;
  bool inMessage = false;
  output->SetStop([] { return stopRequested != 0; });
  for (const auto& piece : plan.pieces) {
    if (stopRequested) break;
    try {
      output->SendMessage(std::span(bytes).subspan(piece.offset, piece.length));
      if (piece.closeWithF7) output->SendMessage(kEnd);
    } catch (const bw::midi::MidiStalled& e) {
      progress.End();
      std::fprintf(stderr, "\nsxout: %s\n", bw::midi::StalledText(e.taken, plan.bytes).c_str());
      return 1;
    }
    inMessage = !piece.endsMessage;
    sent += piece.length;
    const size_t onWire = piece.length + (piece.closeWithF7 ? 1 : 0);
    wireFree = std::max(wireFree, clock.NowUs()) + static_cast<int64_t>(onWire) * kByteUs;
    SleepUntil(clock, wireFree);
    progress.Show(sent);
    int pauseMs = 0;
    if (piece.length == kPieceSize) pauseMs += options.kilobyteDelayMs;
    if (piece.endsMessage) pauseMs += options.sysexDelayMs;
    SleepUntil(clock, clock.NowUs() + int64_t{pauseMs} * 1000);
  }
  progress.End();

  if (stopRequested) {
    if (inMessage) output->SendMessage(kEnd);
    std::fprintf(stderr, "\nsxout: stopped after %zu of %zu bytes%s\n", sent, plan.bytes,
                 inMessage ? "; the open message was closed with F7" : "");
    return 130;
  }
  std::printf("sxout: sent %zu bytes in %zu message%s to %s\n", sent, plan.messages, plan.messages == 1 ? "" : "s",
              output->Name().c_str());
  if (plan.unterminated != 0)
    std::fprintf(stderr, "\nsxout: %zu message%s without F7 closed with F7\n", plan.unterminated,
                 plan.unterminated == 1 ? "" : "s");
  return 0;
}

}  // namespace sxout
