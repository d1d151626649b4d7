// Recording and the synth's answers on the simulated MIDI input.
#include <gtest/gtest.h>

#include "banks/sysex.h"
#include "fixtures/wavestation.h"
#include "midi/answers.h"
#include "midi/recorder.h"

namespace bw::midi {
namespace {

using Bytes = std::vector<uint8_t>;

// Half open: from is included, to is not. Both must lie within the bytes, since nothing is checked
// here.
Bytes Slice(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to); }

// The script pairs a time in simulated milliseconds with the bytes that arrive then. A messages
// value of 0 means the count is not compared.
struct RecordCase {
  const char* name;
  std::vector<MidiPiece> script;
  Bytes want;
  size_t messages;
};

// A patch bank in three pieces, as a MIDI system hands a long SysEx over.
TEST(Recorder, KeepsSysexOnlyAndEndsOnSilence) {
  const Bytes bank = fixtures::SyxFile(fixtures::BankType::Patch);
  const Bytes global = fixtures::SyxFile(fixtures::BankType::GlobalData);
  // The last slice needs a bank longer than 20000 bytes. None of the cuts adds or drops a byte, so
  // the three joined are the bank again.
  const Bytes a = Slice(bank, 0, 10000), b = Slice(bank, 10000, 20000), z = Slice(bank, 20000, bank.size());
  // Counted from the fixture itself, so the expected total follows it if its number of messages
  // changes.
  const size_t globalMessages = banks::WalkSysex(global, 0).messages.size();
  const std::vector<RecordCase> cases{
      {"pieces", {{100, a}, {400, b}, {700, z}}, bank, 1},
      {"active sensing and clock between and inside pieces",
       {{50, {0xFE}}, {100, a}, {300, {0xFE}}, {350, {0xF8, 0xFE}}, {400, b}, {500, Bytes{0x10, 0xFE, 0x20}}, {700, z}},
       [&] {
         // The piece 10 FE 20 loses its FE but keeps both neighbours, as they are data inside the
         // open SysEx. These two extra bytes are why the wanted bytes differ from the bank.
         Bytes w = a;
         w.insert(w.end(), b.begin(), b.end());
         w.insert(w.end(), {0x10, 0x20});
         w.insert(w.end(), z.begin(), z.end());
         return w;
       }(),
       0},
      {"other messages outside SysEx left out", {{100, {0x90, 0x40, 0x7F}}, {200, bank}, {300, {0xB0, 0x07, 0x64}}}, bank, 1},
      {"a pause shorter than the silence goes on", {{100, bank}, {1000, global}}, [&] {
         Bytes w = bank;
         w.insert(w.end(), global.begin(), global.end());
         return w;
       }(), 1 + globalMessages},
      {"a pause longer than the silence ends it", {{100, bank}, {1700, global}}, bank, 1},
  };
  for (const RecordCase& c : cases) {
    SimMidiInput in(c.script);
    Recorder recorder(in);
    size_t calls = 0;
    recorder.progress = [&](size_t, size_t) { ++calls; };
    // With 1500 ms of silence allowed, the global data at 1000 still belongs to the recording, 900
    // ms after the bank; at 1700 it comes 1600 ms after and is left out.
    const Recording got = recorder.Run({.waitMs = 5000, .silenceMs = 1500});
    EXPECT_EQ(got.bytes, c.want) << c.name;
    if (c.messages != 0) {
      EXPECT_EQ(got.messages, c.messages) << c.name;
    }
    EXPECT_FALSE(got.stopped) << c.name;
    EXPECT_GT(calls, 0u) << c.name;
  }
}

TEST(Recorder, WaitsForTheFirstMessageThenGivesUp) {
  // The active sensing byte at 100 must not count as the first message. If it did, the silence of
  // 500 ms would end the run near 600 instead of at the full wait of 2000.
  SimMidiInput in({{100, {0xFE}}, {9000, {0xF0, 0x42, 0xF7}}});
  Recorder recorder(in);
  const Recording got = recorder.Run({.waitMs = 2000, .silenceMs = 500});
  EXPECT_TRUE(got.bytes.empty());
  EXPECT_EQ(in.NowMs(), 2000);
}

TEST(Recorder, StopCheckAndSizeBoundEndIt) {
  const Bytes bank = fixtures::SyxFile(fixtures::BankType::Patch);
  {
    SimMidiInput in({{100, Slice(bank, 0, 500)}, {200, Slice(bank, 500, 1000)}});
    Recorder recorder(in);
    // The stop falls between the two pieces, at 150 of simulated time. What came before it is
    // kept, though that SysEx has no F7 yet.
    recorder.stop = [&] { return in.NowMs() >= 150; };
    const Recording got = recorder.Run({});
    EXPECT_TRUE(got.stopped);
    EXPECT_EQ(got.bytes, Slice(bank, 0, 500));
  }
  {
    SimMidiInput in({{100, bank}, {200, bank}});
    Recorder recorder(in);
    // The bound ends the recording but does not cut a piece: the bank arrives whole at 100, passes
    // 1000 bytes and is kept whole, while the second one at 200 is not taken.
    const Recording got = recorder.Run({.maxBytes = 1000});
    EXPECT_TRUE(got.full);
    EXPECT_EQ(got.bytes, bank);
  }
}

// The channel counts from 0 and sits in the low half of the third byte, so it must stay below 16:
// channel 2 gives 0x32. In the cases below, code 0x23 is read as Loaded and 0x24 as LoadError.
Bytes Reply(uint8_t channel, uint8_t code) { return {0xF0, 0x42, static_cast<uint8_t>(0x30 | channel), 0x28, code, 0xF7}; }

struct AnswerCase {
  const char* name;
  std::vector<MidiPiece> replies;  // messages end at 100, 200 and 300
  std::vector<Answer> want;
  std::vector<std::string> lines;
};

// Which message a reply counts for depends on when it comes. In the silent case the reply at 350
// goes to message 3 and message 2 stays None; in the late case those at 250 and 260 go to messages
// 1 and 2, and the one at 400 to message 3.
TEST(AnswerListener, OneAnswerPerMessageOnItsChannelInOrder) {
  using enum Answer;
  const std::vector<AnswerCase> cases{
      {"all loaded", {{150, Reply(2, 0x23)}, {250, Reply(2, 0x23)}, {320, Reply(2, 0x23)}}, {Loaded, Loaded, Loaded},
       {"The synth reports: data loaded"}},
      {"the last one failed", {{150, Reply(2, 0x23)}, {250, Reply(2, 0x23)}, {1900, Reply(2, 0x24)}},
       {Loaded, Loaded, LoadError}, {"The synth reports: data load error (message 3 of 3)"}},
      {"the second is silent",
       {{150, Reply(2, 0x24)}, {350, Reply(2, 0x23)}}, {LoadError, None, Loaded},
       {"The synth reports: data load error (message 1 of 3)",
        "No answer from the synth (that is normal for some models) (message 2 of 3)"}},
      {"other channels, other SysEx and answers after the grace do not count",
       {{150, Reply(5, 0x23)}, {160, Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}, {2400, Reply(2, 0x23)}},
       {None, None, None}, {"No answer from the synth (that is normal for some models)"}},
      {"late answers go to the earliest still waiting",
       {{250, Reply(2, 0x23)}, {260, Reply(2, 0x23)}, {400, Reply(2, 0x24)}}, {Loaded, Loaded, LoadError},
       {"The synth reports: data load error (message 3 of 3)"}},
  };
  for (const AnswerCase& c : cases) {
    SimMidiInput in(c.replies);
    AnswerListener listener(in, {2, 2, 2});
    for (size_t i = 0; i < 3; ++i) {
      // The clock moves to the end of the message before the listener is told of it, so message 1
      // counts as sent at 100, message 2 at 200 and message 3 at 300.
      in.AdvanceTo(100 * static_cast<int64_t>(i + 1));
      listener.Sent(i);
    }
    // The grace of 2000 ms starts at 300 and ends at 2300, so the failure at 1900 still counts and
    // the reply at 2400 does not.
    listener.Finish(2000, {});
    EXPECT_EQ(listener.Answers(), c.want) << c.name;
    // When all three answers are alike, one line without a message number stands for them.
    // Otherwise the lines name only the messages that were not loaded.
    EXPECT_EQ(AnswerLines(listener.Answers()), c.lines) << c.name;
  }
}

// The reply at 120 settles the only message, so Finish must return with the clock there and not
// run on to 2100, the end of the grace.
TEST(AnswerListener, StopsWaitingOnceEveryMessageIsAnswered) {
  SimMidiInput in({{120, Reply(0, 0x23)}});
  AnswerListener listener(in, {0});
  in.AdvanceTo(100);
  listener.Sent(0);
  listener.Finish(2000, {});
  EXPECT_TRUE(listener.Complete());
  EXPECT_EQ(in.NowMs(), 120);
}

}  // namespace
}  // namespace bw::midi
