// Finding and loading the MIDI module.
#include "midi/backend.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

#include "midi/midi_errors.h"

namespace bw::midi {

namespace {

std::string ProgramDirectory() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string exe(path, static_cast<size_t>(length));
  return exe.substr(0, exe.rfind('/'));
}

// Where the module may be, in order. The build tree is tried only by a program inside it, so an
// installed program never loads code from a folder outside its installation.
std::vector<std::string> Candidates() {
  const std::string dir = ProgramDirectory();
  std::vector<std::string> paths;
  if (dir.empty()) return paths;
  paths.push_back(dir + "/" BANKWRIGHT_MIDI_MODULE_RELATIVE "/" + kMidiModuleName);
  paths.push_back(dir + "/" + kMidiModuleName);
  const std::string build = BANKWRIGHT_MIDI_BUILD_DIR;
  if (dir == build || dir.starts_with(build + "/")) paths.push_back(build + "/" + kMidiModuleName);
  return paths;
}

MidiBackend* Load() {
  std::string why;
  for (const std::string& path : Candidates()) {
    if (access(path.c_str(), F_OK) != 0) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      why = dlerror();
      continue;
    }
    if (auto entry = reinterpret_cast<MidiBackendEntry>(dlsym(module, kMidiBackendEntry))) return entry();
    why = path + " has no entry point";
  }
  throw MidiUnavailable("the MIDI module " + std::string(kMidiModuleName) + " cannot be loaded" +
                        (why.empty() ? " (not found beside the program)" : ": " + why));
}

}  // namespace

MidiBackend& Backend() {
  static std::mutex mutex;
  static MidiBackend* backend = nullptr;
  std::lock_guard lock(mutex);
  if (backend == nullptr) backend = Load();  // a failed load is tried again next time
  return *backend;
}

}  // namespace bw::midi
