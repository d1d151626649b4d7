// The MPU-401 model: answers to reset and UART mode, what reaches MIDI out, and the wire pacing.
#include <gtest/gtest.h>

#include "midi/mpu_device.h"

namespace bw {
namespace {

using midi::MpuDevice;
using midi::RecordingSink;

constexpr uint16_t kData = 0x330;
constexpr uint16_t kCommand = 0x331;

// Virtual microseconds: time passes only in sleeps, which are counted.
struct FakeWire : midi::WireClock {
  int64_t NowUs() override {
    ++looks;
    return now;
  }
  void SleepUntilUs(int64_t when) override {
    ++sleeps;
    if (when > now) now = when;
    if (sleeps == lateSleep) now += lateByUs;
  }
  int lateSleep = 0;  // this sleep wakes late by lateByUs
  int64_t lateByUs = 0;
  int64_t now = 0;
  int looks = 0;
  int sleeps = 0;
};

uint8_t Command(MpuDevice& mpu, uint8_t command) {
  mpu.WritePort(kCommand, command);
  return mpu.ReadPort(kData);
}

TEST(MpuDevice, ResetAndUartModeAreAnsweredWithFE) {
  RecordingSink sink;
  MpuDevice mpu(kData, kCommand, sink);
  EXPECT_EQ(mpu.ReadPort(kCommand), 0x80);  // ready, nothing to read
  mpu.WritePort(kCommand, 0xFF);
  EXPECT_EQ(mpu.ReadPort(kCommand), 0x00);  // the answer waits
  EXPECT_EQ(mpu.ReadPort(kData), 0xFE);
  EXPECT_EQ(mpu.ReadPort(kCommand), 0x80);
  EXPECT_EQ(Command(mpu, 0x3F), 0xFE);
  EXPECT_TRUE(mpu.UartMode());
  EXPECT_EQ(mpu.ReadPort(kData), 0xFF);  // nothing more to read
}

TEST(MpuDevice, OnlyUartModePassesDataToMidiOut) {
  RecordingSink sink;
  MpuDevice mpu(kData, kCommand, sink);
  mpu.WritePort(kData, 0x01);
  Command(mpu, 0x3F);
  mpu.WritePort(kData, 0x02);
  mpu.WritePort(kData, 0x03);
  EXPECT_EQ(Command(mpu, 0x3F), 0xFF);  // in UART mode no command but reset is known
  mpu.WritePort(kData, 0x04);
  EXPECT_EQ(Command(mpu, 0xFF), 0xFE);
  EXPECT_FALSE(mpu.UartMode());
  mpu.WritePort(kData, 0x05);
  mpu.WritePort(0x332, 0x06);  // another address is not the interface
  EXPECT_EQ(mpu.ReadPort(0x332), 0xFF);
  EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{0x02, 0x03, 0x04}));
}

TEST(MpuDevice, PacesAtTheWireRateBySleepingInTheStatusRead) {
  RecordingSink sink;
  FakeWire wire;
  MpuDevice mpu(kData, kCommand, sink, &wire);
  Command(mpu, 0x3F);
  constexpr int kBytes = 100;
  for (int i = 0; i < kBytes; ++i) {
    EXPECT_EQ(mpu.ReadPort(kCommand) & MpuDevice::kBusy, 0);  // never shown busy: slept out instead
    mpu.WritePort(kData, static_cast<uint8_t>(i));
    mpu.ReadPort(kData);
  }
  // One byte waits while the one before it is on the wire: byte k is taken when byte k - 1
  // starts, at (k - 2) x 320 us.
  EXPECT_EQ(wire.now, (kBytes - 2) * MpuDevice::kByteUs);
  EXPECT_EQ(wire.sleeps, kBytes - 2);
  EXPECT_LE(wire.looks, 2 * kBytes + 2);
  EXPECT_EQ(sink.bytes.size(), static_cast<size_t>(kBytes));
}

// A loaded machine wakes late now and then; the wire schedule makes the time up.
TEST(MpuDevice, ALateWakeupIsMadeUp) {
  RecordingSink sink;
  FakeWire wire;
  wire.lateSleep = 5;
  wire.lateByUs = 1000;
  MpuDevice mpu(kData, kCommand, sink, &wire);
  Command(mpu, 0x3F);
  for (int i = 0; i < 100; ++i) {
    mpu.ReadPort(kCommand);
    mpu.WritePort(kData, 0x10);
  }
  EXPECT_EQ(wire.now, 98 * MpuDevice::kByteUs);
  EXPECT_EQ(wire.sleeps, 98 - 3);  // three bytes taken at once to catch up
}

TEST(MpuDevice, APauseLetsTheWireDrain) {
  RecordingSink sink;
  FakeWire wire;
  MpuDevice mpu(kData, kCommand, sink, &wire);
  Command(mpu, 0x3F);
  for (int i = 0; i < 3; ++i) {
    mpu.ReadPort(kCommand);
    mpu.WritePort(kData, 0x10);
  }
  const int sleeps = wire.sleeps;
  wire.now += 200000;
  mpu.ReadPort(kCommand);
  EXPECT_EQ(wire.sleeps, sleeps);
}

TEST(MpuDevice, TraceRecordsEveryAccess) {
  RecordingSink sink;
  MpuDevice mpu(kData, kCommand, sink);
  mpu.recordTrace = true;
  Command(mpu, 0xFF);
  using A = midi::PortAccess;
  EXPECT_EQ(mpu.trace, (std::vector<A>{{A::Kind::Write, kCommand, 0xFF}, {A::Kind::Read, kData, 0xFE}}));
}

}  // namespace
}  // namespace bw
