// send, receive and ports end to end on a JACK server with its dummy driver.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "cli_run.h"
#include "fixtures/wavestation.h"
#include "midi/ports.h"
#include "support/fake_synth.h"
#include "support/jack_server.h"

namespace bw::test {
namespace {

using banks::BankType;
using fixtures::Bytes;

// The tests of this suite share one server and must leave it running; those that kill or freeze
// one start their own. Each test has a fresh WorkDir, which is also the current directory, so bare
// file names given to the commands land there.
class MidiEndToEnd : public testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new JackServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a machine without JACK reports skips
    // and not failures.
    if (!server_->Ready()) GTEST_SKIP() << "JACK MIDI unavailable here: " << server_->Why();
  }
  static JackServer* server_;
  WorkDir work;
};

JackServer* MidiEndToEnd::server_ = nullptr;

// Looks up to 200 times, 10 ms apart, so for about 2 s, for a port whose name contains part. A
// port opened on another thread appears some time after that thread starts, so a sender has to
// wait for it.
bool OutputListed(const std::string& part) {
  for (int i = 0; i < 200; ++i) {
    for (const midi::MidiPort& p : midi::ListMidiPorts(false, "jack")) {
      if (p.name.find(part) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(MidiEndToEnd, CombinedBankSentIsRecordedByteExact) {
  fixtures::DumpOptions o;
  o.combinedOrder = {BankType::Performance, BankType::WaveSequence, BankType::Patch};
  Bytes bank = fixtures::SyxFile(BankType::Combined, o);
  fixtures::WriteBytes(work / "combined.syx", bank);
  // receive opens the recorder port and must run beside send, hence the thread. If an assertion
  // below ends the test early, the future's destructor still waits for receive to finish.
  auto receiving = std::async(std::launch::async, [] {
    return RunCli({"receive", "--api", "jack", "--port", "recorder", "-o", "got.syx", "--timeout", "5", "--wait", "20"});
  });
  ASSERT_TRUE(OutputListed("recorder"));
  CliResult sent = RunCli({"send", "--api", "jack", "--out", "recorder", "--rate", "40000", "combined.syx"});
  EXPECT_EQ(sent.status, 0) << sent.err;
  // The three messages are 29828 bytes of patches, 18108 of performances and 17576 of sequences.
  EXPECT_NE(sent.out.find("Sent 65512 bytes (3 messages) to "), std::string::npos) << sent.out;
  CliResult got = receiving.get();
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_NE(got.out.find("Received 65512 bytes, 3 messages:"), std::string::npos) << got.out;
  EXPECT_EQ(fixtures::ReadBytes(work / "got.syx"), bank);
}

TEST_F(MidiEndToEnd, RequestSendsTheExactBytesAndRecordsTheAnswer) {
  FakeSynth synth;
  Bytes patches = fixtures::SyxFile(BankType::Patch);
  auto receiving = std::async(std::launch::async, [] {
    return RunCli({"receive", "--api", "jack", "--request", "patch:card", "--channel", "3", "--out", "listen",
                   "--in", "speak", "-o", "patches.syx", "--timeout", "0.5", "--wait", "10"});
  });
  ASSERT_TRUE(synth.WaitFor(7, 10)) << receiving.get().err;
  EXPECT_EQ(synth.Got(), (Bytes{0xF0, 0x42, 0x32, 0x28, 0x1C, 0x03, 0xF7}));
  synth.Say(patches);
  CliResult got = receiving.get();
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_NE(got.out.find("Sent request F0 42 32 28 1C 03 F7"), std::string::npos) << got.out;
  EXPECT_EQ(fixtures::ReadBytes(work / "patches.syx"), patches);
}

// receive --json describes each message as inspect --json describes the file written.
TEST_F(MidiEndToEnd, ReceiveJsonDescribesMessagesAsInspectDoes) {
  FakeSynth synth;
  const Bytes global = fixtures::SyxFile(BankType::GlobalData);
  auto receiving = std::async(std::launch::async, [] {
    return RunCli({"receive", "--api", "jack", "--request", "system", "--out", "listen", "--in", "speak", "-o",
                   "global.syx", "--timeout", "0.3", "--wait", "10", "--json"});
  });
  ASSERT_TRUE(synth.WaitFor(6, 10)) << receiving.get().err;
  synth.Say(global);
  CliResult got = receiving.get();
  ASSERT_EQ(got.status, 0) << got.err;
  const nlohmann::json received = nlohmann::json::parse(got.out);
  const nlohmann::json inspected = nlohmann::json::parse(RunCli({"inspect", "--json", "global.syx"}).out);
  ASSERT_EQ(received["messages"].size(), 2u) << got.out;
  EXPECT_EQ(received["messages"], inspected["messages"]);
  EXPECT_EQ(received["messages"][0]["checksum"]["verdict"], "ok");
}

TEST_F(MidiEndToEnd, NothingArrivingWritesNothing) {
  FakeSynth synth;
  CliResult got = RunCli({"receive", "--api", "jack", "--in", "speak", "-o", "none.syx", "--wait", "0.3", "--json"});
  EXPECT_EQ(got.status, cli::kExitFailure);
  EXPECT_NE(got.err.find("nothing arrived in 0.3 s; nothing written"), std::string::npos) << got.err;
  EXPECT_NE(got.out.find("\"written\":null,\"interrupted\":false,\"lost\":null,\"status\":1,\"error\":\"nothing arrived"),
            std::string::npos) << got.out;
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

// An empty handler is enough: it takes the place of the default action, which would end the whole
// test program.
void IgnoreSignal(int) {}

// The signal to every thread of the process that does not block it: the kernel hands a
// process's signal to any of them, the MIDI libraries' threads included unless they block it.
void SignalEveryThread(int signal) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    std::string line;
    uint64_t blocked = 0;
    while (std::getline(status, line))
      if (line.starts_with("SigBlk:")) blocked = std::stoull(line.substr(7), nullptr, 16);
    if ((blocked >> (signal - 1) & 1) == 0)
      syscall(SYS_tgkill, getpid(), std::stoi(task.path().filename().string()), signal);
  }
}

// Ctrl-C outside the subcommand's own handling is ignored while this lives.
class SigintIgnored {
 public:
  // The action found is kept in old_ for the destructor to put back, so these objects must be
  // nested and not interleaved.
  SigintIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = IgnoreSignal;
    ::sigaction(SIGINT, &ignore, &old_);
  }
  ~SigintIgnored() { ::sigaction(SIGINT, &old_, nullptr); }

 private:
  struct sigaction old_ {};
};

TEST_F(MidiEndToEnd, CtrlCDuringSendClosesTheMessageWithF7) {
  FakeSynth synth;
  Bytes bank = fixtures::SyxFile(BankType::Patch);
  fixtures::WriteBytes(work / "patches.syx", bank);
  // The JACK input hands over a SysEx only when it is complete, so the signal comes by the
  // clock, 1.5 s into a 9.5 s send, to every thread that takes it: one landing on a thread of
  // libjack once cut its read short, which made it drop the client under its process callback.
  SigintIgnored ignored;
  std::thread interrupter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    SignalEveryThread(SIGINT);
  });
  CliResult sent = RunCli({"send", "--api", "jack", "--out", "listen", "patches.syx"});
  interrupter.join();
  EXPECT_EQ(sent.status, cli::kExitInterrupted) << sent.err;
  EXPECT_NE(sent.out.find("the open message was closed with F7"), std::string::npos) << sent.out;
  ASSERT_TRUE(synth.WaitFor(1000, 3));
  Bytes got = synth.Got();
  ASSERT_LT(got.size(), bank.size());
  EXPECT_EQ(got.back(), 0xF7);
  EXPECT_TRUE(std::equal(got.begin(), got.end() - 1, bank.begin()));
  EXPECT_NE(sent.out.find("Interrupted after " + std::to_string(got.size() - 1) + " of 29828 bytes"), std::string::npos)
      << sent.out;
}

