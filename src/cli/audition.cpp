// bankwright audition and store: one sound of a bank file into the synth, after keeping what it
// replaces; an audition gives every borrowed slot back when it ends, however it ends.
#include "platform/cli11.h"

#include <poll.h>
#include <unistd.h>

#include <ostream>

#include "app/audition_plan.h"
#include "app/keep_session.h"
#include "banks/library.h"
#include "banks/sysex.h"
#include "cli/common.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"
#include "cli/synth_session.h"

namespace bw::cli {

namespace {

using banks::SoundKind;

// The note and length stay text here and are parsed in Audition, which words its own refusals. The
// velocity is held to 1-127 by the option's check. An empty slot means that the file should be one
// single dump.
struct AuditionOptions {
  std::string file;
  std::string slot;
  std::string note = "C4";
  int velocity = 100;
  std::string length = "1s";
  bool noNote = false;
  bool hold = false;
  LinkOptions link;
  bool json = false;
};

// An empty slot means a single dump file, and an empty target means the slot the sound has in its
// file.
struct StoreOptions {
  std::string file;
  std::string slot;
  std::string to;
  LinkOptions link;
  bool json = false;
};

// Binds the options to the caller's struct, which must therefore live until parsing is done. The
// 1-16 range matters later: Audition subtracts one to form the channel bits of a MIDI status byte.
void AddLinkOptions(CLI::App* sub, LinkOptions& link) {
  sub->add_option("--in", link.in, "MIDI input the synth answers on: its number in 'bankwright ports' or a part of its name (default: ports.cfg's, else the first)");
  sub->add_option("--out", link.out, "MIDI output to the synth (default: ports.cfg's, else the first)");
  sub->add_option("--api", link.api, "Use only this MIDI system")->check(CLI::IsMember({"alsa", "jack"}));
  sub->add_option("--channel", link.channel, "The synth's MIDI channel (default 1)")->check(CLI::Range(1, 16));
}

// Enter on standard input, or its end, ends a held audition.
bool EnterPressed() {
  // The timeout of 0 makes this a question and not a wait, so the hold loop can go on asking
  // whether it was stopped.
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  // A closed or unusable input can bring no Enter, so it ends the hold instead of keeping the
  // sound on the synth.
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  char c = 0;
  // Takes one byte a call. Other characters are consumed and ignored, so "ab" and Enter need three
  // calls. A read that gives nothing or fails counts as the end of the input.
  const ssize_t n = ::read(STDIN_FILENO, &c, 1);
  return n <= 0 || c == '\n' || c == '\r';
}

// Waits ms, or until stop says so; false when stopped.
bool Wait(midi::SynthLink& link, int ms, const std::function<bool()>& stop) {
  // Pauses in slices of at most 10 ms so that a stop is noticed soon: 25 ms becomes 10, 10 and 5.
  for (int waited = 0; waited < ms; waited += 10) {
    if (stop()) return false;
    link.Pause(std::min(10, ms - waited));
  }
  // Asked once more, so that a stop during the last slice still counts.
  return !stop();
}

// sound.bank points at an element of file.library.banks. The two belong together: adding banks
// afterwards may move the element, and a copy would still point into the value it was copied from.
struct Loaded {
  app::BankDocument file;
  ResolvedSlot sound;
  std::string name;
};

// A file of one single dump (as extract writes it) is its own sound; the slot is not named then.
std::optional<Loaded> LoadSingle(Context& context, const std::string& path) {
  // Gives nothing when the file is something other than one single dump, and LoadSound then asks
  // for a slot. It throws only where the file is a single dump by its type but fails the check.
  FilesRef files(context);
  constexpr uint64_t kLargestSingle = 4096;
  RequireRegularFile(path);
  // The length is asked before reading, so a larger file is turned away without being loaded.
  if (files->Length(path) > kLargestSingle) return std::nullopt;
  const platform::Bytes bytes = files->ReadAll(path);
  const banks::SysexWalk walk = banks::WalkSysex(bytes, 0);
  // Exactly one message is wanted. With two single dumps in a file there would be no telling which
  // is meant.
  if (walk.messages.size() != 1) return std::nullopt;
  const banks::SysexMessage& m = walk.messages[0];
  const std::span<const uint8_t> raw(bytes.data() + m.offset, m.length);
  std::string error;
  const std::optional<midi::SynthSlot> slot = midi::CheckSingleDump(raw, error);
  if (!slot) {
    // The type tells a damaged single dump, which is refused with the reason, from another kind of
    // message, which merely needs a slot named.
    if (m.type == banks::kSinglePatchType || m.type == banks::kSinglePerformanceType)
      throw Refusal(kExitDamaged, path + ": " + error + "; nothing sent");
    return std::nullopt;
  }
  Loaded loaded;
  loaded.file.path = path;
  banks::HeldBank held;
  held.kind = slot->kind;
  held.bank = slot->bank;
  held.message.header = {raw.begin(), raw.begin() + 6};
  // Builds a bank of full decoded length, zeros except for the one record at its own number.
  // SoundName, PlanAudition and Store can then find the sound by RecordOffset, just as in a real
  // bank. The zeros around it are filling, not sounds of the file.
  held.message.data.assign(banks::DecodedLength(slot->kind), 0);
  const std::vector<uint8_t> record = banks::DecodeMessage(raw)->data;
  std::copy(record.begin(), record.end(),
            held.message.data.begin() + static_cast<std::ptrdiff_t>(banks::RecordOffset(slot->kind, slot->number)));
  loaded.file.library.banks.push_back(std::move(held));
  // The address is taken after the push, since it must be that of the element in the vector and
  // not of the local held.
  loaded.sound = {&loaded.file.library.banks.front(), slot->kind, slot->number};
  loaded.name = banks::SoundName(loaded.file.library.banks.front().Data(), slot->kind, slot->number);
  return loaded;
}

// Both routes end in the same Loaded, so Audition and Store need not know whether a slot was
// named. Failures are thrown as refusals, not returned.
Loaded LoadSound(Context& context, const std::string& path, const std::string& slotText) {
  if (slotText.empty()) {
    std::optional<Loaded> single = LoadSingle(context, path);
    if (!single) throw Refusal(kExitUsage, "name the sound in " + path + ": [BANK:]patch:N or [BANK:]perf:N");
    // The sound points into the loaded value's own library: it is set again after the move.
    Loaded moved = std::move(*single);
    moved.sound.bank = &moved.file.library.banks.front();
    return moved;
  }
  FilesRef files(context);
  const banks::Slot slot = ParseSlotOrRefuse(slotText);
  // Refused before the file is opened. Store relies on this too: it treats whatever is not a patch
  // as a performance.
  if (slot.kind == SoundKind::WaveSequence)
    throw Refusal(kExitUsage, "a wave sequence cannot be sent on its own: the synth has no single wave sequence dump, "
                              "and sending one would mean rewriting a whole wave sequence bank");
  Loaded loaded{LoadBankDocument(*files, path), {}, {}};
  loaded.sound = ResolveOrRefuse(loaded.file, slot);
  loaded.name = banks::SoundName(loaded.sound.bank->Data(), slot.kind, slot.number);
  return loaded;
}

// Runs in a fixed order: check the options, load, connect, plan, keep all slots, write all,
// select, play, give back. Once the session exists, each return goes through finish, and a new one
// must too, or the borrowed slots would not be given back here.
int Audition(const AuditionOptions& opt, Context& context, Report& report) {
  // Note and length are checked before the file is loaded and the synth connected, so a mistyped
  // option disturbs nothing.
  const std::optional<int> note = app::ParseNote(opt.note);
  if (!note) return report.Refuse(kExitUsage, "--note '" + opt.note + "': write a note as C4, F#3 or Bb2, or a number 0-127");
  const std::optional<int> lengthMs = app::ParseLengthMs(opt.length);
  if (!lengthMs) return report.Refuse(kExitUsage, "--length '" + opt.length + "': write a time as 1s, 1.5s or 300ms (at most 60 s)");
  Loaded loaded = LoadSound(context, opt.file, opt.slot);
  SynthConnection synth(context, opt.link);
  std::string error;
  // The plan settles which slots are written, with what dumps, and which performance is selected.
  // A sound that cannot be planned is refused here, before any slot is asked for or written.
  std::optional<app::AuditionPlan> plan =
      app::PlanAudition(loaded.file.library, *loaded.sound.bank, loaded.sound.kind, loaded.sound.number, synth.Slots(),
                        opt.link.channel, error);
  if (!plan) return report.Refuse(kExitUsage, error);
  report.fields["sound"] = loaded.sound.Text();
  report.fields["name"] = JsonText(loaded.name);
  for (const std::string& line : plan->notes) {
    if (!opt.json) context.out << line << "\n";
  }
  midi::SynthLink& link = synth.Link();
  app::KeepSession session(link, synth.KeptDir(), synth.PortName());
  const auto stop = [&] { return synth.Stopped(); };
  // The status passed in holds only if everything was given back. A failure there outranks it,
  // even kExitInterrupted, because the synth may then not hold its own sounds.
  const auto finish = [&](int status) {
    std::vector<std::string> failures = session.GiveBack();
    Json kept = Json::array();
    // Listed after GiveBack, so that givenBack tells how it went for each slot.
    for (const app::KeepSession::Held& h : session.Kept())
      kept.push_back(Json{{"slot", h.slot.Text()}, {"file", JsonText(h.path)}, {"givenBack", h.givenBack}});
    report.fields["kept"] = std::move(kept);
    for (const std::string& f : failures) report.Error(f);
    if (!failures.empty()) return kExitFailure;
    // Nothing is said when the audition stopped before the first slot was kept.
    if (!opt.json && !session.Kept().empty()) {
      context.out << "Gave back";
      for (size_t i = 0; i < session.Kept().size(); ++i) context.out << (i ? ", " : " ") << session.Kept()[i].slot.Words();
      context.out << "\n";
    }
    return status;
  };
  // All slots are kept before the first is written, hence two loops. In a single loop, a patch
  // could already be overwritten when the performance slot turns out not to answer.
  for (const app::AuditionWrite& w : plan->writes) {
    if (stop()) return finish(kExitInterrupted);
    if (!session.Keep(w.slot, error)) {
      report.Error(error);
      return finish(kExitFailure);
    }
  }
  // A stop or failure part way leaves some slots written and others not; finish deals with both.
  for (const app::AuditionWrite& w : plan->writes) {
    if (stop()) return finish(kExitInterrupted);
    if (!session.Write(w.dump, w.slot.Words(), error)) {
      report.Error(error);
      return finish(kExitFailure);
    }
  }
  // Sent after the dumps, so that the performance and the patches it plays are in place when it is
  // selected.
  link.SendMessage(app::SelectPerformance(plan->performance, opt.link.channel));
  if (!opt.json)
    context.out << "Auditioning " << loaded.sound.Text() << " \"" << Printable(loaded.name) << "\" in "
                << plan->performance.Words() << (opt.hold ? " - Enter or Ctrl-C ends" : "") << "\n"
                << std::flush;
  // The synth needs a moment after a program change before it plays the new sound.
  if (!Wait(link, 300, stop)) return finish(kExitInterrupted);
  // MIDI counts channels from 0 in the status byte: channel 3 gives c = 2, so note on is 0x92 and
  // note off 0x82.
  const uint8_t c = static_cast<uint8_t>(opt.link.channel - 1);
  bool stopped = false;
  if (!opt.noNote) {
    link.SendMessage(std::vector<uint8_t>{static_cast<uint8_t>(0x90 | c), static_cast<uint8_t>(*note),
                                          static_cast<uint8_t>(opt.velocity)});
    // A stop is remembered here and not returned at once, because the note still has to be ended.
    stopped = !Wait(link, *lengthMs, stop);
    // Sent whether or not the wait was cut short; without it the note could go on sounding while
    // the slots are given back.
    link.SendMessage(std::vector<uint8_t>{static_cast<uint8_t>(0x80 | c), static_cast<uint8_t>(*note), 0});
  }
  // Skipped when the note was already stopped. The loop sets stopped in its condition, so a stop
  // gives kExitInterrupted, while Enter leaves it false and gives kExitOk.
  if (opt.hold && !stopped) {
    // A held function supplied with the context takes the place of reading standard input.
    const std::function<bool()> held =
        context.synth && context.synth->held ? context.synth->held : std::function<bool()>(EnterPressed);
    while (!(stopped = stop()) && !held()) link.Pause(20);
  }
  return finish(stopped ? kExitInterrupted : kExitOk);
}

// Keeps one slot and writes it. Unlike Audition it does not give the slot back on success: the
// kept file stays for 'bankwright restore'.
int Store(const StoreOptions& opt, Context& context, Report& report) {
  Loaded loaded = LoadSound(context, opt.file, opt.slot);
  // By default the sound goes to the bank and number it has in the file; --to replaces all of it,
  // but must name the same kind.
  midi::SynthSlot target{loaded.sound.kind, loaded.sound.bank->bank, loaded.sound.number};
  if (!opt.to.empty()) {
    std::string error;
    std::optional<midi::SynthSlot> to = midi::ParseSynthSlot(opt.to, error);
    if (!to) return report.Refuse(kExitUsage, "--to: " + error);
    if (to->kind != target.kind)
      return report.Refuse(kExitUsage, "--to " + opt.to + ": a " + std::string(banks::SoundKindWord(target.kind)) +
                                           " goes into a " + std::string(banks::SoundKindWord(target.kind)) + " slot");
    target = *to;
  }
  // Bank code 2 is the ROM. The test follows --to, so it covers a default target as well: a sound
  // from a ROM bank file needs a --to. It also precedes the connection, so nothing has been sent.
  if (target.bank == 2) return report.Refuse(kExitUsage, "the ROM bank cannot be written; choose a RAM1, RAM2, RAM3 or CARD slot");
  report.fields["sound"] = loaded.sound.Text();
  report.fields["name"] = JsonText(loaded.name);
  report.fields["slot"] = target.Text();
  SynthConnection synth(context, opt.link);
  app::KeepSession session(synth.Link(), synth.KeptDir(), synth.PortName());
  std::string error;
  if (synth.Stopped()) return kExitInterrupted;
  // Without the old sound in hand the slot is not touched, so a failure here needs no giving back.
  if (!session.Keep(target, error)) return report.Refuse(kExitFailure, error);
  const std::string& kept = session.Kept().front().path;
  report.fields["kept"] = JsonText(kept);
  // The last point at which a stop is heeded. From here the write runs to its end, so the slot is
  // not abandoned half way by Ctrl-C.
  if (synth.Stopped()) {
    // Nothing was written over the slot: its kept file waits for no restore.
    app::MarkRestored(kept);
    return kExitInterrupted;
  }
  const size_t length = target.kind == SoundKind::Patch ? banks::kPatchRecordLength : banks::kPerformanceRecordLength;
  // The record is found by the sound's number in the file, while the dump below carries the
  // target's. Storing patch 4 with --to RAM2:patch:10 reads record 4 and addresses bank code 1,
  // number 10.
  const auto record = loaded.sound.bank->Data().subspan(banks::RecordOffset(target.kind, loaded.sound.number), length);
  const std::vector<uint8_t> dump =
      banks::BuildSingle(target.kind, record, opt.link.channel, target.bank, static_cast<uint8_t>(target.number));
  // Giving back comes before any reporting, and its own failures are listed after the error that
  // caused it.
  if (!session.Write(dump, target.Words(), error)) {
    // What the slot holds now is not known: the old sound goes back at once.
    std::vector<std::string> failures = session.GiveBack();
    report.Error(error);
    for (const std::string& f : failures) report.Error(f);
    return kExitFailure;
  }
  // Set only once the write has succeeded; StoreBlank has it false.
  report.fields["stored"] = true;
  if (!opt.json)
    context.out << "Stored " << loaded.sound.Text() << " \"" << Printable(loaded.name) << "\" in " << target.Words()
                << "; its old sound is kept in " << Escaped(kept) << " ('bankwright restore' gives it back)\n";
  return kExitOk;
}

// The report's fields before anything is known. "kept" is an array because an audition may borrow
// several slots; for store it is a single path or null.
Json AuditionBlank() { return Json{{"file", nullptr}, {"sound", nullptr}, {"name", nullptr}, {"kept", Json::array()}}; }
Json StoreBlank() {
  return Json{{"file", nullptr}, {"sound", nullptr}, {"name", nullptr}, {"slot", nullptr}, {"kept", nullptr}, {"stored", false}};
}

}  // namespace

// The options are shared between CLI11, which fills them during parsing, and the returned
// function, which runs after this call has ended.
Registered AddAudition(CLI::App& app, Context& context) {
  auto opt = std::make_shared<AuditionOptions>();
  CLI::App* sub = app.add_subcommand("audition", "Hear one sound of a bank file on the synth, then give the synth its own sounds back");
  sub->add_option("FILE", opt->file, "The bank file")->required();
  sub->add_option("SLOT", opt->slot, "The sound in it: [BANK:]patch:N or [BANK:]perf:N (none for a single dump file)");
  sub->add_option("--note", opt->note, "The test note (default C4, which is 60)");
  sub->add_option("--velocity", opt->velocity, "Its velocity (default 100)")->check(CLI::Range(1, 127));
  sub->add_option("--length", opt->length, "How long it sounds: 1s, 1.5s, 300ms (default 1s)");
  sub->add_flag("--no-note", opt->noNote, "Play no note: the keyboard plays it");
  sub->add_flag("--hold", opt->hold, "Keep the sound on the synth until Enter or Ctrl-C");
  AddLinkOptions(sub, opt->link);
  AddJsonFlag(sub, opt->json);
  sub->footer(
      "A patch goes into the first scratch patch slot, with a one-part performance playing it (full\n"
      "level, no effects) in the scratch performance slot; a performance goes into the scratch\n"
      "performance slot, the RAM patches it plays that the file holds into scratch patch slots.\n"
      "Scratch slots: RAM1 performance 49 and RAM1 patches 34, 33, ... unless ports.cfg (Configure,\n"
      "MIDI Ports, Audition slots) names others. Each is first asked for and kept, in memory and in\n"
      "$XDG_DATA_HOME/bankwright/kept/ (~/.local/share/bankwright/kept/); nothing is written unless\n"
      "every one came back whole. When the audition ends, by itself, by Ctrl-C, SIGTERM or SIGHUP,\n"
      "every kept slot is written back and confirmed; one that is not stays kept for\n"
      "'bankwright restore'. Exit status: 0 done and given back, 1 failure, 2 usage error,\n"
      "130 stopped (given back).");
  // The file name goes into the report before Audition runs, so that a refusal also tells which
  // file it concerns.
  return {sub, [opt, &context] {
            AuditionOptions& o = *opt;
            return RunReported(context, "audition", o.json, AuditionBlank(), [&](Report& report) {
              AddName(report.fields, "file", o.file);
              return Audition(o, context, report);
            });
          },
          AuditionBlank};
}

// Shares its options with the returned function in the same way as AddAudition. --to has no check
// here; Store parses it and words the refusal.
Registered AddStore(CLI::App& app, Context& context) {
  auto opt = std::make_shared<StoreOptions>();
  CLI::App* sub = app.add_subcommand("store", "Write one sound of a bank file into a synth slot, keeping what it replaces");
  sub->add_option("FILE", opt->file, "The bank file")->required();
  sub->add_option("SLOT", opt->slot, "The sound in it: [BANK:]patch:N or [BANK:]perf:N (none for a single dump file)");
  sub->add_option("--to", opt->to, "The synth slot, BANK:KIND:N (default: the sound's own slot)");
  AddLinkOptions(sub, opt->link);
  AddJsonFlag(sub, opt->json);
  sub->footer(
      "What the slot held is asked for first and kept in $XDG_DATA_HOME/bankwright/kept/\n"
      "(~/.local/share/bankwright/kept/); without its answer nothing is written. 'bankwright restore'\n"
      "gives it back. Exit status: 0 stored, 1 failure, 2 usage error, 130 stopped (nothing written).");
  // As with audition, the file is named in the report first, before Store can refuse or throw.
  return {sub, [opt, &context] {
            StoreOptions& o = *opt;
            return RunReported(context, "store", o.json, StoreBlank(), [&](Report& report) {
              AddName(report.fields, "file", o.file);
              return Store(o, context, report);
            });
          },
          StoreBlank};
}

}  // namespace bw::cli
