// Receive SYSEX on the simulated platform and a scripted MIDI input: the request sent, a dump
// arriving in pieces with real-time bytes between them, what is saved, and the ways it ends.
#include <gtest/gtest.h>

#include "midi/midi_input.h"
#include "screens/commands.h"
#include "support/library_sim.h"
#include "support/screen_expect.h"

namespace bw {
namespace {

using fixtures::Bytes;
using test::SimApp;
namespace keys = platform::keys;

// Plays Receive SYSEX through the simulated app from the question of what to ask for to the saved
// file. The test first queues keys and pointer readings and fills script with timed MIDI pieces;
// Receive then runs the screen, which reads script as its input and leaves its requests in sent. A
// run gives false when it stops at a wait for a key with no more input queued, and true when the
// command returns by itself, so most checks read the screen it stopped at. Keys must therefore be
// queued before the run, or from inside Take where the moment matters.
struct Synth {
  std::vector<midi::MidiPiece> script;
  std::vector<Bytes> sent;
};

// Runs Receive SYSEX with the scripted input and the requests it sends kept.
bool Receive(SimApp& sim, Synth& synth) {
  return sim.RunCommand([&](App& app) {
    // The screen refuses to start without a chosen input, so a name must be set; the last test of
    // that refusal skips this helper.
    app.state.ports.input = "synth";
    // The script is passed as an lvalue, so the test's own Synth still holds it after the run.
    app.openMidiInput = [&](const std::string&) { return std::make_unique<midi::SimMidiInput>(synth.script); };
    // A span only views the sender's bytes, so they are copied to outlive the call. One entry is
    // kept per call, which lets the tests count requests.
    app.sendMidi = [&](std::span<const uint8_t> m) { synth.sent.emplace_back(m.begin(), m.end()); };
    screens::LibraryReceiveSysex(app);
  });
}

// The bytes in three pieces, Active Sensing and a clock between them, a second apart.
std::vector<midi::MidiPiece> InPieces(const Bytes& message, int64_t from) {
  // Division rounds down and the last piece takes the remainder: 29828 bytes give 9942, 9942 and
  // 9944.
  const size_t third = message.size() / 3;
  std::vector<midi::MidiPiece> pieces;
  pieces.push_back({from, Bytes(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(third))});
  // A piece of its own holding one real-time byte, while the dump is still open.
  pieces.push_back({from + 1000, {0xFE}});
  Bytes middle(message.begin() + static_cast<std::ptrdiff_t>(third), message.begin() + static_cast<std::ptrdiff_t>(2 * third));
  // This one sits inside the data, ten bytes into the piece, so dropping whole pieces would not
  // remove it. The message needs at least 30 bytes, or the position lies past the end of the
  // middle third.
  middle.insert(middle.begin() + 10, 0xF8);
  pieces.push_back({from + 1500, middle});
  pieces.push_back({from + 2000, Bytes(message.begin() + static_cast<std::ptrdiff_t>(2 * third), message.end())});
  return pieces;
}

// The saved file must equal the bank alone: the waiting reply, the Active Sensing byte and the
// clock must all be missing from it.
TEST(LibraryReceive, APatchBankRequestedByKeysIsSavedWithoutTheRealTimeBytes) {
  SimApp sim;
  Synth synth;
  const Bytes bank = fixtures::LibraryBank(banks::BankType::Patch);
  // A reply already waiting tells the channel: 5.
  synth.script = {{0, {0xF0, 0x42, 0x34, 0x28, 0x23, 0xF7}}};
  // The dump starts at 100, after the reply at 0, so the channel is known before the first piece
  // of the bank.
  for (const midi::MidiPiece& p : InPieces(bank, 100)) synth.script.push_back(p);
  sim.input.Extended(keys::kDown).Key(keys::kEnter);       // Patch bank
  sim.input.Extended(keys::kRight).Key(keys::kEnter);      // RAM2
  // Typed once the recording is over: pointer readings first, which the choosing dialogs take a
  // few of and the recording none, so the name is not in the keyboard buffer while it records.
  for (int i = 0; i < 8; ++i) sim.input.Release(1, 1);
  sim.input.Line("GOT");
  EXPECT_FALSE(Receive(sim, synth));
  // Asserted, not expected, because the next line indexes the first request.
  ASSERT_EQ(synth.sent.size(), 1u);
  // The low half of the third byte is the channel less one: 0x34 in the reply means channel 5, and
  // the request must carry the same 0x34. The 0x01 before F7 is the RAM2 choice.
  EXPECT_EQ(synth.sent[0], (Bytes{0xF0, 0x42, 0x34, 0x28, 0x1C, 0x01, 0xF7}));
  // GOT was typed without an extension; the screen adds .syx.
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("GOT.syx")), bank);
  EXPECT_EQ(test::RowText(sim.screen, 5, 26, 48), "Generated file: GOT.syx");
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);
}

