// A test's own JACK MIDI port: events through a lock-free ring between the process callback and
// the test, a semaphore to wake a reader, and a close that deactivates first.
#include "support/jack_test_port.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace bw::test {

namespace {

constexpr size_t kRingBytes = 1u << 20;  // more than the largest bank a test sends at once
using Length = uint32_t;

std::atomic<int> serversKilled{0};

// Keeps a link whose server went away for as long as the process runs, reachable, so that a
// thread libjack left behind never reads freed memory and leak checks see it as kept.
void KeepForGood(JackTestPort::Link* link) {
  static std::mutex guard;
  static auto* kept = new std::vector<JackTestPort::Link*>;
  const std::lock_guard<std::mutex> lock(guard);
  kept->push_back(link);
}

}  // namespace

// What the server's threads use.
struct JackTestPort::Link {
  jack_client_t* client = nullptr;
  jack_port_t* port = nullptr;
  jack_ringbuffer_t* ring = nullptr;
  sem_t arrived{};
  bool input = true;
  std::atomic<bool> gone{false};
  std::atomic<bool> overflowed{false};
};

namespace {

int ProcessInput(jack_nframes_t frames, void* self) {
  auto* link = static_cast<JackTestPort::Link*>(self);
  void* buffer = jack_port_get_buffer(link->port, frames);
  const uint32_t count = jack_midi_get_event_count(buffer);
  bool queued = false;
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
    const auto length = static_cast<Length>(event.size);
    if (jack_ringbuffer_write_space(link->ring) < sizeof length + length) {
      link->overflowed = true;
      break;
    }
    jack_ringbuffer_write(link->ring, reinterpret_cast<const char*>(&length), sizeof length);
    jack_ringbuffer_write(link->ring, reinterpret_cast<const char*>(event.buffer), length);
    queued = true;
  }
  if (queued) sem_post(&link->arrived);
  return 0;
}

int ProcessOutput(jack_nframes_t frames, void* self) {
  auto* link = static_cast<JackTestPort::Link*>(self);
  void* buffer = jack_port_get_buffer(link->port, frames);
  jack_midi_clear_buffer(buffer);
  Length length = 0;
  while (jack_ringbuffer_read_space(link->ring) >= sizeof length) {
    jack_ringbuffer_peek(link->ring, reinterpret_cast<char*>(&length), sizeof length);
    if (jack_ringbuffer_read_space(link->ring) < sizeof length + length) break;
    jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, length);
    if (event == nullptr) break;  // this cycle's buffer is full; the rest goes in the next
    jack_ringbuffer_read_advance(link->ring, sizeof length);
    jack_ringbuffer_read(link->ring, reinterpret_cast<char*>(event), length);
  }
  return 0;
}

void Shutdown(void* self) { static_cast<JackTestPort::Link*>(self)->gone = true; }

// The threads libjack starts for a client opened while this lives block the signals sent to the
// process, so that a test's signal reaches a thread that takes it and never cuts a read of
// libjack short. The thread's own mask comes back as it was when this goes.
class ProcessSignalsBlocked {
 public:
  ProcessSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    for (int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&all, synchronous);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~ProcessSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  ProcessSignalsBlocked(const ProcessSignalsBlocked&) = delete;
  ProcessSignalsBlocked& operator=(const ProcessSignalsBlocked&) = delete;

 private:
  sigset_t before_{};
};

// Around the calls that talk to a server: a server that died a moment ago (before libjack
// noticed) makes a write to its socket raise SIGPIPE, which is taken here instead of ending the
// process. Closing the last client of the process also makes libjack set the closing thread's
// mask to what the thread that opened the first one had: the thread keeps its own.
class MaskKept {
 public:
  MaskKept() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &mask_);
  }
  ~MaskKept() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    sigset_t pending;
    const timespec none{0, 0};
    if (sigismember(&mask_, SIGPIPE) == 0 && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1)
      sigtimedwait(&pipe, nullptr, &none);
    pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
  }
  MaskKept(const MaskKept&) = delete;
  MaskKept& operator=(const MaskKept&) = delete;

 private:
  sigset_t mask_{};
};

