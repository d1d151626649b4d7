// Placeholder until the command is built: goes straight back to the menu loop.
#include "files/commands.h"

namespace bw::files {

void ChangeDriveCommand(App&) {}

}  // namespace bw::files
