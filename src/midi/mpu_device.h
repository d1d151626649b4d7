// A model of an MPU-401 interface in UART mode: status and data ports, reset, UART mode, MIDI out.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <vector>

#include "midi/wire_timer.h"
#include "platform/platform.h"

namespace bw::midi {

// Where the bytes an interface puts on its MIDI cable go.
class MidiSink {
 public:
  virtual ~MidiSink() = default;
  virtual void Send(uint8_t byte) = 0;
  // Hands on whatever the sink still holds back.
  virtual void Flush() {}
};

// Keeps every byte, for tests.
class RecordingSink : public MidiSink {
 public:
  void Send(uint8_t byte) override { bytes.push_back(byte); }
  std::vector<uint8_t> bytes;
};

// Time for the wire model, in microseconds. The real one sleeps; a test one just moves on.
class WireClock {
 public:
  virtual ~WireClock() = default;
  virtual int64_t NowUs() = 0;
  virtual void SleepUntilUs(int64_t when) = 0;
};

// Steady clock and absolute sleeps, so waking late never adds up over a transfer.
class RealWireClock : public WireClock {
 public:
  int64_t NowUs() override;
  void SleepUntilUs(int64_t when) override;
};

// One access to a port, as a trace records it.
struct PortAccess {
  enum class Kind { Read, Write };
  Kind kind;
  uint16_t port;
  uint8_t value;
  bool operator==(const PortAccess&) const = default;
};

// Status bit 0x40 is set while the interface cannot take a byte, bit 0x80 is clear while it
// holds a byte to be read. Reset (0xFF) and UART mode (0x3F) are answered with 0xFE on the data
// port. In UART mode every byte written to the data port goes to the sink.
//
// With a wire clock the interface paces its output at the MIDI rate: it holds one byte while
// the previous one is on the wire, as the real interface does, and a status read that would
// show it busy sleeps until it is ready instead, so a sender never spins.
class MpuDevice : public platform::PortIo {
 public:
  static constexpr uint8_t kBusy = 0x40;
  static constexpr uint8_t kNothingToRead = 0x80;
  static constexpr uint8_t kAcknowledge = 0xFE;
  static constexpr uint8_t kReset = 0xFF;
  static constexpr uint8_t kUartMode = 0x3F;
  static constexpr int64_t kByteUs = 320;  // 10 bits at 31250 baud
  static constexpr int64_t kCatchUpUs = WireTimer::kCatchUpUs;

  MpuDevice(uint16_t dataPort, uint16_t commandPort, MidiSink& sink, WireClock* wire = nullptr);

  uint8_t ReadPort(uint16_t port) override;
  void WritePort(uint16_t port, uint8_t value) override;

  bool UartMode() const { return uart_; }
  // Every access to the two ports, in order, when asked for.
  bool recordTrace = false;
  std::vector<PortAccess> trace;

 private:
  uint8_t Status();
  void Command(uint8_t command);
  void Data(uint8_t value);

  uint16_t dataPort_;
  uint16_t commandPort_;
  MidiSink& sink_;
  WireClock* wire_;
  bool uart_ = false;
  std::deque<uint8_t> incoming_;
  WireTimer timer_;
  int64_t lastStartUs_ = std::numeric_limits<int64_t>::min() / 2;  // when the byte last accepted starts on the wire
};

}  // namespace bw::midi
