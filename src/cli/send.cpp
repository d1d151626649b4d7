// bankwright send: a bank's SysEx to a MIDI output, paced, with progress, Ctrl-C and confirmation.
#include "platform/cli11.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ostream>

#include "app/keep_session.h"
#include "app/kept_sounds.h"
#include "banks/records.h"
#include "banks/sysex.h"
#include "cli/common.h"
#include "midi/interrupt.h"
#include "cli/json.h"
#include "midi/answers.h"
#include "midi/ports.h"
#include "midi/paced_send.h"
#include "midi/synth_slots.h"
#include "cli/subcommand.h"
#include "platform/text.h"

namespace bw::cli {

namespace {

using banks::ContainerFormat;

// A MIDI byte takes ten bits on the wire, a start bit, eight data bits and a stop bit: 31250 / 10
// = 3125.
constexpr int kWireRate = 3125;  // bytes per second at 31250 baud

// Zero in block and delay means not given, since the range checks in AddSend begin at 1. An empty
// string means the same for format and in: the format then comes from the extension, and in alone
// does not start the listening.
struct SendOptions {
  std::string file;
  std::string format;
  std::string out;
  std::string in;
  int rate = kWireRate;
  int block = 0;
  int delay = 0;
  bool confirm = false;
  double confirmTimeout = 2.0;
  bool force = false;
  bool noKeep = false;
  int gap = 0;
  std::string api;
  bool json = false;
};

// Draws one line over itself with a carriage return. It keeps a reference to the context and must
// not outlive it; Send makes one for each run.
struct Progress {
  Context& context;
  size_t total;
  int64_t lastDraw = 0;
  // Does nothing unless standard error is a terminal. Draws less than 100 ms after the last one
  // are dropped, as the sender may report far more often than a line can be read; a final draw
  // always goes through and ends the line.
  void Draw(size_t sent, double secondsLeft, bool final) {
    if (!context.errIsTerminal) return;
    int64_t now = platform::NowMs();
    if (!final && now - lastDraw < 100) return;
    lastDraw = now;
    // A total of zero counts as finished, which also avoids a division by zero.
    int percent = total ? static_cast<int>(sent * 100 / total) : 100;
    std::string bar(30, '.');
    // The count is rounded down: 4096 of 16384 bytes fill 30 * 4096 / 16384 = 7 of the 30 places.
    // While sent does not pass total the index stays within the bar.
    for (size_t i = 0; i < bar.size() * sent / (total ? total : 1); ++i) bar[i] = '#';
    // Rounded to the nearest second: 75.4 becomes 75 and is shown as 1:15.
    auto left = static_cast<int>(secondsLeft + 0.5);
    char line[128];
    std::snprintf(line, sizeof line, "\r[%s] %zu/%zu bytes %3d%% %d:%02d left ", bar.c_str(), sent, total, percent,
                  left / 60, left % 60);
    context.err << line << (final ? "\n" : "") << std::flush;
  }
};

// What one run found and did; every way out gives the same JSON object.
struct SendReport {
  std::string file;
  // An empty optional means that the run ended before this was known, and it becomes null in the
  // JSON; a zero is a real count.
  std::optional<std::string> port;
  std::optional<std::string> api;
  std::optional<size_t> messages;
  std::optional<size_t> faulty;
  std::optional<size_t> foreign;
  std::optional<size_t> bytes;
  size_t addedF7 = 0;
  // Handed to SendPaced and read after it throws as well, so a failed send can still tell how far
  // it got.
  midi::PacedResult paced;
  bool interrupted = false;
  std::optional<double> seconds;
  bool confirm = false;
  // One entry for each bank message, in file order and not counting other messages. Empty when no
  // input was opened.
  std::vector<midi::Answer> answers;
  size_t replyBytes = 0;
  std::vector<std::string> kept;  // the kept files of what the banks sent replaced
  size_t resent = 0;              // messages sent again at half speed after a 24