// No name is queued, so the run stops at the name prompt with the list of messages still on the
// screen.
TEST(LibraryReceive, WhatCameIsShownMessageByMessageBeforeTheName) {
  SimApp sim;
  Synth synth;
  Bytes two = fixtures::LibraryBank(banks::BankType::Performance);
  Bytes broken = fixtures::LibraryBank(banks::BankType::Patch);
  // Flipping the lowest bit leaves the top bit clear, so the byte is still data and the message
  // keeps its length; only the checksum stops matching.
  broken[100] ^= 0x01;  // a wrong checksum
  two.insert(two.end(), broken.begin(), broken.end());
  // The cuts ignore message ends: a third of 47936 is 15978, so the middle piece holds the end of
  // the first message at 18108 and the start of the second.
  synth.script = InPieces(two, 0);
  for (int i = 0; i < 8; ++i) sim.input.Extended(keys::kDown);  // nothing asked for
  sim.input.Key(keys::kEnter);
  EXPECT_FALSE(Receive(sim, synth));
  EXPECT_TRUE(synth.sent.empty());
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 40), "2 messages, 47936 bytes             ");
  // Only the first 24 columns are compared, which is the number, type and size; the description
  // after them is left out.
  EXPECT_EQ(test::RowText(sim.screen, 6, 5, 76).substr(0, 24), "#1  type 4D  18108 bytes");
  EXPECT_EQ(test::RowText(sim.screen, 7, 5, 76).substr(0, 24), "#2  type 4C  29828 bytes");
  EXPECT_NE(test::RowText(sim.screen, 7, 5, 76).find("checksum"), std::string::npos);
  EXPECT_EQ(test::RowText(sim.screen, 15, 7, 45), "Insert file name to generate          :");
  EXPECT_EQ(test::RowText(sim.screen, 19), test::MainRow({{10, "Receiving on MIDI channel 1   (ESC stops)"}}));
  // The total is 18108 + 29828, and the verdict is that of the last message only, here the broken
  // patch bank.
  EXPECT_EQ(test::RowText(sim.screen, 20),
            test::MainRow({{10, "Received 47936 bytes, 2 messages, last patch bank (4C) bad checksum"}}));
}

// One message is "1 message"; the progress names its kind.
TEST(LibraryReceive, TheProgressAgreesInNumberAndNamesTheKind) {
  // The input for one run and the progress line it must leave on row 20.
  struct Case {
    Bytes bytes;
    const char* line;
  };
  // The first case is a single message. The system setup fixture holds two in its 122 bytes, so it
  // gives the plural, and the kind named is that of the second.
  for (const Case& c : {Case{fixtures::LibraryBank(banks::BankType::Performance),
                             "Received 18108 bytes, 1 message, last performance bank (4D) ok"},
                        Case{fixtures::SyxFile(banks::BankType::GlobalData),
                             "Received 122 bytes, 2 messages, last system setup (5C) ok"}}) {
    SCOPED_TRACE(c.line);
    SimApp sim;
    Synth synth;
    // The bytes come as one piece, so two messages can complete in a single read.
    synth.script = {{0, c.bytes}};
    for (int i = 0; i < 8; ++i) sim.input.Extended(keys::kDown);  // nothing asked for
    sim.input.Key(keys::kEnter);
    EXPECT_FALSE(Receive(sim, synth));
    EXPECT_EQ(test::RowText(sim.screen, 20), test::MainRow({{10, c.line}}));
  }
}

