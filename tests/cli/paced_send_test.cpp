// send's bytes and pacing: unterminated messages closed, every block on the wire before its pause.
#include <gtest/gtest.h>

#include "cli/midi.h"
#include "cli/paced_send.h"
#include "fixtures/wavestation.h"
#include "transmit/midi_framer.h"

namespace bw::test {
namespace {

using fixtures::Bytes;

TEST(CliPacedSend, MessagesWithoutTheirF7AreClosedAndHeadersLeftOut) {
  const Bytes header = {0x01, 0x02, 0x03};
  const Bytes cut = {0xF0, 0x42, 0x30, 0x28, 0x51, 0x01, 0x02};       // ended by the next F0
  const Bytes foreign = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  const Bytes last = {0xF0, 0x42, 0x30, 0x28, 0x51, 0x05};              // ended by the end of the file
  Bytes file = header;
  for (const Bytes* part : {&cut, &foreign, &last}) file.insert(file.end(), part->begin(), part->end());
  cli::SendData data = cli::CollectSysex(file, header.size());
  Bytes want = cut;
  want.push_back(0xF7);
  want.insert(want.end(), foreign.begin(), foreign.end());
  want.insert(want.end(), last.begin(), last.end());
  want.push_back(0xF7);
  EXPECT_EQ(data.bytes, want);
  EXPECT_EQ(data.ends, (std::vector<size_t>{8, 14, 21}));
  EXPECT_EQ(data.addedF7, 2u);
}

// The output as the MIDI library gets it: what the framer hands on, and when.
class TimedSink : public transmit::MidiSink {
 public:
  struct Piece {
    size_t length;
    int64_t atMs;
  };
  void Send(uint8_t byte) override { framer_.Push(byte); }
  void Flush() override { framer_.Flush(); }
  std::vector<Piece> pieces;

 private:
  transmit::MidiFramer framer_{[this](std::span<const uint8_t> bytes) { pieces.push_back({bytes.size(), cli::SteadyMs()}); }};
};

TEST(CliPacedSend, EveryBlockLeavesBeforeItsPause) {
  Bytes message(2000, 0x00);
  message.front() = 0xF0;
  message.back() = 0xF7;
  cli::SendData data = cli::CollectSysex(message, 0);
  TimedSink sink;
  cli::PacedResult result;
  constexpr int kDelay = 150;
  cli::SendPaced(sink, data, cli::Pacing{1000000, 500, kDelay}, [](size_t, double) {}, result);
  EXPECT_EQ(result.sent, 2000u);
  EXPECT_FALSE(result.closedWithF7);
  ASSERT_EQ(sink.pieces.size(), 4u);
  for (size_t i = 0; i < sink.pieces.size(); ++i) {
    EXPECT_EQ(sink.pieces[i].length, 500u) << i;
    if (i > 0) {
      EXPECT_GE(sink.pieces[i].atMs - sink.pieces[i - 1].atMs, kDelay - 1) << i;
    }
  }
}

}  // namespace
}  // namespace bw::test
