// What the subcommands that write into the synth share: the ports, the stop signals, and the
// session that keeps every slot before it is written and gives it back afterwards.
#pragma once

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "app/keep_session.h"
#include "app/ports_config.h"
#include "cli/cli.h"
#include "midi/midi_input.h"
#include "midi/mpu_device.h"
#include "midi/synth_slots.h"

namespace bw::cli {

// A synth given to the subcommands instead of MIDI ports (tests: the simulated synth).
struct SynthPorts {
  midi::MidiSink* out = nullptr;
  midi::MidiInput* in = nullptr;
  std::string portName = "simulated synth";
  std::function<void(int ms)> pause;  // how time passes between messages
  std::function<bool()> stop;         // true: as if Ctrl-C had come
  std::function<bool()> held;         // --hold: true once the user ends it
  std::string keptDir;                // empty: app::KeptDirectory()
  std::optional<app::PortChoice> ports;  // in place of ports.cfg
};

struct LinkOptions {
  std::string in;
  std::string out;
  std::string api;
  int channel = 1;
};

// The ports chosen (--in, --out, --api, else ports.cfg's, else the first ones) and opened, the
// input first so that no answer is missed; or the synth of the context.
class SynthConnection {
 public:
  // Throws std::runtime_error with the reason when a port cannot be had.
  SynthConnection(Context& context, const LinkOptions& options);
  ~SynthConnection();
  midi::SynthLink& Link() { return *link_; }
  const std::string& PortName() const { return portName_; }
  // Ctrl-C, SIGTERM or SIGHUP came (or the context's stop says so).
  bool Stopped() const;
  const std::string& KeptDir() const { return keptDir_; }
  const app::AuditionSlots& Slots() const { return slots_; }

 private:
  Context& context_;
  std::unique_ptr<midi::MidiInput> ownIn_;
  std::unique_ptr<midi::MidiSink> ownOut_;
  std::unique_ptr<midi::SynthLink> link_;
  std::unique_ptr<app::SynthLock> lock_;
  std::string portName_;
  std::string keptDir_;
  app::AuditionSlots slots_;
};

// The ports.cfg of the configured default path, or the context's; nothing when there is none.
std::optional<app::PortChoice> StoredPorts(Context& context);

}  // namespace bw::cli
