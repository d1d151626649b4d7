// a and w on the Contents screen, on the simulated synth: the status row while a sound plays, the
// synth's memory given back on ESC and on Ctrl-C, the store confirmation and its report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "banks/library.h"
#include "fixtures/wavestation.h"
#include "midi/sim_synth.h"
#include "screens/commands.h"
#include "support/borrowed_input.h"
#include "support/library_sim.h"
#include "support/screen_expect.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using midi::SimSynth;
using test::SimApp;
using test::Borrowed;
namespace keys = platform::keys;

// A simulated app wired both ways to a simulated synth. The constructor also queues the keys that
// lead to the Contents screen, so a test appends just the keys pressed there and then calls Run().
// The callbacks hold this, so a Rig must stay where it was built.
struct Rig {
  SimApp sim;
  SimSynth synth;
  std::vector<uint8_t> before;
  std::vector<std::string> whilePlaying;  // the screen when the note began
  std::vector<std::string> coloursWhilePlaying;
  // Must stay declared after sim, since its initialiser calls sim.Home() and members are built in
  // declaration order.
  std::string kept = sim.Home("data");

  // Without an input the second line of ports.cfg is blank, which leaves an output chosen but
  // nothing to hear the synth's answers on.
  explicit Rig(bool withInput = true) {
    // The variable belongs to the whole process, so the Rig built last decides the directory.
    // Tests that hold several Rigs run each one before building the next.
    setenv("XDG_DATA_HOME", kept.c_str(), 1);
    synth.FillDistinct(5);
    // Taken after the fill and before any key, so comparing Memory() with it later shows whether
    // each displaced sound came back.
    before = synth.Memory();
    fixtures::WriteBytes(sim.Home("BANK.SYX"), fixtures::LibraryCombined());
    test::WriteFile(sim.Home("ports.cfg"), withInput ? "Synth Out\r\nSynth In\r\n" : "Synth Out\r\n\r\n");
    sim.app->openMidiInput = [this](const std::string&) { return std::make_unique<Borrowed>(synth.Output()); };
    sim.app->sendMidi = [this](std::span<const uint8_t> m) {
      for (uint8_t b : m) synth.Send(b);
      // A note-on is 0x90 to 0x9F, whatever its channel, hence the mask. The screen has to be
      // copied here, in the middle of sending, because by the time Run() returns the status row is
      // gone again. A later note-on would overwrite the copy.
      if ((m[0] & 0xF0) == 0x90) {
        whilePlaying = test::TextRows(sim.screen);
        coloursWhilePlaying = test::ColourRows(sim.screen);
      }
    };
    test::LibraryItemByKeys(sim, "Contents");
    test::FileByKeys(sim, 0);
  }
  ~Rig() { unsetenv("XDG_DATA_HOME"); }
  // Counts the .kept files under this Rig's data directory. A directory that was never created
  // counts as 0, so a run that kept nothing needs no special case.
  size_t KeptFiles() const {
    size_t n = 0;
    const std::filesystem::path dir = kept + "/bankwright/kept";
    if (std::filesystem::exists(dir))
      for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.path().extension() == ".kept";
    return n;
  }
};

// The Contents screen of the fixture's patch bank, as it stands before anything is pressed.
struct Screen {
  std::vector<std::string> text;
  std::vector<std::string> colours;
};
// Runs a Rig with no keys of its own. The false from Run() means the script ran out while the
// program was still waiting for input, which leaves the Contents screen standing to be copied.
Screen ContentsScreen() {
  Rig rig;
  EXPECT_FALSE(rig.sim.Run());
  return {test::TextRows(rig.sim.screen), test::ColourRows(rig.sim.screen)};
}

