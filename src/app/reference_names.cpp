// Finding and reading the reference names data file.
#include "app/reference_names.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>

namespace bw::app {

namespace {

// The folder of the running program, from /proc/self/exe.
std::string ProgramFolder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

banks::ReferenceNames Load() {
  const std::string dir = ProgramFolder();
  if (dir.empty()) return {};
  for (const char* rel : {"/../data/", "/../../data/", "/../share/bankwright/"}) {
    std::ifstream in(dir + rel + banks::kReferenceNamesFile, std::ios::binary);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    return banks::ParseReferenceNames(text.str());
  }
  return {};
}

}  // namespace

const banks::ReferenceNames& SharedReferenceNames() {
  static const banks::ReferenceNames names = Load();
  return names;
}

}  // namespace bw::app