void Release(JackTestPort::Link* link) {
  if (link->client != nullptr) {
    MaskKept kept;
    jack_client_close(link->client);
  }
  if (link->ring != nullptr) jack_ringbuffer_free(link->ring);
  sem_destroy(&link->arrived);
  delete link;
}

}  // namespace

void JackServerKilled() { serversKilled.fetch_add(1); }

JackTestPort::JackTestPort(const std::string& client, const std::string& port, Direction direction)
    : link_(new Link), killsBefore_(serversKilled.load()) {
  link_->input = direction == Direction::In;
  sem_init(&link_->arrived, 0, 0);
  link_->ring = jack_ringbuffer_create(kRingBytes);
  ProcessSignalsBlocked blocked;
  jack_status_t status{};
  for (int attempt = 1; link_->client == nullptr; ++attempt) {
    status = jack_status_t{};
    // The exact name, so that a test never talks to a port of another client by mistake.
    link_->client = jack_client_open(client.c_str(), JackOptions(JackNoStartServer | JackUseExactName), &status);
    if (link_->client != nullptr) break;
    // A name taken at the first try is another client's; at a later one it may still be this
    // client's, from a try the busy server went on with after turning it away.
    const bool taken = (status & JackNameNotUnique) && attempt == 1;
    if ((status & JackServerFailed) || taken || attempt == 6) {
      Release(link_);
      throw std::runtime_error("the test's JACK client " + client + " cannot be opened (" +
                               ((status & JackNameNotUnique) ? std::string("its name is taken")
                                                             : "status " + std::to_string(static_cast<int>(status))) +
                               ")");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 << attempt));
  }
  // The port is registered before the client is activated and never unregistered: libjack's
  // notification thread walks an active client's port list without a lock, so changing that
  // list while the client is active can pull an entry from under it.
  link_->port = jack_port_register(link_->client, port.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                   link_->input ? JackPortIsInput : JackPortIsOutput, 0);
  const bool ready = link_->ring != nullptr && link_->port != nullptr &&
                     jack_set_process_callback(link_->client, link_->input ? &ProcessInput : &ProcessOutput, link_) == 0;
  if (ready) jack_on_shutdown(link_->client, &Shutdown, link_);
  if (!ready || jack_activate(link_->client) != 0) {
    Release(link_);
    throw std::runtime_error("the test's JACK port " + client + ":" + port + " cannot be made");
  }
}

JackTestPort::~JackTestPort() {
  if (link_->gone || serversKilled.load() != killsBefore_) {
    KeepForGood(link_);
    return;
  }
  // Deactivated first: the process thread ends, and libjack's notification thread no longer
  // walks the client's ports. The close then stops that thread before it takes the client apart.
  {
    MaskKept kept;
    jack_deactivate(link_->client);
  }
  if (link_->gone) {
    KeepForGood(link_);
    return;
  }
  Release(link_);
}

std::vector<std::vector<uint8_t>> JackTestPort::Take() {
  std::vector<std::vector<uint8_t>> events;
  Length length = 0;
  while (jack_ringbuffer_read_space(link_->ring) >= sizeof length) {
    jack_ringbuffer_peek(link_->ring, reinterpret_cast<char*>(&length), sizeof length);
    if (jack_ringbuffer_read_space(link_->ring) < sizeof length + length) break;  // still being written
    jack_ringbuffer_read_advance(link_->ring, sizeof length);
    std::vector<uint8_t> event(length);
    jack_ringbuffer_read(link_->ring, reinterpret_cast<char*>(event.data()), length);
    events.push_back(std::move(event));
  }
  if (link_->overflowed.exchange(false)) ADD_FAILURE() << "the test's JACK input fell behind and lost events";
  return events;
}

