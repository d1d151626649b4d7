// Hearing and storing the highlighted sound of the Contents screen on the synth: every slot
// written is kept first, and an audition gives them all back when it ends, however it ends.
#include "screens/audition.h"

#include <algorithm>
#include <csignal>

#include "app/audition_plan.h"
#include "app/keep_session.h"
#include "app/kept_sounds.h"
#include "banks/library.h"
#include "banks/sysex.h"
#include "midi/interrupt.h"
#include "platform/text.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {


// Writes sounds into the synth's slots over MIDI, keeping the old contents of a slot before it is
// overwritten. Connect gathers the slots, lock, ports and link; a plan then lists the dumps to
// write, and a KeepSession on that link keeps, writes and gives back. AuditionSound does this in
// one blocking call, while LiveAudition holds the same parts open so that Resend can send an
// edited sound until End. StoreSound and KeepBeforeSend use the same connection and session, but
// leave the new contents in place when they succeed.
constexpr int kStatusRow = 25;
constexpr int kNoteMs = 1000;
constexpr int kNote = 60;  // C4
constexpr int kVelocity = 100;
// Counted from 1; the status bytes below carry it from 0, so channel 1 gives 0x90 for note on.
constexpr int kChannel = 1;

// The MIDI output chosen on the MIDI Ports screen as a sink: each message handed on whole as it
// completes, since the program's output takes one message at a time.
class MessageSink : public midi::MidiSink {
 public:
  explicit MessageSink(App& app) : app_(app) {}
  void Send(uint8_t byte) override {
    // Real-time bytes may arrive in the middle of another message; dropping them keeps that
    // message whole.
    if (byte >= 0xF8) return;
    // A new status byte abandons an unfinished message. 0xF7 is excepted because it closes the
    // system exclusive message being gathered.
    if (byte >= 0x80 && byte != 0xF7) pending_.clear();
    pending_.push_back(byte);
    const uint8_t status = pending_.front();
    // System exclusive runs until 0xF7; program change and channel pressure take two bytes, the
    // rest three. C0 05 is handed on at its second byte, 90 3C 64 at its third. Each message must
    // bring its own status byte, since nothing is remembered from the one before.
    const bool done = status == 0xF0 ? byte == 0xF7
                                     : pending_.size() == ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2u : 3u);
    if (!done) return;
    app_.sendMidi(pending_);
    pending_.clear();
  }

 private:
  App& app_;
  std::vector<uint8_t> pending_;
};

void Status(App& app, const std::string& text) {
  std::string line = " " + text;
  // Padding to the full 80 columns wipes what a longer earlier status left behind; a longer text
  // is cut.
  line.resize(80, ' ');
  ui::WriteAt(app.screen, kStatusRow, 1, ui::palette::kHelpLine, line);
}

// The ports and slots an audition needs; nothing when one is missing, the reason shown.
struct Connection {
  std::unique_ptr<midi::MidiInput> in;
  std::unique_ptr<midi::MidiSink> out;
  // Built on *out and *in, so it is declared after them and destroyed before them. All three live
  // on the heap, so moving a Connection leaves the link's references valid.
  std::unique_ptr<midi::SynthLink> link;
  std::unique_ptr<app::SynthLock> lock;
  app::AuditionSlots slots;
};

