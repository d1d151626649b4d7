// bankwright send: a bank's SysEx to a MIDI output, paced, with progress, Ctrl-C and confirmation.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <ostream>

#include "banks/sysex.h"
#include "cli/common.h"
#include "cli/interrupt.h"
#include "cli/json.h"
#include "cli/midi.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::ContainerFormat;

constexpr int kWireRate = 3125;   // bytes per second at 31250 baud
constexpr size_t kMaxPiece = 256;  // bytes handed on between two looks at the clock

struct SendOptions {
  std::string file;
  std::string format;
  std::string out;
  std::string in;
  int rate = kWireRate;
  int block = 0;
  int delay = 0;
  bool confirm = false;
  double confirmTimeout = 3.0;
  bool force = false;
  std::string api;
  bool json = false;
};

struct Progress {
  Context& context;
  size_t total;
  int64_t lastDraw = 0;
  void Draw(size_t sent, double secondsLeft, bool final) {
    if (!context.errIsTerminal) return;
    int64_t now = SteadyMs();
    if (!final && now - lastDraw < 100) return;
    lastDraw = now;
    int percent = total ? static_cast<int>(sent * 100 / total) : 100;
    std::string bar(30, '.');
    for (size_t i = 0; i < bar.size() * sent / (total ? total : 1); ++i) bar[i] = '#';
    auto left = static_cast<int>(secondsLeft + 0.5);
    char line[128];
    std::snprintf(line, sizeof line, "\r[%s] %zu/%zu bytes %3d%% %d:%02d left ", bar.c_str(), sent, total, percent,
                  left / 60, left % 60);
    context.err << line << (final ? "\n" : "") << std::flush;
  }
};

// The messages to send: everything the walker framed, in order.
platform::Bytes SysexBytes(const platform::Bytes& file, const banks::SysexWalk& walk, std::vector<size_t>& ends) {
  platform::Bytes out;
  for (const banks::SysexMessage& m : walk.messages) {
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(m.offset),
               file.begin() + static_cast<std::ptrdiff_t>(m.offset + m.length));
    ends.push_back(out.size());
  }
  return out;
}

// What the synth answered after the dump, if anything: 0x23 data load completed, 0x24 error.
std::optional<uint8_t> AwaitReply(MidiIn& in, double seconds) {
  int64_t until = SteadyMs() + static_cast<int64_t>(seconds * 1000);
  while (SteadyMs() < until && !InterruptGuard::Interrupted()) {
    platform::Bytes got = in.Bytes();
    for (const banks::SysexMessage& m : banks::WalkSysex(got, 0).messages) {
      if (m.wavestation && m.terminated && (m.type == 0x23 || m.type == 0x24)) return m.type;
    }
    PauseMs(10);
  }
  return std::nullopt;
}

