// Set Default Path and MIDI Configuration, driven from the Configure menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "screens/commands.h"
#include "support/bank_sim.h"
#include "support/screen_expect.h"
#include "support/sim_app.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
using platform::keys::kBackspace;
using platform::keys::kEnter;
using platform::keys::kEsc;
using test::MainColourSpecs;
using test::MainText;
using test::Over;
using test::ReadFileText;
using test::RowText;
using test::RunRows;
using test::SimApp;

// The calls press on the menu bar, press on an entry and release there; the row of the second
// press, 3 here and 4 for the MIDI dialog, picks the command. They just queue input, and nothing
// happens until Run plays the queue. In these tests Run is true where a last ESC ends the program
// and false where the queue runs out with a screen still up, which is how a dialog is caught open
// so that its cells can be read.
void OpenSetDefaultPath(SimApp& sim) { sim.input.Press(1, 25).Press(3, 30).Release(3, 30); }
void OpenMidiConfiguration(SimApp& sim) { sim.input.Press(1, 25).Press(4, 30).Release(4, 30); }

// The temporary folder that holds the program's home and work folders.
std::string Scratch(const SimApp& sim) { return fs::path(sim.Home()).parent_path().string(); }

TEST(SetDefaultPath, DialogShowsTheCurrentPathInAnEmptyField) {
  test::ConfigValues config;
  config.defaultPath = "/opt/wavestation";
  SimApp sim(config);
  OpenSetDefaultPath(sim);
  EXPECT_FALSE(sim.Run());
  // Eleven rows, laid over the main screen from row 8 to row 18. The path stands on row 14 with
  // its first character in column 12, and the other tests of this dialog read the same cells.
  const std::vector<std::string> rows = {
      "│                  ┌──────────────────────────────────┐                        │",
      "│                  │ Insert Default Path              │█                       │",
      "│                  └──────────────────────────────────┘█                       │",
      "│                   ████████████████████████████████████                       │",
      "│                                                                              │",
      "│        ┌───────────────────────────────────────────────────────┐             │",
      "│        │ /opt/wavestation                                      │█            │",
      "│        └───────────────────────────────────────────────────────┘█            │",
      "│         █████████████████████████████████████████████████████████            │",
      "│          Default path: the folder of the configuration, notes and templates  │",
      test::MainRow({{12, "Bank folder:  " + sim.Home()}}),
  };
  // Below the entry, which folder is which: the program's own and the one the banks are in.
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), Over(MainText(), 8, rows)));
  // A string is one row written as colour*count, with counts adding up to 80 columns. Rows 8 to 16
  // are given here; rows 17 and 18 keep the main screen's colours. On row 14 the path takes 16
  // cells of 07 and the rest of the field 37 cells of E7, together the field width of 53.
  const std::vector<std::string> colours = {
      "71*19 03*36 71*25",          "71*19 03*2 E3*32 03*3 71*24", "71*19 03*37 71*24", "71*20 03*36 71*24",
      "71*80",                      "71*9 07*57 71*14",            "71*9 07*2 07*16 E7*37 07*3 71*13",
      "71*9 07*58 71*13",           "71*10 07*57 71*13",
  };
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(sim.screen), RunRows(Over(MainColourSpecs(), 8, colours))));
  // The cursor waits on the path's first character, not after its last, so typing begins by
  // covering what is shown.
  EXPECT_EQ(sim.screen.CursorRow(), 14);
  EXPECT_EQ(sim.screen.CursorColumn(), 12);
}

TEST(SetDefaultPath, TypingOverwritesTheShownPathFromItsStart) {
  test::ConfigValues config;
  config.defaultPath = "/opt/wavestation";
  SimApp sim(config);
  OpenSetDefaultPath(sim);
  sim.input.Type("/ab");
  EXPECT_FALSE(sim.Run());
  // The three typed characters cover "/op" and the other thirteen still show. This concerns the
  // display alone: what gets stored is the typed text, as StoresOnlyWhatWasTypedAndExitGoesThere
  // checks.
  EXPECT_EQ(RowText(sim.screen, 14, 12, 27), "/abt/wavestation");
  EXPECT_EQ(test::RowColours(sim.screen, 14, 12, 14), "070707");
}

