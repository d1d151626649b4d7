// The built program carries its own C++ runtime and reaches the MIDI module only through the
// module's C table: listing, opening, writing and reading ports work across it, launched as a
// user runs it, on a JACK server of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "fixtures/wavestation.h"
#include "midi/ports.h"
#include "screens/shell.h"
#include "support/child_process.h"
#include "support/fake_synth.h"
#include "support/jack_server.h"
#include "support/pty_terminal.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using fixtures::BankType;

bool Listed(const std::string& part) {
  for (int i = 0; i < 500; ++i) {
    for (const midi::MidiPort& p : midi::ListMidiPorts(false, "jack"))
      if (p.name.find(part) != std::string::npos) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(ProgramMidi, ABankSentByOneRunIsReceivedByteExactByAnother) {
  test::JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "no JACK MIDI here: " << server.Why();
  test::TempDir dir;
  fixtures::DumpOptions o;
  o.combinedOrder = {BankType::Patch, BankType::Performance, BankType::WaveSequence};
  const fixtures::Bytes bank = fixtures::SyxFile(BankType::Combined, o);
  fixtures::WriteBytes(dir / "combined.syx", bank);

  test::Child receiver(BANKWRIGHT_BINARY, {"receive", "--api", "jack", "--port", "bwprog", "-o", dir / "got.syx",
                                           "--timeout", "3", "--wait", "20"});
  ASSERT_TRUE(Listed("bwprog"));
  const auto ports = test::Child(BANKWRIGHT_BINARY, {"ports", "--json"}).Wait(20s);
  EXPECT_EQ(ports.status, 0) << ports.err;
  EXPECT_NE(ports.out.find("bwprog"), std::string::npos) << ports.out;

  const auto sent = test::Child(BANKWRIGHT_BINARY, {"send", "--api", "jack", "--out", "bwprog", "--rate", "40000",
                                                    dir / "combined.syx"}).Wait(30s);
  EXPECT_EQ(sent.status, 0) << sent.err;
  EXPECT_NE(sent.out.find("Sent 65512 bytes (3 messages) to "), std::string::npos) << sent.out;
  const auto got = receiver.Wait(30s);
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_NE(got.out.find("Received 65512 bytes, 3 messages:"), std::string::npos) << got.out;
  EXPECT_EQ(fixtures::ReadBytes(dir / "got.syx"), bank);
}

// Receive SYSEX on the full screen in a real terminal, with a dump sent by a synth on JACK and
// not one key pressed while it comes: the progress line follows the dump and the recording
// ends by itself after the silence, at the name prompt.
TEST(ProgramMidi, TheFullScreenRecordsADumpWithNoKeyPressed) {
  test::JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "no JACK MIDI here: " << server.Why();
  test::FakeSynth synth;
  test::TempDir home;
  test::WriteHomeConfiguration(home.Path().string());
  {
    std::ofstream ports(home / "ports.cfg", std::ios::binary);
    ports << "synth-ear:listen\r\nsynth-voice:speak\r\n";
  }
  const fixtures::Bytes patches = fixtures::SyxFile(BankType::Patch);
  test::PtyTerminal::Options o;
  o.program = BANKWRIGHT_BINARY;
  o.directory = home.Path().string();
  test::PtyTerminal pty(o);
  ASSERT_TRUE(pty.WaitFor(test::MainScreenShown)) << pty.Screen().Dump();
  pty.Settle();
  const int receiveRow = *screens::MenuItemRow("Library", "Receive SYSEX");
  std::vector<std::string> keys = {"\x1bl"};
  for (int r = 3; r < receiveRow; ++r) keys.push_back("\x1b[B");
  keys.push_back("\r");
  for (int i = 0; i < 8; ++i) keys.push_back("\x1b[B");  // "Nothing, I will send from the synth"
  keys.push_back("\r");
  for (const std::string& k : keys) {
    pty.Send(k);
    pty.Settle(30);
  }
  const auto shows = [&](int row, const std::string& text) {
    return [row, text](const test::VtermScreen& v) { return v.RowText(row).find(text) != std::string::npos; };
  };
  ASSERT_TRUE(pty.WaitFor(shows(19, "Receiving on MIDI channel 1"))) << pty.Screen().Dump();
  pty.Settle(300);
  synth.Say(patches);
  ASSERT_TRUE(pty.WaitFor(shows(20, "Received 29828 bytes, 1 message, last patch bank (4C) ok"), 10000))
      << pty.Screen().Dump();
  ASSERT_TRUE(pty.WaitFor(shows(15, "Insert file name to generate"), 20000)) << pty.Screen().Dump();
  EXPECT_NE(pty.Screen().RowText(5).find("1 messages, 29828 bytes"), std::string::npos) << pty.Screen().Dump();
  pty.Send("GOT\r");
  ASSERT_TRUE(pty.WaitFor(shows(5, "Generated file: GOT.syx"))) << pty.Screen().Dump();
  EXPECT_EQ(fixtures::ReadBytes(home / "GOT.syx"), patches);
  server.Kill();  // the program's clients are ended with it
}

}  // namespace
}  // namespace bw
