// The data-folder rule shared by the full-screen program and the command line.
#include "app/data_dir.h"

#include <filesystem>
#include <system_error>

// Set by the build for this file: the configured install folders and the build tree.
#ifndef BANKWRIGHT_INSTALL_DATA_DIR
#define BANKWRIGHT_INSTALL_DATA_DIR "/usr/local/share/bankwright"
#endif
#ifndef BANKWRIGHT_INSTALL_BIN_DIR
#define BANKWRIGHT_INSTALL_BIN_DIR "/usr/local/bin"
#endif
#ifndef BANKWRIGHT_BUILD_DIR_PATH
#define BANKWRIGHT_BUILD_DIR_PATH ""
#endif
#ifndef BANKWRIGHT_SOURCE_DATA_DIR
#define BANKWRIGHT_SOURCE_DATA_DIR ""
#endif

namespace bw::app {

namespace fs = std::filesystem;

namespace {

bool SameFolder(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

std::string ExecutableDirectory() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::vector<std::string> DataDirectoryCandidates(const std::string& exeDir) {
  std::vector<std::string> dirs;
  if (!exeDir.empty()) dirs.push_back((fs::path(exeDir).parent_path() / "share" / "bankwright").string());
  dirs.push_back(BANKWRIGHT_INSTALL_DATA_DIR);
  // The source tree's data only serves the programs of the build tree, never an installed copy.
  if (SameFolder(exeDir, BANKWRIGHT_BUILD_DIR_PATH)) dirs.push_back(BANKWRIGHT_SOURCE_DATA_DIR);
  return dirs;
}

std::string FindDataDirectory(platform::Files& files, const std::string& exeDir) {
  for (const std::string& dir : DataDirectoryCandidates(exeDir)) {
    if (!dir.empty() && files.IsRegularFile(dir + "/midi.cfg")) return dir;
  }
  return {};
}

std::string FindTransmitter(platform::Files& files, const std::string& exeDir) {
  for (const std::string& dir : {exeDir, std::string(BANKWRIGHT_INSTALL_BIN_DIR)}) {
    if (!dir.empty() && files.IsRegularFile(dir + "/sxout")) return dir + "/sxout";
  }
  return {};
}

}  // namespace bw::app
