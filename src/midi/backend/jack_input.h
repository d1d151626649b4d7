// A JACK MIDI input driven through libjack directly, so that a server going away is noticed.
#pragma once

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <string>

#include "midi/backend/ready_signal.h"
#include "midi/midi_input.h"

namespace bw::midi {

// A client of its own with one MIDI input port named portName, connected from source
// ("client:port") or, with no source, left for other programs to connect to. The process
// callback queues every event with its time. Once the server shuts down, or the source port is
// disconnected, Take hands over what came before and then throws MidiLost. Failures to open
// throw MidiUnavailable.
class JackInput : public MidiInput {
 public:
  JackInput(const std::string& clientName, const std::string& portName, const std::string& source, std::string name);
  ~JackInput() override;
  JackInput(const JackInput&) = delete;
  JackInput& operator=(const JackInput&) = delete;

  const std::string& Name() const override { return name_; }
  int64_t NowMs() override;
  std::vector<MidiPiece> Take(int waitMs) override;
  int ReadyFd() const override { return link_->ready.Fd(); }

 private:
  // What the server's threads use; it is left allocated when the server went away, as libjack's
  // threads for the client may still touch it.
  struct Link {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* queue = nullptr;
    ReadySignal ready;
    std::string source;
    std::atomic<bool> gone{false};        // the server shut down
    std::atomic<bool> sourceGone{false};  // the source was disconnected
    std::atomic<bool> overflowed{false};  // the queue had no room for an event
    std::atomic<bool> closing{false};
  };
  static int Process(jack_nframes_t frames, void* link);
  static void Shutdown(void* link);
  static void Connected(jack_port_id_t a, jack_port_id_t b, int connect, void* link);
  void Close();
  std::vector<MidiPiece> Queued();

  Link* link_;
  std::string name_;
};

}  // namespace bw::midi
