// Placeholder until the command is built: goes straight back to the menu loop.
#include "shell/commands.h"

namespace bw::shell {

void AboutBox(App&) {}

}  // namespace bw::shell
