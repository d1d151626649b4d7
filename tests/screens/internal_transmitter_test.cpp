// The internal transmitter at the ports: order of every access, blocks, pauses, screens, failures.
#include <gtest/gtest.h>

#include "fixtures/wavestation.h"
#include "screens/commands.h"
#include "midi/midi_input.h"
#include "midi/real_ports.h"
#include "support/transmit_support.h"
#include "ui/draw.h"

namespace bw {
namespace {

using fixtures::BankType;
using test::ExpectedTransfer;
using test::RowColours;
using test::RowText;
using test::SimApp;

// Runs the transmitter against simulated MPU-401 ports and checks the port accesses, the bytes
// that come out, the pauses and the screen. The settings are built here as four lines: data port
// 816, command and status port 817, block size, and 1 or 0 for the delay after full blocks. The
// ports are installed and BANK.SYX is written before a run, which mostly stops at the final box
// because the script has no key for it. Pauses pass in virtual time, and their hook lets a test
// see how much had been sent at each one.
test::ConfigValues Sendex(const std::string& blockSize, bool delay) {
  test::ConfigValues c;
  c.sendex = "816\r\n817\r\n" + blockSize + "\r\n" + (delay ? "1" : "0") + "\r\n";
  return c;
}

// Sends the file and stops at the result box (the script has no key for it).
struct Transfer {
  explicit Transfer(const test::ConfigValues& config, const fixtures::Bytes& file) : sim(config), model(sim) {
    fixtures::WriteBytes(sim.Work("BANK.SYX"), file);
    // Set before the run, so that it sees the sink and the progress row as they stand at every
    // pause; both must already count the block just sent.
    sim.clock.onPause = [this](int) {
      bytesAtPauses.push_back(model.sink.bytes.size());
      progressAtPauses.push_back(RowText(sim.screen, 10, 34, 53));
    };
    ended = sim.RunCommand([](App& app) { screens::InternalTransmitter(app, "BANK.SYX"); });
  }
  // Must stay ahead of model, which is built on it.
  SimApp sim;
  test::ModelInSim model;
  std::vector<size_t> bytesAtPauses;
  std::vector<std::string> progressAtPauses;  // row 10 after "Wait......." at each pause
  bool ended = false;
};

// Running totals after each full block: Multiples(1000, 29) gives 1000, 2000 and so on up to
// 29000.
std::vector<size_t> Multiples(size_t step, size_t count) {
  std::vector<size_t> v;
  for (size_t k = 1; k <= count; ++k) v.push_back(k * step);
  return v;
}

TEST(InternalTransmitter, NamesItsMidiOutputWithTheFile) {
  SimApp sim(Sendex("1000", false));
  test::ModelInSim model(sim);
  fixtures::WriteBytes(sim.Work("BANK.SYX"), fixtures::SyxFile(BankType::GlobalData));
  sim.RunCommand([](App& app) {
    app.midiOutputName = [] { return std::string("synth-ear:listen"); };
    screens::InternalTransmitter(app, "BANK.SYX");
  });
  EXPECT_EQ(RowText(sim.screen, 9, 22, 55), "MIDI output    : synth-ear:listen ");
}

// The gap of ports.cfg is waited between two messages, never after the last, in short pauses
// so that Ctrl-C during it stops the transfer before the next message.
TEST(InternalTransmitter, TheGapWaitsBetweenMessagesAndCtrlCEndsIt) {
  const auto file = fixtures::SyxFile(BankType::GlobalData);
  // Length of the first message with its closing 0xF7, hence the + 1. The next check makes sure
  // that more follows, as a gap needs two messages.
  const size_t firstEnd = static_cast<size_t>(std::find(file.begin(), file.end(), 0xF7) - file.begin()) + 1;
  ASSERT_LT(firstEnd, file.size());
  const auto run = [](SimApp& sim) {
    return sim.RunCommand([](App& app) {
      app.state.ports.gap = 45;
      screens::InternalTransmitter(app, "BANK.SYX");
    });
  };
  // A block of 30000 is far above the file's 122 bytes and the delay is off, so the pauses seen
  // are pieces of the gap alone.
  SimApp sim(Sendex("30000", false));
  test::ModelInSim model(sim);
  fixtures::WriteBytes(sim.Work("BANK.SYX"), file);
  std::vector<size_t> bytesAtPauses;
  sim.clock.onPause = [&](int) { bytesAtPauses.push_back(model.sink.bytes.size()); };
  EXPECT_FALSE(run(sim));
  // The 45 ms are cut into pieces of at most 20: 20 + 20 + 5. A wait after the last message as
  // well would show the three numbers again.
  EXPECT_EQ(sim.clock.Pauses(), (std::vector<int>{20, 20, 5}));
  EXPECT_EQ(bytesAtPauses, std::vector<size_t>(3, firstEnd));
  EXPECT_EQ(model.trace(), ExpectedTransfer(file));
  EXPECT_EQ(RowText(sim.screen, 12, 22, 42), "122 bytes trasmitted.");

  SimApp stopped(Sendex("30000", false));
  test::ModelInSim stoppedModel(stopped);
  fixtures::WriteBytes(stopped.Work("BANK.SYX"), file);
  stopped.clock.onPause = [&](int) { stopped.input.Key(ui::kCtrlC); };
  EXPECT_FALSE(run(stopped));
  // Ctrl-C typed during the first piece is noticed before the second, so one pause is all there
  // is, and only the first message has gone out.
  EXPECT_EQ(stopped.clock.Pauses(), std::vector<int>{20});
  EXPECT_EQ(stoppedModel.sink.bytes, fixtures::Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(firstEnd)));
  EXPECT_EQ(RowText(stopped.screen, 14, 30, 50), "│ Transfer stopped │█");
}

TEST(InternalTransmitter, PatchBankInBlocksOf1000WithTheDelay) {
  const auto bank = fixtures::SyxFile(BankType::Patch);
  ASSERT_EQ(bank.size(), 29828u);
  Transfer t(Sendex("1000", true), bank);
  EXPECT_FALSE(t.ended);  // waiting for the key of the result box

  EXPECT_EQ(t.model.trace(), ExpectedTransfer(bank));
  EXPECT_EQ(t.model.sink.bytes, bank);
  // 29828 bytes in blocks of 1000 are 29 full ones and a rest of 828: 30 blocks are shown, but the
  // rest has no pause.
  EXPECT_EQ(t.sim.clock.Pauses(), std::vector<int>(29, 200));
  EXPECT_EQ(t.bytesAtPauses, Multiples(1000, 29));
  // The transfer ends with the reset command 0xFF, which takes the interface out of UART mode
  // again.
  EXPECT_FALSE(t.model.device->UartMode());
  ASSERT_EQ(t.progressAtPauses.size(), 29u);
  EXPECT_EQ(t.progressAtPauses[0], "1000 of 29828 bytes ");
  EXPECT_EQ(t.progressAtPauses[28], "29000 of 29828 bytes");

  const auto& s = t.sim.screen;
  EXPECT_EQ(RowText(s, 4, 22, 52), "Using internal SysEx trasmitter");
  EXPECT_EQ(RowColours(s, 4, 22, 22), "F1");
  EXPECT_EQ(RowText(s, 6, 22, 47), "File to send   : BANK.SYX ");
  EXPECT_EQ(RowText(s, 7, 22, 45), "Bytes to send  : 29828  ");
  EXPECT_EQ(RowText(s, 8, 22, 42), "Blocks to send : 30  ");
  EXPECT_EQ(RowColours(s, 7, 22, 22), "71");
  EXPECT_EQ(RowText(s, 10, 22, 55), "Wait....... 29828 of 29828 bytes  ");
  EXPECT_EQ(RowColours(s, 10, 22, 22), "F1");
  EXPECT_EQ(RowText(s, 12, 22, 45), "29828 bytes trasmitted. ");
  EXPECT_EQ(RowColours(s, 12, 22, 22), "71");
  EXPECT_EQ(RowText(s, 18, 26, 51), "│ Hit a key to continue │█");
  EXPECT_EQ(RowColours(s, 18, 28, 28), "13");
  EXPECT_FALSE(t.sim.input.PointerVisible());
}

struct BlockCase {
  const char* name;
  BankType type;
  const char* blockSize;
  bool delay;
  long long blocksShown;
  std::vector<size_t> bytesAtPauses;
};

class Blocks : public testing::TestWithParam<BlockCase> {};

// The cases work out as follows. 1042 bytes in blocks of 521 are two full blocks, so a pause comes
// even after the last one. 122 bytes are less than one block of 1000 and get no pause. With the
// delay off there is none either, whether 30 or 122 blocks are sent.
TEST_P(Blocks, SendEveryByteInOrderWithThePausesOfFullBlocksOnly) {
  const BlockCase& c = GetParam();
  const auto bank = fixtures::SyxFile(c.type);
  Transfer t(Sendex(c.blockSize, c.delay), bank);
  EXPECT_EQ(t.model.trace(), ExpectedTransfer(bank));
  EXPECT_EQ(t.bytesAtPauses, c.bytesAtPauses);
  EXPECT_EQ(t.sim.clock.Pauses(), std::vector<int>(c.bytesAtPauses.size(), 200));
  // The number's text brings its own leading blank, so the label stops at the colon.
  const std::string blocks = "Blocks to send :" + ui::NumberText(c.blocksShown) + " ";
  EXPECT_EQ(RowText(t.sim.screen, 8, 22, 22 + static_cast<int>(blocks.size()) - 1), blocks);
  const std::string result = std::to_string(bank.size()) + " bytes trasmitted. ";
  EXPECT_EQ(RowText(t.sim.screen, 12, 22, 22 + static_cast<int>(result.size()) - 1), result);
}

INSTANTIATE_TEST_SUITE_P(
    InternalTransmitter, Blocks,
    testing::Values(BlockCase{"ExactMultiple", BankType::PerformanceMap, "521", true, 2, {521, 1042}},
                    BlockCase{"SmallerThanABlock", BankType::GlobalData, "1000", true, 1, {}},
                    BlockCase{"DelayOff", BankType::Patch, "1000", false, 30, {}},
                    BlockCase{"BlockOfOne", BankType::GlobalData, "1", false, 122, {}}),
    [](const testing::TestParamInfo<BlockCase>& p) { return std::string(p.param.name); });

TEST(InternalTransmitter, KeyAfterTheResultRestoresTheMainScreenAndShowsThePointer) {
  SimApp sim;
  test::ModelInSim model(sim);
  fixtures::WriteBytes(sim.Work("BANK.SYX"), fixtures::SyxFile(BankType::GlobalData));
  sim.input.Key('x');
  EXPECT_TRUE(sim.RunCommand([](App& app) {
    app.input.ShowPointer();  // as the Send dialog leaves it
    // After its key the transmitter does not come back to this point: it leaves the whole command,
    // which RunCommand still reports as true. The failure on the next line is reached only if that
    // changes.
    screens::InternalTransmitter(app, "BANK.SYX");
    ADD_FAILURE() << "returned to its caller instead of going back to the menu loop";
  }));
  EXPECT_TRUE(test::ShowsPage1(sim.screen)) << test::TextDump(sim.screen);
  EXPECT_TRUE(sim.input.PointerVisible());
}

// Status reads that show 0x40 are each followed by a data read; the byte goes out only after a
// status read with 0x40 clear.
TEST(InternalTransmitter, BusyStatusIsFollowedByADataReadBeforeTheNextStatusRead) {
  SimApp sim(Sendex("1000", false));
  midi::RecordingSink sink;
  midi::MpuDevice model(test::kData, test::kCommand, sink);
  auto busy = std::make_unique<test::BusyFirst>(model, 2);
  // The ports are handed over to the program, so a plain pointer is kept to read their trace after
  // the run.
  auto* ports = busy.get();
  test::InstallPorts(sim, std::move(busy));
  const fixtures::Bytes file{0xF0, 0x42, 0xF7};
  fixtures::WriteBytes(sim.Work("BANK.SYX"), file);
  sim.RunCommand([](App& app) { screens::InternalTransmitter(app, "BANK.SYX"); });

  using test::Read;
  using test::Write;
  // Two busy looks (0xC0 has 0x40 set), each with its data read, then 0x80 lets the reset 0xFF out
  // and 0xFE acknowledges it. After that come 0x3F for UART mode, the three bytes of the file and
  // a closing 0xFF.
  test::Trace expected{Read(817, 0xC0), Read(816, 0xFF), Read(817, 0xC0), Read(816, 0xFF), Read(817, 0x80),
                       Write(817, 0xFF), Read(816, 0xFE)};
  test::ExpectCommand(expected, 0x3F);
  test::ExpectBytes(expected, file);
  test::ExpectCommand(expected, 0xFF);
  EXPECT_EQ(ports->trace, expected);
  EXPECT_EQ(sink.bytes, file);
}

TEST(InternalTransmitter, AnInterfaceThatNeverGetsReadyIsGivenUpAfterTwoSeconds) {
  SimApp sim;
  auto absent = std::make_unique<test::AbsentInterface>();
  auto* ports = absent.get();
  test::InstallPorts(sim, std::move(absent));
  fixtures::WriteBytes(sim.Work("BANK.SYX"), fixtures::SyxFile(BankType::Patch));
  EXPECT_FALSE(sim.RunCommand([](App& app) { screens::InternalTransmitter(app, "BANK.SYX"); }));

  EXPECT_EQ(ports->writes, 0);
  // Two seconds for the transfer, half a second for the reset tried after it, in virtual time.
  EXPECT_GE(sim.clock.Elapsed(), 2500);
  // 2000 + 500 ms are due; the further 100 leave room for the clock, which also ticks whenever it
  // is looked at.
  EXPECT_LT(sim.clock.Elapsed(), 2600);
  EXPECT_EQ(RowText(sim.screen, 14, 18, 62), "│ The MPU-401 interface does not respond ! │█");
  EXPECT_EQ(RowColours(sim.screen, 14, 20, 20), "E4");
  EXPECT_EQ(RowText(sim.screen, 18, 26, 50), "│ Hit a key to continue │");
  EXPECT_EQ(RowText(sim.screen, 7, 22, 37), std::string(16, ' '));  // nothing about the file yet
  EXPECT_EQ(sim.screen.BellCount(), 1);

  sim.input.Key('x');
  EXPECT_TRUE(sim.RunCommand([](App& app) { screens::InternalTransmitter(app, "BANK.SYX"); }));
  EXPECT_TRUE(test::ShowsPage1(sim.screen));
}

// A MIDI output that cannot be had: a clear box, and not a byte sent.
TEST(InternalTransmitter, NoMidiOutputEndsInAMessageBox) {
  SimApp sim;
  test::InstallPorts(sim, midi::MakeRealPorts({"no output has this name", false, true}, sim.clock));
  fixtures::WriteBytes(sim.Work("BANK.SYX"), fixtures::SyxFile(BankType::GlobalData));
  EXPECT_FALSE(sim.RunCommand([](App& app) { screens::InternalTransmitter(app, "BANK.SYX"); }));
  EXPECT_NE(RowText(sim.screen, 14).find("No MIDI output"), std::string::npos) << test::TextDump(sim.screen);
  // The line for the size is still blank: the output is tried before anything about the file is
  // shown.
  EXPECT_EQ(RowText(sim.screen, 7, 22, 37), std::string(16, ' '));
  EXPECT_EQ(RowText(sim.screen, 18, 26, 50), "│ Hit a key to continue │");
}

struct FailureCase {
  const char* name;
  const char* blockSize;
  bool empty;
};

class RunTimeFailure : public testing::TestWithParam<FailureCase> {};

// From the File menu to the catch-all box; the interface stays in UART mode.
TEST_P(RunTimeFailure, EndsInNotExpectedError) {
  SimApp sim(Sendex(GetParam().blockSize, true));
  test::ModelInSim model(sim);
  // In the home folder, since sim.Run goes through the menus and the selector lists the files
  // there.
  fixtures::WriteBytes(sim.Home("BANK.SYX"), GetParam().empty ? fixtures::Bytes{} : fixtures::SyxFile(BankType::GlobalData));
  sim.input.Press(1, 1).Press(8, 5).Release(8, 5).Press(10, 4).Release(10, 4).Press(20, 27);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(RowText(sim.screen, 12, 28, 52), "│ Not Expected Error  ! │") << test::TextDump(sim.screen);
  // The interface was already switched to UART mode when the failure came, but no byte had gone
  // out. This holds for block sizes 0 and -5 and for the empty file alike.
  EXPECT_TRUE(model.device->UartMode());
  EXPECT_TRUE(model.sink.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(InternalTransmitter, RunTimeFailure,
                         testing::Values(FailureCase{"BlockSizeZero", "0", false},
                                         FailureCase{"NegativeBlockSize", "-5", false},
                                         FailureCase{"EmptyFile", "1000", true}),
                         [](const testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

// With an input chosen, the synth's answers to the messages of the file are shown under the
// count: three patch banks, one block each, each followed by its pause of 200 ms.
TEST(InternalTransmitter, ShowsTheSynthsAnswerToEachMessage) {
  // The answers differ in their code alone: the cases below pair 0x23 with data loaded and 0x24
  // with a load error.
  auto reply = [](uint8_t code) { return fixtures::Bytes{0xF0, 0x42, 0x32, 0x28, code, 0xF7}; };
  struct Case {
    std::vector<midi::MidiPiece> replies;
    std::string row14, row15;
  };
  // Times are in ms of pause. With 200 after each message, 100, 300 and 500 fall into the first,
  // second and third pause. The same outcome for all three messages gives one line without
  // numbers. In the second case the outcomes differ: the loaded first message gets no line, while
  // the error and the missing third answer each get one with their number.
  const Case cases[] = {
      {{{100, reply(0x23)}, {300, reply(0x23)}, {500, reply(0x23)}}, "The synth reports: data loaded", ""},
      {{{100, reply(0x23)}, {300, reply(0x24)}},
       "The synth reports: data load error (message 2 of 3)",
       "No answer from the synth (that is normal for some models) (message 3 of 3)"},
      {{}, "No answer from the synth (that is normal for some models)", ""},
  };
  const fixtures::Bytes bank = fixtures::SyxFile(BankType::Patch, {.channel = 3});
  fixtures::Bytes file;
  for (int i = 0; i < 3; ++i) file.insert(file.end(), bank.begin(), bank.end());
  for (const Case& c : cases) {
    SimApp sim(Sendex(std::to_string(bank.size()), true));
    test::ModelInSim model(sim);
    // The second line is the name of the input, which must reach openMidiInput unchanged.
    test::WriteFile(sim.Home("ports.cfg"), "\r\nSynth In\r\n");
    fixtures::WriteBytes(sim.Work("BANK.SYX"), file);
    // The input's time is that of the pauses alone: the simulated clock also ticks at each look.
    const auto paused = [&sim] {
      // After two pauses this gives 400, so an answer due at 300 has arrived by then and one due
      // at 500 has not.
      int64_t total = 0;
      for (int ms : sim.clock.Pauses()) total += ms;
      return total;
    };
    std::string opened;
    sim.app->openMidiInput = [&](const std::string& name) -> std::unique_ptr<midi::MidiInput> {
      opened = name;
      return std::make_unique<midi::SimMidiInput>(c.replies, paused);
    };
    EXPECT_FALSE(sim.RunCommand([](App& app) { screens::InternalTransmitter(app, "BANK.SYX"); }));
    EXPECT_EQ(opened, "Synth In");
    EXPECT_EQ(model.sink.bytes, file);
    EXPECT_EQ(RowText(sim.screen, 12, 22, 44), "89484 bytes trasmitted.");
    // The text starts in column 22, so its last column is 21 plus its length. Row 15 is compared
    // only where a second line is due.
    EXPECT_EQ(RowText(sim.screen, 14, 22, 21 + static_cast<int>(c.row14.size())), c.row14);
    if (!c.row15.empty()) {
      EXPECT_EQ(RowText(sim.screen, 15, 22, 21 + static_cast<int>(c.row15.size())), c.row15);
    }
  }
}

}  // namespace
}  // namespace bw
