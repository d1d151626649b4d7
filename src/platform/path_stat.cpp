// stat(2) behind PathStat.
#include "platform/path_stat.h"

#include <sys/stat.h>

#include <cerrno>

namespace bw::platform {

PathStat StatPath(const std::string& path) {
  struct stat st {};
  PathStat out;
  if (::stat(path.c_str(), &st) != 0) {
    out.error = errno;
    return out;
  }
  out.directory = S_ISDIR(st.st_mode);
  out.regular = S_ISREG(st.st_mode);
  out.length = static_cast<uint64_t>(st.st_size);
  out.modified = static_cast<int64_t>(st.st_mtime);
  return out;
}

}  // namespace bw::platform
