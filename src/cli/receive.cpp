// bankwright receive: SysEx recorded from a MIDI input until it goes quiet, checked and written.
#include "platform/cli11.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "banks/formats.h"
#include "banks/sysex.h"
#include "cli/common.h"
#include "midi/interrupt.h"
#include "cli/json.h"
#include "cli/message_text.h"
#include "midi/ports.h"
#include "midi/recorder.h"
#include "midi/requests.h"
#include "cli/subcommand.h"
#include "platform/signal_cleanup.h"
#include "platform/text.h"

namespace bw::cli {

namespace {

// The signals that stop a recording in order, as Ctrl-C does.
constexpr std::initializer_list<int> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// An empty request means nothing is sent, and then out and channel have no effect. An empty in or
// out stands for the first port, and a portName replaces the choice of an input altogether.
struct ReceiveOptions {
  std::string output;
  std::string in;
  std::string out;
  std::vector<std::string> request;
  std::string portName;
  int channel = 1;
  // MIDI libraries hand a SysEx over only once it is complete, and a patch bank takes 9.5 s on
  // the wire: the silence that ends a recording, and the wait for the first message, must be
  // longer than that, or a dump of several banks would be cut after its first.
  double timeout = 12.0;
  double wait = 20.0;
  std::string api;
  bool json = false;
};

std::string HexBytes(const platform::Bytes& bytes) {
  std::string out;
  // Four chars are exactly enough for a space, two digits and the closing zero. Only the first
  // byte goes without the space, so F0 and 42 give "F0 42".
  char hex[4];
  for (uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, "%s%02X", out.empty() ? "" : " ", b);
    out += hex;
  }
  return out;
}

// 0.3 as "0.3", 10 as "10", as the option was most likely typed.
std::string FormatSeconds(double seconds) {
  // A stream drops trailing zeros, where std::to_string would give "0.300000" for 0.3.
  std::ostringstream text;
  text << seconds;
  return text.str();
}

// What one run did; every way out gives the same JSON object.
struct ReceiveReport {
  std::string output;
  // These are the bytes of the parsed request, empty when none was asked for; Receive opens and
  // uses an output only when they are not empty.
  platform::Bytes request;
  platform::Bytes bytes;
  banks::SysexWalk walk;
  // This turns true only after the commit has succeeded, so Fields can tell the path that was
  // asked for from a file that was really written.
  bool written = false;
  bool interrupted = false;
  std::string lost;  // why the input went away in mid-recording