TEST(SetDefaultPath, ALongPathIsShownCutToTheField) {
  test::ConfigValues config;
  // Seventy characters, 17 more than the field can show.
  config.defaultPath = "/" + std::string(69, 'p');
  SimApp sim(config);
  OpenSetDefaultPath(sim);
  EXPECT_FALSE(sim.Run());
  // Columns 12 to 68 are 57 cells: 53 of the path, then a blank, the border, its shadow and the
  // blank beyond. Reading past the border shows that the path has not run over the frame.
  EXPECT_EQ(RowText(sim.screen, 14, 12, 68), config.defaultPath.substr(0, 53) + " │█ ");
}

TEST(SetDefaultPath, ALongBankFolderIsShownByItsEnd) {
  SimApp sim;
  // Two nested names of 40 characters make the folder too long for its row, however short the
  // scratch path is.
  const std::string deep = sim.Home(std::string(40, 'x') + "/" + std::string(40, 'y'));
  fs::create_directories(deep);
  // The command is run directly so that the disk can be moved to the deep folder first. The folder
  // shown is then the current one, which differs from the home folder.
  EXPECT_FALSE(sim.RunCommand([&](App& app) {
    app.platform.disk.ChangeToPath(deep);
    screens::SetDefaultPath(app);
  }));
  // Columns 12 to 79 are 68 cells: 14 for the label with its blanks, 3 for the dots and 51 for the
  // end of the path.
  EXPECT_EQ(RowText(sim.screen, 18, 12, 79), "Bank folder:  ..." + deep.substr(deep.size() - 51));
}

TEST(SetDefaultPath, EmptyEntryChangesNothing) {
  SimApp sim;
  const std::string before = ReadFileText(sim.Home("config.cfg"));
  OpenSetDefaultPath(sim);
  // Enter with nothing typed counts as an empty entry although the field shows a path, so nothing
  // is stored. The ESC then ends the program from the main screen.
  sim.input.Key(kEnter).Key(kEsc);
  ASSERT_TRUE(sim.Run());
  EXPECT_EQ(ReadFileText(sim.Home("config.cfg")), before);
  EXPECT_FALSE(fs::exists(sim.Work("config.cfg")));
  EXPECT_EQ(fs::current_path(), fs::path(sim.Home()));
  EXPECT_EQ(sim.exit.status, 0);
}

TEST(SetDefaultPath, StoresOnlyWhatWasTypedAndExitGoesThere) {
  SimApp sim;
  const std::string before = ReadFileText(sim.Home("config.cfg"));
  const std::string target = Scratch(sim) + "/n";
  // The target must be shorter than the home path to give the test its point: if the field's cells
  // were read back instead of the typed text, the tail of a longer shown path would end up in the
  // file.
  ASSERT_LT(target.size(), sim.Home().size());
  fs::create_directory(target);
  OpenSetDefaultPath(sim);
  // Two extra characters and two backspaces leave exactly the target, so the entry itself has to
  // shrink and not just its picture on the screen.
  sim.input.Type(target + "XY").Key(kBackspace).Key(kBackspace).Key(kEnter);
  // Back on the main screen: ESC ends the program, which goes to the new path.
  sim.input.Key(kEsc);
  ASSERT_TRUE(sim.Run());
  // The setting is written to a config.cfg inside the chosen folder, as the path followed by CR
  // LF. The file in the home folder keeps its bytes.
  EXPECT_EQ(ReadFileText(target + "/config.cfg"), target + "\r\n");
  EXPECT_EQ(ReadFileText(sim.Home("config.cfg")), before);
  EXPECT_EQ(fs::current_path(), fs::path(target));
}

TEST(SetDefaultPath, ReplacesAnOlderConfigFile) {
  SimApp sim;
  const std::string target = Scratch(sim) + "/other";
  fs::create_directory(target);
  // The old file is longer than the new text and has a second line, so the exact comparison below
  // fails if any of the old content survives.
  test::WriteFile(target + "/config.cfg", "/a/much/longer/path/than/the/new/one\r\nsecond line\r\n");
  OpenSetDefaultPath(sim);
  sim.input.Line(target);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(ReadFileText(target + "/config.cfg"), target + "\r\n");
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), MainText()));
}

