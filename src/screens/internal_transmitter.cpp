// The internal transmitter: a SYX file sent in blocks through an MPU-401 in UART mode.
#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/cp437.h"
#include "screens/commands.h"
#include "midi/answers.h"
#include "midi/mpu_io.h"
#include "midi/real_ports.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::midi;

namespace {

constexpr int64_t kResetBoundMs = 500;
constexpr int kLongestBoxText = 72;
constexpr uint64_t kReadPiece = 65536;
constexpr int64_t kAnswerGraceMs = 2000;  // the synth's answer is awaited this long after the last message

// Row 10 after "Wait.......": bytes sent of the total. The text only grows, so nothing stale stays.
void ShowProgress(platform::TextScreen& s, uint64_t sent, uint64_t total) {
  ui::WriteAt(s, 10, 34, ui::palette::kTitle, std::to_string(sent) + " of " + std::to_string(total) + " bytes");
}

void ShowTrouble(platform::TextScreen& s, std::string text) {
  if (text.size() > kLongestBoxText) text.resize(kLongestBoxText);
  const int width = static_cast<int>(text.size()) + 5;
  // Rows 13 to 16 with its shadow, clear of the "Hit a key to continue" box on row 17.
  ui::MessageBox(s, text, 13, (80 - width) / 2 + 1, ui::palette::kErrorBox);
  s.Bell();
}

// Watches the keyboard while the file goes out: Ctrl-C stops the transfer; any other key is
// kept, as the keyboard buffer would keep it, and answers "Hit a key to continue". It also
// follows the bytes sent, so that a stopped transfer can close the message it cut.
struct SendWatch {
  static constexpr int64_t kLookEveryMs = 20;

  explicit SendWatch(App& a) : app(a) {}

  App& app;
  bool keyTyped = false;
  bool messageOpen = false;
  std::span<const uint8_t> piece;
  size_t sent = 0;     // bytes of piece sent so far
  size_t counted = 0;  // bytes of piece looked at for F0 and F7
  int64_t lastLook = 0;

