// Placeholder until the command is built: goes straight back to the menu loop.
#include "shell/commands.h"

namespace bw::shell {

void SetDefaultPath(App&) {}
void ShowMidiConfiguration(App&) {}

}  // namespace bw::shell
