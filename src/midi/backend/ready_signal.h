// A self-pipe that a MIDI system's thread raises when news comes, so that a waiting program can
// poll it beside the terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>

#include "midi/midi_errors.h"

namespace bw::midi {

class ReadySignal {
 public:
  ReadySignal() {
    if (pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) throw MidiUnavailable("cannot make a pipe for the MIDI input");
  }
  ~ReadySignal() {
    close(fds_[0]);
    close(fds_[1]);
  }
  ReadySignal(const ReadySignal&) = delete;
  ReadySignal& operator=(const ReadySignal&) = delete;

  int Fd() const { return fds_[0]; }
  // From any thread, a real-time one included: one byte while none is waiting.
  void Raise() {
    if (raised_.exchange(true)) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(fds_[1], &byte, 1);
  }
  // Before looking at what came, so that news arriving meanwhile raises it again.
  void Clear() {
    if (!raised_.exchange(false)) return;
    char buf[16];
    while (read(fds_[0], buf, sizeof buf) > 0) {
    }
  }
  // Waits up to ms for a raise.
  void Wait(int ms) const {
    pollfd fd{fds_[0], POLLIN, 0};
    poll(&fd, 1, ms);
  }

 private:
  int fds_[2] = {-1, -1};
  std::atomic<bool> raised_{false};
};

}  // namespace bw::midi