// Each early return destroys the partly filled Connection, which also lets go of a lock already
// taken. The reason has been shown by then, so callers just return.
std::optional<Connection> Connect(App& app) {
  Connection c;
  std::string error;
  std::optional<app::AuditionSlots> slots = app::ParseAuditionSlots(app.state.ports.audition, error);
  if (!slots) {
    ShowLines(app, {"The audition slots in ports.cfg: " + error});
    return std::nullopt;
  }
  c.slots = *slots;
  // The sink calls sendMidi without testing it, so an empty function has to be turned away here.
  if (app.state.ports.input.empty() || !app.openMidiInput || !app.sendMidi) {
    ShowLines(app, {"No MIDI input is chosen: the synth's answers are needed to keep its sounds before anything "
                    "is written. Choose the ports in Configure, MIDI Ports."});
    return std::nullopt;
  }
  // Taken before the input is opened and held as long as the Connection lives, so it covers the
  // keeping, the writing and the giving back.
  c.lock = app::SynthLock::Take(app::KeptDirectory(), error);
  if (!c.lock) {
    ShowLines(app, {"Nothing is written into the synth: " + error});
    return std::nullopt;
  }
  try {
    c.in = app.openMidiInput(app.state.ports.input);
  } catch (const std::exception& e) {
    ShowLines(app, {std::string("The MIDI input cannot be opened: ") + e.what()});
    return std::nullopt;
  }
  c.out = ChosenOutputSink(app);
  c.link = std::make_unique<midi::SynthLink>(midi::SynthLink{*c.out, *c.in, kChannel});
  // The link waits on the platform's clock. The lambda holds a reference, so app must outlive the
  // link.
  c.link->pause = [&app](int ms) { app.platform.clock.Pause(ms); };
  return c;
}

std::string PortName(App& app) { return app.state.ports.output.empty() ? "the first MIDI output" : app.state.ports.output; }

// Gives every kept slot back; the failures shown with the way back.
void GiveBack(App& app, app::KeepSession& session) {
  Status(app, "Giving the synth its sounds back...");
  std::vector<std::string> failures;
  try {
    // A standard exception becomes one more line to show instead of leaving this function, so a
    // caller that is handling another exception can still rethrow the original.
    failures = session.GiveBack();
  } catch (const std::exception& e) {
    failures.push_back(std::string("The MIDI output failed (") + e.what() + "); what was not given back stays kept in " +
                       app::KeptDirectory() + "/: run 'bankwright restore' when the synth answers again");
  }
  if (!failures.empty()) ShowLines(app, failures);
}

// Keeps, writes, selects and plays; false when it stopped before the sound was there (the
// reason shown). Everything kept is given back by the caller.
bool Play(App& app, Connection& c, app::KeepSession& session, const app::AuditionPlan& plan, const std::string& status) {
  std::string error;
  // Every slot is kept before the first one is written: if the third of three cannot be kept, the
  // synth has not been changed yet.
  for (const app::AuditionWrite& w : plan.writes) {
    Status(app, "Keeping " + w.slot.Words() + "...");
    if (!session.Keep(w.slot, error)) {
      ShowLines(app, {error});
      return false;
    }
  }
  // A failure here can come after earlier slots were written; returning false leaves it to the
  // caller to give them back.
  for (const app::AuditionWrite& w : plan.writes) {
    Status(app, "Writing " + w.slot.Words() + "...");
    if (!session.Write(w.dump, w.slot.Words(), error)) {
      ShowLines(app, {error});
      return false;
    }
  }
  if (!plan.notes.empty()) ShowLines(app, plan.notes);
  Status(app, status);
  c.link->SendMessage(app::SelectPerformance(plan.performance, kChannel));
  c.link->Pause(300);  // the synth needs a moment after a program change
  const uint8_t ch = kChannel - 1;
  // With channel 1 this sends 90 3C 64, and the note off below sends 80 3C 00. The pauses block,
  // so no key is read for 1.3 seconds.
  c.link->SendMessage(std::vector<uint8_t>{static_cast<uint8_t>(0x90 | ch), kNote, kVelocity});
  c.link->Pause(kNoteMs);
  c.link->SendMessage(std::vector<uint8_t>{static_cast<uint8_t>(0x80 | ch), kNote, 0});
  return true;
}

}  // namespace

