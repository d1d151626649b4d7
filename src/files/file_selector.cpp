// Placeholder until the selector is built.
#include "files/commands.h"

namespace bw::files {

std::string FileSelector(App&, const std::string&) { return {}; }
void DrawGridDialog(platform::TextScreen&, int, int, int) {}

}  // namespace bw::files
