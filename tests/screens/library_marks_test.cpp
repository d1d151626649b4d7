// Marked sounds on the simulated platform: marks drawn on the Contents screen, the marked sounds
// copied with what they play into another file, and written as a new bank; by keys and by mouse (marks, menus, files).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "banks/library.h"
#include "banks/names.h"
#include "banks/references.h"
#include "banks/sound_deps.h"
#include "screens/commands.h"
#include "support/library_sim.h"
#include "support/screen_expect.h"

namespace bw {
namespace {

using banks::SoundKind;
using fixtures::BankType;
using fixtures::Bytes;
using test::SimApp;
namespace keys = platform::keys;

Bytes Roomy() { return fixtures::RoomyCombined(); }

std::span<const uint8_t> Record(const banks::Library& lib, SoundKind kind, int n) {
  return lib.Find(kind, banks::kRam1)->Data().subspan(
      banks::RecordOffset(kind, n), kind == SoundKind::Patch ? banks::kPatchRecordLength : banks::kPerformanceRecordLength);
}
int PartOnePatch(const banks::Library& lib, int perf) {
  return banks::DecodePerformance(Record(lib, SoundKind::Performance, perf)).parts.at(0).patch;
}
int OscillatorASequence(const banks::Library& lib, int patch) {
  return banks::DecodePatch(Record(lib, SoundKind::Patch, patch)).oscillators.at(0).ref.w;
}
std::string Name(const banks::Library& lib, SoundKind kind, int n) {
  return banks::SoundName(lib.Find(kind, banks::kRam1)->Data(), kind, n);
}

class LibraryMarks : public testing::Test {
 protected:
  void Files(const Bytes& a, const Bytes& b) {
    fixtures::WriteBytes(sim.Home("A.SYX"), a);
    fixtures::WriteBytes(sim.Home("B.SYX"), b);
  }
  // Contents of A.SYX (the first file) on its performance bank, performance n highlighted.
  void ContentsOnPerformance(int n) {
    test::LibraryItemByKeys(sim, "Contents");
    test::FileByKeys(sim, 0);
    sim.input.Extended(keys::kPgDn).Extended(keys::kHome);
    for (int i = 0; i < n; ++i) sim.input.Extended(keys::kDown);
  }
  // Every read takes one mouse state while the keys wait in the buffer: a click after keys
  // comes behind enough idle states for the keys before it to be taken first.
  platform::sim::SimInput& AfterTheKeys() {
    for (int i = 0; i < 60; ++i) sim.input.Release(24, 70);
    return sim.input;
  }
  Bytes Read(const std::string& name) { return fixtures::ReadBytes(sim.Home(name)); }
  banks::Library Library(const std::string& name) { return banks::ReadLibrary(Read(name), 0); }

  SimApp sim;
};

// Performances 10 and 12 marked, the highlight left on 12: a mark before each number, the count
// on the bank line.
TEST_F(LibraryMarks, SpaceAndAClickBeforeTheNumberMarkSoundsInTheGrid) {
  std::vector<std::string> text = {
      "│ Contents                                                                     │",
      "│ Performance bank RAM1   bank 2 of 3   A.SYX   2 marked                       │",
  };
  for (int row = 0; row < 13; ++row) {
    std::string line;
    for (int c = 0; c < 4; ++c) {
      const int n = c * 13 + row;
      std::string cell = n < 50 ? (n < 10 ? "  " : " ") + std::to_string(n) + " PERF " + (n < 9 ? "0" : "") +
                                      std::to_string(n + 1)
                                : "";
      if (n == 10 || n == 12) cell[0] = '*';
      cell.resize(19, ' ');
      line += cell;
    }
    line.resize(78, ' ');
    if (const size_t at = line.find('*'); at != std::string::npos) line.replace(at, 1, "√");
    if (const size_t at = line.find('*'); at != std::string::npos) line.replace(at, 1, "√");
    text.push_back("│" + line + "│");
  }
  std::vector<std::string> colours(13, "");
  for (int row = 0; row < 13; ++row)
    colours[static_cast<size_t>(row)] = row <= 10 ? "71*2 E1*3 71*16 E1*3 71*16 E1*3 71*16 E1*3 71*18"
                                                  : "71*2 E1*3 71*16 E1*3 71*16 E1*3 71*37";
  colours[10] = "71 F1 E1*3 71*16 E1*3 71*16 E1*3 71*16 E1*3 71*18";
  colours[12] = "71 F1 17*18 71 E1*3 71*16 E1*3 71*37";  // and highlighted
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "mouse" : "keys");
    sim.input = {};
    Files(fixtures::LibraryCombined(), Roomy());
    if (mouse) {
      test::LibraryItemByMouse(sim, "Contents");
      test::FileByMouse(sim, 0);
      sim.input.Click(4, 10);
      // A click before a number marks, a second one unmarks.
      for (int n : {10, 11, 11, 12}) sim.input.Click(test::SoundRow(n), test::SoundColumn(n) - 1);
    } else {
      ContentsOnPerformance(10);
      sim.input.Key(' ').Extended(keys::kDown).Key(' ').Key(' ').Extended(keys::kDown).Key(' ');
    }
    EXPECT_FALSE(sim.Run());
    const std::vector<std::string> rows = test::TextRows(sim.screen);
    EXPECT_TRUE(test::ScreenIs({rows.begin() + 2, rows.begin() + 17}, text));
    const std::vector<std::string> got = test::ColourRows(sim.screen);
    EXPECT_TRUE(test::ScreenIs({got.begin() + 4, got.begin() + 17}, test::RunRows(colours)));
    EXPECT_EQ(rows[24], " PgDn:bank Enter:edit a:audition w:store Space:mark c:copy n:new bank ESC:close ");
  }
}

