// The JACK input: events queued with their time by the process callback, the server's shutdown
// and the source's disconnection watched.
#include "midi/backend/jack_input.h"

#include <jack/midiport.h>

#include <cstring>

#include "midi/backend/jack_client.h"
#include "midi/midi_errors.h"
#include "platform/text.h"

namespace bw::midi {

namespace {

// Passes MIDI events from JACK's process callback to the thread that calls Take, through a ring
// buffer in the shared Link. Process writes each event as a header followed by its bytes and
// raises ready; Queued turns them back into pieces. Shutdown and Connected only set a flag and
// raise ready, so that a waiting Take wakes and reports the loss itself. The constructor sets up
// port and callbacks before it activates the client, and connects last.
constexpr size_t kQueueBytes = 4u << 20;  // seconds of a fast sender between two reads

// Goes in front of each event's bytes in the queue. With the usual padding it takes 16 bytes, so a
// 3-byte message fills 19.
struct EventHeader {
  int64_t atMs;
  uint32_t size;
};

}  // namespace

JackInput::JackInput(const std::string& clientName, const std::string& portName, const std::string& source,
                     std::string name)
    : link_(new Link), name_(std::move(name)) {
  link_->source = source;
  const std::string what = source.empty() ? "a JACK port of its own" : "the MIDI input " + source;
  jack_status_t status{};
  link_->client = OpenJackClient(clientName, status);
  if (link_->client == nullptr) {
    Close();
    throw MidiUnavailable("Cannot open " + what + ": " + JackOpenFailure(status));
  }
  link_->queue = jack_ringbuffer_create(kQueueBytes);
  link_->port = jack_port_register(link_->client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  // JACK accepts callbacks only while the client is inactive, so they are set before
  // jack_activate.
  if (link_->queue == nullptr || link_->port == nullptr ||
      jack_set_process_callback(link_->client, &JackInput::Process, link_) != 0 ||
      jack_set_port_connect_callback(link_->client, &JackInput::Connected, link_) != 0) {
    Close();
    throw MidiUnavailable("Cannot open " + what + ": JACK refused the port");
  }
  jack_on_shutdown(link_->client, &JackInput::Shutdown, link_);
  // The source was listed a moment ago; its program may have closed it since.
  if (!source.empty() && jack_port_by_name(link_->client, source.c_str()) == nullptr) {
    Close();
    throw MidiUnavailable("MIDI input " + source + " has gone");
  }
  // Only an active client's ports can be connected, hence activation first.
  if (jack_activate(link_->client) != 0 ||
      (!source.empty() && jack_connect(link_->client, source.c_str(), jack_port_name(link_->port)) != 0)) {
    Close();
    throw MidiUnavailable("Cannot open " + what + ": JACK cannot connect to it");
  }
}

JackInput::~JackInput() { Close(); }

void JackInput::Close() {
  if (link_ == nullptr) return;
  // Closing the client breaks its connections; with this set, Connected does not take that for the
  // source leaving.
  link_->closing = true;
  if (link_->gone) {
    // libjack's threads for this client ended with the server, or may still run on a client it
    // gave up on: the client and what it uses are left as they are.
    link_ = nullptr;
    return;
  }
  if (link_->client != nullptr) jack_client_close(link_->client);
  if (link_->queue != nullptr) jack_ringbuffer_free(link_->queue);
  delete link_;
  link_ = nullptr;
}

int64_t JackInput::NowMs() { return platform::NowMs(); }

int JackInput::Process(jack_nframes_t frames, void* self) {
  auto* link = static_cast<Link*>(self);
  void* buffer = jack_port_get_buffer(link->port, frames);
  const uint32_t count = jack_midi_get_event_count(buffer);
  if (count == 0) return 0;
  // One time for the whole cycle, from the same clock as NowMs; an event's offset within the cycle
  // is not added.
  const int64_t now = platform::NowMs();
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
    // Room is checked for header and bytes together, so an event is queued whole or not at all.
    if (jack_ringbuffer_write_space(link->queue) < sizeof(EventHeader) + event.size) {
      link->overflowed = true;
      break;
    }
    const EventHeader header{now, static_cast<uint32_t>(event.size)};
    jack_ringbuffer_write(link->queue, reinterpret_cast<const char*>(&header), sizeof header);
    jack_ringbuffer_write(link->queue, reinterpret_cast<const char*>(event.buffer), event.size);
  }
  link->ready.Raise();
  return 0;
}

void JackInput::Shutdown(void* self) {
  auto* link = static_cast<Link*>(self);
  link->gone = true;
  link->ready.Raise();
}

void JackInput::Connected(jack_port_id_t a, jack_port_id_t b, int connect, void* self) {
  auto* link = static_cast<Link*>(self);
  // Only a broken connection counts, and only when a source was asked for: a port left open to
  // other programs may lose them freely.
  if (connect != 0 || link->closing || link->source.empty()) return;
  const jack_port_t* mine = link->port;
  if (jack_port_by_id(link->client, a) != mine && jack_port_by_id(link->client, b) != mine) return;
  link->sourceGone = true;
  link->ready.Raise();
}

std::vector<MidiPiece> JackInput::Queued() {
  std::vector<MidiPiece> pieces;
  EventHeader header{};
  while (jack_ringbuffer_read_space(link_->queue) >= sizeof header) {
    // Peeked, not read: if the bytes are not all there yet, the header stays in place for the next
    // call.
    jack_ringbuffer_peek(link_->queue, reinterpret_cast<char*>(&header), sizeof header);
    if (jack_ringbuffer_read_space(link_->queue) < sizeof header + header.size) break;  // still being written
    jack_ringbuffer_read_advance(link_->queue, sizeof header);
    MidiPiece piece{header.atMs, std::vector<uint8_t>(header.size)};
    jack_ringbuffer_read(link_->queue, reinterpret_cast<char*>(piece.bytes.data()), header.size);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::vector<MidiPiece> JackInput::Take(int waitMs) {
  // Cleared before the queue is read: an event that arrives after this raises the signal again, so
  // the wait below cannot miss it.
  link_->ready.Clear();
  std::vector<MidiPiece> pieces = Queued();
  const auto lost = [&] { return link_->gone || link_->sourceGone || link_->overflowed; };
  if (pieces.empty() && waitMs > 0 && !lost()) {
    link_->ready.Wait(waitMs);
    link_->ready.Clear();
    pieces = Queued();
  }
  // Pieces already queued go out first; the loss is thrown by a later call that finds the queue
  // empty.
  if (!pieces.empty() || !lost()) return pieces;
  if (link_->overflowed) throw MidiLost("the MIDI input " + name_ + " fell behind and lost data");
  if (link_->gone) throw MidiLost("the JACK server went away");
  throw MidiLost("the MIDI port " + link_->source + " went away");
}

}  // namespace bw::midi
