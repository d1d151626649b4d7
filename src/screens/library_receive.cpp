// Receive SYSEX: a request sent to the synth (or none), what comes back recorded until it falls
// silent or the user stops it, shown message by message, and saved under a typed name.
#include <filesystem>
#include <optional>
#include <utility>
#include <stdexcept>

#include "banks/references.h"
#include "banks/sysex.h"
#include "midi/recorder.h"
#include "platform/cp437.h"
#include "screens/commands.h"
#include "screens/library_view.h"
#include "screens/midi_wait.h"
#include "screens/destination_choice.h"
#include "screens/output_name.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

using banks::RequestKind;
namespace keys = platform::keys;

struct Ask {
  const char* text;
  std::optional<RequestKind> kind;
};

constexpr Ask kAsks[] = {
    {"All data                            ", RequestKind::AllData},
    {"Patch bank                          ", RequestKind::PatchBank},
    {"Performance bank                    ", RequestKind::PerformanceBank},
    {"Wave sequence bank                  ", RequestKind::WaveSequenceBank},
    {"System setup                        ", RequestKind::SystemSetup},
    {"Multi mode                          ", RequestKind::MultiSet},
    {"Performance map                     ", RequestKind::PerformanceMap},
    {"Scales                              ", RequestKind::Scales},
    {"Nothing, I will send from the synth ", std::nullopt},
};
constexpr int kAskCount = static_cast<int>(sizeof kAsks / sizeof kAsks[0]);
constexpr int kFirstAskRow = 7;  // below the heading box and its shadow
constexpr int kAskColumn = 22;
constexpr int kStateRow = 19;

void DrawAsk(platform::TextScreen& s, int i, bool highlighted) {
  ui::WriteAt(s, kFirstAskRow + i, kAskColumn, highlighted ? ui::Reversed(ui::palette::kField) : ui::palette::kField, kAsks[i].text);
}

// The list of requests: Up/Down and Enter, or a click on one; ESC or the right button leave.
std::optional<int> ChooseAsk(App& app) {
  auto& s = app.screen;
  ui::MessageBox(s, "What shall the synth send?           ", 3, kAskColumn - 2, ui::palette::kListBox);
  for (int i = 0; i < kAskCount; ++i) DrawAsk(s, i, i == 0);
  int at = 0;
  app.input.ShowPointer();
  const std::optional<int> chosen = ui::RunEvents(app.input, [&](const ui::Tick& t) -> std::optional<std::optional<int>> {
    if (t.Left() && t.mouse.column >= kAskColumn && t.mouse.column < kAskColumn + 36 &&
        t.mouse.row >= kFirstAskRow && t.mouse.row < kFirstAskRow + kAskCount)
      return t.mouse.row - kFirstAskRow;
    if (t.Cancelled()) return std::optional<int>();
    if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
    if (t.IsKey(keys::kEnter)) return at;
    int next = at;
    if (t.IsExtended(keys::kUp)) next = (at + kAskCount - 1) % kAskCount;
    if (t.IsExtended(keys::kDown)) next = (at + 1) % kAskCount;
    if (next != at) {
      DrawAsk(s, at, false);
      at = next;
      DrawAsk(s, at, true);
    }
    return std::nullopt;
  });
  app.input.HidePointer();
  s.RestorePage();
  return chosen;
}

// The channel of the last Wavestation message among what has come, else 1.
int ChannelOf(const std::vector<midi::MidiPiece>& waiting) {
  int channel = 1;
  for (const midi::MidiPiece& piece : waiting)
    for (size_t i = 0; i + 3 < piece.bytes.size(); ++i)
      if (piece.bytes[i] == 0xF0 && piece.bytes[i + 1] == 0x42 && (piece.bytes[i + 2] & 0xF0) == 0x30 &&
          piece.bytes[i + 3] == 0x28)
        channel = (piece.bytes[i + 2] & 0x0F) + 1;
  return channel;
}