// ESC while the synth is still sending ends the recording; what came is kept and saved. The
// ESC (and the name after it) is typed once the first message has come.
TEST(LibraryReceive, EscStopsTheRecordingAndKeepsWhatCame) {
  SimApp sim;
  const Bytes perfs = fixtures::LibraryBank(banks::BankType::Performance);
  const Bytes patches = fixtures::LibraryBank(banks::BankType::Patch);
  // An input that can type: the test's keys enter the queue from inside Take, at a known point of
  // the recording. Queued beforehand, the ESC would already be waiting when the recording starts.
  struct TypingInput : midi::SimMidiInput {
    using SimMidiInput::SimMidiInput;
    std::function<void()> afterFirst;
    std::vector<midi::MidiPiece> Take(int waitMs) override {
      std::vector<midi::MidiPiece> pieces = SimMidiInput::Take(waitMs);
      // The exchange empties afterFirst before calling it, so later pieces cannot type the keys a
      // second time.
      if (!pieces.empty() && afterFirst) std::exchange(afterFirst, nullptr)();
      return pieces;
    }
  };
  for (int i = 0; i < 8; ++i) sim.input.Extended(keys::kDown);  // nothing asked for
  sim.input.Key(keys::kEnter);
  const bool finished = sim.RunCommand([&](App& app) {
    app.state.ports.input = "synth";
    app.openMidiInput = [&](const std::string&) {
      // The second piece is an unfinished patch bank and the third lies far off at 60000. If the
      // ESC were missed, the file would hold more than the first message.
      auto in = std::make_unique<TypingInput>(std::vector<midi::MidiPiece>{
          {10, perfs}, {500, Bytes(patches.begin(), patches.begin() + 5000)}, {60000, patches}});
      // Set before the input is handed over, since the screen owns it from then on.
      in->afterFirst = [&] {
        sim.input.Key(keys::kEsc);
        // Pointer readings stand between the ESC and the name, so the recording does not find the
        // name's letters in the keyboard buffer.
        for (int i = 0; i < 8; ++i) sim.input.Release(1, 1);
        sim.input.Line("PART");
      };
      return in;
    };
    screens::LibraryReceiveSysex(app);
  });
  // False is right even after an ESC: it ended only the recording, and the command went on to the
  // name, the file and the wait at the Done box.
  EXPECT_FALSE(finished) << test::TextDump(sim.screen);
  // Only the first message: the piece due half a second later never came in.
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("PART.syx")), perfs);
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);
}

// No key at all once the recording has begun: the dump is read as it comes, the progress line
// follows it, and the recording ends by itself after the silence, at the name prompt.
TEST(LibraryReceive, TheRecordingRunsAndEndsWithoutAKey) {
  SimApp sim;
  const Bytes perfs = fixtures::LibraryBank(banks::BankType::Performance);
  // Looks at the screen whenever pieces come in. Take calls onPieces without testing it, so it
  // must be set before the input is returned.
  struct Watched : midi::SimMidiInput {
    using SimMidiInput::SimMidiInput;
    std::function<void()> onPieces;
    std::vector<midi::MidiPiece> Take(int waitMs) override {
      std::vector<midi::MidiPiece> pieces = SimMidiInput::Take(waitMs);
      if (!pieces.empty()) onPieces();
      return pieces;
    }
  };
  for (int i = 0; i < 8; ++i) sim.input.Extended(keys::kDown);  // nothing asked for
  sim.input.Key(keys::kEnter);
  std::vector<std::string> progress;
  EXPECT_FALSE(sim.RunCommand([&](App& app) {
    app.state.ports.input = "synth";
    app.openMidiInput = [&](const std::string&) {
      // The first piece is due at 3000, so the recording also has to sit through a silence before
      // anything has come.
      auto in = std::make_unique<Watched>(InPieces(perfs, 3000));
      // This runs inside Take, before the screen has the new pieces, so an entry shows the count
      // as it stood after the piece before.
      in->onPieces = [&] { progress.push_back(test::RowText(sim.screen, 20, 10, 41)); };
      return in;
    };
    screens::LibraryReceiveSysex(app);
  }));
  // Four pieces give four entries. The first is blank; 6036 appears twice because the lone 0xFE
  // adds nothing; 12072 shows that the 0xF8 in the middle piece was not counted. The full 18108
  // appears only on the final screen.
  EXPECT_EQ(progress, (std::vector<std::string>{"                                ", "Received 6036 bytes, 0 messages ",
                                                "Received 6036 bytes, 0 messages ", "Received 12072 bytes, 0 messages"}));
  // The rows are laid over the main screen from row 4, so the last of the seventeen is row 20, the
  // progress line.
  const std::vector<std::string> want = test::Over(test::MainText(), 4, {
      "│ ┌──────────────────────────────────────────────────────────────────────────┐ │",
      "│ │ 1 messages, 18108 bytes                                                  │█│",
      "│ │ #1  type 4D  18108 bytes  all 50 performances of a bank  checksum ok     │█│",
      "│ └──────────────────────────────────────────────────────────────────────────┘█│",
      "│  ████████████████████████████████████████████████████████████████████████████│",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│   ┌───────────────────────────────────────────────────────────────────┐      │",
      "│   │ Insert file name to generate          :                           │█     │",
      "│   └───────────────────────────────────────────────────────────────────┘█     │",
      "│    █████████████████████████████████████████████████████████████████████     │",
      "│                                                                              │",
      "│        Receiving on MIDI channel 1   (ESC stops)                             │",
      "│        Received 18108 bytes, 1 message, last performance bank (4D) ok        │",
  });
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), want));
  EXPECT_EQ(test::RowColours(sim.screen, 19, 10, 50), test::Runs("F1*41"));
  // The text is 62 characters long but the colour runs for 66 columns, so it also covers blanks
  // after the text.
  EXPECT_EQ(test::RowColours(sim.screen, 20, 10, 75), test::Runs("E1*66"));
}

