// A bank file rewritten in place, as every sound edit writes it.
#pragma once

#include <string>

#include "platform/files.h"

namespace bw::app {

// The bytes written through a temporary file renamed over the file: a symbolic link stays a link
// (the file it leads to is rewritten), the mode is kept, and the owner and group where allowed.
void RewriteBankFile(platform::Files& files, const std::string& path, const platform::Bytes& bytes);

}  // namespace bw::app
