// A JACK server with its dummy driver for the MIDI tests, started under a unique name and stopped by its pid.
#pragma once

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cli/midi.h"

extern char** environ;

namespace bw::test {

class JackServer {
 public:
  // Starts jackd and waits until a client can open a port on it; Error() says why not.
  JackServer() {
    name_ = "bwcli-" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    std::vector<std::string> args = {"jackd", "-n", name_, "-d", "dummy", "-r", "48000", "-p", "256"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&pid_, "jackd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      error_ = "jackd could not be started";
      return;
    }
    for (int i = 0; i < 100; ++i) {
      try {
        cli::MidiIn probe("probe", "jack");
        return;
      } catch (const RtMidiError&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    error_ = "jackd " + name_ + " started but no JACK MIDI port could be opened on it";
  }
  ~JackServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;
  const std::string& Error() const { return error_; }

 private:
  std::string name_;
  pid_t pid_ = -1;
  std::string error_;
};

}  // namespace bw::test