// ContentsScreen() comes first because its Rig unsets XDG_DATA_HOME when it goes; called after the
// second Rig was built, it would take that one's directory away.
TEST(AuditionScreen, ThePatchPlaysUnderAStatusRowAndEscGivesTheSynthBack) {
  const Screen contents = ContentsScreen();
  Rig rig;
  rig.sim.input.Key('a').Key(keys::kEsc);
  EXPECT_FALSE(rig.sim.Run());
  EXPECT_EQ(rig.synth.Memory(), rig.before);
  EXPECT_EQ(rig.synth.storedDumps, 4u);  // two written, two given back
  // One kept file for each of the two slots the audition wrote over.
  EXPECT_EQ(rig.KeptFiles(), 2u);

  // Starts from the untouched screen and replaces the last row alone (index 24 of 25), so any
  // other cell that changes while the sound plays fails the comparison.
  Screen want = contents;
  want.text[24] = " Auditioning RAM1:patch:0 PATCH 01 - ESC ends                                   ";
  want.colours[24] = test::Runs("70*80");
  EXPECT_TRUE(test::ScreenIs(rig.whilePlaying, want.text));
  EXPECT_TRUE(test::ScreenIs(rig.coloursWhilePlaying, want.colours));
  // Back on the Contents screen afterwards.
  EXPECT_TRUE(test::ScreenIs(test::TextRows(rig.sim.screen), contents.text));
}

// Two ways out while the sound plays: key 3 is Ctrl-C, and in the second round the script simply
// ends after the a. The result of Run() is left unchecked; what counts is the synth's memory once
// it has returned.
TEST(AuditionScreen, CtrlCOrTheEndOfInputGivesTheSlotsBackBeforeTheProgramEnds) {
  for (bool ctrlC : {true, false}) {
    Rig rig;
    rig.sim.input.Key('a');
    if (ctrlC) rig.sim.input.Key(3);
    rig.sim.Run();
    // Shows that a note really began. Without it the memory check below would also pass if the
    // audition had never started.
    EXPECT_FALSE(rig.whilePlaying.empty()) << ctrlC;
    EXPECT_EQ(rig.synth.Memory(), rig.before) << ctrlC;
  }
}

// The old contents of a slot must be read before it is overwritten, so a synth that gives no
// answer must end with zero stored dumps. The second half takes away the input port, where even
// the request is held back and the message list stays empty.
TEST(AuditionScreen, ASilentSynthGetsNothingWrittenAndTheUserIsToldWhy) {
  Rig rig;
  rig.synth.silent = true;
  rig.sim.input.Key('a');
  EXPECT_FALSE(rig.sim.Run());
  EXPECT_EQ(rig.synth.storedDumps, 0u);
  const std::string screen = test::Joined(test::TextRows(rig.sim.screen));
  EXPECT_NE(screen.find("the synth did not answer the request for RAM1 patch 34"), std::string::npos) << screen;
  EXPECT_NE(screen.find("with SysEx reception on?"), std::string::npos) << screen;

  Rig none(false);
  none.sim.input.Key('a');
  EXPECT_FALSE(none.sim.Run());
  EXPECT_TRUE(none.synth.messages.empty());
  const std::string told = test::Joined(test::TextRows(none.sim.screen));
  EXPECT_NE(told.find("No MIDI input is chosen"), std::string::npos) << told;
}

