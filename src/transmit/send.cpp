// Placeholder until the command is built: goes straight back to the menu loop.
#include "transmit/commands.h"

namespace bw::transmit {

void SendBankFile(App&) {}

}  // namespace bw::transmit
