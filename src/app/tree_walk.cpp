// The walk of a folder's tree: names in order, one open directory at a time, links to folders left.
#include "app/tree_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace bw::app {

namespace {

using Skip = std::function<void(const std::string& path, const std::string& message)>;

std::string Join(const std::string& dir, const char* name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// One directory's entries in name order, then each used in turn. The directory stays open for
// its files (handed to visit, which may look at them by name in it) until the first subdirectory
// is walked, and is opened again for files after one only when asked: a deep tree holds one
// descriptor at a time.
void WalkDirectory(const std::string& dir, const VisitAt& visit, const Skip& skip) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    skip(dir, dir + ": skipped, cannot read the directory: " + std::strerror(errno));
    return;
  }
  std::vector<std::pair<std::string, unsigned char>> entries;
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) entries.emplace_back(e->d_name, e->d_type);
  }
  const int readError = errno;
  if (readError != 0) skip(dir, dir + ": cannot read the whole directory: " + std::strerror(readError));
  std::sort(entries.begin(), entries.end());
  auto close = [&] {
    if (d != nullptr) ::closedir(d);
    d = nullptr;
  };
  auto descend = [&](const std::string& path) {
    close();
    WalkDirectory(path, visit, skip);
  };
  // One path for all the entries, each name put after the folder's: no string made for each file.
  std::string path = Join(dir, "");
  const size_t folderLength = path.size();
  for (const auto& [name, type] : entries) {
    path.resize(folderLength);
    path += name;
    if (type == DT_REG) {
      visit(path, d != nullptr ? ::dirfd(d) : -1);
      continue;
    }
    if (type == DT_DIR) {
      descend(path);
      continue;
    }
    struct stat st {};
    const bool link = type == DT_LNK;
    if (::stat(path.c_str(), &st) != 0) {
      skip(path, path + ": skipped: " + std::strerror(errno));
    } else if (S_ISREG(st.st_mode)) {
      visit(path, d != nullptr ? ::dirfd(d) : -1);
    } else if (S_ISDIR(st.st_mode) && !link) {
      descend(path);
    } else {
      // Links to directories are not followed: a link back up would walk forever.
      skip(path, path + (S_ISDIR(st.st_mode) ? ": skipped: a link to a directory, not followed"
                                             : ": skipped: not a regular file"));
    }
  }
  close();
}

}  // namespace

void WalkTreeAt(const std::string& dir, const VisitAt& visit, const Skip& skip) { WalkDirectory(dir, visit, skip); }

void WalkTree(const std::string& dir, const std::function<void(const std::string& path)>& visit, const Skip& skip) {
  WalkDirectory(dir, [&](const std::string& path, int) { visit(path); }, skip);
}

}  // namespace bw::app