// Three runs of the same keys stopped at different points: ESC at the question, the question left
// open so that its text can be read, and Enter to go through with it. Down moves from patch 0 to
// patch 1, which is why both messages name slot 1.
TEST(AuditionScreen, StoreAsksNamingTheSlotThenKeepsAndWrites) {
  Rig abort;
  abort.sim.input.Extended(keys::kDown).Key('w').Key(keys::kEsc);
  EXPECT_FALSE(abort.sim.Run());
  EXPECT_TRUE(abort.synth.messages.empty());

  Rig rig;
  rig.sim.input.Extended(keys::kDown).Key('w');
  EXPECT_FALSE(rig.sim.Run());
  const std::string asked = test::Joined(test::TextRows(rig.sim.screen));
  EXPECT_NE(asked.find("Store RAM1:patch:1 \"PATCH 02\" into the synth?"), std::string::npos) << asked;
  EXPECT_NE(asked.find("It replaces the synth's RAM1 patch 1."), std::string::npos) << asked;

  Rig stored;
  stored.sim.input.Extended(keys::kDown).Key('w').Key(keys::kEnter);
  EXPECT_FALSE(stored.sim.Run());
  const std::string told = test::Joined(test::TextRows(stored.sim.screen));
  EXPECT_NE(told.find("Stored RAM1:patch:1 \"PATCH 02\" in the synth."), std::string::npos) << told;
  EXPECT_NE(told.find("The old RAM1 patch 1 is kept in"), std::string::npos) << told;
  // A store writes its one slot and leaves it written, unlike an audition, which needs further
  // dumps to give the slots back.
  EXPECT_EQ(stored.synth.storedDumps, 1u);
  EXPECT_EQ(stored.KeptFiles(), 1u);
  // Reads the same fixture bytes independently of the app and cuts out record 1 of the patch bank,
  // to compare with what the synth now holds in RAM1 patch 1. The comparison runs over the length
  // of want.
  const banks::Library library = banks::ReadLibrary(fixtures::LibraryCombined(), 0);
  const auto want = library.Find(banks::SoundKind::Patch, 0)->Data().subspan(banks::RecordOffset(banks::SoundKind::Patch, 1), banks::kPatchRecordLength);
  const auto got = stored.synth.Record(banks::SoundKind::Patch, 0, 1);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// Send SYSEX with an input chosen: asked once, then the banks the file replaces are kept first.
TEST(SendKeeps, AskedOnceThenEachSendKeepsWhatItReplaces) {
  test::ConfigValues external;
  external.intsend = "0\r\n";
  SimApp sim(external);
  SimSynth synth;
  synth.FillDistinct(9);
  setenv("XDG_DATA_HOME", sim.Home("data").c_str(), 1);
  fixtures::WriteBytes(sim.Work("PATCH.SYX"), fixtures::SyxFile(fixtures::BankType::Patch));
  sim.app->openMidiInput = [&](const std::string&) { return std::make_unique<Borrowed>(synth.Output()); };
  sim.app->sendMidi = [&](std::span<const uint8_t> m) {
    for (uint8_t b : m) synth.Send(b);
  };
  // Copied out inside the command, after the first send, so it records the answer before the
  // second send can touch the state.
  bool asked = false;
  EXPECT_TRUE(sim.RunCommand([&](App& app) {
    app.state.ports = {"Synth Out", "Synth In"};
    // The selector, OK on the send dialog, OK on the question: the bank is kept, then sent.
    sim.input.Press(10, 4).Release(10, 4).Key(platform::keys::kEnter).Key(platform::keys::kEnter);
    screens::SendBankFile(app);
    asked = app.state.keepBeforeSend.value_or(false);
    // A second send asks nothing more.
    sim.input.Press(10, 4).Release(10, 4).Key(platform::keys::kEnter);
    screens::SendBankFile(app);
  }));
  EXPECT_TRUE(asked);
  size_t requests = 0;
  // Counts messages of exactly 7 bytes with 0x1C at offset 4. The length is tested first, so a
  // shorter message is never indexed past its end.
  for (const auto& m : synth.messages) requests += m.size() == 7 && m[4] == 0x1C;
  EXPECT_EQ(requests, 2u);
  // One launcher call per send; together with the two requests and two kept files this shows that
  // the second send kept its bank as well, though it asked nothing.
  EXPECT_EQ(sim.launcher.calls.size(), 2u);
  size_t kept = 0;
  for (const auto& e : std::filesystem::directory_iterator(sim.Home("data") + "/bankwright/kept"))
    kept += e.path().extension() == ".kept";
  EXPECT_EQ(kept, 2u);

  // A synth that does not answer: nothing is sent, and the box that says why waits for a key.
  synth.silent = true;
  // With the answer preset to true the question is skipped, so the single Enter goes to the send
  // dialog. The launcher's count is carried over from the sends above and must still be 2
  // afterwards.
  EXPECT_FALSE(sim.RunCommand([&](App& app) {
    app.state.ports = {"Synth Out", "Synth In"};
    app.state.keepBeforeSend = true;
    sim.input.Press(10, 4).Release(10, 4).Key(platform::keys::kEnter);
    screens::SendBankFile(app);
  }));
  EXPECT_EQ(sim.launcher.calls.size(), 2u);
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace bw
