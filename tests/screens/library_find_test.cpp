// Library Find Sound and Index Folder on the simulated platform: the index asked by name, the list
// worked by keys and by the mouse, a sound opened on its file's Contents screen, no index yet, and
// a folder indexed, indexed again, abandoned and stopped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "screens/commands.h"
#include "support/library_sim.h"
#include "support/screen_dump.h"
#include "support/screen_expect.h"

namespace bw {
namespace {

using test::SimApp;
namespace keys = platform::keys;

// BANKWRIGHT_DB pointed at a file of the test while it runs.
class IndexAt {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // not stay valid once the variable changes. The environment belongs to the whole process, so two
  // of these must not overlap unless they are nested.
  explicit IndexAt(const std::string& path) {
    if (const char* old = std::getenv("BANKWRIGHT_DB")) old_ = old;
    ::setenv("BANKWRIGHT_DB", path.c_str(), 1);
  }
  // A variable that was not set before is removed again rather than left empty, so later tests see
  // the environment as it was.
  ~IndexAt() {
    if (old_) ::setenv("BANKWRIGHT_DB", old_->c_str(), 1);
    else ::unsetenv("BANKWRIGHT_DB");
  }

 private:
  // Empty when the variable was not set at all, which differs from being set to an empty string.
  std::optional<std::string> old_;
};

// Rows copied off the screen, text and colours separately, so that they outlive the SimApp that
// drew them.
struct Shown {
  std::vector<std::string> text;
  std::vector<std::string> colours;
};

// The program with two library files indexed (unless indexed is false), run until the script ends.
Shown After(bool indexed, const std::function<void(SimApp&)>& script) {
  // The order matters: the index path comes from sim, so sim is built first; on return the
  // variable is restored before sim is destroyed.
  SimApp sim;
  const IndexAt index(sim.Work("collection.db"));
  // One bank lies in banks and the other in its subfolder old, so both turn up in the results only
  // if indexing descends into subfolders.
  std::filesystem::create_directories(sim.Work("banks/old"));
  fixtures::WriteBytes(sim.Work("banks/mine.syx"), fixtures::LibraryCombined());
  fixtures::WriteBytes(sim.Work("banks/old/backup.syx"), fixtures::FullBackup());
  // The index is made by the command line's own index command, run in this process, so it takes
  // the same BANKWRIGHT_DB and the screen then reads what that command wrote.
  if (indexed) {
    std::ostringstream out, err;
    cli::Context context(out, err);
    EXPECT_EQ(cli::RunCommandLine({"bankwright", "index", sim.Work("banks")}, context), 0) << err.str();
  }
  // The script only queues input; nothing is acted on until Run.
  script(sim);
  EXPECT_FALSE(sim.Run());
  return {test::TextRows(sim.screen), test::ColourRows(sim.screen)};
}

// The list after "patch 1" with the third match highlighted: PATCH 11 of mine.syx.
const std::vector<std::string>& ListText() {
  // The 20 matches are PATCH 10 to PATCH 19, once from each file, found although the search was
  // typed in lower case. Rows 4 to 20, counted from 0, hold 17 of them, so the last three wait on
  // the next page. Names count from 1 and slots from 0, hence PATCH 11 in slot 10.
  static const std::vector<std::string> rows = {
      "File        Select      Configure   Library             Table     Note  F1=Info ",
      "┌──────────────────────────────────────────────────────────────────────────────┐",
      "│ Find Sound                                                                   │",
      "│ Name holds \"patch 1\": 20 sounds                                              │",
      "│ PATCH 10         patch RAM1:patch:9   mine.syx                               │",
      "│ PATCH 10         patch RAM1:patch:9   backup.syx                             │",
      "│ PATCH 11         patch RAM1:patch:10  mine.syx                               │",
      "│ PATCH 11         patch RAM1:patch:10  backup.syx                             │",
      "│ PATCH 12         patch RAM1:patch:11  mine.syx                               │",
      "│ PATCH 12         patch RAM1:patch:11  backup.syx                             │",
      "│ PATCH 13         patch RAM1:patch:12  mine.syx                               │",
      "│ PATCH 13         patch RAM1:patch:12  backup.syx                             │",
      "│ PATCH 14         patch RAM1:patch:13  mine.syx                               │",
      "│ PATCH 14         patch RAM1:patch:13  backup.syx                             │",
      "│ PATCH 15         patch RAM1:patch:14  mine.syx                               │",
      "│ PATCH 15         patch RAM1:patch:14  backup.syx                             │",
      "│ PATCH 16         patch RAM1:patch:15  mine.syx                               │",
      "│ PATCH 16         patch RAM1:patch:15  backup.syx                             │",
      "│ PATCH 17         patch RAM1:patch:16  mine.syx                               │",
      "│ PATCH 17         patch RAM1:patch:16  backup.syx                             │",
      "│ PATCH 18         patch RAM1:patch:17  mine.syx                               │",
      "│                                                                              │",
      "│ (path)                                                                       │",
      test::FrameBottom(test::kSimHome),
      " Arrows: sound   PgDn/PgUp: page   Enter: open in Contents   ESC: leave         ",
  };
  return rows;
}

std::vector<std::string> ListColours() {
  // Each entry lists runs across the 80 columns as colour*count, a colour without a count covering
  // one cell. Rows not named below keep the plain 71*80.
  std::vector<std::string> runs(25, "71*80");
  runs[0] = "07*80";
  runs[2] = "71*2 F1*10 71*68";
  runs[3] = "71*2 E1*76 71*2";
  // Row 6 is the third match, as the list starts at row 4. Moving the highlight in a test means
  // moving this entry as well.
  runs[6] = "71 17*77 71*2";
  runs[22] = "71*2 B1*76 71*2";
  runs[24] = "70*80";
  return test::RunRows(runs);
}

// Row 23 names the highlighted sound's whole path, which lies in the test's own folder: it is
// checked by its end, then stood in for.
Shown WithPath(Shown got, const std::string& ending) {
  std::string& row = got.text[22];
  // The frame character is several bytes in UTF-8 and find_last_not_of treats each as a separate
  // member of the set, which still strips the closing frame and the padding, since the path ends
  // in plain ASCII. On a row with nothing else, end is npos, end + 1 wraps to 0, and the check
  // below fails on an empty string.
  const size_t end = row.find_last_not_of(" │");
  EXPECT_NE(row.substr(0, end + 1).rfind(ending), std::string::npos) << row;
  // The same placeholder stands in ListText, so whole screens can be compared although the folder
  // differs between runs.
  row = "│ (path)                                                                       │";
  return got;
}

TEST(LibraryFindSound, KeysFindByNameAndMoveThroughTheList) {
  const Shown got = WithPath(After(true, [](SimApp& sim) {
                               test::LibraryItemByKeys(sim, "Find Sound");
                               sim.input.Line("patch 1");
                               // The highlight starts on the first match, so two steps down reach
                               // the third, PATCH 11 of mine.syx.
                               sim.input.Extended(keys::kDown).Extended(keys::kDown);
                             }),
                             "/banks/mine.syx");
  EXPECT_TRUE(test::ScreenIs(got.text, ListText()));
  EXPECT_TRUE(test::ScreenIs(got.colours, ListColours()));
}

TEST(LibraryFindSound, TheMouseGivesTheSameList) {
  const Shown got = WithPath(After(true, [](SimApp& sim) {
                               test::LibraryItemByMouse(sim, "Find Sound");
                               sim.input.Line("patch 1");
                               // Clicks count rows from 1, so row 7 is text[6], the same third
                               // match that the keys reach.
                               sim.input.Click(7, 30);
                             }),
                             "/banks/mine.syx");
  EXPECT_TRUE(test::ScreenIs(got.text, ListText()));
  EXPECT_TRUE(test::ScreenIs(got.colours, ListColours()));
}

TEST(LibraryFindSound, EnterOpensTheFileOnThatSoundAndEscComesBackToTheList) {
  const Shown contents = After(true, [](SimApp& sim) {
    test::LibraryItemByKeys(sim, "Find Sound");
    sim.input.Line("patch 1");
    sim.input.Extended(keys::kDown).Extended(keys::kDown).Key(keys::kEnter);
  });
  EXPECT_EQ(contents.text[2], "│ Contents                                                                     │");
  EXPECT_EQ(contents.text[3], "│ Patch bank RAM1   bank 1 of 3   mine.syx                                     │");
  // Only the start of the row is compared: position 0 means the row begins with this slot and
  // name, whatever follows them.
  EXPECT_EQ(contents.text[17].find("│ RAM1:patch:10  \"PATCH 11\"  "), 0u) << contents.text[17];
  // A click on the highlighted row opens it as Enter does; ESC gives the list back.
  const Shown back = WithPath(After(true, [](SimApp& sim) {
                                test::LibraryItemByMouse(sim, "Find Sound");
                                sim.input.Line("patch 1");
                                // The first click moves the highlight to the third match, the
                                // second opens it, and ESC returns. Comparing with ListText also
                                // shows that the highlight was kept.
                                sim.input.Click(7, 30).Click(7, 30).Key(keys::kEsc);
                              }),
                              "/banks/mine.syx");
  EXPECT_TRUE(test::ScreenIs(back.text, ListText()));
  EXPECT_TRUE(test::ScreenIs(back.colours, ListColours()));
}

TEST(LibraryFindSound, PgDnTurnsAPageAndEscLeavesToTheMainScreen) {
  const Shown paged = After(true, [](SimApp& sim) {
    test::LibraryItemByKeys(sim, "Find Sound");
    sim.input.Line("patch 1");
    sim.input.Extended(keys::kPgDn);
  });
  // The first page ended with the 17th match, so the second opens with the 18th. Matches 18 to 20
  // fill rows 4 to 6, which leaves row 7 blank.
  EXPECT_EQ(paged.text[4], "│ PATCH 18         patch RAM1:patch:17  backup.syx                             │");
  EXPECT_EQ(paged.text[7], "│                                                                              │");
  const Shown left = After(true, [](SimApp& sim) {
    test::LibraryItemByKeys(sim, "Find Sound");
    sim.input.Line("patch 1");
    sim.input.Key(keys::kEsc);
  });
  EXPECT_TRUE(test::ScreenIs(left.text, test::MainText(test::kSimHome)));
}

TEST(LibraryFindSound, WithoutAnIndexItSaysHowToMakeOne) {
  // The bank files are on disk, but BANKWRIGHT_DB names a file that was not created.
  const Shown got = After(false, [](SimApp& sim) { test::LibraryItemByKeys(sim, "Find Sound"); });
  std::string all;
  for (const std::string& row : got.text) all += row + "\n";
  EXPECT_NE(all.find("│ No collection index yet: "), std::string::npos) << all;
  EXPECT_NE(all.find("│ Library > Index Folder indexes every bank file under a folder;"), std::string::npos) << all;
  EXPECT_NE(all.find("│ from the command line: bankwright index DIR"), std::string::npos) << all;
  EXPECT_NE(all.find("Hit a key to continue"), std::string::npos) << all;
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// The screen's text as one string, rows joined by newlines.
std::string AllText(const platform::TextScreen& screen) {
  std::string all;
  for (const std::string& row : test::TextRows(screen)) all += row + "\n";
  return all;
}

// Index Folder on the folder the program starts in (the picker closed at once), OK to the question.
void IndexHere(test::SimApp& sim) {
  // Only queues the keys: ESC closes the picker on the starting folder, Enter answers OK. The
  // caller has to call Run.
  test::LibraryItemByKeys(sim, "Index Folder");
  sim.input.Key(keys::kEsc).Key(keys::kEnter);
}

TEST(LibraryIndexFolder, ThePickedFolderIsIndexedAndFindSoundFindsItsSounds) {
  test::SimApp sim;
  const IndexAt index(sim.Work("collection.db"));
  fixtures::WriteBytes(sim.Home("mine.syx"), fixtures::LibraryCombined());
  IndexHere(sim);
  EXPECT_FALSE(sim.Run());
  // Five files are read but one is a bank, mine.syx, which supplies all 117 sounds.
  EXPECT_NE(AllText(sim.screen).find("│ │ 5 files found: 5 read, 0 unchanged; 1 banks (0 damaged), 117 sounds, 4 "), std::string::npos)
      << AllText(sim.screen);
  // The same sim is used again, so the files and the index from the first pass are still there to
  // be found unchanged.
  IndexHere(sim);
  EXPECT_FALSE(sim.Run());
  // The second time nothing is read again; the configuration files are counted, not banks.
  const std::string all = AllText(sim.screen);
  EXPECT_NE(all.find("│ │ Indexed " + sim.Home()), std::string::npos) << all;
  // These figures count what this pass read, so they are 0, while the index total below stays at
  // 117.
  EXPECT_NE(all.find("│ │ 5 files found: 0 read, 5 unchanged; 0 banks (0 damaged), 0 sounds, 0 "), std::string::npos) << all;
  EXPECT_NE(all.find("│ │ The index holds 5 files, 117 sounds: Library > Find Sound looks them up."), std::string::npos) << all;

  test::LibraryItemByKeys(sim, "Find Sound");
  sim.input.Line("patch 11");
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::TextRows(sim.screen)[4], "│ PATCH 11         patch RAM1:patch:10  mine.syx                               │");
}

TEST(LibraryIndexFolder, AbortLeavesTheIndexAloneAndEscStopsKeepingWhatIsDone) {
  test::SimApp sim;
  const IndexAt index(sim.Work("collection.db"));
  test::LibraryItemByKeys(sim, "Index Folder");
  // The first ESC closes the picker and the second turns the question down, where IndexHere would
  // press Enter. The index file must not even be created.
  sim.input.Key(keys::kEsc).Key(keys::kEsc);
  EXPECT_FALSE(sim.Run());
  EXPECT_FALSE(std::filesystem::exists(sim.Work("collection.db")));
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), test::MainText()));

  IndexHere(sim);
  // This ESC is already waiting when indexing starts, so the work stops before a file is counted,
  // which gives 0 of 0.
  sim.input.Key(keys::kEsc);
  EXPECT_FALSE(sim.Run());
  const std::string all = AllText(sim.screen);
  EXPECT_NE(all.find("│ │ Stopped: 0 of 0 files, 0 sounds read; those are in the index."), std::string::npos) << all;
}

}  // namespace
}  // namespace bw