void AuditionSound(App& app, LibraryDocument& doc, const SoundChoice& sound) {
  const banks::HeldBank& bank = *sound.bank;
  const std::string text = banks::SlotText(bank.kind, bank.bank, sound.number);
  const std::string name = banks::SoundName(bank.Data(), bank.kind, sound.number);
  std::string error;
  // The plan needs the slots that Connect parsed, so the connection comes first. Up to the session
  // below nothing has been written, and a plain return is enough.
  std::optional<Connection> c = Connect(app);
  if (!c) return;
  const std::optional<app::AuditionPlan> plan =
      app::PlanAudition(doc.library, bank, bank.kind, sound.number, c->slots, kChannel, error);
  if (!plan) {
    ShowLines(app, {error});
    return;
  }
  // SIGTERM and SIGHUP wait until the synth has its sounds back; then they end the program.
  auto guard = std::make_unique<midi::InterruptGuard>(std::initializer_list<int>{SIGTERM, SIGHUP});
  // Works on c's link, so it must be declared after c and go before it.
  app::KeepSession session(*c->link, app::KeptDirectory(), PortName(app));
  try {
    // When Play returns false its reason is already shown; the wait is skipped and control falls
    // to the GiveBack at the end, which undoes a partial write.
    if (Play(app, *c, session, *plan, "Auditioning " + text + " " + name + " - ESC ends")) {
      // The wait ends by itself every 100 ms: a signal may reach another thread (a MIDI
      // library's) and must end the audition all the same.
      while (!midi::InterruptGuard::Interrupted()) {
        ui::Tick t;
        t.key = app.input.PollKey();
        t.mouse = app.input.ReadMouse();
        if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
        if (t.Cancelled()) break;
        app.input.WaitFor({-1, platform::NowMs() + 100});
      }
    }
  } catch (const std::runtime_error& e) {
    // The MIDI output broke down: whatever can be given back is, and the user is told.
    GiveBack(app, session);
    ShowLines(app, {std::string("The MIDI output failed: ") + e.what()});
    return;
  } catch (...) {
    // Ctrl-C, a lost terminal or any other end: the synth gets its sounds back first.
    GiveBack(app, session);
    throw;
  }
  GiveBack(app, session);
  // The flag is read while the guard still exists, and the signal is raised only once the guard is
  // gone, so that it can end the program. SIGTERM is raised for a SIGHUP as well.
  const bool signalled = midi::InterruptGuard::Interrupted();
  guard.reset();
  if (signalled) std::raise(SIGTERM);
}

struct LiveAudition::State {
  // References, not copies: app and doc must outlive the audition, and Resend sees the edits made
  // to doc in the meantime.
  App& app;
  LibraryDocument& doc;
  SoundChoice sound;
  Connection connection;
  std::unique_ptr<midi::InterruptGuard> guard;
  // Declared after connection, whose link it uses, so that it is destroyed first.
  std::unique_ptr<app::KeepSession> session;
  bool ended = false;
};

