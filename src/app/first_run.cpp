// First-run set-up of the user's configuration folder from the installed data.
#include "app/first_run.h"

#include <filesystem>
#include <system_error>

namespace bw::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataFiles[] = {"midi.cfg", "intsend.cfg", "sendex.cfg", "PTC.C", "PRF.C",
                                      "WSQ.C",    "MAP.C",       "MMS.C",      "bkwrt24b.txt"};

}  // namespace

bool PrepareUserConfiguration(platform::Files& files, const std::string& userDir, const std::string& dataDir,
                              const std::string& sxoutPath) {
  if (userDir.empty() || dataDir.empty()) return false;
  if (files.Exists("config.cfg") || files.Exists(userDir + "/config.cfg")) return false;
  if (!files.IsRegularFile(dataDir + "/midi.cfg")) return false;
  // A folder that cannot be made is an error for the caller to report, not a silent no.
  fs::create_directories(userDir);
  for (const char* name : kDataFiles) {
    const std::string target = userDir + "/" + name;
    const std::string source = dataDir + "/" + name;
    if (files.Exists(target) || !files.IsRegularFile(source)) continue;
    platform::Files::AtomicFile out(files, target);
    out.Append(files.ReadAll(source));
    out.Commit();
  }
  const std::string sxout = userDir + "/sxout";
  std::error_code ec;  // without the link only the external transmitter is missing
  if (!sxoutPath.empty() && !files.Exists(sxout)) fs::create_symlink(sxoutPath, sxout, ec);
  std::string line = userDir + "\r\n";
  platform::Files::AtomicFile config(files, userDir + "/config.cfg");
  config.Append(platform::Bytes(line.begin(), line.end()));
  config.Commit();
  return true;
}

}  // namespace bw::app
