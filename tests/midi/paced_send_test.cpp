// send's bytes and pacing: unterminated messages closed, block pauses leaving the pieces whole.
#include <gtest/gtest.h>

#include "midi/ports.h"
#include "midi/paced_send.h"
#include "platform/text.h"
#include "fixtures/wavestation.h"
#include "midi/midi_framer.h"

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
  midi::SendData data = midi::CollectSysex(file, header.size());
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
class TimedSink : public midi::MidiSink {
 public:
  struct Piece {
    size_t length;
    int64_t atMs;
  };
  void Send(uint8_t byte) override { framer_.Push(byte); }
  void Flush() override { framer_.Flush(); }
  std::vector<Piece> pieces;

 private:
  midi::MidiFramer framer_{[this](std::span<const uint8_t> bytes) { pieces.push_back({bytes.size(), platform::NowMs()}); }};
};

// Pauses after blocks never cut the output's pieces short: they stay whole for the MIDI library.
TEST(CliPacedSend, BlockPausesKeepThePiecesWhole) {
  Bytes message(10000, 0x00);
  message.front() = 0xF0;
  message.back() = 0xF7;
  midi::SendData data = midi::CollectSysex(message, 0);
  TimedSink sink;
  midi::PacedResult result;
  midi::SendPaced(sink, data, midi::Pacing{1000000, 500, 1}, [](size_t, double) {}, result);
  EXPECT_EQ(result.sent, 10000u);
  EXPECT_FALSE(result.closedWithF7);
  ASSERT_EQ(sink.pieces.size(), 3u);
  EXPECT_EQ(sink.pieces[0].length, midi::MidiFramer::kPieceLimit);
  EXPECT_EQ(sink.pieces[1].length, midi::MidiFramer::kPieceLimit);
  EXPECT_EQ(sink.pieces[2].length, 10000u - 2 * midi::MidiFramer::kPieceLimit);
}

// sxout's pauses: after every piece of 1000 bytes counted from each message's start, and
// after each message but the last. Their sum is the least the transfer can take.
TEST(CliPacedSend, PiecePausesCountFromEachMessageStart) {
  Bytes message(2500, 0x00);
  message.front() = 0xF0;
  message.back() = 0xF7;
  Bytes file = message;
  file.insert(file.end(), message.begin(), message.end());
  midi::SendData data = midi::CollectSysex(file, 0);
  TimedSink sink;
  midi::PacedResult result;
  midi::Pacing pacing{1000000, 0, 0};
  pacing.piece = 1000;
  pacing.pieceDelay = 40;
  pacing.messageDelay = 60;
  const int64_t start = platform::NowMs();
  midi::SendPaced(sink, data, pacing, [](size_t, double) {}, result);
  EXPECT_EQ(result.sent, 5000u);
  // 40 at 1000 and 2000 of each message, 60 after the first: 220 ms.
  EXPECT_GE(platform::NowMs() - start, 220);
  ASSERT_EQ(sink.pieces.size(), 2u);
  EXPECT_GE(sink.pieces[1].atMs - sink.pieces[0].atMs, 140);  // after the first, inside the second
}

}  // namespace
}  // namespace bw::test