std::string Hex(uint8_t b) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[b >> 4], digits[b & 15]};
}

// The input with what was taken from it before the recording handed out first, and every piece
// looked at on its way, so the progress line can tell the last complete message.
class WatchedInput : public midi::MidiInput {
 public:
  WatchedInput(midi::MidiInput& in, std::vector<midi::MidiPiece> first) : in_(in), first_(std::move(first)) {
    assembler_.onMessage = [this](std::span<const uint8_t> m) {
      const banks::SysexWalk walk = banks::WalkSysex(m, 0);
      if (walk.messages.empty() || !walk.messages[0].type) return;
      const banks::SysexMessage& last = walk.messages[0];
      // The kind in a few words: "performance bank", "patch", "system setup" (the message
      // table's name up to its comma where the message carries no sounds).
      std::string kind = last.nameKind != banks::NameKind::None
                             ? std::string(banks::NameKindText(last.nameKind)) + (last.names.size() > 1 ? " bank" : "")
                         : last.info ? std::string(last.info->name.substr(0, last.info->name.find(','))) : "message";
      lastMessage_ = "last " + kind + " (" + Hex(*last.type) + ")" +
                     (last.checksum == banks::ChecksumVerdict::Bad ? " bad checksum"
                      : last.checksum == banks::ChecksumVerdict::Ok ? " ok"
                                                                    : "");
    };
  }
  const std::string& Name() const override { return in_.Name(); }
  int64_t NowMs() override { return in_.NowMs(); }
  std::vector<midi::MidiPiece> Take(int waitMs) override {
    std::vector<midi::MidiPiece> pieces = first_.empty() ? in_.Take(waitMs) : std::exchange(first_, {});
    for (const midi::MidiPiece& p : pieces) assembler_.Push(p.bytes);
    return pieces;
  }
  // "last patch bank (4C) ok", or empty before the first message has ended.
  const std::string& LastMessage() const { return lastMessage_; }

 private:
  midi::MidiInput& in_;
  std::vector<midi::MidiPiece> first_;
  midi::SysexAssembler assembler_;
  std::string lastMessage_;
};

