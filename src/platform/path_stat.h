// What the file system tells of a path (links followed), for the walks and checks above it.
#pragma once

#include <cstdint>
#include <string>

namespace bw::platform {

struct PathStat {
  int error = 0;  // errno of a path that could not be looked at; 0 otherwise
  bool directory = false;
  bool regular = false;
  uint64_t length = 0;
  int64_t modified = 0;  // last write, seconds since the epoch
};

PathStat StatPath(const std::string& path);

}  // namespace bw::platform
