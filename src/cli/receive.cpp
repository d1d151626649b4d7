// bankwright receive: SysEx recorded from a MIDI input until it goes quiet, checked and written.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <ostream>

#include "banks/formats.h"
#include "banks/sysex.h"
#include "cli/common.h"
#include "cli/interrupt.h"
#include "cli/json.h"
#include "cli/midi.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

struct ReceiveOptions {
  std::string output;
  std::string in;
  std::string out;
  std::string request;
  std::string portName;
  int channel = 1;
  double timeout = 3.0;
  double wait = 10.0;
  std::string api;
  bool json = false;
};

std::string HexBytes(const platform::Bytes& bytes) {
  std::string out;
  char hex[4];
  for (uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, "%s%02X", out.empty() ? "" : " ", b);
    out += hex;
  }
  return out;
}

// "patch:ram2" -> the request's bytes; false with error set when the text is not one.
bool ParseRequest(const std::string& text, int channel, platform::Bytes& request, std::string& error) {
  auto colon = text.find(':');
  const banks::RequestKindInfo* kind = banks::FindRequestKind(text.substr(0, colon));
  if (!kind) {
    error = "unknown request kind \"" + text.substr(0, colon) +
            "\" (patch, performance, wave-sequence, system, multi, map, scales, all)";
    return false;
  }
  uint8_t bank = 0;
  if (colon != std::string::npos) {
    std::optional<uint8_t> parsed = banks::ParseMemoryBank(text.substr(colon + 1));
    if (!kind->hasBank || !parsed) {
      error = kind->hasBank ? "unknown memory bank \"" + text.substr(colon + 1) + "\" (ram1, ram2, rom, card, ram3)"
                            : "a " + std::string(kind->word) + " request takes no bank";
      return false;
    }
    bank = *parsed;
  }
  request = banks::BuildDumpRequest(kind->kind, channel, bank);
  return true;
}