// One line a message, as inspect tells them: type, name, length, checksum verdict or faults.
std::vector<std::string> MessageLines(const platform::Bytes& bytes) {
  std::vector<std::string> lines;
  const banks::SysexWalk walk = banks::WalkSysex(bytes, 0);
  lines.push_back(std::to_string(walk.messages.size()) + " messages, " + std::to_string(bytes.size()) + " bytes");
  for (size_t i = 0; i < walk.messages.size(); ++i) {
    const banks::SysexMessage& m = walk.messages[i];
    std::string line = "#" + std::to_string(i + 1) + "  type " + (m.type ? Hex(*m.type) : std::string("--")) + "  " +
                       std::to_string(m.length) + " bytes  ";
    if (m.info) line += std::string(m.info->name) + "  ";
    const std::vector<std::string> faults = m.Faults();
    line += faults.empty() ? "checksum " + std::string(banks::ChecksumVerdictText(m.checksum)) : faults.front();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

void LibraryReceiveSysex(App& app) {
  auto& s = app.screen;
  std::unique_ptr<midi::MidiInput> in;
  const std::string& inputName = app.state.ports.input;
  try {
    if (inputName.empty() || !app.openMidiInput) throw std::runtime_error("no MIDI input is chosen (Configure, MIDI Ports)");
    in = app.openMidiInput(inputName);
  } catch (const std::exception& e) {
    ShowLines(app, {"Receive SYSEX: " + std::string(e.what())});
    return;
  }
  const std::optional<int> ask = ChooseAsk(app);
  if (!ask) return;
  const std::optional<RequestKind> kind = kAsks[*ask].kind;
  uint8_t bank = banks::kRam1;
  if (kind && (*kind == RequestKind::PatchBank || *kind == RequestKind::PerformanceBank ||
               *kind == RequestKind::WaveSequenceBank)) {
    constexpr uint8_t kBanks[] = {banks::kRam1, banks::kRam2, banks::kRam3, banks::kRom, banks::kCard};
    const std::optional<uint8_t> chosen = ChooseMemoryBank(app, "From memory bank:", kBanks);
    if (!chosen) return;
    bank = *chosen;
  }
  // What is waiting on the input tells the channel; with a request it came before the asking
  // and is not part of the answer, without one it is the start of what the synth sends.
  std::vector<midi::MidiPiece> waiting = in->Take(0);
  const int channel = ChannelOf(waiting);
  if (kind) waiting.clear();
  KeyedMidiInput keyed(app.input, *in);
  WatchedInput input(keyed, std::move(waiting));
  if (kind) {
    try {
      if (!app.sendMidi) throw std::runtime_error("no MIDI output is chosen (Configure, MIDI Ports)");
      app.sendMidi(banks::BuildDumpRequest(*kind, channel, bank));
    } catch (const std::exception& e) {
      ShowLines(app, {"Receive SYSEX: the request could not be sent: " + std::string(e.what())});
      return;
    }
  }

  // The state of the recording stays below the boxes that follow it, up to the name entry.
  ui::WriteAt(s, kStateRow, 10, ui::palette::kTitle, "Receiving on MIDI channel " + std::to_string(channel) + "   (ESC stops)");
  midi::Recorder recorder(input);
  recorder.progress = [&](size_t bytes, size_t messages) {
    std::string line = "Received " + std::to_string(bytes) + " bytes, " + std::to_string(messages) +
                       (messages == 1 ? " message" : " messages");
    if (!input.LastMessage().empty()) line += ", " + input.LastMessage();
    line.resize(69, ' ');
    ui::WriteAt(s, kStateRow + 1, 10, ui::palette::kValue, line);
  };
  // The input's waits end for a key too, so the keyboard is looked at as soon as one comes.
  recorder.stepMs = 1000;
  recorder.stop = [&] {
    const std::optional<platform::KeyPress> key = app.input.TakeKeyWhileBusy();
    if (key && !key->Extended() && key->code == ui::kCtrlC) return true;
    return key && !key->Extended() && key->code == keys::kEsc;
  };
  const midi::Recording got = recorder.Run(midi::RecordLimits{});
  if (got.bytes.empty()) {
    s.RestorePage();
    ShowLines(app, {got.lost.empty() ? "Nothing came from the synth" : "The MIDI input was lost: " + got.lost});
    return;
  }
  std::vector<std::string> lines = MessageLines(got.bytes);
  if (got.stopped) lines.insert(lines.begin() + 1, "Stopped: what came so far is kept");
  if (!got.lost.empty())
    lines.insert(lines.begin() + 1, std::string("The MIDI input was lost") + (got.openMessage ? " mid-message" : "") +
                                        " (" + got.lost + "): what came is kept");
  if (got.full) lines.insert(lines.begin() + 1, "The recording reached its limit and ends there");
  ShowReport(app, lines, 12);
  // A name without an extension is given .syx, as Extract Single does. A name that exists is
  // asked about before anything is written; Abort asks for the name again, the recording kept.
  const std::optional<OutputChoice> output = AskOutputName(
      app, std::string(), [](const std::string& typed) {
        return std::filesystem::path(typed).has_extension() ? typed : typed + banks::DotExtension(banks::ContainerFormat::SYX);
      }, 14);
  s.RestorePage();
  if (!output) return;
  platform::Files::AtomicFile out(app.platform.files, output->path);
  out.Append(got.bytes);
  out.Commit();
  ui::WriteAt(s, 5, 26, ui::palette::kValue, "Generated file: " + output->shown + std::string(10, ' '));
  ReportDone(app);
}

}  // namespace bw::screens
