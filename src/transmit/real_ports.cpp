// Placeholder until the device model and MIDI output are built.
#include "transmit/real_ports.h"

namespace bw::transmit {

namespace {

class Unavailable : public platform::PortIo {
 public:
  uint8_t ReadPort(uint16_t) override { throw MidiUnavailable("no MIDI output"); }
  void WritePort(uint16_t, uint8_t) override { throw MidiUnavailable("no MIDI output"); }
};

}  // namespace

PortOptions PortOptionsFromEnvironment() { return {}; }
std::unique_ptr<platform::PortIo> MakeRealPorts(const PortOptions&, platform::Clock&) {
  return std::make_unique<Unavailable>();
}
std::vector<std::string> ListMidiOutputs() { return {}; }

}  // namespace bw::transmit