TEST(SetDefaultPath, EntryStopsAtTheFieldWidth) {
  SimApp sim;
  std::string target = Scratch(sim) + "/";
  // Pads the path to exactly the field width. The scratch path with its slash must not exceed 53
  // characters, because the count is unsigned and would wrap.
  target += std::string(53 - target.size(), 'd');
  ASSERT_EQ(target.size(), 53u);
  fs::create_directory(target);
  OpenSetDefaultPath(sim);
  // The seven characters past the field are dropped without spoiling the entry, so the
  // 53-character folder made above is the one stored.
  sim.input.Type(target + "/beyond").Key(kEnter);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(ReadFileText(target + "/config.cfg"), target + "\r\n");
}

TEST(SetDefaultPath, CodePage437EntryBecomesAUtf8Path) {
  test::ConfigValues config;
  SimApp sim(config);
  const std::string target = Scratch(sim) + "/caf\xc3\xa9";  // "café" in UTF-8
  fs::create_directory(target);
  OpenSetDefaultPath(sim);
  sim.input.Type(Scratch(sim) + "/caf\x82").Key(kEnter);  // 0x82 is é in code page 437
  // Queued in the same run, so the dialog opens a second time after the first entry has been
  // stored.
  OpenSetDefaultPath(sim);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(ReadFileText(target + "/config.cfg"), target + "\r\n");
  // The dialog opened again shows the new path in code page 437.
  const size_t shown = target.size() - 1;
  // The é is two bytes in UTF-8 but one cell on the screen, hence one less than the byte count. A
  // target of 20 bytes would take 19 cells, the last in column 12 + 19 - 1 = 30.
  EXPECT_EQ(sim.screen.At(14, 12 + static_cast<int>(shown) - 1).ch, 0x82);
}

TEST(SetDefaultPath, MissingDirectoryEndsInTheErrorBoxes) {
  SimApp sim;
  OpenSetDefaultPath(sim);
  sim.input.Line("/no/such/directory/here");
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(RowText(sim.screen, 12, 28, 53), "│ Not Expected Error  ! │█");
  EXPECT_EQ(RowText(sim.screen, 20, 26, 48), "│ Hit a key continue │█");
  // Drawn over the dialog, which is still there around the boxes.
  EXPECT_EQ(RowText(sim.screen, 9, 22, 40), "Insert Default Path");
  EXPECT_EQ(sim.screen.BellCount(), 1);
  // The dialog does not create the folder it is given, which is why the tests that store a path
  // make theirs first.
  EXPECT_FALSE(fs::exists("/no/such/directory/here"));
}

TEST(SetDefaultPath, AfterTheFailureAKeyRestartsWithTheOldPath) {
  SimApp sim;
  OpenSetDefaultPath(sim);
  // The 'x' answers the error box's wait for a key, which brings the program back to its main
  // screen; the ESC after it can then end the program normally.
  sim.input.Line("/no/such/directory/here").Key('x').Key(kEsc);
  ASSERT_TRUE(sim.Run());
  EXPECT_EQ(sim.exit.status, 0);
  EXPECT_EQ(fs::current_path(), fs::path(sim.Home()));
}

// The dialog's rows 4 to 22 as it first shows, with the settings the tests' files give.
std::vector<std::string> MidiConfigurationRows() {
  // An entry's screen row is its index plus 4: the gap, at index 14, is on row 18, and the closing
  // box starts on row 19.
  return {
      "│                       ┌────────────────────────┐                             │",
      "│                       │   MIDI Configuration   │█                            │",
      "│                       └────────────────────────┘█                            │",
      "│                        ██████████████████████████                            │",
      "│                                                                              │",
      "│                        External SysEX Trasmitter:                            │",
      "│                        Sysex delay     : 10                                  │",
      "│                        Kilobyte delay  : 20                                  │",
      "│                        MIDI port number: 1                                   │",
      "│                        Internal SysEX Trasmitter:                            │",
      "│                        Block size      : 1000 bytes                          │",
      "│                        Delay           : On                                  │",
      "│                        Dataport        : 816                                 │",
      "│                        Comport         : 817                                 │",
      "│                        Gap between messages (ms): 0   (G: change)            │",
      "│                        ┌───────────────────────┐                             │",
      "│                        │ Hit a key to continue │█                            │",
      "│                        └───────────────────────┘█                            │",
      "│                         █████████████████████████                            │",
  };
}