// A typed name that exists is asked about before anything is written, Abort focused: Abort (Enter
// or ESC) asks for the name again with the recording kept; OK replaces the file.
TEST(LibraryReceive, AnExistingNameIsAskedAboutAndAbortAsksForTheNameAgain) {
  const Bytes bank = fixtures::LibraryBank(banks::BankType::Patch);
  // One run up to the question about OLD.syx. The answer callback queues its keys after the name,
  // so the question is the first to read them; an empty callback leaves the question on the
  // screen.
  const auto receive = [&](SimApp& sim, const std::function<void()>& answer) {
    Synth synth;
    synth.script = InPieces(bank, 100);
    // The file is OLD.syx while the name typed is OLD, so the check must be made with the
    // extension added.
    test::WriteFile(sim.Work("OLD.syx"), "old");
    sim.input.Extended(keys::kDown).Key(keys::kEnter);   // Patch bank
    sim.input.Key(keys::kEnter);                         // RAM1
    // The name once the recording is over, as in the first test.
    for (int i = 0; i < 8; ++i) sim.input.Release(1, 1);
    sim.input.Line("OLD");
    answer();
    return Receive(sim, synth);
  };
  SimApp asked;
  EXPECT_FALSE(receive(asked, [] {}));
  // Over what came and the state of the recording, the name box gone; Abort focused.
  const std::vector<std::string> want = test::Over(test::MainText(), 4, {
      "│ ┌──────────────────────────────────────────────────────────────────────────┐ │",
      "│ │ 1 messages, 29828 bytes                                                  │█│",
      "│ │ #1  type 4C  29828 bytes  all 35 patches of a bank  checksum ok          │█│",
      "│ └──────────────────────────────────────────────────────────────────────────┘█│",
      "│  ████████████████████████████████████████████████████████████████████████████│",
      "│                                                                              │",
      "│                                                                              │",
      "│                       ┌─────────────────────────────┐                        │",
      "│                       │ OLD.syx exists: replace it? │█                       │",
      "│                       └─────────────────────────────┘█                       │",
      "│                        ███████████████████████████████                       │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│                                                                              │",
      "│        Receiving on MID┌──────┐l 1   (ES┌───────┐                            │",
      "│        Received 29828 b│  OK  │█essage, │ Abort │█ bank (4C) ok              │",
      "│                        └──────┘█        └───────┘█                           │",
      "│                         ████████         █████████                           │",
  });
  EXPECT_TRUE(test::ScreenIs(test::TextRows(asked.screen), want));
  // Columns 44 to 50 are the inside of the Abort button, seven wide with its blanks.
  EXPECT_EQ(test::RowColours(asked.screen, 20, 44, 50), test::Runs("67*7"));
  // The run stopped at the question, so the old text shows that nothing is written before an
  // answer.
  EXPECT_EQ(test::ReadFileText(asked.Work("OLD.syx")), "old");

  SimApp aborted;
  // Enter alone presses the focused button, so this is Abort.
  EXPECT_FALSE(receive(aborted, [&] { aborted.input.Key(keys::kEnter); }));
  EXPECT_EQ(test::RowText(aborted.screen, 15, 5, 74), "│ Insert file name to generate          :                           │█");
  EXPECT_EQ(test::RowText(aborted.screen, 11).find("exists"), std::string::npos) << test::TextDump(aborted.screen);
  SimApp again;
  // ESC counts as Abort, and NEW is read by the name prompt that comes back.
  EXPECT_FALSE(receive(again, [&] { again.input.Key(keys::kEsc).Line("NEW"); }));
  EXPECT_EQ(test::ReadFileText(again.Work("OLD.syx")), "old");
  // The synth sent the bank once, so a complete NEW.syx shows that the recording outlived the
  // Abort.
  EXPECT_EQ(fixtures::ReadBytes(again.Work("NEW.syx")), bank);
  test::ExpectBox(again.screen, "Done !                ", 11, 27);

  SimApp replaced;
  // Left moves the focus from Abort to OK before Enter presses it.
  EXPECT_FALSE(receive(replaced, [&] { replaced.input.Extended(keys::kLeft).Key(keys::kEnter); }));
  EXPECT_EQ(fixtures::ReadBytes(replaced.Work("OLD.syx")), bank);
  EXPECT_EQ(test::RowText(replaced.screen, 5, 26, 48), "Generated file: OLD.syx");
}

