// Placeholder until the transmitter is built.
#include "transmit/commands.h"

namespace bw::transmit {

void InternalTransmitter(App&, const std::string&) {}

}  // namespace bw::transmit
