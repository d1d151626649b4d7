// The MPU-401 model: ports, commands, UART data and the wire pacing.
#include "midi/mpu_device.h"

#include <time.h>

#include <cerrno>

namespace bw::midi {

int64_t RealWireClock::NowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void RealWireClock::SleepUntilUs(int64_t when) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(when / 1000000);
  ts.tv_nsec = static_cast<long>(when % 1000000) * 1000;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

MpuDevice::MpuDevice(uint16_t dataPort, uint16_t commandPort, MidiSink& sink, WireClock* wire)
    : dataPort_(dataPort), commandPort_(commandPort), sink_(sink), wire_(wire) {}

uint8_t MpuDevice::ReadPort(uint16_t port) {
  uint8_t value = 0xFF;  // what an unanswered read gives on the bus
  if (port == commandPort_) {
    value = Status();
  } else if (port == dataPort_ && !incoming_.empty()) {
    value = incoming_.front();
    incoming_.pop_front();
  }
  if (recordTrace) trace.push_back({PortAccess::Kind::Read, port, value});
  return value;
}

void MpuDevice::WritePort(uint16_t port, uint8_t value) {
  if (recordTrace) trace.push_back({PortAccess::Kind::Write, port, value});
  if (port == commandPort_) Command(value);
  if (port == dataPort_) Data(value);
}

uint8_t MpuDevice::Status() {
  // Busy while the last byte taken still waits for the wire; the wait is slept out here.
  if (wire_ != nullptr) {
    const int64_t now = wire_->NowUs();
    if (now < lastStartUs_) wire_->SleepUntilUs(lastStartUs_);
  }
  return incoming_.empty() ? kNothingToRead : 0;
}

void MpuDevice::Command(uint8_t command) {
  if (command == kReset) {
    sink_.Flush();
    uart_ = false;
    incoming_.clear();
    incoming_.push_back(kAcknowledge);
    return;
  }
  // In UART mode the interface knows no command but reset.
  if (uart_) return;
  if (command == kUartMode) uart_ = true;
  incoming_.push_back(kAcknowledge);
}

void MpuDevice::Data(uint8_t value) {
  if (!uart_) return;
  if (wire_ != nullptr) {
    // A byte that comes soon after the wire fell idle is taken as if it had come in time: the
    // sleeps of a busy machine wake late now and then, and that time is made up instead of
    // stretching the transfer. A longer gap is the sender's own pause.
    lastStartUs_ = timer_.Take(wire_->NowUs(), 1);
  }
  sink_.Send(value);
}

}  // namespace bw::midi
