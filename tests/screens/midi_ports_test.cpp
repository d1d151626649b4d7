// MIDI Ports: choosing the output and the input by keys and by mouse, ports.cfg written and read,
// and a stored port that is gone reported on the MIDI Configuration screen.
#include <gtest/gtest.h>

#include "app/ports_config.h"
#include "support/screen_expect.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using platform::keys::kDown;
using platform::keys::kEnter;
using platform::keys::kEsc;
using test::ReadFileText;
using test::RowText;
using test::SimApp;
using test::WriteFile;

void OpenMidiPorts(SimApp& sim) { sim.input.Press(1, 25).Press(5, 30).Release(5, 30); }
void OpenMidiConfiguration(SimApp& sim) { sim.input.Press(1, 25).Press(4, 30).Release(4, 30); }

void FakePorts(SimApp& sim) {
  sim.app->midiPortNames = [](bool inputs) {
    return inputs ? std::vector<std::string>{"Synth In", "Thru In"}
                  : std::vector<std::string>{"Midi Through:0", "Wavestation Out", "USB MIDI"};
  };
}

TEST(MidiPorts, ListsNumberThePortsAndTheStoredChoiceIsMarked) {
  SimApp sim;
  FakePorts(sim);
  WriteFile(sim.Home("ports.cfg"), "USB MIDI\r\nSynth In\r\n");
  OpenMidiPorts(sim);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(RowText(sim.screen, 7, 6, 29), "MIDI output for sending:");
  EXPECT_EQ(RowText(sim.screen, 9, 6, 28), "    (the first output) ");
  EXPECT_EQ(RowText(sim.screen, 10, 6, 24), "  1  Midi Through:0");
  EXPECT_EQ(RowText(sim.screen, 12, 4, 18), "√   3  USB MIDI");
  // The highlight starts on the stored output, drawn reversed.
  EXPECT_EQ(sim.screen.At(12, 8).fg, 1);
  EXPECT_EQ(sim.screen.At(12, 8).bg, 7);
}

// An empty list says what the MIDI layer found running; without one, the question stays.
TEST(MidiPorts, AnEmptyListSaysWhichMidiSystemIsRunning) {
  for (const bool known : {true, false}) {
    SimApp sim;
    sim.app->midiPortNames = [](bool) { return std::vector<std::string>{}; };
    if (known) sim.app->midiNoPortsHint = [] { return std::string("No MIDI ports found on the running JACK server"); };
    OpenMidiPorts(sim);
    EXPECT_FALSE(sim.Run());
    EXPECT_EQ(RowText(sim.screen, 8, 6, 77),
              known ? "No MIDI ports found on the running JACK server                          "
                    : "No MIDI ports found (is an ALSA sequencer or a JACK server running?)    ");
  }
}

TEST(MidiPorts, KeysAndClicksChooseAndPortsCfgKeepsTheNames) {
  SimApp sim;
  FakePorts(sim);
  OpenMidiPorts(sim);
  // Output: Down twice from "(the first output)" to the second port, Enter. Input: a click on
  // its second row, "Synth In". Each key gets a pointer reading of its own.
  for (uint8_t scan : {kDown, kDown}) sim.input.Release(5, 30).Extended(scan);
  sim.input.Release(5, 30).Key(kEnter).Release(5, 30).Release(5, 30).Click(10, 12).Key(' ');
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(ReadFileText(sim.Home("ports.cfg")), "Wavestation Out\r\nSynth In\r\n");
  EXPECT_EQ(sim.app->state.ports.output, "Wavestation Out");
  EXPECT_EQ(sim.app->state.ports.input, "Synth In");
}

TEST(MidiPorts, EscapeAtEitherListChangesNothing) {
  for (int escapeAt : {0, 1}) {
    SimApp sim;
    FakePorts(sim);
    WriteFile(sim.Home("ports.cfg"), "USB MIDI\r\n\r\n");
    OpenMidiPorts(sim);
    if (escapeAt == 1) sim.input.Extended(kDown).Key(kEnter);
    sim.input.Key(kEsc);
    EXPECT_FALSE(sim.Run());
    EXPECT_EQ(ReadFileText(sim.Home("ports.cfg")), "USB MIDI\r\n\r\n") << escapeAt;
  }
}

TEST(MidiPorts, ConfigurationScreenSaysWhenAStoredPortIsGone) {
  SimApp sim;
  FakePorts(sim);
  WriteFile(sim.Home("ports.cfg"), "Wavestation Out\r\nOld Interface\r\n");
  OpenMidiConfiguration(sim);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(RowText(sim.screen, 7, 26, 58), "MIDI output     : Wavestation Out");
  EXPECT_EQ(RowText(sim.screen, 8, 26, 70), "MIDI input      : Old Interface (not present)");
}

TEST(PortsConfig, ReadsWhatWasWrittenAndLineEndsOfEitherKind) {
  test::TempDir dir;
  platform::Files files;
  EXPECT_FALSE(app::ReadPortChoice(files, dir.Path().string()));
  app::WritePortChoice(files, dir.Path().string(), {"Out\nA", "In B"});
  EXPECT_EQ(ReadFileText(dir / "ports.cfg"), "OutA\r\nIn B\r\n");
  WriteFile(dir / "ports.cfg", "Only Out\n");
  const auto choice = app::ReadPortChoice(files, dir.Path().string());
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->output, "Only Out");
  EXPECT_EQ(choice->input, "");
}

// The gap is a fourth line, written only when set: an older file reads as no gap, and an older
// program finds its three lines where they always were. A value no version writes is no gap.
TEST(PortsConfig, TheGapIsAFourthLineAndAFileWithoutItHasNone) {
  test::TempDir dir;
  platform::Files files;
  const std::string d = dir.Path().string();
  app::WritePortChoice(files, d, {"Out", "In", "", 250});
  EXPECT_EQ(ReadFileText(dir / "ports.cfg"), "Out\r\nIn\r\n\r\n250\r\n");
  EXPECT_EQ(app::ReadPortChoice(files, d)->gap, 250);
  app::WritePortChoice(files, d, {"Out", "In", "RAM1:perf:49 RAM1:patch:30", 0});
  EXPECT_EQ(ReadFileText(dir / "ports.cfg"), "Out\r\nIn\r\nRAM1:perf:49 RAM1:patch:30\r\n");
  struct Case {
    const char* text;
    int gap;
  };
  for (const Case& c : {Case{"Out\r\nIn\r\nRAM1:perf:49 RAM1:patch:30\r\n", 0}, Case{"Out\nIn\n\n60000\n", 60000},
                        Case{"Out\r\nIn\r\n\r\n60001\r\n", 0}, Case{"Out\r\nIn\r\n\r\n-5\r\n", 0},
                        Case{"Out\r\nIn\r\n\r\n12ms\r\n", 0}}) {
    SCOPED_TRACE(c.text);
    WriteFile(dir / "ports.cfg", c.text);
    EXPECT_EQ(app::ReadPortChoice(files, d)->gap, c.gap);
  }
}

}  // namespace
}  // namespace bw