TEST(LibraryReceive, NothingComingAndNoInputSayWhyAndWriteNoFile) {
  SimApp sim;
  // An empty script: the request goes out and no byte comes back.
  Synth silent;
  // Enter takes the first row; asking for all data needs no bank choice, so one key is enough.
  sim.input.Key(keys::kEnter);  // all data
  EXPECT_FALSE(Receive(sim, silent));
  EXPECT_EQ(silent.sent.size(), 1u);
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 31), "Nothing came from the synth");
  test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);
  EXPECT_EQ(test::Listing(sim.Work()), std::vector<std::string>{});

  SimApp none;
  // Run without Receive, which would set an input name. It gives false because the message stays
  // up until a key comes.
  EXPECT_FALSE(none.RunCommand([](App& app) { screens::LibraryReceiveSysex(app); }));
  EXPECT_EQ(test::RowText(none.screen, 5, 5, 66), "Receive SYSEX: no MIDI input is chosen (Configure, MIDI Ports)");
}

TEST(LibraryReceive, TheMouseChoosesWhatToAskForAndEscLeaves) {
  SimApp sim;
  Synth synth;
  // Row 14 less the first row 7 is index 7, the eighth request. A press and release there both
  // picks the row and confirms it, with no Enter.
  sim.input.Press(14, 30).Release(14, 30);  // "Scales", the eighth row from row 7
  EXPECT_FALSE(Receive(sim, synth));
  ASSERT_EQ(synth.sent.size(), 1u);
  // The fifth byte of a request says what is wanted, after F0, 42, the channel byte and 28.
  EXPECT_EQ(synth.sent[0][4], 0x08);

  SimApp leaving;
  Synth unused;
  leaving.input.Key(keys::kEsc);
  // The one run here that returns true: ESC at the list ends the command itself, with no request
  // sent and the main screen put back.
  EXPECT_TRUE(Receive(leaving, unused));
  EXPECT_TRUE(unused.sent.empty());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(leaving.screen), test::MainText()));
}

TEST(LibraryReceive, TheListOfRequestsWithTheHighlightMovedByAKey) {
  SimApp sim;
  Synth synth;
  // One key and no Enter, so the run stops with the list still open and the second row
  // highlighted.
  sim.input.Extended(keys::kDown);
  EXPECT_FALSE(Receive(sim, synth));
  const std::vector<std::string> want = test::Over(test::MainText(), 3, {
      "│                  ┌───────────────────────────────────────┐                   │",
      "│                  │ What shall the synth send?            │█                  │",
      "│                  └───────────────────────────────────────┘█                  │",
      "│                   █████████████████████████████████████████                  │",
      "│                    All data                                                  │",
      "│                    Patch bank                                                │",
      "│                    Performance bank                                          │",
      "│                    Wave sequence bank                                        │",
      "│                    System setup                                              │",
      "│                    Multi mode                                                │",
      "│                    Performance map                                           │",
      "│                    Scales                                                    │",
      "│                    Nothing, I will send from the synth                       │",
  });
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), want));
  std::vector<std::string> colours = test::MainColourSpecs();
  // The index is the screen row less one, so this is row 3, the top of the box. The widths in a
  // row add up to 80: 19 + 41 + 20.
  colours[2] = "71*19 07*41 71*20";
  // One column wider than the top for the shadow at the right; the row below the box is 41 wide
  // again but starts one column further right.
  colours[3] = colours[4] = "71*19 07*42 71*19";
  colours[5] = "71*20 07*41 71*19";
  for (int row = 7; row <= 15; ++row) colours[static_cast<size_t>(row - 1)] = "71*21 07*36 71*23";
  // Index 7 is row 8. This must follow the loop, which gives rows 7 to 15 the plain colours and
  // would overwrite the highlight.
  colours[7] = "71*21 70*36 71*23";  // Patch bank highlighted
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(sim.screen), test::RunRows(colours)));
  EXPECT_TRUE(synth.sent.empty());
}

}  // namespace
}  // namespace bw
