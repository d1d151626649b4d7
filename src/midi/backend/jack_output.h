// A JACK MIDI output driven through libjack directly, so that no write can wait without bound.
#pragma once

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace bw::midi {

// A client of its own with one MIDI output port connected to target ("client:port"). Messages
// are queued for the process callback, which hands them to the port buffer whole. A write that
// finds the queue full waits only while the server keeps taking data: when nothing has been
// taken for kStallBoundMs, or the server shuts down, it throws MidiStalled. Failures to open
// throw MidiUnavailable.
class JackOutput {
 public:
  JackOutput(const std::string& clientName, const std::string& target);
  ~JackOutput();
  JackOutput(const JackOutput&) = delete;
  JackOutput& operator=(const JackOutput&) = delete;

  // Queues the bytes as one or more events (a long SysEx in several). False when stop() said
  // so while waiting for room; nothing more of the bytes is queued then.
  bool Write(std::span<const uint8_t> bytes, const std::function<bool()>& stop);
  // Waits until everything queued has been taken, within the same bound.
  void Drain(const std::function<bool()>& stop);

 private:
  // What the server's threads use; it outlives this object when the server stops answering.
  struct Link {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* queue = nullptr;
    std::atomic<uint64_t> taken{0};
    std::atomic<bool> gone{false};
  };
  static int Process(jack_nframes_t frames, void* link);
  static void Shutdown(void* link);
  static void Release(Link* link);
  // Keeps a link libjack gave up on for as long as the program runs.
  static void KeepForGood(Link* link);
  void Close();
  bool WaitForRoom(size_t bytes, const std::function<bool()>& stop);

  Link* link_;
  std::string ownName_;  // the client's name as the server gave it
  bool stalled_ = false;  // once stalled, every later write fails at once
  uint64_t seenTaken_ = 0;
  int64_t lastProgressMs_ = 0;
};

}  // namespace bw::midi
