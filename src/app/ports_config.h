// ports.cfg: the MIDI output and input chosen on the MIDI Ports screen, one CR LF line each.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"

namespace bw::app {

inline constexpr const char* kPortsFileName = "ports.cfg";

// Port names as the MIDI layer lists them; an empty name is no choice (the first output, no
// input).
struct PortChoice {
  std::string output;
  std::string input;
};

// The choice stored in dir, or nothing when dir holds no ports.cfg. A file that is no regular
// file or cannot be read fails as every configuration file does.
std::optional<PortChoice> ReadPortChoice(platform::Files& files, const std::string& dir);

// Written beside the old file and renamed over it, so a failed write never leaves it cut short.
void WritePortChoice(platform::Files& files, const std::string& dir, const PortChoice& choice);

}  // namespace bw::app
