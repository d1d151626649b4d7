// The simulated program harness.
#include "support/sim_app.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "screens/shell.h"

namespace bw::test {

namespace fs = std::filesystem;

// Gives a test a private folder tree and runs the program inside it on simulated devices. The
// SimApp constructor writes the configuration and moves the process into the work folder; Run then
// plays the whole program, while Boot only prepares its state and main screen. The current
// directory is shared by the whole process, so the destructor puts it back.
TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    path_ = fs::temp_directory_path() / ("bankwright-test-" + std::to_string(rd()));
    // False means the name is already taken, so another random number is tried; other failures
    // throw.
    if (fs::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken rights away from the folder, which would stop the removal below.
  fs::permissions(path_, fs::perms::all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
  // Directory iteration has no set order, so sorting makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

SimApp::SimApp(const ConfigValues& config) {
  home_ = dir_.Path() / "home";
  work_ = dir_.Path() / "work";
  fs::create_directories(home_);
  fs::create_directories(work_);
  previous_ = fs::current_path();
  WriteConfig(config);
  fs::current_path(work_);
  disk = std::make_unique<platform::Disk>(platform::DriveMap{{'C', "/"}});
  ports = std::make_unique<NullPorts>();
  // The disk and ports are dereferenced here, so both must exist before the App is made.
  app = std::make_unique<App>(Platform{screen, input, *disk, files, launcher, *ports, clock});
  // No fallback to the real user's configuration in tests.
  app->userConfigDir = (dir_.Path() / "userconfig").string();
}

SimApp::~SimApp() {
  std::error_code ec;
  fs::current_path(previous_, ec);
}

void SimApp::WriteConfig(const ConfigValues& config) {
  std::string path = config.defaultPath.empty() ? home_.string() : config.defaultPath;
  WriteFile((home_ / "config.cfg").string(), path + "\r\n");
  WriteFile((home_ / "midi.cfg").string(), config.midi);
  WriteFile((home_ / "intsend.cfg").string(), config.intsend);
  WriteFile((home_ / "sendex.cfg").string(), config.sendex);
}

bool SimApp::Run() {
  // The program starts in its home directory, as `make run` starts it.
  fs::current_path(home_);
  try {
    exit = screens::RunProgram(*app);
    return true;
  } catch (const platform::ScriptExhausted&) {
    // The scripted input ran out before the program ended, so exit is not set by this run.
    return false;
  }
}

void SimApp::Boot() {
  std::error_code ec;
  auto here = fs::current_path(ec);
  fs::current_path(home_);
  screens::InitialiseState(*app);
  // Only the initialisation runs in the home folder; the caller's directory is restored before
  // drawing.
  fs::current_path(here);
  screens::DrawMainScreen(*app);
  screen.SavePage();
}

}  // namespace bw::test
