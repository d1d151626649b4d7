// The audition slots line of MIDI Ports: shown with the defaults, typed, refused when it names
// no usable slots, and kept in ports.cfg beside the ports.
#include <gtest/gtest.h>

#include "support/screen_expect.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using test::ReadFileText;
using test::RowText;
using test::SimApp;
using test::WriteFile;

// Queues the mouse actions that open MIDI Ports from the menu. Nothing happens until Run(), so
// keys meant for that screen are queued after this call.
void OpenMidiPorts(SimApp& sim) { sim.input.Press(1, 25).Press(5, 30).Release(5, 30); }

// Queues the text one key at a time, then Enter to submit it.
void Type(SimApp& sim, const std::string& text) {
  for (char c : text) sim.input.Key(static_cast<uint8_t>(c));
  sim.input.Key(kEnter);
}

// A ports.cfg of two lines names no slots, so the defaults appear. In the typed run the order, the
// case and the comma are all normalised: "ram2:patch:20, RAM2:perf:3" is saved as a third line
// with the performance first, and the state holds the same text.
TEST(AuditionSlotsLine, ShowsTheDefaultsAndKeepsWhatIsTyped) {
  SimApp sim;
  WriteFile(sim.Home("ports.cfg"), "USB MIDI\r\nSynth In\r\n");
  OpenMidiPorts(sim);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(RowText(sim.screen, 22, 6, 61), "Audition slots: RAM1:perf:49 RAM1:patch:34   (A: change)");

  SimApp typed;
  WriteFile(typed.Home("ports.cfg"), "USB MIDI\r\nSynth In\r\n");
  OpenMidiPorts(typed);
  typed.input.Key('a');
  Type(typed, "ram2:patch:20, RAM2:perf:3");
  typed.input.Key(kEsc);
  EXPECT_FALSE(typed.Run());
  EXPECT_EQ(ReadFileText(typed.Home("ports.cfg")), "USB MIDI\r\nSynth In\r\nRAM2:perf:3 RAM2:patch:20\r\n");
  EXPECT_EQ(typed.app->state.ports.audition, "RAM2:perf:3 RAM2:patch:20");
}

TEST(AuditionSlotsLine, ARomSlotIsRefusedAndNothingChanges) {
  SimApp sim;
  WriteFile(sim.Home("ports.cfg"), "USB MIDI\r\n\r\n");
  OpenMidiPorts(sim);
  sim.input.Key('A');
  Type(sim, "ROM:perf:3 RAM1:patch:20");
  EXPECT_FALSE(sim.Run());
  EXPECT_NE(RowText(sim.screen, 13, 0, 79).find("the ROM bank cannot be written"), std::string::npos)
      << RowText(sim.screen, 13, 0, 79);
  EXPECT_EQ(ReadFileText(sim.Home("ports.cfg")), "USB MIDI\r\n\r\n");
}

}  // namespace
}  // namespace bw