LiveAudition::LiveAudition(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<LiveAudition> LiveAudition::Start(App& app, LibraryDocument& doc, const SoundChoice& sound) {
  const banks::HeldBank& bank = *sound.bank;
  std::string error;
  std::optional<Connection> c = Connect(app);
  if (!c) return nullptr;
  const std::optional<app::AuditionPlan> plan =
      app::PlanAudition(doc.library, bank, bank.kind, sound.number, c->slots, kChannel, error);
  if (!plan) {
    ShowLines(app, {error});
    return nullptr;
  }
  // Guard and session start out null and are filled in below, the session from the link of the
  // connection that State now owns.
  auto state = std::unique_ptr<State>(new State{app, doc, sound, std::move(*c), nullptr, nullptr});
  // SIGTERM and SIGHUP wait until the synth has its sounds back; then they end the program.
  state->guard = std::make_unique<midi::InterruptGuard>(std::initializer_list<int>{SIGTERM, SIGHUP});
  state->session = std::make_unique<app::KeepSession>(*state->connection.link, app::KeptDirectory(), PortName(app));
  // Made before anything is written: from here on, End or the destructor gives the sounds back
  // whichever way Play finishes.
  std::unique_ptr<LiveAudition> live(new LiveAudition(std::move(state)));
  live->status_ = "Auditioning " + banks::SlotText(bank.kind, bank.bank, sound.number) + " " +
                  banks::SoundName(bank.Data(), bank.kind, sound.number) + " - changes are heard, ESC ends";
  bool played = false;
  try {
    // A std::runtime_error is shown and handled like a false result, through End. Another
    // exception leaves Start, and the destructor of live gives the sounds back.
    played = Play(app, live->state_->connection, *live->state_->session, *plan, live->status_);
  } catch (const std::runtime_error& e) {
    ShowLines(app, {std::string("The MIDI output failed: ") + e.what()});
  }
  if (!played) {
    live->End();
    return nullptr;
  }
  return live;
}

// Plans afresh from the edited library, since an edit can change which slots are needed, then
// keeps, writes and plays as Play does. False means the reason was shown; the audition is still
// open, and the caller has to call End.
bool LiveAudition::Resend() {
  State& st = *state_;
  const banks::HeldBank& bank = *st.sound.bank;
  std::string error;
  const std::optional<app::AuditionPlan> plan =
      app::PlanAudition(st.doc.library, bank, bank.kind, st.sound.number, st.connection.slots, kChannel, error);
  if (!plan) {
    ShowLines(st.app, {error});
    return false;
  }
  try {
    for (const app::AuditionWrite& w : plan->writes) {
      const auto& kept = st.session->Kept();
      // A slot already held now contains audition data; keeping it again would put that in place
      // of the synth's own sound. Only slots new to this plan are kept.
      if (std::any_of(kept.begin(), kept.end(), [&](const app::KeepSession::Held& h) { return h.slot == w.slot; })) continue;
      Status(st.app, "Keeping " + w.slot.Words() + "...");
      if (!st.session->Keep(w.slot, error)) {
        ShowLines(st.app, {error});
        return false;
      }
    }
    for (const app::AuditionWrite& w : plan->writes) {
      Status(st.app, "Sending " + w.slot.Words() + "...");
      if (!st.session->Write(w.dump, w.slot.Words(), error)) {
        ShowLines(st.app, {error});
        return false;
      }
    }
    // Puts back the line set by Start, which the progress messages have overwritten.
    Status(st.app, status_);
    midi::SynthLink& link = *st.connection.link;
    link.SendMessage(app::SelectPerformance(plan->performance, kChannel));
    link.Pause(300);
    const uint8_t ch = kChannel - 1;
    link.SendMessage(std::vector<uint8_t>{static_cast<uint8_t>(0x90 | ch), kNote, kVelocity});
    link.Pause(kNoteMs);
    link.SendMessage(std::vector<uint8_t>{static_cast<uint8_t>(0x80 | ch), kNote, 0});
  } catch (const std::runtime_error& e) {
    ShowLines(st.app, {std::string("The MIDI output failed: ") + e.what()});
    return false;
  }
  return true;
}

void LiveAudition::End() {
  State& st = *state_;
  if (st.ended) return;
  // Set before giving back, so a second End does nothing and the destructor does not try again if
  // an exception leaves GiveBack.
  st.ended = true;
  GiveBack(st.app, *st.session);
  // Same order as in AuditionSound: read the flag, drop the guard, then raise.
  const bool signalled = midi::InterruptGuard::Interrupted();
  st.guard.reset();
  if (signalled) std::raise(SIGTERM);
}

bool LiveAudition::Signalled() { return midi::InterruptGuard::Interrupted(); }

LiveAudition::~LiveAudition() {
  // Ended by an exception (Ctrl-C, a lost terminal): the synth gets its sounds back, nothing shown.
  if (state_->ended) return;
  // An exception leaving a destructor would terminate the program, so a failure to give back is
  // swallowed here.
  try {
    state_->session->GiveBack();
  } catch (...) {
  }
}

std::unique_ptr<midi::MidiSink> ChosenOutputSink(App& app) { return std::make_unique<MessageSink>(app); }

// True means the send may go ahead, whether or not something was kept; false means it must not,
// and the reason has been shown.
bool KeepBeforeSend(App& app, const std::string& path) {
  // Without both ports nothing can be received, so the send goes ahead unkept instead of being
  // refused as Connect would do.
  if (app.state.ports.input.empty() || !app.openMidiInput || !app.sendMidi) return true;
  const std::string folder = app::KeptDirectory();
  // An unset optional means not asked yet. Either answer is stored, so a refusal is remembered too
  // and later sends pass straight through.
  if (!app.state.keepBeforeSend) {
    app.state.keepBeforeSend =
        ConfirmLines(app, "Keep what the synth holds before sending?",
                     {"A MIDI input is chosen, so each send can first receive the banks it replaces and keep them in " +
                          folder + "/ ('bankwright restore' gives them back).",
                      "OK: keep first (asked once). Abort: send without keeping."});
  }
  if (!*app.state.keepBeforeSend) return true;
  std::optional<Connection> c = Connect(app);
  // The user asked for keeping first, so a failed connection stops the send.
  if (!c) return false;
  platform::Bytes file;
  try {
    file = app.platform.files.ReadAll(path);
  } catch (const std::exception& e) {
    ShowLines(app, {std::string(e.what()) + "; nothing was sent"});
    return false;
  }
  // The walk starts where the selected format places its system exclusive data, so path must be a
  // file of that format.
  const banks::SysexWalk walk = banks::WalkSysex(file, banks::SysexStart(app.state.selectedFormat));
  app::KeepSession session(*c->link, folder, PortName(app));
  std::string error;
  Status(app, "Keeping what the synth holds...");
  try {
    if (!app::KeepWhatIsReplaced(session, *c->link, walk, error)) {
      ShowLines(app, {error});
      return false;
    }
  } catch (const std::runtime_error& e) {
    ShowLines(app, {std::string("The MIDI output failed: ") + e.what() + "; nothing was sent"});
    return false;
  }
  return true;
}

// Writes one patch or performance into the slot with the same bank and number it has in the
// library. What cannot be written is refused before the user is asked or a port is opened.
void StoreSound(App& app, LibraryDocument& doc, const SoundChoice& sound) {
  (void)doc;
  const banks::HeldBank& bank = *sound.bank;
  if (bank.kind == banks::SoundKind::WaveSequence) {
    ShowLines(app, {"A wave sequence cannot be stored on its own: the synth has no single wave sequence dump, and "
                    "sending one would mean rewriting a whole wave sequence bank"});
    return;
  }
  if (bank.bank == 2) {
    ShowLines(app, {"The ROM bank cannot be written"});
    return;
  }
  const midi::SynthSlot target{bank.kind, bank.bank, sound.number};
  const std::string name = banks::SoundName(bank.Data(), bank.kind, sound.number);
  const std::string folder = app::KeptDirectory();
  if (!ConfirmLines(app, "Store " + target.Text() + " \"" + name + "\" into the synth?",
                    {"It replaces the synth's " + target.Words() + ".", "The old sound is kept first, in " + folder + "/",
                     "('bankwright restore' gives it back)."}))
    return;
  std::optional<Connection> c = Connect(app);
  if (!c) return;
  try {
    app::KeepSession session(*c->link, folder, PortName(app));
    std::string error;
    Status(app, "Keeping " + target.Words() + "...");
    if (!session.Keep(target, error)) {
      ShowLines(app, {error});
      return;
    }
    // Wave sequences were turned away above, so whatever is not a patch here is a performance.
    const size_t length = bank.kind == banks::SoundKind::Patch ? banks::kPatchRecordLength : banks::kPerformanceRecordLength;
    const std::vector<uint8_t> dump =
        banks::BuildSingle(bank.kind, bank.Data().subspan(banks::RecordOffset(bank.kind, sound.number), length), kChannel,
                           target.bank, static_cast<uint8_t>(target.number));
    Status(app, "Writing " + target.Words() + "...");
    // If the write fails, the kept sound is sent back at once, and its own failures are listed
    // below the first error.
    if (!session.Write(dump, target.Words(), error)) {
      std::vector<std::string> lines = {error};
      for (const std::string& f : session.GiveBack()) lines.push_back(f);
      ShowLines(app, lines);
      return;
    }
    // The session is not given back on success: the new sound stays. Only one slot was kept, so
    // the front entry is the old sound's file.
    ShowLines(app, {"Stored " + target.Text() + " \"" + name + "\" in the synth.",
                    "The old " + target.Words() + " is kept in " + session.Kept().front().path});
  } catch (const std::runtime_error& e) {
    ShowLines(app, {std::string("The MIDI output failed: ") + e.what()});
  }
}

}  // namespace bw::screens