// c with room: the report of what goes where, OK, "Done !", and the target's sounds play the
// copies: performance 10 into the first free performance, its patch and that patch's sequence
// into the first free ones; performance 12's patch is already in the target and played there.
TEST_F(LibraryMarks, CopyPutsTheMarkedSoundsWithWhatTheyPlayIntoFreeSlotsOfTheTarget) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "OK clicked" : "Enter");
    Files(fixtures::LibraryCombined(), Roomy());
    const Bytes before = Read("B.SYX");
    const auto upToTheReport = [&] {
      sim.input = {};
      ContentsOnPerformance(10);
      sim.input.Key(' ').Extended(keys::kDown).Extended(keys::kDown).Key(' ').Key('c');
      test::FileByKeys(sim, 1);
    };
    upToTheReport();
    EXPECT_FALSE(sim.Run());
    const std::vector<std::string> rows = test::TextRows(sim.screen);
    EXPECT_TRUE(test::ScreenIs(
        {rows.begin() + 3, rows.begin() + 11},
        {
            "│ ┌──────────────────────────────────────────────────────────────────────────┐ │",
            "│ │ Copy 2 marked sounds of A.SYX with what they play to B.SYX:              │█│",
            "│ │   RAM1:perf:10 \"PERF 11\" -> RAM1:perf:30                                 │█│",
            "│ │   RAM1:seq:2 \"WSEQ 03\" -> RAM1:seq:8                                     │█│",
            "│ │   RAM1:patch:10 \"PATCH 11\" -> RAM1:patch:30                              │█│",
            "│ │   RAM1:perf:12 \"PERF 13\" -> RAM1:perf:31                                 │█│",
            "│ │   RAM1:patch:12 \"PATCH 13\" = RAM1:patch:12 (already there)               │█│",
            "│ └──────────────────────────────────────────────────────────────────────────┘█│",
        }));
    EXPECT_EQ(test::RowText(sim.screen, 20, 26, 33), "│  OK  │");
    EXPECT_EQ(Read("B.SYX"), before);  // nothing before OK

    upToTheReport();
    if (mouse) AfterTheKeys().Click(20, 28);
    else sim.input.Key(keys::kEnter);
    EXPECT_FALSE(sim.Run());
    test::ExpectBox(sim.screen, "Done !                ", 11, 27);
    const banks::Library b = Library("B.SYX");
    EXPECT_EQ(Name(b, SoundKind::Performance, 30), "PERF 11");
    EXPECT_EQ(PartOnePatch(b, 30), 30);
    EXPECT_EQ(Name(b, SoundKind::Patch, 30), "PATCH 11");
    EXPECT_EQ(OscillatorASequence(b, 30), 8);
    EXPECT_EQ(Name(b, SoundKind::WaveSequence, 8), "WSEQ 03");
    EXPECT_EQ(Name(b, SoundKind::Performance, 31), "PERF 13");
    EXPECT_EQ(PartOnePatch(b, 31), 12);
    EXPECT_EQ(Read("A.SYX"), fixtures::LibraryCombined());
    EXPECT_TRUE(fixtures::MessagesValid(Read("B.SYX")));
  }
}

// Into the open file itself: the copy plays the patch it played, and the screen, still open,
// shows it in its new slot once the key after "Done !" is pressed.
TEST_F(LibraryMarks, CopyIntoTheOpenFileShowsTheCopyOnTheScreen) {
  Files(Roomy(), fixtures::LibraryCombined());
  test::LibraryItemByKeys(sim, "Contents");
  test::FileByKeys(sim, 0);
  sim.input.Extended(keys::kHome).Extended(keys::kDown).Key('c');  // Roomy's performance 1
  test::FileByKeys(sim, 0);
  sim.input.Key(keys::kEnter).Key(' ');
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 9, 41, 58), "30 PERF 02        ");
  const banks::Library a = Library("A.SYX");
  EXPECT_EQ(Name(a, SoundKind::Performance, 30), "PERF 02");
  EXPECT_EQ(PartOnePatch(a, 30), 1);  // the patch already there
  EXPECT_EQ(Read("B.SYX"), fixtures::LibraryCombined());
}