int Run(const ReceiveOptions& opt, Context& context) {
  FilesRef files(context);
  platform::Bytes request;
  std::string error;
  if (!opt.request.empty() && !ParseRequest(opt.request, opt.channel, request, error)) {
    context.err << "bankwright receive: --request: " << error << "\n";
    return kExitUsage;
  }
  if (!opt.portName.empty() && !opt.in.empty()) {
    context.err << "bankwright receive: --in and --port exclude each other\n";
    return kExitUsage;
  }
  std::unique_ptr<MidiIn> in;
  std::unique_ptr<transmit::MidiOutput> out;
  try {
    if (!opt.portName.empty()) {
      in = std::make_unique<MidiIn>(opt.portName, opt.api);
    } else {
      std::optional<MidiPort> port = ChooseMidiPort(ListMidiPorts(true, opt.api), opt.in, error);
      if (!port) {
        context.err << "bankwright receive: " << error << "\n";
        return kExitFailure;
      }
      in = std::make_unique<MidiIn>(*port);
    }
    if (!request.empty()) {
      std::optional<MidiPort> port = ChooseMidiPort(ListMidiPorts(false, opt.api), opt.out, error);
      if (!port) {
        context.err << "bankwright receive: --request: " << error << "\n";
        return kExitFailure;
      }
      out = OpenMidiOutput(*port);
    }
  } catch (const std::exception& e) {
    context.err << "bankwright receive: " << e.what() << "\n";
    return kExitFailure;
  }

  InterruptGuard guard;
  if (out) {
    try {
      out->SendMessage(request);
    } catch (const std::exception& e) {
      context.err << "bankwright receive: --request: " << e.what() << "\n";
      return kExitFailure;
    }
    if (!opt.json) context.out << "Sent request " << HexBytes(request) << "\n";
  }
  const int64_t start = SteadyMs();
  while (!InterruptGuard::Interrupted()) {
    int64_t now = SteadyMs();
    int64_t last = in->LastArrivalMs();
    if (last == 0 ? now - start > static_cast<int64_t>(opt.wait * 1000) : now - last > static_cast<int64_t>(opt.timeout * 1000)) break;
    if (context.errIsTerminal && last != 0) context.err << "\rReceived " << in->Count() << " bytes" << std::flush;
    PauseMs(10);
  }
  platform::Bytes bytes = in->Bytes();
  if (context.errIsTerminal && !bytes.empty()) context.err << "\rReceived " << bytes.size() << " bytes\n";
  in.reset();
  if (InterruptGuard::Interrupted()) {
    context.err << "bankwright receive: interrupted; nothing written\n";
    return kExitInterrupted;
  }
  if (bytes.empty()) {
    context.err << "bankwright receive: nothing arrived in " << opt.wait << " s; nothing written\n";
    if (opt.json) {
      JsonObject o;
      o.Add("output", opt.output).Add("bytes", uint64_t{0});
      if (request.empty()) {
        o.AddNull("request");
      } else {
        o.Add("request", HexBytes(request));
      }
      context.out << o.AddRaw("messages", "[]").AddNull("written").Add("status", kExitFailure).Text() << "\n";
    }
    return kExitFailure;
  }
  banks::SysexWalk walk = banks::WalkSysex(bytes, 0);
  size_t faulty = 0;
  for (const banks::SysexMessage& m : walk.messages) faulty += m.Sound() ? 0 : 1;
  try {
    platform::Files::AtomicFile file(*files, opt.output);
    file.Append(bytes);
    file.Commit();
  } catch (const std::exception& e) {
    context.err << "bankwright: receive: " << ErrorText(e) << "\n";
    return kExitFailure;
  }
  int status = faulty > 0 ? kExitDamaged : kExitOk;
  if (opt.json) {
    JsonArray list;
    for (const banks::SysexMessage& m : walk.messages) {
      JsonArray faults;
      for (const std::string& f : m.Faults()) faults.Add(f);
      char type[4];
      std::snprintf(type, sizeof type, "%02X", m.type.value_or(0));
      list.AddRaw(JsonObject()
                      .Add("offset", static_cast<uint64_t>(m.offset))
                      .Add("length", static_cast<uint64_t>(m.length))
                      .AddOptional("type", m.type ? std::optional<std::string>(type) : std::nullopt)
                      .AddOptional("typeName", m.info ? std::optional<std::string>(std::string(m.info->name)) : std::nullopt)
                      .Add("checksum", banks::ChecksumVerdictText(m.checksum))
                      .Add("sound", m.Sound())
                      .AddRaw("faults", faults.Text())
                      .Text());
    }
    JsonObject o;
    o.Add("output", opt.output).Add("bytes", static_cast<uint64_t>(bytes.size()));
    if (request.empty()) {
      o.AddNull("request");
    } else {
      o.Add("request", HexBytes(request));
    }
    o.AddRaw("messages", list.Text()).Add("written", opt.output).Add("status", status);
    context.out << o.Text() << "\n";
  } else {
    context.out << "Received " << bytes.size() << " bytes, " << walk.messages.size()
                << (walk.messages.size() == 1 ? " message" : " messages") << ":\n";
    for (const banks::SysexMessage& m : walk.messages) {
      char line[160];
      std::snprintf(line, sizeof line, "  offset %zu  length %zu  %s  ", m.offset, m.length,
                    m.info ? std::string(m.info->name).c_str() : "unknown message");
      context.out << line;
      std::vector<std::string> faults = m.Faults();
      if (faults.empty()) context.out << "ok\n";
      for (size_t i = 0; i < faults.size(); ++i) context.out << (i ? "; " : "FAULTS: ") << faults[i] << (i + 1 == faults.size() ? "\n" : "");
    }
    context.out << "Wrote " << opt.output << "\n";
  }
  return status;
}

}  // namespace

Registered AddReceive(CLI::App& app, Context& context) {
  auto opt = std::make_shared<ReceiveOptions>();
  CLI::App* sub = app.add_subcommand("receive", "Record SysEx from a MIDI input into a file");
  sub->add_option("-o,--output", opt->output, "The file to write (only when something arrived)")->required();
  sub->add_option("--in", opt->in, "MIDI input: its number in 'bankwright ports' or a part of its name (default: the first)");
  sub->add_option("--port", opt->portName, "Open a MIDI input of its own under this name, for other programs to connect to");
  sub->add_option("--timeout", opt->timeout, "Stop when no byte has come for this many seconds after the first (default 3)")
      ->check(CLI::Range(0.05, 3600.0));
  sub->add_option("--wait", opt->wait, "Seconds to wait for the first byte (default 10)")->check(CLI::Range(0.05, 3600.0));
  sub->add_option("--request", opt->request,
                  "First send a dump request: patch, performance or wave-sequence[:ram1|ram2|rom|card|ram3], "
                  "system, multi, map, scales, all");
  sub->add_option("--channel", opt->channel, "MIDI channel of the request (default 1)")->check(CLI::Range(1, 16));
  sub->add_option("--out", opt->out, "MIDI output the request goes to (default: the first)");
  sub->add_option("--api", opt->api, "Use only this MIDI system")->check(CLI::IsMember({"alsa", "jack"}));
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer(
      "The file is written only when SysEx arrived, through a temporary file renamed when complete.\n"
      "Exit status: 0 received and every message sound, 1 nothing arrived or failure, 2 usage error,\n"
      "4 received with a bad checksum or broken framing (still written), 130 stopped by Ctrl-C.");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
