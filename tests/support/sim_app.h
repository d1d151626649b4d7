// A whole program on the simulated platform, in a fresh temporary directory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "app/app.h"
#include "support/screen_dump.h"

namespace bw::test {

// Answers every port read with 0xFE and records nothing; tests of sending install a model.
class NullPorts : public platform::PortIo {
 public:
  uint8_t ReadPort(uint16_t) override { return 0xFE; }
  void WritePort(uint16_t, uint8_t) override {}
};

// A temporary directory, removed with everything in it when the value goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // The names of what it holds, sorted.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path path_;
};

// Writes bytes or text to a file.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFileText(const std::string& path);

struct ConfigValues {
  std::string defaultPath;  // empty: the app's home directory
  std::string midi = "10\r\n20\r\n1\r\n";
  std::string intsend = "1\r\n";
  std::string sendex = "816\r\n817\r\n1000\r\n1\r\n";
};

// The program's home directory (the four configuration files, the templates, the notes file)
// and a work directory beside it, current while the test runs.
class SimApp {
 public:
  explicit SimApp(const ConfigValues& config = {});
  ~SimApp();

  // Writes the configuration files into the home directory.
  void WriteConfig(const ConfigValues& config);
  // Runs the whole program until it exits or the script runs out; returns true when it exited.
  bool Run();
  // Runs one command (with the main screen drawn and saved, as the menu loop leaves it) until
  // it returns or the script runs out.
  template <typename F>
  bool RunCommand(F&& command);
  // Loads the configuration and sets up state as StartUp does, draws the main screen and saves it.
  void Boot();

  std::string Home(const std::string& name = {}) const { return name.empty() ? home_.string() : (home_ / name).string(); }
  std::string Work(const std::string& name = {}) const { return name.empty() ? work_.string() : (work_ / name).string(); }

  platform::TextScreen screen;
  platform::sim::SimInput input;
  platform::Files files;
  std::unique_ptr<platform::Disk> disk;
  platform::sim::SimLauncher launcher;
  std::unique_ptr<platform::PortIo> ports;
  platform::sim::SimClock clock;
  std::unique_ptr<App> app;
  ExitSignal exit;

 private:
  TempDir dir_;
  std::filesystem::path home_;
  std::filesystem::path work_;
  std::filesystem::path previous_;
};

template <typename F>
bool SimApp::RunCommand(F&& command) {
  Boot();
  try {
    command(*app);
    return true;
  } catch (const platform::ScriptExhausted&) {
    return false;
  } catch (const BackToMenu&) {
    return true;
  }
}

}  // namespace bw::test
