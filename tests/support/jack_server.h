// A JACK server on its dummy driver for one test, and an input on it that keeps every byte.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <signal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <rtmidi/RtMidi.h>

#include "support/child_process.h"
#include "support/jack_test_port.h"

namespace bw::test {

// Started under a name of its own (JACK_DEFAULT_SERVER, for this process and the programs it
// starts), stopped by its pid. Ready() says whether a client could connect, Why() why not.
class JackServer {
 public:
  JackServer() : name_("bwtest-" + std::to_string(getpid()) + "-" + std::to_string(counter_++)) {
    if (const char* before = std::getenv("JACK_DEFAULT_SERVER")) previous_ = before;
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    // The program lists JACK ports through librtmidi.
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    if (std::find(apis.begin(), apis.end(), RtMidi::UNIX_JACK) == apis.end()) {
      why_ = "librtmidi has no JACK API compiled in";
      return;
    }
    // Synchronous, with a long client timeout: on a loaded machine without real-time
    // scheduling a client late for its cycle is waited for instead of missing that cycle's MIDI.
    Launch();
    if (!server_->Started()) {
      why_ = "jackd cannot be started (is the jackd2 package installed?)";
      return;
    }
    Guard();
    WaitUntilReady();
  }
  ~JackServer() {
    if (server_ && server_->Started()) {
      server_->Signal(SIGCONT);
      server_->Signal(SIGTERM);
      // A server whose client died in mid-cycle can hang in its own stop: it is killed then.
      if (server_->Wait(std::chrono::seconds(5)).timedOut) {
        JackServerKilled();
        killed_ = true;
      }
    }
    if (guard_ >= 0) {
      // Stopped in order: the guard goes without doing anything.
      [[maybe_unused]] const ssize_t n = write(guard_, "d", 1);
      close(guard_);
    }
    if (killed_) {
      // A killed server leaves its entry in libjack's machine-wide registry of servers, which
      // has room for eight: a server of the same name takes the entry over and, ended in
      // order, gives it back.
      Launch();
      WaitUntilReady();
      server_->Signal(SIGTERM);
      server_->Wait(std::chrono::seconds(5));
    }
    // Another test server of this process may still be running: its name comes back, never
    // no name at all while one was set, which would let clients reach a default server.
    if (previous_.empty()) {
      unsetenv("JACK_DEFAULT_SERVER");
    } else {
      setenv("JACK_DEFAULT_SERVER", previous_.c_str(), 1);
    }
  }
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  // Kills the server at once, as a crash or an unplugged device would end it in mid-transfer.
  void Kill() {
    if (!server_ || !server_->Started()) return;
    JackServerKilled();
    server_->Signal(SIGKILL);
    server_->Wait(std::chrono::seconds(5));
    killed_ = true;
  }

  // Stops the server's process without ending it: its clients get no cycles any more, as with
  // an output that never drains. Clients of the test process cannot close on a frozen server:
  // Kill it before they go.
  void Freeze() {
    if (server_ && server_->Started()) server_->Signal(SIGSTOP);
  }

  bool Ready() const { return ready_; }
  const std::string& Why() const { return why_; }
  const std::string& Name() const { return name_; }

 private:
  void Launch() {
    server_ = std::make_unique<Child>("jackd", std::vector<std::string>{"--no-realtime", "--sync", "-t", "10000", "-n",
                                                                        name_, "-d", "dummy", "-r", "48000", "-p", "256"});
  }