int Run(const SendOptions& opt, Context& context) {
  FilesRef files(context);
  if ((opt.block > 0) != (opt.delay > 0)) {
    context.err << "bankwright send: --block and --delay go together\n";
    return kExitUsage;
  }
  std::optional<ContainerFormat> format = opt.format.empty() ? FormatFromExtension(opt.file) : FormatFromWord(opt.format);
  platform::Bytes file;
  try {
    file = files->ReadAll(opt.file);
  } catch (const std::exception& e) {
    context.err << "bankwright: send: " << ErrorText(e) << "\n";
    return kExitFailure;
  }
  banks::SysexWalk walk = banks::WalkSysex(file, format ? banks::SysexStart(*format) : 0);
  bool any = false;
  size_t faulty = 0;
  for (const banks::SysexMessage& m : walk.messages) {
    any = any || (m.wavestation && m.info);
    faulty += m.Sound() ? 0 : 1;
  }
  if (!any) {
    context.err << "bankwright send: " << opt.file << ": no Wavestation message in it; nothing sent\n";
    return kExitNotRecognised;
  }
  if (faulty > 0 && !opt.force) {
    context.err << "bankwright send: " << opt.file << ": " << faulty
                << " message(s) with faults (see bankwright inspect); nothing sent (--force sends anyway)\n";
    return kExitDamaged;
  }
  std::vector<size_t> ends;
  platform::Bytes data = SysexBytes(file, walk, ends);

  std::string error;
  std::optional<MidiPort> port = ChooseMidiPort(ListMidiPorts(false, opt.api), opt.out, error);
  if (!port) {
    context.err << "bankwright send: " << error << "\n";
    return kExitFailure;
  }
  std::unique_ptr<transmit::MidiOutput> out;
  std::unique_ptr<MidiIn> in;
  try {
    if (opt.confirm) {
      std::optional<MidiPort> inPort = ChooseMidiPort(ListMidiPorts(true, opt.api), opt.in, error);
      if (!inPort) {
        context.err << "bankwright send: --confirm: " << error << "\n";
        return kExitFailure;
      }
      in = std::make_unique<MidiIn>(*inPort);
    }
    out = OpenMidiOutput(*port);
  } catch (const std::exception& e) {
    context.err << "bankwright send: cannot open " << port->name << ": " << e.what() << "\n";
    return kExitFailure;
  }

  InterruptGuard guard;
  Progress progress{context, data.size()};
  const int64_t start = SteadyMs();
  size_t sent = 0;
  bool closed = false;
  try {
    int64_t pausedMs = 0;
    size_t message = 0;
    while (sent < data.size() && !InterruptGuard::Interrupted()) {
      int64_t elapsed = SteadyMs() - start - pausedMs;
      auto due = static_cast<size_t>(static_cast<int64_t>(opt.rate) * elapsed / 1000);
      while (ends[message] <= sent) ++message;
      size_t piece = std::min({due > sent ? due - sent : 0, kMaxPiece, ends[message] - sent});
      if (opt.block > 0) piece = std::min(piece, static_cast<size_t>(opt.block) - sent % static_cast<size_t>(opt.block));
      if (piece == 0) {
        PauseMs(2);
        continue;
      }
      for (size_t i = sent; i < sent + piece; ++i) out->Send(data[i]);
      sent += piece;
      if (opt.block > 0 && sent % static_cast<size_t>(opt.block) == 0 && sent < data.size()) {
        PauseMs(opt.delay);
        pausedMs += opt.delay;
      }
      size_t blocksLeft = opt.block > 0 ? (data.size() - sent) / static_cast<size_t>(opt.block) : 0;
      progress.Draw(sent,
                    static_cast<double>(data.size() - sent) / opt.rate + static_cast<double>(blocksLeft) * opt.delay / 1000.0,
                    false);
    }
    if (sent < data.size() && sent > 0 && data[sent - 1] != banks::kSysexEnd) {
      // Leave the receiver outside any SysEx: the open message is ended here.
      out->Send(banks::kSysexEnd);
      closed = true;
    }
    out->Flush();
  } catch (const std::exception& e) {
    progress.Draw(sent, 0, true);
    context.err << "bankwright send: " << e.what() << " after " << sent << " bytes\n";
    return kExitFailure;
  }
  bool interrupted = sent < data.size();
  progress.Draw(sent, 0, true);
  double seconds = static_cast<double>(SteadyMs() - start) / 1000.0;
  std::optional<uint8_t> reply;
  if (!interrupted && in) reply = AwaitReply(*in, opt.confirmTimeout);
  interrupted = interrupted || InterruptGuard::Interrupted();

  int status = kExitOk;
  if (interrupted) {
    status = kExitInterrupted;
  } else if (opt.confirm && reply != 0x23) {
    status = kExitFailure;
  }
  if (opt.json) {
    JsonObject o;
    o.Add("file", opt.file).Add("port", port->name).Add("api", ApiWord(port->api));
    o.Add("messages", static_cast<uint64_t>(walk.messages.size())).Add("bytes", static_cast<uint64_t>(data.size()));
    o.Add("sent", static_cast<uint64_t>(sent)).Add("interrupted", interrupted).Add("closedWithF7", closed);
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%.2f", seconds);
    o.AddRaw("seconds", secondsText);
    if (!opt.confirm) {
      o.AddNull("reply");
      o.AddNull("replyBytes");
    } else {
      o.Add("reply", reply == 0x23 ? "completed" : reply == 0x24 ? "error" : "none");
      o.Add("replyBytes", static_cast<uint64_t>(in->Count()));
    }
    context.out << o.Add("status", status).Text() << "\n";
  } else if (interrupted) {
    context.out << "Interrupted after " << sent << " of " << data.size() << " bytes"
                << (closed ? "; the open message was closed with F7" : "") << "\n";
  } else {
    char line[160];
    std::snprintf(line, sizeof line, "Sent %zu bytes (%zu message%s) to %s in %.1f s\n", data.size(),
                  walk.messages.size(), walk.messages.size() == 1 ? "" : "s", port->name.c_str(), seconds);
    context.out << line;
    if (opt.confirm) {
      if (reply) {
        context.out << "The synthesizer answered: " << (reply == 0x23 ? "data load completed\n" : "data load error\n");
      } else if (size_t other = in->Count(); other > 0) {
        context.out << "No data-load answer from the synthesizer; " << other << " other SysEx bytes came back\n";
      } else {
        context.out << "No answer from the synthesizer\n";
      }
    }
  }
  return status;
}

}  // namespace

Registered AddSend(CLI::App& app, Context& context) {
  auto opt = std::make_shared<SendOptions>();
  CLI::App* sub = app.add_subcommand("send", "Send the SysEx messages of a bank file to a MIDI output");
  sub->add_option("FILE", opt->file, "The bank file (any container; its headers are not sent)")->required();
  sub->add_option("--out", opt->out, "MIDI output: its number in 'bankwright ports' or a part of its name (default: the first)");
  sub->add_option("--rate", opt->rate, "Bytes per second (default 3125, the MIDI wire rate)")->check(CLI::Range(100, 1000000));
  sub->add_option("--block", opt->block, "Pause after every N bytes (with --delay)")->check(CLI::Range(1, 1 << 24));
  sub->add_option("--delay", opt->delay, "Milliseconds of each pause (with --block)")->check(CLI::Range(1, 600000));
  sub->add_flag("--confirm", opt->confirm, "Wait for the synthesizer's data-load answer (23 completed, 24 error)");
  sub->add_option("--confirm-timeout", opt->confirmTimeout, "Seconds to wait for that answer (default 3)")
      ->check(CLI::Range(0.1, 600.0));
  sub->add_option("--in", opt->in, "MIDI input the answer comes on (default: the first)");
  sub->add_option("--format", opt->format, "Read FILE as this format instead of by its extension")
      ->check(CLI::IsMember({"sx", "syx", "blk", "xor"}));
  sub->add_flag("--force", opt->force, "Send even when a message has a bad checksum or broken framing");
  sub->add_option("--api", opt->api, "Use only this MIDI system")->check(CLI::IsMember({"alsa", "jack"}));
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer(
      "A progress bar is drawn on standard error when it is a terminal. Ctrl-C stops the sending; an\n"
      "unfinished message is closed with F7. Exit status: 0 sent (and, with --confirm, data load\n"
      "completed), 1 failure or no or an error answer, 2 usage error, 3 no Wavestation message,\n"
      "4 faulty messages (nothing sent), 130 stopped by Ctrl-C.");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
