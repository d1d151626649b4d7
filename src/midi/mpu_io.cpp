// Busy wait, commands and data bytes on the MPU-401 ports.
#include "midi/mpu_io.h"

#include <string>

namespace bw::midi {

void BusyWait(const MpuPorts& mpu) {
  uint8_t status = mpu.io.ReadPort(mpu.commandPort);
  if ((status & mpu.busyMask) != mpu.busyMask) return;
  // The clock is looked at only once the interface has shown itself busy.
  const int64_t start = mpu.clock.NowMs();
  do {
    mpu.io.ReadPort(mpu.dataPort);
    if (mpu.clock.NowMs() - start >= mpu.boundMs)
      throw MpuNotResponding("MPU-401 at port " + std::to_string(mpu.commandPort) + " busy for " +
                             std::to_string(mpu.boundMs) + " ms");
    status = mpu.io.ReadPort(mpu.commandPort);
  } while ((status & mpu.busyMask) == mpu.busyMask);
}

void MpuWriteCommand(const MpuPorts& mpu, uint8_t command) {
  BusyWait(mpu);
  mpu.io.WritePort(mpu.commandPort, command);
  mpu.io.ReadPort(mpu.dataPort);
}

void MpuWriteBytes(const MpuPorts& mpu, std::span<const uint8_t> bytes) {
  for (uint8_t byte : bytes) {
    if (mpu.stop && mpu.stop()) throw TransferStopped("transfer stopped");
    BusyWait(mpu);
    mpu.io.WritePort(mpu.dataPort, byte);
    mpu.io.ReadPort(mpu.dataPort);
  }
}

}  // namespace bw::midi
