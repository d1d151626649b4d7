// Sending a bank to the synthesizer.
#pragma once

#include <string>

#include "shell/app.h"

namespace bw::transmit {

void SendBankFile(App& app);
// Sends the file through the MPU-401 on app.platform.ports; ends back in the menu loop.
void InternalTransmitter(App& app, const std::string& fileName);

}  // namespace bw::transmit
