// A MIDI input lent to the program: the program owns (and drops) the inputs it opens, the test
// keeps the one it lends, such as a simulated synth's voice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "midi/midi_input.h"

namespace bw::test {

class Borrowed : public midi::MidiInput {
 public:
  explicit Borrowed(midi::MidiInput& in) : in_(in) {}
  const std::string& Name() const override { return in_.Name(); }
  int64_t NowMs() override { return in_.NowMs(); }
  std::vector<midi::MidiPiece> Take(int waitMs) override { return in_.Take(waitMs); }

 private:
  midi::MidiInput& in_;
};

}  // namespace bw::test
