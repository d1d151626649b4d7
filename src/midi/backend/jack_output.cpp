// The JACK output: a queue the process callback empties into the port buffer, bounded waits.
#include "midi/backend/jack_output.h"

#include <jack/midiport.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "midi/backend/jack_client.h"
#include "midi/backend/own_clients.h"
#include "midi/midi_errors.h"
#include "midi/midi_framer.h"
#include "platform/text.h"

namespace bw::midi {

namespace {

constexpr size_t kQueueBytes = 16384;  // room for three of the largest events
constexpr size_t kEventLimit = MidiFramer::kPieceLimit;
using Length = uint32_t;

void SleepMs(long ms) {
  timespec ts{0, ms * 1000000L};
  nanosleep(&ts, nullptr);
}

}  // namespace

JackOutput::JackOutput(const std::string& clientName, const std::string& target) : link_(new Link) {
  jack_status_t status{};
  link_->client = OpenJackClient(clientName, status);
  if (link_->client == nullptr) {
    Close();
    throw MidiUnavailable("Cannot open MIDI output " + target + ": " + JackOpenFailure(status));
  }
  link_->queue = jack_ringbuffer_create(kQueueBytes);
  link_->port = jack_port_register(link_->client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (link_->queue == nullptr || link_->port == nullptr ||
      jack_set_process_callback(link_->client, &JackOutput::Process, link_) != 0) {
    Close();
    throw MidiUnavailable("Cannot open MIDI output " + target + ": JACK refused the port");
  }
  jack_on_shutdown(link_->client, &JackOutput::Shutdown, link_);
  // The port was listed a moment ago; its program may have closed it since.
  if (jack_port_by_name(link_->client, target.c_str()) == nullptr) {
    Close();
    throw MidiUnavailable("MIDI output " + target + " has gone");
  }
  if (jack_activate(link_->client) != 0 ||
      jack_connect(link_->client, jack_port_name(link_->port), target.c_str()) != 0) {
    Close();
    throw MidiUnavailable("Cannot open MIDI output " + target + ": JACK cannot connect to it");
  }
  ownName_ = jack_get_client_name(link_->client);
  OwnClients::Add(ownName_);
  lastProgressMs_ = platform::NowMs();
}

JackOutput::~JackOutput() {
  try {
    if (!stalled_) Drain({});
  } catch (const MidiStalled&) {
    // Closing anyway; the caller has been told of the stall by an earlier write.
  }
  Close();
}

void JackOutput::Release(Link* link) {
  if (link->client != nullptr) jack_client_close(link->client);
  if (link->queue != nullptr) jack_ringbuffer_free(link->queue);
  delete link;
}

void JackOutput::KeepForGood(Link* link) {
  // Held by a list that is never freed, so the link stays reachable (and leak checks see it as
  // kept on purpose) while a process thread libjack abandoned may still read it.
  static std::mutex guard;
  static auto* kept = new std::vector<Link*>;
  const std::lock_guard<std::mutex> lock(guard);
  kept->push_back(link);
}

void JackOutput::Close() {
  if (!ownName_.empty()) OwnClients::Remove(ownName_);
  if (link_->gone) {
    // libjack has given up on this client: its server ended, or a notification it could not
    // read made it think so while the client's process thread still runs. Closing would talk
    // to a dead socket, and freeing the link would pull it from under that thread: both stay.
    KeepForGood(link_);
  } else if (stalled_) {
    // A server that stopped answering may never answer the close either: it is closed on a
    // thread of its own, which the program does not wait for.
    std::thread(&JackOutput::Release, link_).detach();
  } else {
    Release(link_);
  }
  link_ = nullptr;
}

int JackOutput::Process(jack_nframes_t frames, void* self) {
  auto* link = static_cast<Link*>(self);
  void* buffer = jack_port_get_buffer(link->port, frames);
  jack_midi_clear_buffer(buffer);
  // The server puts a new connection in place at the start of a cycle: until this cycle's graph
  // has it, what the port carries would reach nobody, so the queue waits (a target that stays
  // away ends as a stall).
  if (jack_port_connected(link->port) == 0) return 0;
  Length length = 0;
  while (jack_ringbuffer_read_space(link->queue) >= sizeof length) {
    jack_ringbuffer_peek(link->queue, reinterpret_cast<char*>(&length), sizeof length);
    if (jack_ringbuffer_read_space(link->queue) < sizeof length + length) break;
    jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, length);
    if (event == nullptr) break;  // the buffer of this cycle is full; the rest goes in the next
    jack_ringbuffer_read_advance(link->queue, sizeof length);
    jack_ringbuffer_read(link->queue, reinterpret_cast<char*>(event), length);
    link->taken.fetch_add(length);
  }
  return 0;
}

void JackOutput::Shutdown(void* self) { static_cast<Link*>(self)->gone = true; }

bool JackOutput::WaitForRoom(size_t bytes, const std::function<bool()>& stop) {
  for (;;) {
    if (link_->gone || stalled_) throw MidiStalled(link_->gone ? "the JACK server has gone" : "the JACK output stalled");
    const int64_t now = platform::NowMs();
    const uint64_t taken = link_->taken.load();
    const bool pending = jack_ringbuffer_read_space(link_->queue) > 0;
    if (taken != seenTaken_ || !pending) {
      seenTaken_ = taken;
      lastProgressMs_ = now;
    } else if (now - lastProgressMs_ >= kStallBoundMs) {
      stalled_ = true;
      throw MidiStalled("the JACK output took nothing for " + std::to_string(kStallBoundMs) + " ms");
    }
    if (jack_ringbuffer_write_space(link_->queue) >= bytes) return true;
    if (stop && stop()) return false;
    SleepMs(1);
  }
}

bool JackOutput::Write(std::span<const uint8_t> bytes, const std::function<bool()>& stop) {
  while (!bytes.empty()) {
    const auto length = static_cast<Length>(std::min(bytes.size(), kEventLimit));
    if (!WaitForRoom(sizeof length + length, stop)) return false;
    jack_ringbuffer_write(link_->queue, reinterpret_cast<const char*>(&length), sizeof length);
    jack_ringbuffer_write(link_->queue, reinterpret_cast<const char*>(bytes.data()), length);
    bytes = bytes.subspan(length);
  }
  return true;
}

void JackOutput::Drain(const std::function<bool()>& stop) {
  if (link_ == nullptr || link_->queue == nullptr) return;
  // Room for the whole queue means every event has been taken.
  WaitForRoom(kQueueBytes - 1, stop);
}

}  // namespace bw::midi
