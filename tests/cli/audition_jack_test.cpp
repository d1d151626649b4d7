// An audition and a store through a real JACK server, on the simulated synth: its memory is
// compared byte for byte with what it held before.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "cli_run.h"
#include "midi/sim_synth.h"
#include "support/child_process.h"
#include "fixtures/wavestation.h"
#include "support/jack_server.h"
#include "support/jack_sim_synth.h"

namespace bw::test {
namespace {

// Each test here starts its own JACK server, skips when JACK MIDI is unavailable, and drives
// bankwright against a simulated synth through the ports listen and speak. A copy of the synth's
// memory taken before the first command is what the later comparisons rest on. In this test an
// audition must leave that memory as it was, and a store must change it until restore has run.
TEST(AuditionJack, AnAuditionGivesTheSynthItsMemoryBackAndAStoreIsRestored) {
  JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "JACK MIDI unavailable here: " << server.Why();
  WorkDir work;
  // Points the data folder into the work folder, so that what store keeps and restore looks up
  // stays apart from the user's own data.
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
  // Shows that the store reached the synth. Without it, the comparison after restore would also
  // pass if neither command had written anything.
  EXPECT_NE(synth.Memory(), before);
  r = RunCli({"restore", "--api", "jack", "--out", "listen", "--in", "speak"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(synth.Memory(), before);
  unsetenv("XDG_DATA_HOME");
}

TEST(AuditionJack, EverySignalThatEndsTheProgramGivesTheSlotsBackFirst) {
  JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "JACK MIDI unavailable here: " << server.Why();
  WorkDir work;
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  fixtures::WriteBytes(work / "bank.syx", fixtures::LibraryCombined());
  JackSimSynth synth;
  const std::vector<uint8_t> before = synth.Memory();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // The count runs on through all three rounds, so each round waits for seven messages more than
    // it started with.
    const size_t start = synth.Messages();
    // A child process takes the signal, which would otherwise hit the test program itself. Its 30
    // s length outlasts the 20 s wait below, so the audition is still running when the signal goes
    // out.
    Child child(BANKWRIGHT_BINARY, {"audition", "--api", "jack", "--out", "listen", "--in", "speak", "--length", "30s",
                                    (work / "bank.syx"), "patch:4"});
    // Two requests, two writes, bank select, program change, the note: then it sounds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (synth.Messages() < start + 7 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // On a timeout the child is ended first, so that its error text can join the failure message;
    // FAIL then leaves the test.
    if (synth.Messages() < start + 7) {
      child.Signal(SIGTERM);
      FAIL() << "signal " << signal << ": " << synth.Messages() - start << " messages came, not 7: "
             << child.Wait(std::chrono::seconds(10)).err;
    }
    // The scratch slots must be overwritten at this moment, or there would be nothing for the
    // signal to give back.
    EXPECT_NE(synth.Memory(), before) << "signal " << signal;
    child.Signal(signal);
    ChildResult r = child.Wait(std::chrono::seconds(20));
    // All three signals end in 130, which is 128 + 2 for SIGINT; by the shell's rule SIGTERM would
    // give 143.
    EXPECT_EQ(r.status, 130) << "signal " << signal << ": " << r.err;
    EXPECT_EQ(synth.Memory(), before) << "signal " << signal;
  }
  unsetenv("XDG_DATA_HOME");
}

TEST(AuditionJack, ASendKeepsTheBanksItReplacesAndRetriesALoadError) {
  JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "JACK MIDI unavailable here: " << server.Why();
  WorkDir work;
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  const std::vector<uint8_t> bank = fixtures::LibraryCombined();
  fixtures::WriteBytes(work / "bank.syx", bank);
  JackSimSynth synth;
  const std::vector<uint8_t> before = synth.Memory();

  // Silent: nothing is sent.
  synth.Set([](midi::SimSynth& s) { s.silent = true; });
  // Without --no-keep, send asks for what a bank holds before replacing it, so a synth that does
  // not answer stops it with status 1.
  CliResult r = RunCli({"send", "--api", "jack", "--out", "listen", "--in", "speak", "--rate", "40000", "bank.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the synth did not answer the request for RAM1 patch bank"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--no-keep sends without keeping"), std::string::npos) << r.err;
  EXPECT_EQ(synth.Memory(), before);

  // Answered: each bank is received and kept before it is sent.
  synth.Set([](midi::SimSynth& s) { s.silent = false; });
  // Taken after the silent attempt, so that messages from that attempt do not help to reach the
  // six expected below.
  const size_t keptBefore = synth.Messages();
  r = RunCli({"send", "--api", "jack", "--out", "listen", "--in", "speak", "--confirm", "--rate", "40000", "bank.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GE(synth.Messages(), keptBefore + 6u);  // three requests, three banks
  EXPECT_NE(r.out.find("Kept what the synth held in RAM1 patch bank: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The synth reports: data loaded"), std::string::npos) << r.out;
  EXPECT_NE(synth.Memory(), before);

  // With no file named, restore gives back what the send kept, all three banks of it.
  r = RunCli({"restore", "--api", "jack", "--out", "listen", "--in", "speak"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(synth.Memory(), before);

  // A 24 then a 23 on the retry at half speed.
  synth.Set([](midi::SimSynth& s) { s.loadErrors = 1; });
  r = RunCli({"send", "--api", "jack", "--out", "listen", "--in", "speak", "--confirm", "--no-keep", "--rate", "40000", "bank.syx"});
  // The one load error is used up by the first try, so the retry succeeds and the run as a whole
  // counts as good.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Message 1 got a data load error; sending it once more at half speed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The synth reports: data loaded"), std::string::npos) << r.out;
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace bw::test
