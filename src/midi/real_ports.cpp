// The real program's ports: the MPU-401 model on a MIDI output, or a real card's ports.
#include "midi/real_ports.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <functional>
#include <set>

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#include <sys/io.h>
#define BANKWRIGHT_HAVE_IOPERM 1
#endif

#include "midi/midi_out.h"
#include "midi/mpu_device.h"

namespace bw::midi {

namespace {

// A transfer takes seconds, and the transmitter pauses only between blocks, if at all: a pause
// of no time now and then, from inside the port reads, lets the screen show the progress drawn
// meanwhile.
class ProgressShower {
 public:
  explicit ProgressShower(platform::Clock& clock) : clock_(clock) {}
  void Now() {
    const int64_t now = clock_.NowMs();
    if (now - lastShownMs_ < kEveryMs) return;
    lastShownMs_ = now;
    clock_.Pause(0);
  }

 private:
  static constexpr int64_t kEveryMs = 100;
  platform::Clock& clock_;
  int64_t lastShownMs_ = 0;
};

// A real card. Access to each port is asked for the first time it is used.
class DirectPorts : public platform::PortIo {
 public:
  explicit DirectPorts(platform::Clock& clock) : progress_(clock) {}
  uint8_t ReadPort(uint16_t port) override {
    progress_.Now();
    Permit(port);
#ifdef BANKWRIGHT_HAVE_IOPERM
    return inb(port);
#else
    return 0xFF;
#endif
  }
  void WritePort(uint16_t port, uint8_t value) override {
    Permit(port);
#ifdef BANKWRIGHT_HAVE_IOPERM
    outb(value, port);
#else
    (void)value;
#endif
  }

 private:
  void Permit(uint16_t port) {
#ifdef BANKWRIGHT_HAVE_IOPERM
    if (permitted_.count(port) != 0) return;
    if (ioperm(port, 1, 1) != 0)
      throw MidiUnavailable("No access to I/O port " + std::to_string(port) + ": " + std::strerror(errno));
    permitted_.insert(port);
#else
    (void)port;
    throw MidiUnavailable("Direct port access needs Linux on x86");
#endif
  }
  ProgressShower progress_;
  std::set<uint16_t> permitted_;
};

// The model on a MIDI output, opened at the first port access and opened again after a
// failure. An MPU-401 card decodes only the lowest address line, so the model answers at
// every address: even ones are its data port, odd ones its status and command port.
class ModelPorts : public platform::PortIo {
 public:
  ModelPorts(const PortOptions& options, platform::Clock& clock) : options_(options), progress_(clock) {}

  uint8_t ReadPort(uint16_t port) override {
    if (options_.pacing && Role(port) == kCommand) progress_.Now();
    return Guarded([&](MpuDevice& device) { return device.ReadPort(Role(port)); });
  }
  void WritePort(uint16_t port, uint8_t value) override {
    Guarded([&](MpuDevice& device) {
      device.WritePort(Role(port), value);
      return uint8_t{0};
    });
  }

 private:
  static constexpr uint16_t kData = 0x330;
  static constexpr uint16_t kCommand = 0x331;
  static uint16_t Role(uint16_t port) { return (port & 1) != 0 ? kCommand : kData; }

  uint8_t Guarded(const std::function<uint8_t(MpuDevice&)>& access) {
    if (!device_) {
      const std::string chosen = options_.midiOut.empty() && options_.chosenOutput ? options_.chosenOutput() : "";
      output_ = MidiOutput::Open(options_.midiOut.empty() ? chosen : options_.midiOut, "bankwright");
      device_ = std::make_unique<MpuDevice>(kData, kCommand, *output_, options_.pacing ? &wire_ : nullptr);
    }
    try {
      return access(*device_);
    } catch (const MidiUnavailable&) {
      device_.reset();
      output_.reset();
      throw;
    }
  }

  PortOptions options_;
  ProgressShower progress_;
  RealWireClock wire_;
  std::unique_ptr<MidiOutput> output_;
  std::unique_ptr<MpuDevice> device_;
};

bool Is(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set != nullptr && strcasecmp(set, value) == 0;
}

}  // namespace

PortOptions PortOptionsFromEnvironment() {
  PortOptions options;
  if (const char* out = std::getenv("BANKWRIGHT_MIDI_OUT")) options.midiOut = out;
  options.direct = Is("BANKWRIGHT_MPU", "direct");
  options.pacing = !Is("BANKWRIGHT_PACING", "off");
  return options;
}

std::unique_ptr<platform::PortIo> MakeRealPorts(const PortOptions& options, platform::Clock& clock) {
  if (options.direct) return std::make_unique<DirectPorts>(clock);
  return std::make_unique<ModelPorts>(options, clock);
}

}  // namespace bw::midi