TEST_F(MidiEndToEnd, CtrlCWhileRecordingWritesWhatCame) {
  FakeSynth synth;
  Bytes patches = fixtures::SyxFile(BankType::Patch);
  SigintIgnored ignored;
  auto receiving = std::async(std::launch::async, [] {
    return RunCli({"receive", "--api", "jack", "--request", "system", "--out", "listen", "--in", "speak", "-o",
                   "got.syx", "--timeout", "60", "--wait", "60"});
  });
  ASSERT_TRUE(synth.WaitFor(6, 10)) << receiving.get().err;
  synth.Say(patches);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  SignalEveryThread(SIGINT);
  CliResult got = receiving.get();
  EXPECT_EQ(got.status, cli::kExitInterrupted);
  EXPECT_NE(got.err.find("interrupted; 29828 bytes written to got.syx"), std::string::npos) << got.err;
  EXPECT_TRUE(SameBytes(fixtures::ReadBytes(work / "got.syx"), patches));
}

TEST_F(MidiEndToEnd, AnOutputThatCannotBeWrittenFailsBeforeTheRequest) {
  FakeSynth synth;
  CliResult got = RunCli({"receive", "--api", "jack", "--request", "system", "--out", "listen", "--in", "speak", "-o",
                          "no/dir/got.syx", "--json"});
  EXPECT_EQ(got.status, cli::kExitFailure);
  EXPECT_NE(got.err.find("no/dir/got.syx"), std::string::npos) << got.err;
  // Half a second without a single byte. A request sent here would bring a dump that could not be
  // stored.
  EXPECT_FALSE(synth.WaitFor(1, 0.5)) << "the request went out";
}

