// The index's place and folder names, for the collection subcommands.
#include "cli/collection_cli.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "app/collection.h"

namespace bw::cli {

// Picks the index path from the option or the default, and makes folder names absolute: through
// realpath when it resolves them, by joining text otherwise.
std::string CollectionPath(const std::string& option) { return option.empty() ? app::DefaultCollectionPath() : option; }

std::string AbsoluteFolder(const std::string& dir) {
  char resolved[PATH_MAX];
  if (::realpath(dir.c_str(), resolved) != nullptr) return resolved;
  // Without realpath, links and ".." stay as typed: "a/../b/" under /home/u gives /home/u/a/../b.
  std::string abs = dir;
  if (abs.empty() || abs[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) abs = std::string(cwd) + "/" + abs;
  }
  while (abs.size() > 1 && abs.back() == '/') abs.pop_back();
  return abs;
}

}  // namespace bw::cli