// Abort (by key or click) and a target without room write nothing; the refusal says why.
TEST_F(LibraryMarks, AbortAndATargetWithoutRoomWriteNothing) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "Abort clicked" : "ESC");
    sim.input = {};
    Files(fixtures::LibraryCombined(), Roomy());
    ContentsOnPerformance(10);
    sim.input.Key('c');  // nothing marked: the highlighted sound
    test::FileByKeys(sim, 1);
    if (mouse) AfterTheKeys().Click(20, 45);
    else sim.input.Key(keys::kEsc);
    EXPECT_FALSE(sim.Run());
    EXPECT_EQ(test::RowText(sim.screen, 3, 3, 10), "Contents");  // back on the sounds
    EXPECT_EQ(Read("B.SYX"), Roomy());
  }
  sim.input = {};
  Files(Roomy(), fixtures::LibraryCombined());
  test::LibraryItemByKeys(sim, "Contents");
  test::FileByKeys(sim, 0);
  sim.input.Extended(keys::kHome).Extended(keys::kDown).Key(' ').Key('c');  // performance 1 of Roomy
  test::FileByKeys(sim, 1);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 76),
            "RAM1:perf:1 \"PERF 02\": no room for RAM1:perf:1 \"PERF 02\": 1 more        ");
  test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);
  EXPECT_EQ(Read("B.SYX"), fixtures::LibraryCombined());
}

// Library New Bank from Marked, and n on Contents: the marked sounds (or the highlighted one)
// with what they play in a new combined bank, or a software RAM file when the name says so.
TEST_F(LibraryMarks, NewBankFromMarkedWritesABankOfTheMarkedSounds) {
  Files(fixtures::LibraryCombined(), Roomy());
  test::LibraryItemByMouse(sim, "New Bank from Marked");
  test::FileByMouse(sim, 0);
  sim.input.Click(4, 10);
  for (int n : {10, 12}) sim.input.Click(test::SoundRow(n), test::SoundColumn(n) - 1);
  sim.input.Key(keys::kEnter).Line("NEW");
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 5, 5, 76),
            "Write 2 marked sounds of A.SYX with what they play as a new combined    ");
  EXPECT_EQ(test::RowText(sim.screen, 7, 5, 76), "  RAM1:perf:10 \"PERF 11\" -> RAM1:perf:0" + std::string(33, ' '));
  EXPECT_FALSE(std::filesystem::exists(sim.Home("NEW.syx")));
  sim.input = {};
  test::LibraryItemByMouse(sim, "New Bank from Marked");
  test::FileByMouse(sim, 0);
  sim.input.Click(4, 10);
  for (int n : {10, 12}) sim.input.Click(test::SoundRow(n), test::SoundColumn(n) - 1);
  sim.input.Key(keys::kEnter).Line("NEW").Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);
  const banks::Library lib = Library("NEW.syx");
  ASSERT_EQ(lib.banks.size(), 3u);
  EXPECT_EQ(lib.banks[0].kind, SoundKind::Performance);
  EXPECT_EQ(Name(lib, SoundKind::Performance, 0), "PERF 11");
  EXPECT_EQ(Name(lib, SoundKind::Performance, 1), "PERF 13");
  EXPECT_EQ(PartOnePatch(lib, 0), 0);
  EXPECT_EQ(Name(lib, SoundKind::Patch, 0), "PATCH 11");
  EXPECT_EQ(OscillatorASequence(lib, 0), 0);
  EXPECT_EQ(Name(lib, SoundKind::WaveSequence, 0), "WSEQ 03");
  EXPECT_EQ(PartOnePatch(lib, 1), 1);
  EXPECT_EQ(Name(lib, SoundKind::Patch, 1), "PATCH 13");
  EXPECT_TRUE(banks::BlankSlot(*lib.Find(SoundKind::Performance, banks::kRam1), 2));

  // n on Contents, nothing marked, a .wsram name; then the same name again asks before replacing.
  sim.input = {};
  ContentsOnPerformance(10);
  sim.input.Key('n').Line("MINE.WSRAM").Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  test::ExpectBox(sim.screen, "Done !                ", 11, 27);
  EXPECT_EQ(Read("MINE.WSRAM").size(), 155820u);
  sim.input = {};
  ContentsOnPerformance(12);
  sim.input.Key('n').Line("MINE.WSRAM");
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 12, 25, 54), "MINE.WSRAM exists: replace it?");
}

}  // namespace
}  // namespace bw
