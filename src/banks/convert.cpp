// Placeholder until the command is built: goes straight back to the menu loop.
#include "banks/commands.h"

namespace bw::banks {

void ConvertBankFile(App&) {}

}  // namespace bw::banks