  // Every member but "status" and "error", which the shared report adds.
  Json Fields() const {
    Json list = Json::array();
    for (size_t i = 0; i < walk.messages.size(); ++i) list.push_back(MessageJson(walk.messages[i], i + 1, true));
    Json o = Json::object();
    AddName(o, "output", output);
    o["bytes"] = static_cast<uint64_t>(bytes.size());
    o["request"] = request.empty() ? Json(nullptr) : Json(HexBytes(request));
    o["messages"] = std::move(list);
    // "output" is given in every case, but "written" names the file only after a successful commit
    // and is null otherwise.
    if (written) {
      AddName(o, "written", output);
    } else {
      o["written"] = nullptr;
    }
    o["interrupted"] = interrupted;
    o["lost"] = lost.empty() ? Json(nullptr) : JsonText(lost);
    return o;
  }
};

// The last line says the file was written, so this may be called only after the commit.
void PrintReceived(std::ostream& out, const ReceiveReport& r) {
  const auto& msgs = r.walk.messages;
  out << "Received " << r.bytes.size() << " bytes, " << msgs.size() << (msgs.size() == 1 ? " message" : " messages")
      << ":\n";
  for (const banks::SysexMessage& m : msgs) {
    // snprintf cuts a long type name to fit the buffer. The verdict, which can grow with the
    // number of faults, is added outside it and is never cut. The temporary string behind c_str()
    // lives until the call has finished.
    char line[160];
    std::snprintf(line, sizeof line, "  offset %zu  length %zu  %s  ", m.offset, m.length,
                  m.info ? std::string(m.info->name).c_str() : "unknown message");
    out << line << MessageVerdict(m) << "\n";
  }
  out << "Wrote " << Escaped(r.output) << "\n";
}

// The order is: check the options, set up the signals and the output file, open the ports, send
// the request, record, check, write. Results go into report as they become known, so an early
// return leaves there whatever was reached; shared is used for refusals.
int Receive(const ReceiveOptions& opt, Context& context, Report& shared, ReceiveReport& report) {
  FilesRef files(context);
  std::string error;
  // "--request patch RAM1:5" is the same as "--request patch:RAM1:5".
  std::string request;
  for (const std::string& part : opt.request) request += (request.empty() ? "" : ":") + part;
  // On success report.request holds the bytes to send, built for the chosen channel. A request
  // that does not parse ends the run here, before a file or port is opened.
  if (!request.empty() && !midi::ParseRequest(request, opt.channel, report.request, error)) {
    return shared.Refuse(kExitUsage, "--request: " + error);
  }
  if (!opt.portName.empty() && !opt.in.empty()) return shared.Refuse(kExitUsage, "--in and --port exclude each other");

  // TERM and HUP stop the recording as Ctrl-C does: what came is written.
  midi::InterruptGuard guard(kStopSignals);
  // The output is made first: a path that cannot be written fails before anything is requested.
  std::unique_ptr<platform::Files::AtomicFile> file;
  try {
    // The finished file is renamed onto the output path, which would replace a device node or pipe
    // rather than write into it. So anything that exists there and is not a regular file is
    // refused.
    if (files->Exists(opt.output) && !files->IsRegularFile(opt.output)) {
      // The error number is chosen by hand, since no system call has failed: EISDIR for a
      // directory, EINVAL for other kinds, such as a device.
      platform::ThrowErrno("create", opt.output, std::filesystem::is_directory(opt.output) ? EISDIR : EINVAL);
    }
    file = std::make_unique<platform::Files::AtomicFile>(*files, opt.output);
  } catch (const std::exception& e) {
    return shared.Refuse(kExitFailure, ErrorText(e));
  }
  // Any other signal that ends the program takes the temporary file with it.
  platform::RemovedOnFatalSignal tempGoes(file->TempPath(), kStopSignals);
  // Both ports are declared outside the try block because sending and recording happen after it.
  std::unique_ptr<midi::MidiInput> in;
  std::unique_ptr<midi::MidiOutput> out;
  try {
    if (!opt.portName.empty()) {
      in = midi::OpenOwnMidiInput(opt.portName, opt.api);
    } else {
      // An empty result means no port fitted, and error then holds the reason. The true asks for
      // inputs; the output below is chosen from the list made with false.
      std::optional<midi::MidiPort> port = midi::ChooseMidiPort(midi::ListMidiPorts(true, opt.api), opt.in, error);
      if (!port) return shared.Refuse(kExitFailure, error);
      in = midi::OpenMidiInput(*port);
    }
    // An output is looked for only when there is a request, so a plain recording works on a
    // machine that has no MIDI output.
    if (!report.request.empty()) {
      std::optional<midi::MidiPort> port = midi::ChooseMidiPort(midi::ListMidiPorts(false, opt.api), opt.out, error);
      if (!port) return shared.Refuse(kExitFailure, "--request: " + error);
      out = midi::OpenMidiOutput(*port);
    }
  } catch (const std::exception& e) {
    return shared.Refuse(kExitFailure, e.what());
  }

  // The input is already open at this point. Sending first and opening the input afterwards could
  // miss the start of the answer.
  if (out) {
    try {
      out->SendMessage(report.request);
    } catch (const std::exception& e) {
      return shared.Refuse(kExitFailure, std::string("--request: ") + e.what());
    }
    if (!opt.json) context.out << "Sent request " << HexBytes(report.request) << "\n";
  }
  midi::Recorder recorder(*in);
  // The recorder asks this function whether to stop, so a stop signal ends Run in the normal way
  // and the bytes received so far can still be written.
  recorder.stop = &midi::InterruptGuard::Interrupted;
  int64_t lastDraw = 0;
  // Progress goes to the error stream, which keeps standard output free for the report, and only
  // when that stream is a terminal. It is redrawn at most every 100 ms: after a draw at 1000,
  // calls up to 1099 return without drawing.
  recorder.progress = [&](size_t bytes, size_t) {
    const int64_t now = platform::NowMs();
    if (!context.errIsTerminal || now - lastDraw < 100) return;
    lastDraw = now;
    context.err << "\rReceived " << bytes << " bytes" << std::flush;
  };
  // The wait for the first message comes first, then the silence that ends the recording, both in
  // milliseconds: the defaults become 20000 and 12000.
  midi::Recording recording = recorder.Run({static_cast<int64_t>(opt.wait * 1000), static_cast<int64_t>(opt.timeout * 1000)});
  report.bytes = std::move(recording.bytes);
  // The 100 ms limit may have skipped the last update, so the final count is drawn once more, and
  // the line break ends the line that was being overwritten.
  if (context.errIsTerminal && !report.bytes.empty()) context.err << "\rReceived " << report.bytes.size() << " bytes\n";
  // The input is closed as soon as recording is over. The recorder was built on it and must not be
  // run again after this.
  in.reset();
  report.interrupted = recording.stopped;
  report.lost = recording.lost;
  // A full recording is only reported, not refused: what came is still written, and the exit
  // status is decided by the checks below.
  if (recording.full) {
    context.err << ErrorLine("receive", std::to_string(report.bytes.size()) + " bytes came; the recording stops there");
  }
  // Nothing arrived, so each branch returns before the commit. A lost input is tested first, then
  // an interruption; what remains is that the wait ran out.
  if (report.bytes.empty()) {
    if (!report.lost.empty())
      return shared.Refuse(kExitFailure, "the MIDI input was lost (" + report.lost + "); nothing arrived, nothing written");
    if (report.interrupted) {
      context.err << ErrorLine("receive", "interrupted; nothing arrived, nothing written");
      return kExitInterrupted;
    }
    return shared.Refuse(kExitFailure,
                  "nothing arrived in " + FormatSeconds(opt.wait) + " s; nothing written");
  }
  // The messages are checked before the write, but the result does not hold the write back; it
  // only feeds the report and the exit status.
  report.walk = banks::WalkSysex(report.bytes, 0);
  size_t faulty = 0;
  for (const banks::SysexMessage& m : report.walk.messages) faulty += Faulty(m) ? 1 : 0;
  try {
    // The bytes are written just as they came, faulty messages included, and reach the output path
    // only with the commit.
    file->Append(report.bytes);
    file->Commit();
    report.written = true;
  } catch (const std::exception& e) {
    return shared.Refuse(kExitFailure, ErrorText(e));
  }
  if (!opt.json) PrintReceived(context.out, report);
  // From here on the file is written and only the status is open. The order sets which one wins: a
  // lost input before an interruption, and both before faults. A recording with a bad checksum
  // whose input was also lost therefore ends with kExitFailure, not kExitDamaged.
  if (!report.lost.empty()) {
    // What came is kept; the status says the recording did not end as it should have.
    return shared.Refuse(kExitFailure, "the MIDI input was lost" + std::string(recording.openMessage ? " mid-message" : "") +
                                           " (" + report.lost + "); " + std::to_string(report.bytes.size()) +
                                           " bytes that came are written to " + Escaped(opt.output));
  }
  // An interruption has its own status even though the bytes were saved, so a script can tell a
  // recording that was stopped from one that ended in silence.
  if (report.interrupted) {
    context.err << ErrorLine("receive", "interrupted; " + std::to_string(report.bytes.size()) + " bytes written to " + opt.output);
    return kExitInterrupted;
  }
  return faulty > 0 ? kExitDamaged : kExitOk;
}

int Run(const ReceiveOptions& opt, Context& context) {
  // The report lives in this function because RunReportedFrom and the lambda both work with the
  // same object; it has to outlast the call.
  ReceiveReport report;
  report.output = opt.output;
  return RunReportedFrom(context, "receive", opt.json, report,
                         [&](Report& shared) { return Receive(opt, context, shared, report); });
}

}  // namespace

