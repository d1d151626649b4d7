// The built program carries its own C++ runtime and reaches the MIDI module only through the
// module's C table: listing, opening, writing and reading ports work across it, launched as a
// user runs it, on a JACK server of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "fixtures/wavestation.h"
#include "midi/ports.h"
#include "support/child_process.h"
#include "support/jack_server.h"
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

}  // namespace
}  // namespace bw
