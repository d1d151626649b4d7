// A test's own JACK MIDI port: a client of its own with one port, driven through libjack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bw::test {

// One client "CLIENT" with one MIDI port "CLIENT:PORT", input or output, opened on the server
// JACK_DEFAULT_SERVER names. A server busy with other tests can turn a client away for a
// moment, so the client is asked for a few times before the constructor throws.
//
// The port is made before the client is activated and goes with the client: libjack's
// notification thread walks an active client's list of ports without a lock (to set their
// latencies after every change of the graph), so registering or unregistering a port on an
// active client can pull an entry from under it. The client is deactivated before it is closed;
// once its server has gone it is left as it is, since libjack's threads for it may still touch
// what it uses. libjack may stop the process thread by cancellation at any point, so the
// callback only moves events between the port buffer and a lock-free ring: it allocates nothing
// and takes no lock.
class JackTestPort {
 public:
  enum class Direction { In, Out };
  JackTestPort(const std::string& client, const std::string& port, Direction direction);
  ~JackTestPort();
  JackTestPort(const JackTestPort&) = delete;
  JackTestPort& operator=(const JackTestPort&) = delete;

  // Input: the events that came since the last call, each whole, in order.
  std::vector<std::vector<uint8_t>> Take();
  // Input: waits until an event may have come or ms have passed.
  void WaitForInput(int ms);
  // Output: queues the bytes as one event, waiting while the queue is full (a test failure after
  // 10 s of no room).
  void Send(const uint8_t* bytes, size_t size);

  struct Link;

 private:
  Link* link_;
  int killsBefore_;  // servers killed before this port was opened
};

// Joins the events of a JACK MIDI input into messages the way a MIDI library hands them to its
// user: a SysEx once it is complete, other messages as they come; timing clock and active
// sensing dropped unless kept.
class MidiMessages {
 public:
  explicit MidiMessages(bool keepRealtime) : keepRealtime_(keepRealtime) {}
  // The bytes of the messages the events complete.
  std::vector<uint8_t> Add(const std::vector<std::vector<uint8_t>>& events);
  // Bytes of a SysEx that has begun and not yet ended.
  size_t Pending() const { return sysex_.size(); }

 private:
  bool keepRealtime_;
  bool inSysex_ = false;
  std::vector<uint8_t> sysex_;
};

// Counts the clients whose names begin with prefix as the server registers and removes them,
// through a client "bwwatch" of its own.
class JackClientWatcher {
 public:
  explicit JackClientWatcher(const std::string& prefix);
  ~JackClientWatcher();
  JackClientWatcher(const JackClientWatcher&) = delete;
  JackClientWatcher& operator=(const JackClientWatcher&) = delete;

  int Registered() const;
  int Removed() const;

  struct Counts;

 private:
  Counts* counts_;
  int killsBefore_;
};

// Told by the test server when it kills a server. libjack marks its servers as gone for the
// whole process, and the next client opened then takes apart every client the process still
// has, on any server: a port opened before a kill is left alone from then on.
void JackServerKilled();

// Whether a client can be opened on the server JACK_DEFAULT_SERVER names (and is closed again).
bool JackServerAnswers();
// libjack's complaints on standard error are dropped from now on.
void QuietJackErrors();

}  // namespace bw::test
