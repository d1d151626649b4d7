// Real MIDI out on a JACK server: both transmitters deliver banks byte-exact to a MIDI input.
#include <gtest/gtest.h>

#include <thread>

#include "fixtures/wavestation.h"
#include "support/jack_server.h"
#include "screens/commands.h"
#include "midi/midi_out.h"
#include "midi/real_ports.h"
#include "support/transmit_support.h"

namespace bw {
namespace {

using fixtures::BankType;
using namespace std::chrono_literals;

#define START_JACK(server)                                 \
  test::JackServer server;                                 \
  if (!server.Ready()) GTEST_SKIP() << "no JACK MIDI here: " << server.Why()

// The number sxout -p takes for the receiver's port, as sxout -l lists it.
std::string OutputNumberOf(const std::string& port) {
  const auto outputs = midi::FindMidiOutputs();
  for (size_t i = 0; i < outputs.size(); ++i)
    if (outputs[i].port == port) return std::to_string(i + 1);
  return "missing";
}

TEST(JackMidi, InternalTransmitterThroughTheModel) {
  START_JACK(server);
  test::MidiReceiver receiver("bwrx");
  test::ConfigValues config;
  config.sendex = "816\r\n817\r\n1000\r\n1\r\n";
  test::SimApp sim(config);

  // A short message at the wire rate (the one whole bank at that rate is sxout's), then a
  // Combined bank as fast as the output takes it.
  const auto patch = fixtures::SyxFile(BankType::GlobalData);
  const auto combined = fixtures::SyxFile(BankType::Combined, {.channel = 5, .seed = 7});
  fixtures::WriteBytes(sim.Work("PATCH.SYX"), patch);
  fixtures::WriteBytes(sim.Work("COMBINED.SYX"), combined);

  test::InstallPorts(sim, midi::MakeRealPorts({"bwrx", false, true}, sim.clock));
  sim.input.Key('x');
  ASSERT_TRUE(sim.RunCommand([](App& app) { screens::InternalTransmitter(app, "PATCH.SYX"); }));
  EXPECT_TRUE(test::SameBytes(receiver.WaitFor(patch.size(), 5s), patch));

  // This time the output comes from the program's own choice, as the MIDI Ports screen makes it.
  test::InstallPorts(sim, midi::MakeRealPorts({"", false, false, [] { return std::string("bwrx:in"); }}, sim.clock));
  sim.input.Key('x');
  ASSERT_TRUE(sim.RunCommand([](App& app) { screens::InternalTransmitter(app, "COMBINED.SYX"); }));
  auto all = patch;
  all.insert(all.end(), combined.begin(), combined.end());
  EXPECT_TRUE(test::SameBytes(receiver.WaitFor(all.size(), 5s), all));
}

// A whole Patch bank at the wire rate, and several short messages with the pause between them.
class SxoutBank : public testing::TestWithParam<BankType> {};

TEST_P(SxoutBank, ArrivesByteExact) {
  START_JACK(server);
  test::MidiReceiver receiver("bwrx");
  test::TempDir dir;
  fixtures::Bytes bank = fixtures::SyxFile(GetParam());
  if (GetParam() != BankType::Patch) {
    for (uint32_t seed : {2u, 3u}) {
      const fixtures::Bytes more = fixtures::SyxFile(GetParam(), {.seed = seed});
      bank.insert(bank.end(), more.begin(), more.end());
    }
  }
  fixtures::WriteBytes(dir / "BANK.SYX", bank);

  test::Child sxout(SXOUT_BINARY, {"-s", "-sd", "10", "-kd", "20", "-p", OutputNumberOf("bwrx:in"), dir / "BANK.SYX"});
  const auto result = sxout.Wait(90s);
  ASSERT_TRUE(result.exited) << result.err;
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("sent " + std::to_string(bank.size()) + " bytes"), std::string::npos) << result.out;
  EXPECT_TRUE(test::SameBytes(receiver.WaitFor(bank.size(), 5s), bank)) << result.err;
}

INSTANTIATE_TEST_SUITE_P(JackMidi, SxoutBank, testing::Values(BankType::Patch, BankType::MultimodeSetup),
                         [](const testing::TestParamInfo<BankType>& p) {
                           return p.param == BankType::Patch ? std::string("Patch") : std::string("ShortMessages");
                         });

// Ctrl-C stops sxout between pieces: what went out is the file's beginning, closed with F7.
TEST(JackMidi, SxoutStoppedByCtrlCClosesTheOpenMessage) {
  START_JACK(server);
  test::MidiReceiver receiver("bwrx");
  test::TempDir dir;
  const auto bank = fixtures::SyxFile(BankType::Patch);
  fixtures::WriteBytes(dir / "BANK.SYX", bank);

  test::Child sxout(SXOUT_BINARY, {"-s", "-p", "bwrx", dir / "BANK.SYX"});
  std::this_thread::sleep_for(1500ms);  // a few pieces out, far from the 9.5 s of the whole bank
  sxout.Signal(SIGINT);
  const auto result = sxout.Wait(10s);
  ASSERT_TRUE(result.exited) << result.err;
  EXPECT_EQ(result.status, 130);
  EXPECT_NE(result.err.find("closed with F7"), std::string::npos) << result.err;

  const auto got = receiver.WaitFor(1, 5s);
  ASSERT_GE(got.size(), 1025u);
  ASSERT_LT(got.size(), bank.size());
  EXPECT_EQ(got.back(), 0xF7);
  EXPECT_TRUE(std::equal(got.begin(), got.end() - 1, bank.begin()));
}

// The server killed, or frozen so that the output never drains, in mid-transfer: sxout stops
// within the stall bound and says how far it got.
class SxoutStall : public testing::TestWithParam<bool> {};

TEST_P(SxoutStall, StopsAndSaysHowFarItGot) {
  START_JACK(server);
  test::MidiReceiver receiver("bwrx");
  test::TempDir dir;
  fixtures::WriteBytes(dir / "BANK.SYX", fixtures::SyxFile(BankType::Patch));

  test::Child sxout(SXOUT_BINARY, {"-s", "-p", "bwrx", dir / "BANK.SYX"});
  // Stopped once the bank is on its way: a loaded machine may take a while to get it going.
  EXPECT_TRUE(receiver.WaitForFirstBytes(10s)) << "nothing arrived from sxout";
  std::this_thread::sleep_for(500ms);
  if (GetParam()) {
    server.Kill();
  } else {
    server.Freeze();
  }
  const auto result = sxout.Wait(5s);
  server.Kill();  // a frozen server would hold up the close of this process's receiver
  ASSERT_FALSE(result.timedOut) << "sxout still running 5 s after the output stopped";
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("sxout: the MIDI output stopped taking data after "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(" of 29828 bytes"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(JackMidi, SxoutStall, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "ServerKilled" : "ServerFrozen"; });

TEST(JackMidi, InternalTransmitterStopsWhenTheServerDies) {
  START_JACK(server);
  test::MidiReceiver receiver("bwrx");
  test::ConfigValues config;
  config.sendex = "816\r\n817\r\n1000\r\n1\r\n";
  test::SimApp sim(config);
  fixtures::WriteBytes(sim.Work("PATCH.SYX"), fixtures::SyxFile(BankType::Patch));
  test::InstallPorts(sim, midi::MakeRealPorts({"bwrx", false, true}, sim.clock));
  std::thread killer([&] {
    receiver.WaitForFirstBytes(10s);
    std::this_thread::sleep_for(500ms);
    server.Kill();
  });
  // No key is scripted: the run ends at the wait for one, with the result box on the screen.
  const bool ran = sim.RunCommand([](App& app) { screens::InternalTransmitter(app, "PATCH.SYX"); });
  killer.join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(test::RowText(sim.screen, 18, 26, 50), "│ Hit a key to continue │");
  EXPECT_NE(test::RowText(sim.screen, 14).find("the MIDI output stopped taking data after "), std::string::npos)
      << test::RowText(sim.screen, 14);
}

}  // namespace
}  // namespace bw