void JackTestPort::WaitForInput(int ms) {
  timespec until{};
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  until.tv_sec += ms / 1000 + until.tv_nsec / 1000000000L;
  until.tv_nsec %= 1000000000L;
  while (sem_timedwait(&link_->arrived, &until) != 0 && errno == EINTR) {
  }
}

void JackTestPort::Send(const uint8_t* bytes, size_t size) {
  const auto length = static_cast<Length>(size);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (jack_ringbuffer_write_space(link_->ring) < sizeof length + length) {
    if (link_->gone) return;
    if (std::chrono::steady_clock::now() > until) {
      ADD_FAILURE() << "the test's JACK output took nothing for 10 s";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  jack_ringbuffer_write(link_->ring, reinterpret_cast<const char*>(&length), sizeof length);
  jack_ringbuffer_write(link_->ring, reinterpret_cast<const char*>(bytes), length);
}

// What the watcher's notification thread counts: no allocation there, no lock.
struct JackClientWatcher::Counts {
  jack_client_t* client = nullptr;
  char prefix[64] = {};
  std::atomic<int> registered{0};
  std::atomic<int> removed{0};
};

namespace {

void ClientRegistered(const char* name, int registered, void* self) {
  auto* counts = static_cast<JackClientWatcher::Counts*>(self);
  if (std::strncmp(name, counts->prefix, std::strlen(counts->prefix)) != 0) return;
  (registered != 0 ? counts->registered : counts->removed).fetch_add(1);
}

}  // namespace

JackClientWatcher::JackClientWatcher(const std::string& prefix)
    : counts_(new Counts), killsBefore_(serversKilled.load()) {
  std::snprintf(counts_->prefix, sizeof counts_->prefix, "%s", prefix.c_str());
  ProcessSignalsBlocked blocked;
  jack_status_t status{};
  counts_->client = jack_client_open("bwwatch", JackOptions(JackNoStartServer | JackUseExactName), &status);
  // Notifications come only to an active client; the callback is set before.
  if (counts_->client == nullptr ||
      jack_set_client_registration_callback(counts_->client, &ClientRegistered, counts_) != 0 ||
      jack_activate(counts_->client) != 0) {
    if (counts_->client != nullptr) jack_client_close(counts_->client);
    delete counts_;
    throw std::runtime_error("the test's JACK client watcher cannot be opened (status " +
                             std::to_string(static_cast<int>(status)) + ")");
  }
}

JackClientWatcher::~JackClientWatcher() {
  if (serversKilled.load() != killsBefore_) return;  // libjack may have taken the client apart
  MaskKept kept;
  jack_deactivate(counts_->client);
  jack_client_close(counts_->client);
  delete counts_;
}

int JackClientWatcher::Registered() const { return counts_->registered.load(); }
int JackClientWatcher::Removed() const { return counts_->removed.load(); }

bool JackServerAnswers() {
  ProcessSignalsBlocked blocked;
  MaskKept kept;
  jack_status_t status{};
  jack_client_t* client = jack_client_open("bwprobe", JackNoStartServer, &status);
  if (client == nullptr) return false;
  jack_client_close(client);
  return true;
}

void QuietJackErrors() {
  jack_set_error_function([](const char*) {});
}

std::vector<uint8_t> MidiMessages::Add(const std::vector<std::vector<uint8_t>>& events) {
  std::vector<uint8_t> done;
  for (const std::vector<uint8_t>& event : events) {
    const uint8_t first = event.front();
    if (first == 0xF0 || inSysex_) {
      // A SysEx spread over several events goes on until one ends with F7.
      sysex_.insert(sysex_.end(), event.begin(), event.end());
      inSysex_ = event.back() != 0xF7;
      if (!inSysex_) {
        done.insert(done.end(), sysex_.begin(), sysex_.end());
        sysex_.clear();
      }
      continue;
    }
    if (!keepRealtime_ && (first == 0xF8 || first == 0xF1 || first == 0xFE)) continue;
    done.insert(done.end(), event.begin(), event.end());
  }
  return done;
}

}  // namespace bw::test
