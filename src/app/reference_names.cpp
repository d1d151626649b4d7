// Finding and reading the reference names data file.
#include "app/reference_names.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/data_dir.h"

namespace bw::app {

namespace {

// The names file in the data folders of the shared rule; a test program one folder down in the
// build tree takes the build tree's folders.
banks::ReferenceNames Load() {
  const std::string exeDir = ExecutableDirectory();
  if (exeDir.empty()) return {};
  std::vector<std::string> dirs = DataDirectoryCandidates(exeDir);
  for (const std::string& dir : DataDirectoryCandidates(std::filesystem::path(exeDir).parent_path().string()))
    dirs.push_back(dir);
  for (const std::string& dir : dirs) {
    std::ifstream in(dir + "/" + banks::kReferenceNamesFile, std::ios::binary);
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
