// An audition and a store through a real JACK server, on the simulated synth: its memory is
// compared byte for byte with what it held before.
#include <gtest/gtest.h>

#include "cli_run.h"
#include "fixtures/wavestation.h"
#include "support/jack_server.h"
#include "support/jack_sim_synth.h"

namespace bw::test {
namespace {

TEST(AuditionJack, AnAuditionGivesTheSynthItsMemoryBackAndAStoreIsRestored) {
  JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "JACK MIDI unavailable here: " << server.Why();
  WorkDir work;
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  fixtures::WriteBytes(work / "bank.syx", fixtures::LibraryCombined());
  JackSimSynth synth;
  const std::vector<uint8_t> before = synth.Memory();

  CliResult r = RunCli({"audition", "--api", "jack", "--out", "listen", "--in", "speak", "--length", "100ms", "bank.syx", "perf:3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Gave back RAM1 patch 34, RAM1 performance 49"), std::string::npos) << r.out;
  EXPECT_GE(synth.Messages(), 9u);  // 2 requests, 2 writes, bank select, program, note on and off, 2 writes back
  EXPECT_EQ(synth.Memory(), before);

  r = RunCli({"store", "--api", "jack", "--out", "listen", "--in", "speak", "bank.syx", "patch:5", "--to", "RAM2:patch:9"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(synth.Memory(), before);
  r = RunCli({"restore", "--api", "jack", "--out", "listen", "--in", "speak"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(synth.Memory(), before);
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace bw::test