Registered AddReceive(CLI::App& app, Context& context) {
  // Parsing fills these fields after this function has returned, so they are shared with the
  // lambda that runs the subcommand and not kept on the stack.
  auto opt = std::make_shared<ReceiveOptions>();
  CLI::App* sub = app.add_subcommand("receive", "Record SysEx from a MIDI input into a file");
  sub->add_option("-o,--output", opt->output, "The file to write (only when something arrived)")->required();
  sub->add_option("--in", opt->in, "MIDI input: its number in 'bankwright ports' or a part of its name (default: the first)");
  sub->add_option("--port", opt->portName, "Open a MIDI input of its own under this name, for other programs to connect to");
  sub->add_option("--timeout", opt->timeout, "Stop when nothing more has come for this many seconds after the first message (default 12; a SysEx is seen only when complete, and a patch bank takes 9.5 s on the wire)")
      ->check(CLI::Range(0.05, 3600.0));
  // The lower limit of 0.05 s becomes 50 ms in Receive, so the wait can never turn into 0 when it
  // is cut to whole milliseconds.
  sub->add_option("--wait", opt->wait, "Seconds to wait for the first message to be complete (default 20)")->check(CLI::Range(0.05, 3600.0));
  sub->add_option("--request", opt->request,
                  "First send a dump request: patch, performance or wave-sequence[:ram1|ram2|rom|card|ram3], "
                  "system, multi, map, scales, all; or one sound: patch RAM1:5, performance RAM2:12")
      ->expected(1, 2);
  // The limits are those of MIDI channels as people count them, from 1, and a value outside them
  // is refused while parsing, before Receive passes it on.
  sub->add_option("--channel", opt->channel, "MIDI channel of the request (default 1)")->check(CLI::Range(1, 16));
  sub->add_option("--out", opt->out, "MIDI output the request goes to (default: the first)");
  sub->add_option("--api", opt->api, "Use only this MIDI system")->check(CLI::IsMember({"alsa", "jack"}));
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer(
      "The file is written only when SysEx arrived, through a temporary file renamed when complete;\n"
      "a path that cannot be written fails before anything is requested. Ctrl-C (or TERM, HUP) stops\n"
      "the recording and writes what came. Exit status: 0 received and every Wavestation message\n"
      "sound, 1 nothing arrived, failure, or the input lost (what came is written), 2 usage error,\n"
      "4 received with a bad checksum or broken framing (still written), 130 stopped by Ctrl-C, TERM\n"
      "or HUP (what came is written).");
  // The blank object comes from a default report through the same Fields method, so its keys match
  // those of a real run without a second list to maintain.
  return {sub, [opt, &context] { return Run(*opt, context); }, [] { return ReceiveReport{}.Fields(); }};
}

}  // namespace bw::cli