  // "completed" when every bank message got 23, "error" when one got 24, "none" otherwise.
  std::string Verdict() const {
    // An error outweighs a missing answer: Loaded, None, LoadError gives "error", while Loaded,
    // None gives "none". No answers at all also count as "none".
    auto any = [&](midi::Answer a) { return std::find(answers.begin(), answers.end(), a) != answers.end(); };
    if (any(midi::Answer::LoadError)) return "error";
    return any(midi::Answer::None) || answers.empty() ? "none" : "completed";
  }

  // Every member but "status" and "error", which the shared report adds.
  Json Fields() const {
    auto count = [](std::optional<size_t> n) { return n ? Json(static_cast<uint64_t>(*n)) : Json(nullptr); };
    auto text = [](const std::optional<std::string>& t) { return t ? JsonText(*t) : Json(nullptr); };
    Json o = Json::object();
    AddName(o, "file", file);
    o["port"] = text(port);
    o["api"] = text(api);
    o["messages"] = count(messages);
    o["bytes"] = count(bytes);
    o["sent"] = static_cast<uint64_t>(paced.sent);
    o["interrupted"] = interrupted;
    o["closedWithF7"] = paced.closedWithF7;
    // Hundredths, rounded; a send's time is never negative. (Integer rounding keeps the program
    // free of the maths library, one shared library less to load at every start.)
    o["seconds"] = seconds ? Json(static_cast<double>(static_cast<int64_t>(*seconds * 100 + 0.5)) / 100) : Json(nullptr);
    // The confirm member is set from whether the run listened, so --in alone fills these two as
    // well. They stay null when the send failed before its end.
    o["reply"] = confirm ? Json(Verdict()) : Json(nullptr);
    o["replyBytes"] = confirm ? Json(static_cast<uint64_t>(replyBytes)) : Json(nullptr);
    o["faulty"] = count(faulty);
    o["foreign"] = count(foreign);
    o["addedF7"] = static_cast<uint64_t>(addedF7);
    Json keptFiles = Json::array();
    for (const std::string& k : kept) keptFiles.push_back(JsonText(k));
    o["kept"] = std::move(keptFiles);
    o["resent"] = static_cast<uint64_t>(resent);
    return o;
  }
};

// Reads bytes, messages, port and seconds without checking them, so it may be called only once
// Send has set them all. The interrupted form leaves out the answers.
void PrintResult(std::ostream& out, const SendReport& r) {
  if (r.interrupted) {
    out << "Interrupted after " << r.paced.sent << " of " << *r.bytes << " bytes"
        << (r.paced.closedWithF7 ? "; the open message was closed with F7" : "") << "\n";
    return;
  }
  char line[160];
  std::snprintf(line, sizeof line, "Sent %zu bytes (%zu message%s) to %s in %.1f s\n", *r.bytes, *r.messages,
                *r.messages == 1 ? "" : "s", Escaped(*r.port).c_str(), *r.seconds);
  out << line;
  if (r.addedF7 > 0) out << r.addedF7 << " message(s) without an F7 of their own were closed with one\n";
  if (!r.confirm) return;
  for (const std::string& said : midi::AnswerLines(r.answers)) out << said << "\n";
  if (std::find(r.answers.begin(), r.answers.end(), midi::Answer::None) != r.answers.end())
    out << "(" << midi::UsualCauses(0) << ")\n";
  if (r.replyBytes > 0) out << r.replyBytes << " other SysEx bytes came back\n";
}

// Before banks are sent over the synth's own, what it holds there is asked for and kept; one
// that cannot be kept stops the send unless --no-keep.
int KeepWhatIsReplaced(const SendOptions& opt, Context& context, Report& shared, SendReport& report,
                       const banks::SysexWalk& walk, midi::MidiSink& out, midi::MidiInput& in,
                       const std::string& portName) {
  midi::SynthLink link{out, in, 1};
  app::KeepSession session(link, app::KeptDirectory(), portName);
  std::string error;
  // The app:: prefix selects the function that does the receiving; the one around it has the same
  // name and adds the reporting and the exit status.
  const bool kept = app::KeepWhatIsReplaced(session, link, walk, error);
  // Comes before the check of the result, so that files already kept are reported even when a
  // later one failed.
  for (const app::KeepSession::Held& h : session.Kept()) {
    report.kept.push_back(h.path);
    if (!opt.json) context.out << "Kept what the synth held in " << h.words << ": " << Escaped(h.path) << "\n";
  }
  if (!kept) return shared.Refuse(kExitFailure, opt.file + ": " + error + " (--no-keep sends without keeping what it replaces)");
  return kExitOk;
}

// A message the synth answered 24 goes once more at half speed; its answer replaces the 24.
void ResendLoadErrors(const SendOptions& opt, Context& context, SendReport& report, const platform::Bytes& file,
                      const banks::SysexWalk& walk, const std::vector<std::optional<size_t>>& bankIndex,
                      midi::MidiSink& out, midi::MidiInput& in) {
  // Two numberings meet here: k counts all messages of the file, bankIndex[k] only those expecting
  // an answer. With a bank, a foreign message and a bank, k = 2 has bankIndex 1, uses answers[1]
  // and is called message 2 in the output.
  for (size_t k = 0; k < walk.messages.size(); ++k) {
    if (!bankIndex[k] || report.answers[*bankIndex[k]] != midi::Answer::LoadError) continue;
    const banks::SysexMessage& m = walk.messages[k];
    // The link counts channels from 1, the channel byte from 0 in its low four bits: 0x32 gives 3,
    // and the fallback 0x30 gives 1.
    midi::SynthLink link{out, in, (m.channelByte.value_or(0x30) & 0x0F) + 1};
    link.wireRate = opt.rate;
    std::string error;
    // A view into the file's own bytes without a copy, so file must stay alive during the resend.
    const std::span<const uint8_t> bytes(file.data() + m.offset, m.length);
    // Counted before the attempt, so resent tells how many were tried, not how many succeeded.
    ++report.resent;
    if (!opt.json) context.out << "Message " << *bankIndex[k] + 1 << " got a data load error; sending it once more at half speed\n";
    // When the second try fails the LoadError stays in its place, so Verdict still gives "error".
    if (midi::ResendSlowly(link, bytes, "message " + std::to_string(*bankIndex[k] + 1), error))
      report.answers[*bankIndex[k]] = midi::Answer::Loaded;
  }
}

int Send(const SendOptions& opt, Context& context, Report& shared, SendReport& report) {
  FilesRef files(context);
  // True when just one of the two is set: a block of 256 without a delay is refused, both or
  // neither pass. It comes first because it needs neither the file nor a port.
  if ((opt.block > 0) != (opt.delay > 0)) return shared.Refuse(kExitUsage, "--block and --delay go together");
  // An explicit --format wins over the extension. If neither gives a format, the walk starts at
  // byte 0.
  std::optional<ContainerFormat> format = opt.format.empty() ? FormatFromExtension(opt.file) : FormatFromWord(opt.format);
  platform::Bytes file;
  try {
    // A missing file is told by the open that reads it.
    const uint64_t length = files->Exists(opt.file) ? files->Length(opt.file) : 0;
    // Tested before ReadAll, so that an oversized file is never loaded into memory.
    if (length > midi::kMaxSendFileBytes) return shared.Refuse(kExitFailure, midi::TooLargeText(opt.file, length));
    file = files->ReadAll(opt.file);
  } catch (const std::exception& e) {
    return shared.Refuse(kExitFailure, ErrorText(e));
  }
  const size_t sysexStart = format ? banks::SysexStart(*format) : 0;
  // WalkSysex and CollectSysex get the same start. The callback below relies on this when it takes
  // entry i of data.ends as the end of message i of the walk.
  banks::SysexWalk walk = banks::WalkSysex(file, sysexStart);
  bool any = false;
  // From here on the counts are numbers in the report, even when the file is refused a few lines
  // below.
  report.messages = walk.messages.size();
  report.faulty = 0;
  report.foreign = 0;
  for (const banks::SysexMessage& m : walk.messages) {
    // One message that is both of the Wavestation and of a known type is enough to go on.
    any = any || (m.wavestation && m.info);
    *report.faulty += Faulty(m) ? 1 : 0;
    *report.foreign += ForeignMessage(m) ? 1 : 0;
  }
  midi::SendData data = midi::CollectSysex(file, sysexStart);
  report.bytes = data.bytes.size();
  // Must come before the general refusal, which would catch this case too but could not tell the
  // user to convert the file.
  if (!any && format == ContainerFormat::WSRAM)
    return shared.Refuse(kExitNotRecognised, opt.file +
                                                 ": a software RAM file holds no MIDI messages; convert it to SYX "
                                                 "first (bankwright convert FILE -o NAME.syx); nothing sent");
  if (!any) return shared.Refuse(kExitNotRecognised, opt.file + ": no Wavestation message in it; nothing sent");
  if (*report.faulty > 0 && !opt.force) {
    return shared.Refuse(kExitDamaged,
                  opt.file + ": " + std::to_string(*report.faulty) +
                      " message(s) with faults (see bankwright inspect); nothing sent (--force sends anyway)");
  }
  // Set only after the checks on the content, so a file refused by them reports 0 closed messages.
  report.addedF7 = data.addedF7;

  // TERM and HUP stop the sending as Ctrl-C does, from the port listing on: an open message is
  // closed with F7.
  midi::InterruptGuard guard({SIGINT, SIGTERM, SIGHUP});
  std::string error;
  // The first argument of ListMidiPorts selects the direction: false lists outputs, true below
  // lists inputs.
  std::optional<midi::MidiPort> port = midi::ChooseMidiPort(midi::ListMidiPorts(false, opt.api), opt.out, error);
  if (!port) return shared.Refuse(kExitFailure, error);
  report.port = port->name;
  report.api = midi::ApiWord(port->api);
  std::unique_ptr<midi::MidiOutput> out;
  std::unique_ptr<midi::MidiInput> in;
  // Naming an input is enough to listen. What --confirm adds is that the exit status depends on
  // the answers.
  const bool listen = opt.confirm || !opt.in.empty();
  try {
    // Both ports are opened before a byte goes out, so a missing input stops the run while the
    // synth is still unchanged.
    if (listen) {
      std::optional<midi::MidiPort> inPort = midi::ChooseMidiPort(midi::ListMidiPorts(true, opt.api), opt.in, error);
      if (!inPort) return shared.Refuse(kExitFailure, (opt.confirm ? "--confirm: " : "--in: ") + error);
      in = midi::OpenMidiInput(*inPort);
    }
    out = midi::OpenMidiOutput(*port);
  } catch (const std::exception& e) {
    return shared.Refuse(kExitFailure, "cannot open " + port->name + ": " + e.what() + "; nothing sent");
  }

  std::unique_ptr<app::SynthLock> lock;  // held to the end of the send
  // Keeping needs a reply from the synth and so an input; a send without one goes out with nothing
  // kept. With --no-keep the lock is not taken either.
  if (in && !opt.noKeep) {
    lock = app::SynthLock::Take(app::KeptDirectory(), error);
    if (!lock) return shared.Refuse(kExitFailure, error + "; nothing sent");
    const int status = KeepWhatIsReplaced(opt, context, shared, report, walk, *out, *in, port->name);
    if (status != kExitOk) return status;
  }

  // Each bank message is answered on its own channel; other devices' messages are not.
  std::vector<uint8_t> channels;
  std::vector<std::optional<size_t>> bankIndex;
  for (const banks::SysexMessage& m : walk.messages) {
    const bool bank = m.wavestation && m.info != nullptr && m.channelByte;
    // The size before the push is the index the channel is about to get. For channel bytes 0x30
    // and 0x32 with a foreign message between them, bankIndex becomes 0, none, 1 and channels
    // becomes 0, 2.
    bankIndex.push_back(bank ? std::optional<size_t>(channels.size()) : std::nullopt);
    if (bank) channels.push_back(*m.channelByte & 0x0F);
  }
  std::optional<midi::AnswerListener> listener;
  // Made after the keeping is over, because both read from the same input and the keeping has to
  // get its own replies.
  if (in) listener.emplace(*in, channels);
  // Index of the first message not yet sent in full. It lives outside the callback, which moves it
  // forward from one call to the next.
  size_t ended = 0;

  Progress progress{context, data.bytes.size()};
  const int64_t start = platform::NowMs();
  try {
    midi::Pacing pacing{opt.rate, opt.block, opt.delay};
    pacing.messageDelay = opt.gap;
    // The callback runs during the send with the bytes sent so far; it draws the progress and,
    // with an input, keeps the listener up to date.
    midi::SendPaced(*out, data, pacing,
              [&](size_t sent, double left) {
                progress.Draw(sent, left, false);
                if (!listener) return;
                // One step can complete several messages. With ends at 100, 250 and 400, a step to
                // 256 reports the first two and stops at the third. As ended never goes back, no
                // message is reported twice.
                for (; ended < data.ends.size() && data.ends[ended] <= sent; ++ended)
                  if (ended < bankIndex.size() && bankIndex[ended]) listener->Sent(*bankIndex[ended]);
                // Answers are collected while later messages are still going out, not only at the
                // end.
                listener->Poll();
              }, report.paced);
  } catch (const midi::MidiStalled& e) {
    progress.Draw(report.paced.sent, 0, true);
    // The exception carries the count of bytes taken; storing it makes the JSON agree with the
    // error text.
    report.paced.sent = e.taken;
    return shared.Refuse(kExitFailure, midi::StalledText(e.taken, data.bytes.size()));
  } catch (const std::exception& e) {
    progress.Draw(report.paced.sent, 0, true);
    return shared.Refuse(kExitFailure, std::string(e.what()) + " after " + std::to_string(report.paced.sent) + " bytes");
  }
  // A return without an exception but with bytes left over means that the sending was stopped.
  report.interrupted = report.paced.sent < data.bytes.size();
  // The final draw ends the progress line, so that the result starts on a line of its own.
  progress.Draw(report.paced.sent, 0, true);
  // Measured before the wait for answers and before any resend, so it is the time of the sending
  // alone.
  report.seconds = static_cast<double>(platform::NowMs() - start) / 1000.0;
  report.confirm = listen;
  if (listener) {
    // After an interrupted send there is no waiting. Otherwise the default of 2.0 seconds becomes
    // 2000 ms, and the function passed along lets Ctrl-C cut the wait short.
    if (!report.interrupted)
      listener->Finish(static_cast<int64_t>(opt.confirmTimeout * 1000), &midi::InterruptGuard::Interrupted);
    // Must be stored before the resend, which looks for LoadError in report.answers and overwrites
    // it there.
    report.answers = listener->Answers();
    report.replyBytes = listener->OtherBytes();
    if (!report.interrupted) ResendLoadErrors(opt, context, report, file, walk, bankIndex, *out, *in);
  }
  // Checked again because the signal may come after the last byte, during the wait or a resend.
  // Such a run also counts as interrupted, though all bytes of the file went out.
  report.interrupted = report.interrupted || midi::InterruptGuard::Interrupted();

  if (!opt.json) PrintResult(context.out, report);
  // An interruption takes precedence over missing answers, so the status is the same with and
  // without --confirm.
  if (report.interrupted) return kExitInterrupted;
  // With --confirm both "none" and "error" fail. With --in alone the answers are shown but leave
  // the status at success.
  return opt.confirm && report.Verdict() != "completed" ? kExitFailure : kExitOk;
}

// The report is owned here and filled by Send through a reference, so that what was known at the
// point of a refusal can still be reported.
int Run(const SendOptions& opt, Context& context) {
  SendReport report;
  report.file = opt.file;
  return RunReportedFrom(context, "send", opt.json, report,
                         [&](Report& shared) { return Send(opt, context, shared, report); });
}

}  // namespace

Registered AddSend(CLI::App& app, Context& context) {
  // Shared with the returned callback, because CLI11 keeps references to the members and writes to
  // them after this function has returned.
  auto opt = std::make_shared<SendOptions>();
  CLI::App* sub = app.add_subcommand("send", "Send the SysEx messages of a bank file to a MIDI output");
  sub->add_option("FILE", opt->file, "The bank file (any container; its headers are not sent)")->required();
  sub->add_option("--out", opt->out, "MIDI output: its number in 'bankwright ports' or a part of its name (default: the first)");
  sub->add_option("--rate", opt->rate, "Bytes per second (default 3125, the MIDI wire rate)")->check(CLI::Range(100, 1000000));
  // The lower limit of 1 keeps 0 free to mean that the option was not given; the upper limit is
  // 16777216 bytes.
  sub->add_option("--block", opt->block, "Pause after every N bytes (with --delay)")->check(CLI::Range(1, 1 << 24));
  sub->add_option("--delay", opt->delay, "Milliseconds of each pause (with --block)")->check(CLI::Range(1, 600000));
  sub->add_flag("--confirm", opt->confirm,
                "Wait for the synthesizer's answer to each bank message (23 data loaded, 24 data load error)");
  sub->add_option("--confirm-timeout", opt->confirmTimeout, "Seconds to wait for the answers after the last message (default 2)")
      ->check(CLI::Range(0.1, 600.0));
  sub->add_option("--in", opt->in, "MIDI input the answers come on (default: the first); listens even without --confirm");
  sub->add_option("--format", opt->format, "Read FILE as this format instead of by its extension")
      ->check(CLI::IsMember(banks::FormatWords()));
  sub->add_flag("--force", opt->force, "Send even when a message has a bad checksum or broken framing");
  sub->add_flag("--no-keep", opt->noKeep,
                "With an input: send without first receiving and keeping what the banks replace");
  sub->add_option("--gap", opt->gap, "Milliseconds to wait between messages (default 0)")->check(CLI::Range(0, 60000));
  sub->add_option("--api", opt->api, "Use only this MIDI system")->check(CLI::IsMember({"alsa", "jack"}));
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer(
      "A progress bar is drawn on standard error when it is a terminal. Ctrl-C (or TERM, HUP) stops\n"
      "the sending; an unfinished message is closed with F7. Exit status: 0 sent (and, with\n"
      "--confirm, data load completed), 1 failure or no or an error answer, 2 usage error, 3 no\n"
      "Wavestation message, 4 faulty messages (nothing sent), 130 stopped by Ctrl-C, TERM or HUP.\n"
      "Messages of other devices are sent as they stand; with --force a message without its F7 is\n"
      "closed with one. With an input (--in or --confirm) the banks and slots the file replaces are\n"
      "first received from the synth and kept in $XDG_DATA_HOME/bankwright/kept/ ('bankwright\n"
      "restore' gives them back); without that answer nothing is sent. A message answered 24 is\n"
      "sent once more at half speed.");
  // The blank report is taken from a default SendReport, so its keys cannot drift from those of a
  // real run.
  return {sub, [opt, &context] { return Run(*opt, context); }, [] { return SendReport{}.Fields(); }};
}

}  // namespace bw::cli
