// The synth round trip on a real JACK server: a fake synth answers the screen's request with a
// dump, which the screen saves byte for byte, and answers a bank sent from the screen with 23.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "fixtures/wavestation.h"
#include "midi/ports.h"
#include "midi/real_ports.h"
#include "screens/commands.h"
#include "support/fake_synth.h"
#include "support/jack_server.h"
#include "support/sim_app.h"
#include "support/transmit_support.h"

namespace bw {
namespace {

using fixtures::Bytes;

// The port of a JACK list whose name holds part, waiting for it to show.
std::optional<midi::MidiPort> PortNamed(bool inputs, const std::string& part) {
  for (int i = 0; i < 200; ++i) {
    for (const midi::MidiPort& p : midi::ListMidiPorts(inputs, "jack"))
      if (p.name.find(part) != std::string::npos) return p;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

TEST(LibraryReceiveJack, APatchBankAskedForFromTheScreenIsSavedExactly) {
  test::JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "no JACK MIDI here: " << server.Why();
  test::FakeSynth synth;
  const std::optional<midi::MidiPort> voice = PortNamed(true, "speak");
  const std::optional<midi::MidiPort> ear = PortNamed(false, "listen");
  ASSERT_TRUE(voice && ear);
  const Bytes patches = fixtures::SyxFile(banks::BankType::Patch);
  auto answering = std::async(std::launch::async, [&] {
    if (!synth.WaitFor(7, 20.0)) return false;
    synth.Say(patches);
    return true;
  });

  test::SimApp sim;
  sim.input.Extended(platform::keys::kDown).Key(platform::keys::kEnter);  // Patch bank
  sim.input.Extended(platform::keys::kRight).Extended(platform::keys::kRight).Extended(platform::keys::kRight)
      .Extended(platform::keys::kRight).Key(platform::keys::kEnter);        // CARD
  for (int i = 0; i < 8; ++i) sim.input.Release(1, 1);
  sim.input.Line("GOT.SYX");
  EXPECT_FALSE(sim.RunCommand([&](App& app) {
    app.state.ports = {ear->name, voice->name};
    app.openMidiInput = [&](const std::string&) { return midi::OpenMidiInput(*voice); };
    app.sendMidi = [&](std::span<const uint8_t> m) {
      std::unique_ptr<midi::MidiOutput> out = midi::OpenMidiOutput(*ear);
      out->SendMessage(m);
      out->Flush();
    };
    screens::LibraryReceiveSysex(app);
  }));
  EXPECT_TRUE(answering.get());
  EXPECT_EQ(synth.Got(), (Bytes{0xF0, 0x42, 0x30, 0x28, 0x1C, 0x03, 0xF7}));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("GOT.SYX")), patches);
}

// The internal transmitter sends a patch bank to the synth, which answers 23 once the whole bank
// has come: the screen says so under the count.
TEST(InternalTransmitterJack, ShowsTheSynthsAnswerAfterTheBank) {
  test::JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "no JACK MIDI here: " << server.Why();
  test::FakeSynth synth;
  const std::optional<midi::MidiPort> voice = PortNamed(true, "speak");
  const std::optional<midi::MidiPort> ear = PortNamed(false, "listen");
  ASSERT_TRUE(voice && ear);
  const Bytes patches = fixtures::SyxFile(banks::BankType::Patch);
  auto answering = std::async(std::launch::async, [&] {
    if (!synth.WaitFor(patches.size(), 20.0)) return false;
    synth.Say({0xF0, 0x42, 0x30, 0x28, 0x23, 0xF7});
    return true;
  });

  test::ConfigValues config;
  config.sendex = "816\r\n817\r\n1000\r\n0\r\n";
  test::SimApp sim(config);
  fixtures::WriteBytes(sim.Work("PATCH.SYX"), patches);
  test::InstallPorts(sim, midi::MakeRealPorts({ear->name, false, false}, sim.clock));
  EXPECT_FALSE(sim.RunCommand([&](App& app) {
    app.state.ports = {ear->name, voice->name};
    app.openMidiInput = [&](const std::string&) { return midi::OpenMidiInput(*voice); };
    screens::InternalTransmitter(app, "PATCH.SYX");
  }));
  EXPECT_TRUE(answering.get());
  EXPECT_EQ(synth.Got(), patches);
  EXPECT_EQ(test::RowText(sim.screen, 14, 22, 51), "The synth reports: data loaded") << test::TextDump(sim.screen);
}

}  // namespace
}  // namespace bw