// Another device's message goes out as it stands; with --force a message cut short is closed
// with an F7 before the next begins.
TEST_F(MidiEndToEnd, SendPassesForeignMessagesAndClosesCutOnes) {
  FakeSynth synth;
  const Bytes gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  Bytes global = fixtures::SyxFile(BankType::GlobalData);
  Bytes withGm = gmOn;
  withGm.insert(withGm.end(), global.begin(), global.end());
  fixtures::WriteBytes(work / "gm.syx", withGm);
  // The first piece has no F7 and the second starts at byte 75 with the next message, so in the
  // joined file a new message begins right after 40 bytes.
  Bytes cut(global.begin(), global.begin() + 40);
  Bytes second(global.begin() + 75, global.end());
  Bytes cutFile = cut;
  cutFile.insert(cutFile.end(), second.begin(), second.end());
  fixtures::WriteBytes(work / "cut.syx", cutFile);

  ASSERT_TRUE(OutputListed("listen"));
  CliResult sent = RunCli({"send", "--api", "jack", "--out", "listen", "--rate", "20000", "gm.syx"});
  EXPECT_EQ(sent.status, 0) << sent.err;
  synth.WaitFor(withGm.size(), 5);
  EXPECT_TRUE(SameBytes(synth.Got(), withGm));

  // Without --force nothing may go out. The last comparison proves it too, as bytes from this
  // attempt would stand between the two sends.
  EXPECT_EQ(RunCli({"send", "--api", "jack", "--out", "listen", "cut.syx"}).status, cli::kExitDamaged);
  CliResult forced = RunCli({"send", "--api", "jack", "--out", "listen", "--rate", "20000", "--force", "cut.syx"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // The synth still holds what the first send brought, so the expected bytes begin with that.
  Bytes want = withGm;
  want.insert(want.end(), cut.begin(), cut.end());
  want.push_back(0xF7);
  want.insert(want.end(), second.begin(), second.end());
  synth.WaitFor(want.size(), 5);
  EXPECT_TRUE(SameBytes(synth.Got(), want));
}

// A fake synth answers the bank with 23 once all of it has come; a silent one gets reported too.
TEST_F(MidiEndToEnd, ConfirmReportsTheAnswerOrItsAbsence) {
  FakeSynth synth;
  const Bytes bank = fixtures::SyxFile(BankType::Patch);
  fixtures::WriteBytes(work / "patches.syx", bank);
  fixtures::WriteBytes(work / "global.syx", fixtures::SyxFile(BankType::GlobalData));
  auto answering = std::async(std::launch::async, [&] {
    if (synth.WaitFor(bank.size(), 10)) synth.Say({0xF0, 0x42, 0x30, 0x28, 0x23, 0xF7});
  });
  CliResult ok = RunCli({"send", "--api", "jack", "--out", "listen", "--in", "speak", "--confirm", "--no-keep",
                         "--rate", "40000", "patches.syx"});
  answering.get();
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(ok.out.find("The synth reports: data loaded\n"), std::string::npos) << ok.out;

  CliResult silent = RunCli({"send", "--api", "jack", "--out", "listen", "--in", "speak", "--confirm", "--no-keep",
                             "--confirm-timeout", "0.3", "--json", "global.syx"});
  EXPECT_EQ(silent.status, cli::kExitFailure);
  EXPECT_NE(silent.out.find("\"reply\":\"none\""), std::string::npos) << silent.out;
}

// The server killed in mid-send: send stops within the stall bound and says how far it got.
// The program runs as its own process, on a server of its own, as a user would meet this.
TEST(MidiStall, SendStopsWhenTheServerDies) {
  JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "JACK MIDI unavailable here: " << server.Why();
  MidiReceiver receiver("bwrx");
  TempDir dir;
  fixtures::WriteBytes(dir / "patches.syx", fixtures::SyxFile(BankType::Patch));
  Child send(BANKWRIGHT_BINARY, {"send", "--api", "jack", "--out", "bwrx", dir / "patches.syx"});
  // Killed once the bank is on its way: a loaded machine may take a while to get it going.
  EXPECT_TRUE(receiver.WaitForFirstBytes(std::chrono::seconds(10))) << "nothing arrived from send";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  server.Kill();
  const auto result = send.Wait(std::chrono::seconds(5));
  ASSERT_FALSE(result.timedOut) << "send still running 5 s after the server died";
  EXPECT_EQ(result.status, cli::kExitFailure) << result.err;
  EXPECT_NE(result.err.find("bankwright send: the MIDI output stopped taking data after "), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find(" of 29828 bytes"), std::string::npos) << result.err;
}

// A server that never answers (stopped before the send begins): the port list gives up after
// its bound with the reason, and Ctrl-C ends the wait at once.
TEST(MidiStall, SendGivesUpOnAServerThatNeverAnswers) {
  JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "JACK MIDI unavailable here: " << server.Why();
  TempDir dir;
  fixtures::WriteBytes(dir / "patches.syx", fixtures::SyxFile(BankType::Patch));
  server.Freeze();
  // The one stopped by Ctrl-C keeps the program's bound of 10 s; the other gives up after 1 s.
  Child stopped(BANKWRIGHT_BINARY, {"send", "--api", "jack", "--out", "1", dir / "patches.syx"});
  ShortAnswerBound bound;
  Child waiting(BANKWRIGHT_BINARY, {"send", "--api", "jack", "--out", "1", dir / "patches.syx"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  stopped.Signal(SIGINT);
  const auto interrupted = stopped.Wait(std::chrono::seconds(2));
  EXPECT_FALSE(interrupted.timedOut) << "Ctrl-C did not end the wait";
  EXPECT_NE(interrupted.err.find("stopped while listing the MIDI outputs"), std::string::npos) << interrupted.err;
  const auto result = waiting.Wait(std::chrono::seconds(20));
  server.Kill();
  ASSERT_FALSE(result.timedOut) << "send still waiting 20 s on a server that does not answer";
  EXPECT_EQ(result.status, cli::kExitFailure) << result.err;
  EXPECT_NE(result.err.find("bankwright send: the MIDI system did not answer within 1 s"), std::string::npos)
      << result.err;
}

// TERM and HUP act as Ctrl-C at each stage of receive and send, run as a user runs them.
TEST_F(MidiEndToEnd, TermAndHupActAsCtrlCAtEachStageOfReceiveAndSend) {
  FakeSynth synth;
  const Bytes patches = fixtures::SyxFile(BankType::Patch);
  const Bytes half(patches.begin(), patches.begin() + 15000);
  struct Case {
    const char* stage;
    int signal;
    const Bytes* said;  // what the synth sends before the signal
  };
  const Case cases[] = {
      {"waiting for the first message", SIGTERM, nullptr},
      {"in mid-message", SIGTERM, &half},
      {"after a whole bank", SIGHUP, &patches},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stage) + ", signal " + std::to_string(c.signal));
    TempDir dir;
    Child receiver(BANKWRIGHT_BINARY,
                   {"receive", "--api", "jack", "--in", "speak", "-o", dir / "got.syx", "--timeout", "30", "--wait", "30"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the port open
    if (c.said) synth.Say(*c.said);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    receiver.Signal(c.signal);
    const ChildResult r = receiver.Wait(std::chrono::seconds(10));
    ASSERT_FALSE(r.timedOut);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) left.push_back(e.path().filename());
    if (!c.said) {
      EXPECT_EQ(r.status, cli::kExitInterrupted) << r.err;
      EXPECT_NE(r.err.find("interrupted; nothing arrived, nothing written"), std::string::npos) << r.err;
      EXPECT_TRUE(left.empty()) << left.front();
    } else {
      EXPECT_EQ(r.status, cli::kExitInterrupted) << r.err;
      EXPECT_EQ(left, std::vector<std::string>{"got.syx"});
      EXPECT_TRUE(SameBytes(fixtures::ReadBytes(dir / "got.syx"), *c.said));
    }
  }

  fixtures::WriteBytes(work / "patches.syx", patches);
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE("send, signal " + std::to_string(signal));
    const size_t before = synth.Got().size();
    Child sender(BANKWRIGHT_BINARY, {"send", "--api", "jack", "--out", "listen", work / "patches.syx"});
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // into the 9.5 s of the bank
    sender.Signal(signal);
    const ChildResult r = sender.Wait(std::chrono::seconds(10));
    EXPECT_EQ(r.status, cli::kExitInterrupted) << r.err;
    EXPECT_NE(r.out.find("the open message was closed with F7"), std::string::npos) << r.out;
    synth.WaitFor(before + 1000, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Bytes all = synth.Got();
    const Bytes got(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_GT(got.size(), 1u);
    ASSERT_LT(got.size(), patches.size());
    EXPECT_EQ(got.back(), 0xF7);
    EXPECT_TRUE(std::equal(got.begin(), got.end() - 1, patches.begin()));
  }
}

// Another signal that ends receive leaves no temporary file behind. The program dies with its
// JACK client open, which leaves a synchronous server stuck: it gets a server of its own.
TEST(MidiSignals, AnotherSignalLeavesNoTemporaryFile) {
  JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "JACK MIDI unavailable here: " << server.Why();
  TempDir dir;
  {
    FakeSynth synth;
    const Bytes patches = fixtures::SyxFile(BankType::Patch);
    Child receiver(BANKWRIGHT_BINARY,
                   {"receive", "--api", "jack", "--in", "speak", "-o", dir / "got.syx", "--timeout", "30", "--wait", "30"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    synth.Say(Bytes(patches.begin(), patches.begin() + 15000));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    receiver.Signal(SIGUSR1);
    const ChildResult r = receiver.Wait(std::chrono::seconds(10));
    EXPECT_FALSE(r.exited) << r.err;
    server.Kill();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The server killed in mid-recording: what came is kept and written, and the status and the
// message say the input was lost in mid-message.
TEST(MidiLost, ReceiveKeepsWhatCameWhenTheServerDies) {
  JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "JACK MIDI unavailable here: " << server.Why();
  FakeSynth synth;
  TempDir dir;
  const Bytes patches = fixtures::SyxFile(BankType::Patch);
  const Bytes half(patches.begin(), patches.begin() + 15000);
  Child receiver(BANKWRIGHT_BINARY,
                 {"receive", "--api", "jack", "--in", "speak", "-o", dir / "got.syx", "--timeout", "30", "--wait", "30"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  synth.Say(half);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  server.Kill();
  const ChildResult r = receiver.Wait(std::chrono::seconds(10));
  ASSERT_FALSE(r.timedOut) << "receive still running after its server died";
  EXPECT_EQ(r.status, cli::kExitFailure) << r.err;
  EXPECT_NE(r.err.find("bankwright receive: the MIDI input was lost mid-message (the JACK server went away); 15000 "
                       "bytes that came are written to "),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(SameBytes(fixtures::ReadBytes(dir / "got.syx"), half));
}

// A server without MIDI ports is named as running; the program's own output is no input to
// choose for the synth's answers.
TEST_F(MidiEndToEnd, AnEmptyServerIsNamedAndTheProgramsOwnPortIsNoInput) {
  EXPECT_NE(midi::NoPortsHint().find("No MIDI ports found on the running JACK server"), std::string::npos)
      << midi::NoPortsHint();
  FakeSynth synth;
  std::string error;
  const std::optional<midi::MidiPort> listen = midi::ChooseMidiPort(midi::ListMidiPorts(false, "jack"), "listen", error);
  ASSERT_TRUE(listen) << error;
  const std::unique_ptr<midi::MidiOutput> out = midi::OpenMidiOutput(*listen);
  out->SendMessage(Bytes{0xF0, 0x42, 0x30, 0x28, 0x0E, 0xF7});
  out->Flush();
  std::vector<std::string> inputs;
  for (const midi::MidiPort& p : midi::ListMidiPorts(true, "jack")) inputs.push_back(p.name);
  EXPECT_EQ(inputs, std::vector<std::string>{"synth-voice:speak"});
}

// send lists the outputs once and opens the port it listed: one client lists, one sends.
TEST_F(MidiEndToEnd, SendListsTheOutputsOnceAndOpensThePortListed) {
  MidiReceiver receiver("bwrx");
  const Bytes global = fixtures::SyxFile(BankType::GlobalData);
  fixtures::WriteBytes(work / "global.syx", global);
  JackClientWatcher watcher("bankwright");
  CliResult sent = RunCli({"send", "--api", "jack", "--out", "bwrx", "--rate", "20000", "global.syx"});
  ASSERT_EQ(sent.status, 0) << sent.err;
  // The server tells of the clients' comings and goings a moment after the run.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((watcher.Registered() < 2 || watcher.Removed() < watcher.Registered()) &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(watcher.Registered(), 2) << "JACK clients the send opened";
  EXPECT_EQ(watcher.Removed(), watcher.Registered());
  EXPECT_TRUE(SameBytes(receiver.WaitFor(global.size(), std::chrono::seconds(5)), global));
}

// An output that goes between the listing and the opening is an error: the port listed after it
// (now at its number) is not opened in its place.
TEST_F(MidiEndToEnd, AnOutputGoneSinceTheListingIsNotOpened) {
  std::optional<MidiReceiver> going(std::in_place, "bwgone");
  FakeSynth synth;
  std::string error;
  const std::optional<midi::MidiPort> port = midi::ChooseMidiPort(midi::ListMidiPorts(false, "jack"), "bwgone", error);
  ASSERT_TRUE(port) << error;
  going.reset();
  try {
    const std::unique_ptr<midi::MidiOutput> out = midi::OpenMidiOutput(*port);
    ADD_FAILURE() << "opened " << out->Name();
  } catch (const midi::MidiUnavailable& e) {
    EXPECT_NE(std::string(e.what()).find("MIDI output bwgone:in has gone"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(synth.WaitFor(1, 0.3));
}

TEST_F(MidiEndToEnd, PortsListsWhatSendAndReceiveTake) {
  FakeSynth synth;
  CliResult r = RunCli({"ports", "--api", "jack", "--json"});
  EXPECT_EQ(r.status, 0);
  // Ports to send to and ports to receive from are numbered apart, so both lists start at 1. The
  // names read client:port, and a part such as listen is enough to choose one.
  EXPECT_NE(r.out.find("{\"number\":1,\"api\":\"jack\",\"name\":\"synth-ear:listen\"}"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("{\"number\":1,\"api\":\"jack\",\"name\":\"synth-voice:speak\"}"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace bw::test
