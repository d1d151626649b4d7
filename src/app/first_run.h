// The user's configuration folder, made from the installed data on a first run.
#pragma once

#include <string>

#include "platform/files.h"

namespace bw::app {

// When neither the current folder nor userDir holds "config.cfg", and dataDir holds the
// installed sample configuration, creates userDir with the sample files, the templates, the
// notes file, a "config.cfg" naming userDir as the default path, and a link to the installed
// external transmitter. Files already in userDir are kept. Returns true when it made the folder;
// throws when the folder or a file in it cannot be written.
bool PrepareUserConfiguration(platform::Files& files, const std::string& userDir, const std::string& dataDir,
                              const std::string& sxoutPath);

}  // namespace bw::app