  void Count(size_t upTo) {
    for (; counted < upTo; ++counted) {
      if (piece[counted] == 0xF0) messageOpen = true;
      if (piece[counted] == 0xF7) messageOpen = false;
    }
  }
  // A piece goes out between Begin and End.
  void Begin(std::span<const uint8_t> next) {
    piece = next;
    sent = counted = 0;
  }
  void End() {
    Count(piece.size());
    piece = {};
  }
  // Before each byte of the piece.
  bool StopAsked() {
    const size_t before = sent++;
    const int64_t now = app.platform.clock.NowMs();
    if (now - lastLook < kLookEveryMs) return false;
    lastLook = now;
    if (!CtrlCTyped()) return false;
    Count(before);
    return true;
  }
  // The keys typed so far: true at a Ctrl-C; any other key is kept for "Hit a key to continue".
  bool CtrlCTyped() {
    while (auto key = app.input.TakeKeyWhileBusy()) {
      if (!key->Extended() && key->code == ui::kCtrlC) return true;
      keyTyped = true;
    }
    return false;
  }
  // The gap between two messages, with the keyboard looked at as often as during a transfer.
  void Gap(int ms) {
    for (int left = ms; left > 0; left -= static_cast<int>(kLookEveryMs)) {
      app.platform.clock.Pause(std::min(left, static_cast<int>(kLookEveryMs)));
      if (CtrlCTyped()) throw TransferStopped("stopped between two messages");
    }
  }
};

[[noreturn]] void Finish(App& app, bool keyTyped = false) {
  ui::MessageBox(app.screen, ui::kHitAKey, 17, 26, ui::palette::kPromptBox);
  if (!keyTyped) ui::HitAKey(app.input);
  app.screen.RestorePage();
  app.input.ShowPointer();
  throw BackToMenu{};
}

// Steps 5 to 11: the file in blocks, the final reset and the count sent. fileLength is set as
// soon as it is known, for the report of a transfer cut short.
// With a listener or a gap, each piece is cut after every F7, so that the end of a message is
// told to the listener as soon as its last byte has gone out, and the gap (ports.cfg) waited
// before the next message.
void SendFile(App& app, const MpuPorts& mpu, const std::string& fileName, uint64_t& fileLength, SendWatch& watch,
              SentMessages* sent) {
  auto& s = app.screen;
  auto& files = app.platform.files;
  const AppConfig& config = app.state.config;

  fileLength = files.Length(fileName);
  // A block size below 1 cannot cut the file into blocks: it fails like a division by zero.
  if (config.blockSize < 1)
    throw std::domain_error("block size " + std::to_string(config.blockSize) + " for " + fileName);
  const uint64_t blockSize = static_cast<uint64_t>(config.blockSize);
  const uint64_t fullBlocks = fileLength / blockSize;
  const uint64_t remainder = fileLength % blockSize;
  const uint64_t hasPartial = remainder != 0 ? 1 : 0;

  ui::WriteAt(s, 6, 22, ui::palette::kScreenText, "File to send   : " + platform::Utf8ToCp437(fileName, 40));
  ui::WriteAt(s, 7, 22, ui::palette::kScreenText, "Bytes to send  :" + ui::NumberText(static_cast<long long>(fileLength)));
  ui::WriteAt(s, 8, 22, ui::palette::kScreenText, "Blocks to send :" + ui::NumberText(static_cast<long long>(fullBlocks + hasPartial)));
  if (const std::string output = app.midiOutputName ? app.midiOutputName() : std::string(); !output.empty())
    ui::WriteAt(s, 9, 22, ui::palette::kScreenText, "MIDI output    : " + platform::Utf8ToCp437(output, 40));
  ui::WriteAt(s, 10, 22, ui::palette::kTitle, "Wait.......");
  ShowProgress(s, 0, fileLength);

  // A block is read in pieces of at most kReadPiece bytes, so a huge configured block size
  // never holds more than that in memory.
  const int gap = app.state.ports.gap;
  uint64_t sentSoFar = 0;
  const auto sendRange = [&](uint64_t offset, uint64_t length) {
    for (uint64_t done = 0; done < length; done += kReadPiece) {
      const platform::Bytes piece = files.ReadAt(fileName, offset + done, std::min(kReadPiece, length - done));
      std::span<const uint8_t> rest(piece);
      while (!rest.empty()) {
        const auto end = sent || gap > 0 ? std::find(rest.begin(), rest.end(), uint8_t{0xF7}) : rest.end();
        const auto part = rest.first(static_cast<size_t>(end - rest.begin()) + (end != rest.end() ? 1 : 0));
        watch.Begin(part);
        MpuWriteBytes(mpu, part);
        watch.End();
        if (sent) sent->Went(part);
        rest = rest.subspan(part.size());
        sentSoFar += part.size();
        if (gap > 0 && part.back() == 0xF7 && sentSoFar < fileLength) watch.Gap(gap);
      }
    }
  };
  uint64_t blockIndex = 1;
  if (fullBlocks != 0) {
    for (blockIndex = 1; blockIndex <= fullBlocks; ++blockIndex) {
      sendRange((blockIndex - 1) * blockSize, blockSize);
      ShowProgress(s, blockIndex * blockSize, fileLength);
      if (!config.delayTone.empty()) app.platform.clock.Pause(200);
    }
    if (hasPartial == 1) sendRange(fullBlocks * blockSize, remainder);
  } else {
    if (remainder == 0) throw std::runtime_error("read of 0 bytes from " + fileName);
    sendRange(0, remainder);
  }
  ShowProgress(s, fileLength, fileLength);

  MpuWriteCommand(mpu, app.state.mpuResetCommand);
  ui::WriteAt(s, 12, 22, ui::palette::kScreenText, std::to_string((blockIndex - 1) * blockSize + remainder) + " bytes trasmitted.");
}

// The input chosen on the MIDI Ports screen, when there is one and it can be opened; a transfer
// goes ahead without listening otherwise.
std::unique_ptr<MidiInput> ChosenInput(App& app) {
  if (app.state.ports.input.empty() || !app.openMidiInput) return nullptr;
  try {
    return app.openMidiInput(app.state.ports.input);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Rows 14 and 15, under the count sent: what the synth said to the messages of the file. Ctrl-C
// ends the wait; another key is kept for "Hit a key to continue".
void ShowAnswers(App& app, AnswerListener& listener, SendWatch& watch) {
  listener.Finish(kAnswerGraceMs, [&] {
    while (auto key = app.input.TakeKeyWhileBusy()) {
      if (!key->Extended() && key->code == ui::kCtrlC) return true;
      watch.keyTyped = true;
    }
    return false;
  });
  int row = 14;
  for (const std::string& line : AnswerLines(listener.Answers())) ui::WriteAt(app.screen, row++, 22, ui::palette::kScreenText, line);
}

}  // namespace

void InternalTransmitter(App& app, const std::string& fileName) {
  auto& s = app.screen;
  const AppState& st = app.state;
  app.input.HidePointer();
  s.RestorePage();
  ui::WriteAt(s, 4, 22, ui::palette::kTitle, "Using internal SysEx trasmitter");

  MpuPorts mpu{app.platform.ports, app.platform.clock, static_cast<uint16_t>(st.config.dataPort),
               static_cast<uint16_t>(st.config.commandPort), st.mpuBusyMask};
  SendWatch watch{app};
  mpu.stop = [&watch] { return watch.StopAsked(); };
  uint64_t fileLength = 0;
  const std::unique_ptr<MidiInput> input = ChosenInput(app);
  std::optional<AnswerListener> listener;
  std::optional<SentMessages> sent;
  if (input) sent.emplace(listener.emplace(*input));
  try {
    MpuWriteCommand(mpu, st.mpuResetCommand);
    MpuWriteCommand(mpu, st.mpuUartCommand);
    SendFile(app, mpu, fileName, fileLength, watch, sent ? &*sent : nullptr);
    if (listener && !listener->Answers().empty()) ShowAnswers(app, *listener, watch);
  } catch (const MidiStalled& e) {
    ShowTrouble(s, StalledText(e.taken, fileLength));
  } catch (const TransferStopped&) {
    // The synthesizer is not left inside a message: it is closed, then the interface reset.
    MpuPorts resetOnly = mpu;
    resetOnly.boundMs = kResetBoundMs;
    resetOnly.stop = nullptr;
    try {
      if (watch.messageOpen) MpuWriteBytes(resetOnly, platform::Bytes{0xF7});
      MpuWriteCommand(resetOnly, st.mpuResetCommand);
    } catch (const std::runtime_error&) {
      // The interface is left as it is; the transfer has stopped all the same.
    }
    ShowTrouble(s, "Transfer stopped");
  } catch (const MidiUnavailable& e) {
    // Nothing reached the interface, or the MIDI output broke down: there is nothing to reset.
    ShowTrouble(s, e.what());
  } catch (const MpuNotResponding&) {
    ShowTrouble(s, "The MPU-401 interface does not respond !");
    MpuPorts resetOnly = mpu;
    resetOnly.boundMs = kResetBoundMs;
    try {
      MpuWriteCommand(resetOnly, st.mpuResetCommand);
    } catch (const std::runtime_error&) {
      // Already reported: the interface is not there to be reset.
    }
  }
  Finish(app, watch.keyTyped);
}

}  // namespace bw::screens
