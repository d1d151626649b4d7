// The MPU-401 port protocol of the internal transmitter: busy wait, command, data bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>

#include "platform/platform.h"

namespace bw::midi {

// Thrown when the status port has shown the interface busy for longer than the bound.
struct MpuNotResponding : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown between two bytes when the transfer's stop check asks for it.
struct TransferStopped : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct MpuPorts {
  platform::PortIo& io;
  platform::Clock& clock;
  uint16_t dataPort;
  uint16_t commandPort;
  uint8_t busyMask;
  int64_t boundMs = 2000;  // how long the interface may stay busy
  std::function<bool()> stop{};  // looked at before each data byte, when set
};

// Reads the status until the busy bit is clear; while it is set, each read of the status is
// followed by a read of the data port, whose pending bytes can hold the interface's output back.
void BusyWait(const MpuPorts& mpu);
// Busy wait, the command to the command port, then the acknowledge read from the data port.
void MpuWriteCommand(const MpuPorts& mpu, uint8_t command);
// For each byte: busy wait, the byte to the data port, then one read of the data port.
// Throws TransferStopped before a byte when mpu.stop says so.
void MpuWriteBytes(const MpuPorts& mpu, std::span<const uint8_t> bytes);

}  // namespace bw::midi
