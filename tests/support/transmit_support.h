// Helpers of the sending tests: an MPU-401 model in a simulated program, traces and odd interfaces.
#pragma once

#include <memory>
#include <vector>

#include "support/sim_app.h"
#include "midi/mpu_device.h"

namespace bw::test {

constexpr uint16_t kData = 816;
constexpr uint16_t kCommand = 817;

using midi::PortAccess;
using Trace = std::vector<PortAccess>;

inline PortAccess Read(uint16_t port, uint8_t value) { return {PortAccess::Kind::Read, port, value}; }
inline PortAccess Write(uint16_t port, uint8_t value) { return {PortAccess::Kind::Write, port, value}; }

// True when the shown page equals page 1, as after a command's final restore.
inline bool ShowsPage1(const platform::TextScreen& s) {
  for (int row = 1; row <= platform::TextScreen::kRows; ++row)
    for (int column = 1; column <= platform::TextScreen::kColumns; ++column)
      if (!(s.At(row, column) == s.SavedAt(row, column))) return false;
  return true;
}

// Installs ports in a simulated program: the App holds a reference, so it is built again.
inline void InstallPorts(SimApp& sim, std::unique_ptr<platform::PortIo> ports) {
  const std::string userConfigDir = sim.app->userConfigDir;
  sim.app.reset();
  sim.ports = std::move(ports);
  sim.app = std::make_unique<App>(Platform{sim.screen, sim.input, *sim.disk, sim.files, sim.launcher, *sim.ports, sim.clock});
  sim.app->userConfigDir = userConfigDir;
}

// The model with a recorder on its MIDI out, tracing every access.
struct ModelInSim {
  midi::RecordingSink sink;
  midi::MpuDevice* device = nullptr;

  explicit ModelInSim(SimApp& sim) {
    auto model = std::make_unique<midi::MpuDevice>(kData, kCommand, sink);
    model->recordTrace = true;
    device = model.get();
    InstallPorts(sim, std::move(model));
  }
  const Trace& trace() const { return device->trace; }
};

// What the transmitter does at the ports for a command and for each data byte, when the
// interface is ready at once.
inline void ExpectCommand(Trace& t, uint8_t command) {
  t.push_back(Read(kCommand, midi::MpuDevice::kNothingToRead));
  t.push_back(Write(kCommand, command));
  t.push_back(Read(kData, midi::MpuDevice::kAcknowledge));
}

inline void ExpectBytes(Trace& t, const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) {
    t.push_back(Read(kCommand, midi::MpuDevice::kNothingToRead));
    t.push_back(Write(kData, b));
    t.push_back(Read(kData, 0xFF));
  }
}

inline Trace ExpectedTransfer(const std::vector<uint8_t>& bytes) {
  Trace t;
  ExpectCommand(t, 0xFF);
  ExpectCommand(t, 0x3F);
  ExpectBytes(t, bytes);
  ExpectCommand(t, 0xFF);
  return t;
}

// An interface whose status shows busy for the next `busyReads` status reads, then defers to
// the model; every access is traced.
class BusyFirst : public platform::PortIo {
 public:
  BusyFirst(midi::MpuDevice& model, int busyReads) : model_(model), busyReads_(busyReads) {}
  uint8_t ReadPort(uint16_t port) override {
    if (port == kCommand && busyReads_ > 0) {
      --busyReads_;
      trace.push_back(Read(port, 0xC0));
      return 0xC0;
    }
    const uint8_t v = model_.ReadPort(port);
    trace.push_back(Read(port, v));
    return v;
  }
  void WritePort(uint16_t port, uint8_t value) override {
    trace.push_back(Write(port, value));
    model_.WritePort(port, value);
  }
  Trace trace;

 private:
  midi::MpuDevice& model_;
  int busyReads_;
};

// No card at the address: every read gives 0xFF, so the status always shows busy.
class AbsentInterface : public platform::PortIo {
 public:
  uint8_t ReadPort(uint16_t) override {
    ++reads;
    return 0xFF;
  }
  void WritePort(uint16_t, uint8_t) override { ++writes; }
  long reads = 0;
  long writes = 0;
};

}  // namespace bw::test
