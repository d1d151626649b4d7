// Where the program's installed data (sample configuration, SX header templates, notes) and the
// external transmitter are found, wherever the program itself was installed or built.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

namespace bw::app {

// The folder of the running executable; empty when it cannot be told.
std::string ExecutableDirectory();

// The folders that may hold the data, in the order they are tried: "../share/bankwright" beside
// the executable's folder, the data folder of the configured install prefix, and, for a program
// run from its build tree, the source tree's data folder.
std::vector<std::string> DataDirectoryCandidates(const std::string& exeDir);

// The first candidate that holds the data (its "midi.cfg" as a regular file); empty when none.
std::string FindDataDirectory(platform::Files& files, const std::string& exeDir = ExecutableDirectory());

// The external transmitter: "sxout" beside the executable, else in the configured install
// prefix; empty when neither is there.
std::string FindTransmitter(platform::Files& files, const std::string& exeDir = ExecutableDirectory());

}  // namespace bw::app