TEST(MidiConfiguration, ShowsTheTransmitterSettings) {
  SimApp sim;
  OpenMidiConfiguration(sim);
  EXPECT_FALSE(sim.Run());
  const std::vector<std::string> rows = MidiConfigurationRows();
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), Over(MainText(), 4, rows)));
  // The two F1 runs fall on rows 9 and 13, the headings of the external and internal settings, and
  // cover their 26 characters exactly.
  const std::vector<std::string> colours = {
      "71*24 03*26 71*30", "71*24 03*2 E3*22 03*3 71*29", "71*24 03*27 71*29", "71*25 03*26 71*29",
      "71*80",             "71*25 F1*26 71*29",           "71*80",             "71*80",
      "71*80",             "71*25 F1*26 71*29",           "71*80",             "71*80",
      "71*80",             "71*80",                       "71*80",             "71*25 03*25 71*30",
      "71*25 03*2 13*21 03*3 71*29", "71*25 03*26 71*29", "71*26 03*25 71*29",
  };
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(sim.screen), RunRows(Over(MainColourSpecs(), 4, colours))));
}

TEST(MidiConfiguration, DelayOffAndANegativePort) {
  test::ConfigValues config;
  // The fields are data port, COM port, block size and delay, in that order, while the dialog
  // shows the block size and delay first.
  config.sendex = "-816,817,1024,0\r\n";
  SimApp sim(config);
  OpenMidiConfiguration(sim);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(RowText(sim.screen, 14, 26, 53), "Block size      : 1024 bytes");
  EXPECT_EQ(RowText(sim.screen, 15, 26, 47), "Delay           : Off ");
  // The minus sign takes the blank after the colon, so the digits stand in the same columns as
  // those of a positive port.
  EXPECT_EQ(RowText(sim.screen, 16, 26, 48), "Dataport        :-816  ");
  EXPECT_EQ(RowText(sim.screen, 17, 26, 48), "Comport         : 817  ");
}

TEST(MidiConfiguration, AnyDelayOtherThanZeroIsOn) {
  // The -1 shows that the delay is compared with zero and not tested for being positive.
  for (const char* delay : {"1", "5", "-1"}) {
    test::ConfigValues config;
    config.sendex = std::string("816,817,1000,") + delay + "\r\n";
    SimApp sim(config);
    OpenMidiConfiguration(sim);
    EXPECT_FALSE(sim.Run());
    EXPECT_EQ(RowText(sim.screen, 15, 26, 47), "Delay           : On  ") << delay;
  }
}

TEST(MidiConfiguration, LongValuesStopAtTheRightEdge) {
  test::ConfigValues config;
  // The three lines are the Sysex delay, the kilobyte delay and the port number; the first is made
  // far too long for its row.
  config.midi = std::string(70, 'a') + "\r\n20\r\n1\r\n";
  SimApp sim(config);
  OpenMidiConfiguration(sim);
  EXPECT_FALSE(sim.Run());
  // The label fills columns 26 to 43, which leaves 37 cells up to column 80, so the value covers
  // the right border there. The next check starts at column 1 to show that nothing wrapped onto
  // row 11.
  EXPECT_EQ(RowText(sim.screen, 10, 26, 80), "Sysex delay     : " + std::string(37, 'a'));
  EXPECT_EQ(RowText(sim.screen, 11, 1, 47), "│                        Kilobyte delay  : 20  ");
}

