// A MIDI input whose waits end for the keyboard and the mouse too, for screens that record or
// listen while the user may press a key.
#pragma once

#include "midi/midi_input.h"
#include "platform/platform.h"

namespace bw::screens {

// Take waits on the terminal and the input's descriptor alike, up to its bound, so a wait for
// MIDI data never leaves a key unread, nor a key wait MIDI data; the screen is shown while it
// waits. An input without a descriptor (the simulated one) waits by itself.
class KeyedMidiInput : public midi::MidiInput {
 public:
  KeyedMidiInput(platform::Input& keyboard, midi::MidiInput& in) : keyboard_(keyboard), in_(in) {}
  const std::string& Name() const override { return in_.Name(); }
  int64_t NowMs() override { return in_.NowMs(); }
  std::vector<midi::MidiPiece> Take(int waitMs) override {
    const int fd = in_.ReadyFd();
    if (fd < 0 || waitMs <= 0) return in_.Take(waitMs);
    std::vector<midi::MidiPiece> pieces = in_.Take(0);
    if (!pieces.empty()) return pieces;
    keyboard_.WaitFor({fd, in_.NowMs() + waitMs});
    return in_.Take(0);
  }
  int ReadyFd() const override { return in_.ReadyFd(); }

 private:
  platform::Input& keyboard_;
  midi::MidiInput& in_;
};

}  // namespace bw::screens