  // A process of its own that outlives this one: when the test process ends without stopping
  // the server (a crash, a kill, a time bound), it stops the server, kills it when it does not
  // end, and gives the name's registry entry back by starting and stopping a server of that
  // name. It leaves the test's process group and holds none of its descriptors but its pipe.
  void Guard() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    std::string jackd;
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
      if (jackd.empty() && access((std::string(dir) + "jackd").c_str(), X_OK) == 0) jackd = std::string(dir) + "jackd";
    std::vector<std::string> args{jackd, "--no-realtime", "-n", name_, "-d", "dummy", "-r", "48000", "-p", "256"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t server = server_->Pid();
    const pid_t guard = fork();
    if (guard == 0) {
      // Only async-signal-safe calls from here: the test process has other threads.
      setsid();
      for (int fd = 0; fd < 1024; ++fd)
        if (fd != fds[0]) close(fd);
      char said = 0;
      ssize_t n;
      do {
        n = read(fds[0], &said, 1);
      } while (n < 0 && errno == EINTR);
      if (n == 1) _exit(0);
      const auto gone = [](pid_t pid, int tenths) {
        for (int i = 0; i < tenths; ++i) {
          if (kill(pid, 0) != 0) return true;
          timespec tenth{0, 100000000L};
          nanosleep(&tenth, nullptr);
        }
        return kill(pid, 0) != 0;
      };
      kill(server, SIGCONT);
      kill(server, SIGTERM);
      if (!gone(server, 50)) {
        kill(server, SIGKILL);
        gone(server, 50);
      }
      if (jackd.empty()) _exit(0);
      const pid_t again = fork();
      if (again == 0) {
        execve(argv[0], argv.data(), environ);
        _exit(127);
      }
      if (again > 0) {
        timespec start{1, 500000000L};
        nanosleep(&start, nullptr);
        kill(again, SIGTERM);
        int status;
        bool reaped = false;
        for (int i = 0; i < 50 && !reaped; ++i) {
          reaped = waitpid(again, &status, WNOHANG) == again;
          timespec tenth{0, 100000000L};
          if (!reaped) nanosleep(&tenth, nullptr);
        }
        if (!reaped) {
          kill(again, SIGKILL);
          waitpid(again, &status, 0);
        }
      }
      _exit(0);
    }
    close(fds[0]);
    if (guard < 0) {
      close(fds[1]);
      return;
    }
    guard_ = fds[1];
    // Reaped by a thread of its own, so no test's wait for children takes it by surprise.
    std::thread([guard] { waitpid(guard, nullptr, 0); }).detach();
  }

  void WaitUntilReady() {
    QuietJackErrors();  // the tries before the server is up would each complain on standard error
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
      if (server_->Ended()) {
        why_ = "jackd ended at once: " + server_->ErrorOutput();
        return;
      }
      if (JackServerAnswers()) {
        ready_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why_ = "jackd did not answer within 15 s";
  }

  static inline std::atomic<int> counter_{0};
  std::string name_;
  std::string previous_;
  std::unique_ptr<Child> server_;
  bool ready_ = false;
  bool killed_ = false;
  int guard_ = -1;  // the guard's pipe: a byte says the server was stopped in order
  std::string why_;
};

// The MIDI layer's bound on listing and opening ports, shortened for the programs this test
// starts while the value lives (the program keeps 10 s).
class ShortAnswerBound {
 public:
  explicit ShortAnswerBound(const char* ms = "1000") { setenv("BANKWRIGHT_MIDI_ANSWER_MS", ms, 1); }
  ~ShortAnswerBound() { unsetenv("BANKWRIGHT_MIDI_ANSWER_MS"); }
  ShortAnswerBound(const ShortAnswerBound&) = delete;
  ShortAnswerBound& operator=(const ShortAnswerBound&) = delete;
};

// Byte-exact equality of what arrived, told as sizes and the first difference, which a bank of
// tens of kilobytes shows far better than a dump of both.
inline testing::AssertionResult SameBytes(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  if (got == want) return testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  auto result = testing::AssertionFailure();
  result << got.size() << " bytes arrived of " << want.size() << ", first difference at offset " << at;
  if (at < got.size() && at < want.size())
    result << " (0x" << std::hex << int(got[at]) << " instead of 0x" << int(want[at]) << std::dec << ")";
  return result;
}

// A JACK MIDI input port "CLIENT:in" that keeps every byte it receives, SysEx included.
class MidiReceiver {
 public:
  explicit MidiReceiver(const std::string& client) : in_(client, "in", JackTestPort::Direction::In) {}

  std::vector<uint8_t> Bytes() {
    std::lock_guard lock(mutex_);
    const std::vector<uint8_t> more = messages_.Add(in_.Take());
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return bytes_;
  }
  // Waits until the first bytes have come, a message begun being enough; false after timeout.
  bool WaitForFirstBytes(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        const std::vector<uint8_t> more = messages_.Add(in_.Take());
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        if (!bytes_.empty() || messages_.Pending() > 0) return true;
      }
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Waits until count bytes have come or timeout has passed; gives what has come.
  std::vector<uint8_t> WaitFor(size_t count, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (Bytes().size() < count && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Bytes();
  }

 private:
  std::mutex mutex_;
  MidiMessages messages_{true};
  std::vector<uint8_t> bytes_;
  JackTestPort in_;
};

}  // namespace bw::test