// G, then the gap typed on its row: a value outside 0 to 60000 is refused with the reason and
// asked again at once; the one taken is shown and kept in ports.cfg.
TEST(MidiConfiguration, GChangesTheGapAndPortsCfgKeepsIt) {
  SimApp sim;
  OpenMidiConfiguration(sim);
  // No key follows the refused value, so the run stops with the reason still on the screen.
  sim.input.Key('g').Line("60001");
  EXPECT_FALSE(sim.Run());
  // The reason over the external settings, the dialog's own prompt below, the entry as typed.
  std::vector<std::string> refused = Over(Over(MainText(), 4, MidiConfigurationRows()), 9, {
      "│        ┌──────────────────────────────────────────────────────────┐          │",
      "│        │ The gap must be a number of milliseconds from 0 to 60000 │█         │",
      "│        └──────────────────────────────────────────────────────────┘█         │",
      "│         ████████████████████████████████████████████████████████████         │",
  });
  // The vector counts from 0, so index 17 is screen row 18. The "(G: change)" hint is gone while a
  // gap is being entered.
  refused[17] = "│                        Gap between messages (ms): 60001                      │";
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), refused));
  EXPECT_EQ(test::RowColours(sim.screen, 10, 12, 13), "E3E3");
  EXPECT_FALSE(fs::exists(sim.Home("ports.cfg")));

  SimApp taken;
  OpenMidiConfiguration(taken);
  // The blank dismisses the reason, and 250 is typed without a second G because the prompt comes
  // back by itself. The capital G works like the small one used above.
  taken.input.Key('G').Line("60001").Key(' ').Line("250");
  EXPECT_FALSE(taken.Run());
  EXPECT_EQ(RowText(taken.screen, 18, 1, 80),
            "│                        Gap between messages (ms): 250   (G: change)          │");
  EXPECT_EQ(test::RowColours(taken.screen, 18, 26, 27), "7171");
  test::ExpectBox(taken.screen, "Hit a key to continue", 19, 26);
  // The gap is the fourth line of ports.cfg. The three lines before it are written empty when they
  // hold nothing, so that the gap keeps its place.
  EXPECT_EQ(ReadFileText(taken.Home("ports.cfg")), "\r\n\r\n\r\n250\r\n");

  // By the mouse: a click on the gap's row asks for it; a click elsewhere goes back.
  SimApp clicked;
  OpenMidiConfiguration(clicked);
  clicked.input.Release(10, 10).Click(18, 40).Line("7").Click(5, 5);
  EXPECT_FALSE(clicked.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(clicked.screen), MainText()));
  EXPECT_EQ(ReadFileText(clicked.Home("ports.cfg")), "\r\n\r\n\r\n7\r\n");
}

// Each refused entry leaves the gap and ports.cfg as they were; an empty entry or ESC keeps it.
TEST(MidiConfiguration, ARefusedOrEmptyGapEntryChangesNothing) {
  // The entries cover a value just above the range, one below it, and text such as "1e3" or " 5"
  // that a lenient number parser would accept in whole or in part.
  for (const char* typed : {"60001", "-1", "1e3", "abc", " 5", "99999"}) {
    SCOPED_TRACE(typed);
    SimApp sim;
    test::WriteFile(sim.Home("ports.cfg"), "Out\r\nIn\r\n\r\n40\r\n");
    OpenMidiConfiguration(sim);
    // The blank dismisses the reason, and Enter on the prompt that follows is the empty entry,
    // which brings back the old gap of 40.
    sim.input.Key('g').Line(typed).Key(' ').Key(kEnter);
    EXPECT_FALSE(sim.Run());
    EXPECT_EQ(RowText(sim.screen, 18, 26, 68), "Gap between messages (ms): 40   (G: change)");
    EXPECT_EQ(ReadFileText(sim.Home("ports.cfg")), "Out\r\nIn\r\n\r\n40\r\n");
  }
  SimApp esc;
  OpenMidiConfiguration(esc);
  // ESC drops the typed 12 and leaves the dialog open; the blank after it is what closes the
  // dialog.
  esc.input.Key('g').Type("12").Key(kEsc).Key(' ').Release(10, 10);
  EXPECT_FALSE(esc.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(esc.screen), MainText()));
  EXPECT_FALSE(fs::exists(esc.Home("ports.cfg")));
}

TEST(MidiConfiguration, AKeyPutsTheMainScreenBack) {
  SimApp sim;
  OpenMidiConfiguration(sim);
  sim.input.Key(' ').Release(10, 10);
  EXPECT_FALSE(sim.Run());
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), MainText()));
  // Colours are compared as well as text, since a dialog put away by text alone could leave its
  // colours behind.
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(sim.screen), RunRows(MainColourSpecs())));
  EXPECT_TRUE(sim.input.PointerVisible());
}

}  // namespace
}  // namespace bw
