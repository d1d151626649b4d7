// Opening the synth's ports, keeping slots and giving them back.
#include "cli/synth_session.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/config.h"
#include "cli/common.h"
#include "midi/interrupt.h"
#include "midi/ports.h"

namespace bw::cli {

namespace {

// One guard for the whole run: the signals that end an audition (Ctrl-C, SIGTERM, a lost
// terminal's SIGHUP, a reader gone from a pipe) set the stop flag instead of ending the
// program, so every kept slot is given back first.
std::unique_ptr<midi::InterruptGuard>& Guard() {
  static std::unique_ptr<midi::InterruptGuard> guard;
  return guard;
}

}  // namespace

std::optional<app::PortChoice> StoredPorts(Context& context) {
  if (context.synth && context.synth->ports) return context.synth->ports;
  if (context.synth) return std::nullopt;
  try {
    FilesRef files(context);
    AppConfig config;
    try {
      app::ReadConfiguration(*files, app::UserConfigDirectory(), config);
    } catch (const std::exception&) {
      // A configuration short of later items still names its default path.
    }
    if (config.defaultPath.empty()) return std::nullopt;
    return app::ReadPortChoice(*files, config.defaultPath);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

SynthConnection::SynthConnection(Context& context, const LinkOptions& options) : context_(context) {
  const std::optional<app::PortChoice> stored = StoredPorts(context);
  if (stored) {
    std::string error;
    std::optional<app::AuditionSlots> slots = app::ParseAuditionSlots(stored->audition, error);
    if (!slots) throw std::runtime_error("ports.cfg: audition slots: " + error);
    slots_ = *slots;
  }
  midi::MidiSink* out = nullptr;
  midi::MidiInput* in = nullptr;
  if (context.synth) {
    out = context.synth->out;
    in = context.synth->in;
    portName_ = context.synth->portName;
    keptDir_ = context.synth->keptDir;
  } else {
    std::string error;
    const std::string inChoice = !options.in.empty() ? options.in : stored ? stored->input : std::string();
    const std::string outChoice = !options.out.empty() ? options.out : stored ? stored->output : std::string();
    std::optional<midi::MidiPort> inPort = midi::ChooseMidiPort(midi::ListMidiPorts(true, options.api), inChoice, error);
    if (!inPort) throw std::runtime_error("MIDI input: " + error);
    std::optional<midi::MidiPort> outPort = midi::ChooseMidiPort(midi::ListMidiPorts(false, options.api), outChoice, error);
    if (!outPort) throw std::runtime_error("MIDI output: " + error);
    ownIn_ = midi::OpenMidiInput(*inPort);
    ownOut_ = midi::OpenMidiOutput(*outPort);
    out = ownOut_.get();
    in = ownIn_.get();
    portName_ = outPort->name;
  }
  if (keptDir_.empty()) keptDir_ = app::KeptDirectory();
  if (keptDir_.empty()) throw std::runtime_error("no folder for kept sounds: neither XDG_DATA_HOME nor HOME is set");
  std::string lockError;
  lock_ = app::SynthLock::Take(keptDir_, lockError);
  if (!lock_) throw std::runtime_error(lockError);
  link_ = std::make_unique<midi::SynthLink>(midi::SynthLink{*out, *in, options.channel});
  if (context.synth) {
    link_->pause = context.synth->pause;
  } else {
    // A plain sleep: the pauses of giving slots back after Ctrl-C must still be kept.
    link_->pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  }
  if (!Guard()) Guard() = std::make_unique<midi::InterruptGuard>(std::initializer_list<int>{SIGINT, SIGTERM, SIGHUP, SIGPIPE});
}

SynthConnection::~SynthConnection() {
  link_.reset();
  lock_.reset();
  ownOut_.reset();
  ownIn_.reset();
  Guard().reset();
}

bool SynthConnection::Stopped() const {
  if (context_.synth && context_.synth->stop && context_.synth->stop()) return true;
  return midi::InterruptGuard::Interrupted();
}

}  // namespace bw::cli
