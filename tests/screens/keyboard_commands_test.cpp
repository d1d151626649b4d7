// Commands worked from the keyboard alone: the selector paged and chosen by letters, the
// picker, Delete's focus, a bank analysed, converted and sent, and Ctrl-C during a send.
#include <gtest/gtest.h>

#include "fixtures/wavestation.h"
#include "screens/commands.h"
#include "support/bank_sim.h"
#include "support/screen_expect.h"
#include "support/transmit_support.h"
#include "support/tree.h"

namespace bw {
namespace {

namespace fs = std::filesystem;
namespace keys = platform::keys;
using fixtures::BankType;
using test::SimApp;

using keys::kAltF;
using keys::kAltS;

struct Screen {
  std::vector<std::string> text, colours;
};
Screen Take(const SimApp& sim) { return {test::TextRows(sim.screen), test::ColourRows(sim.screen)}; }

// Colours of cells first..last of a dumped row set to one pair.
void Paint(Screen& s, int row, int first, int last, const std::string& pair) {
  for (int c = first; c <= last; ++c) s.colours[static_cast<size_t>(row - 1)].replace(static_cast<size_t>(2 * (c - 1)), 2, pair);
}
// Text of cells of a dumped row replaced (the text is ASCII or whole characters).
void Write(Screen& s, int row, int column, const std::vector<std::string>& cells) {
  std::vector<std::string> chars;
  const std::string& line = s.text[static_cast<size_t>(row - 1)];
  for (size_t i = 0; i < line.size();) {
    size_t n = 1;
    const auto b = static_cast<unsigned char>(line[i]);
    if (b >= 0xF0) n = 4; else if (b >= 0xE0) n = 3; else if (b >= 0xC0) n = 2;
    chars.push_back(line.substr(i, n));
    i += n;
  }
  for (size_t k = 0; k < cells.size(); ++k) chars[static_cast<size_t>(column - 1) + k] = cells[k];
  std::string out;
  for (auto& c : chars) out += c;
  s.text[static_cast<size_t>(row - 1)] = out;
}

void Touch120(const fs::path& dir) {
  for (int i = 0; i < 120; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, i % 2 ? "n%03d.syx" : "N%03d.SYX", i);
    test::Touch(dir, {name});
  }
}

// The selector of a folder holding only the given names, as the mouse sees it.
Screen SelectorOf(const std::vector<std::string>& names) {
  SimApp sim;
  test::Touch(sim.Work(), names);
  sim.RunCommand([](App& app) { screens::FileSelector(app, ".syx"); });
  return Take(sim);
}

std::vector<std::string> NamesFrom(int first, int count) {
  std::vector<std::string> names;
  for (int i = first; i < first + count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, i % 2 ? "n%03d.syx" : "N%03d.SYX", i);
    names.push_back(name);
  }
  return names;
}

// The path row of another run's temporary folder: the reference screens are of another folder.
Screen SamePath(Screen want, const Screen& got) {
  want.text[7] = got.text[7];
  return want;
}

// With the page mark "◄ p/3 ►" on the frame's top row.
Screen WithMark(Screen s, int page) {
  Write(s, 7, 70, {"◄", " ", std::to_string(page), "/", "3", " ", "►"});
  Paint(s, 7, 70, 76, "F4");
  return s;
}

TEST(SelectorKeys, OneHundredTwentyNamesInThreePagesOfFiftyInNameOrder) {
  struct Step {
    const char* keys;
    int page;
  };
  // Each script ends where it shows page `page`; PgDn past the last and PgUp before the first stay.
  const std::vector<std::pair<std::function<void(platform::sim::SimInput&)>, int>> steps = {
      {[](auto&) {}, 1},
      {[](auto& in) { in.Extended(keys::kPgDn); }, 2},
      {[](auto& in) { in.Extended(keys::kPgDn).Extended(keys::kPgDn).Extended(keys::kPgDn); }, 3},
      {[](auto& in) { in.Extended(keys::kPgDn).Extended(keys::kPgUp).Extended(keys::kPgUp); }, 1},
      {[](auto& in) { in.Press(7, 76).Release(7, 76).Press(7, 76).Release(7, 76).Press(7, 70).Release(7, 70); }, 2},
  };
  for (const auto& [script, page] : steps) {
    SCOPED_TRACE(page);
    SimApp sim;
    Touch120(sim.Work());
    script(sim.input);
    EXPECT_FALSE(sim.RunCommand([](App& app) { screens::FileSelector(app, ".syx"); }));
    const int first = (page - 1) * 50;
    const Screen want = WithMark(SelectorOf(NamesFrom(first, std::min(50, 120 - first))), page);
    const Screen got = Take(sim);
    EXPECT_TRUE(test::ScreenIs(got.text, SamePath(want, got).text));
    EXPECT_TRUE(test::ScreenIs(got.colours, want.colours));
  }
}

TEST(SelectorKeys, LettersJumpToTheNameTheyBeginAndEnterChoosesIt) {
  SimApp sim;
  Touch120(sim.Work());
  sim.input.Type("n105");
  std::string chosen;
  EXPECT_FALSE(sim.RunCommand([&](App& app) { chosen = screens::FileSelector(app, ".syx"); }));
  // Page 3, cell 6, highlighted: light grey on black.
  Screen want = WithMark(SelectorOf(NamesFrom(100, 20)), 3);
  Paint(want, 15, 4, 15, "70");
  const Screen got = Take(sim);
  EXPECT_TRUE(test::ScreenIs(got.text, SamePath(want, got).text));
  EXPECT_TRUE(test::ScreenIs(got.colours, want.colours));

  sim.input = {};
  sim.input.Type("n105").Key(keys::kEnter);
  EXPECT_TRUE(sim.RunCommand([&](App& app) { chosen = screens::FileSelector(app, ".syx"); }));
  EXPECT_EQ(chosen, "n105.syx");
}

TEST(SelectorKeys, ArrowsFollowTheCellNumbersAndStayOnNamedCells) {
  struct Case {
    std::vector<uint8_t> scans;
    std::string chosen;
  };
  // Twelve names: cells 1-10 in the first column, 11-12 in the second.
  const Case cases[] = {
      {{keys::kDown}, "B00.SYX"},                                   // the first key only shows the highlight
      {{keys::kDown, keys::kDown, keys::kDown}, "B02.SYX"},
      {{keys::kDown, keys::kRight}, "B10.SYX"},                     // a row of cells is ten names on
      {{keys::kDown, keys::kRight, keys::kDown, keys::kDown}, "B11.SYX"},  // no further than the last
      {{keys::kDown, keys::kRight, keys::kLeft}, "B00.SYX"},
      {{keys::kUp, keys::kUp}, "B00.SYX"},
      {{keys::kEnd}, "B11.SYX"},
      {{keys::kEnd, keys::kHome}, "B00.SYX"},
      {{keys::kEnd, keys::kUp}, "B10.SYX"},
  };
  for (const Case& c : cases) {
    SimApp sim;
    for (int i = 0; i < 12; ++i) test::Touch(sim.Work(), {"B" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".SYX"});
    for (uint8_t scan : c.scans) sim.input.Extended(scan);
    sim.input.Key(keys::kEnter);
    std::string chosen;
    EXPECT_TRUE(sim.RunCommand([&](App& app) { chosen = screens::FileSelector(app, ".syx"); }));
    EXPECT_EQ(chosen, c.chosen) << c.scans.size();
  }
}

TEST(PickerKeys, EnterGoesIntoTheHighlightedFolderAndTabThenEnterIsOk) {
  test::TempDir tmp;
  const fs::path d = tmp.Path() / "d";
  fs::create_directories(d / "alpha" / "inner");
  fs::create_directories(d / "Beta");
  SimApp sim;
  test::InDirectory in(d);
  *sim.disk = platform::Disk({{'D', d.string()}});
  // Down shows the highlight on "alpha" (at the root the first two cells are unused); Down to
  // Beta, Up back to alpha, Enter goes in; in there, Tab and Enter press OK.
  sim.input.Extended(keys::kDown).Extended(keys::kDown).Extended(keys::kUp).Key(keys::kEnter);
  sim.input.Release(5, 5).Key(9).Key(keys::kEnter);
  EXPECT_TRUE(sim.RunCommand([](App& app) { screens::ChangeDirectoryCommand(app); }));
  EXPECT_EQ(fs::current_path(), d / "alpha");
  // The main screen as the command found it, in d; the menu loop names the new folder.
  EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), test::MainText(d.string())));

  // After a move by keys the highlight is on the first cell at once: Down, Down is "inner".
  sim.input = {};
  sim.input.Extended(keys::kDown).Key(keys::kEnter).Release(5, 5);
  sim.input.Extended(keys::kDown).Extended(keys::kDown).Key(keys::kEnter).Release(5, 5).Key(keys::kEsc);
  {
    test::InDirectory top(d);
    *sim.disk = platform::Disk({{'D', d.string()}});
    EXPECT_TRUE(sim.RunCommand([](App& app) { screens::ChangeDirectoryCommand(app); }));
    EXPECT_EQ(fs::current_path(), d / "alpha" / "inner");
    sim.input = {};
    sim.input.Extended(keys::kDown).Extended(keys::kDown).Key(keys::kEnter).Release(5, 5).Key(keys::kEsc);
    EXPECT_TRUE(sim.RunCommand([](App& app) { screens::ChangeDirectoryCommand(app); }));
    EXPECT_EQ(fs::current_path(), d / "alpha");
  }
  test::InDirectory alpha(d / "alpha");
  *sim.disk = platform::Disk({{'D', d.string()}});

  // Below the root the parent entry is a cell like the others.
  sim.input = {};
  sim.input.Extended(keys::kDown).Extended(keys::kDown).Key(keys::kEnter).Release(5, 5).Key(keys::kEsc);
  EXPECT_TRUE(sim.RunCommand([](App& app) { screens::ChangeDirectoryCommand(app); }));
  EXPECT_EQ(fs::current_path(), d);
}

TEST(DeleteKeys, FocusShowsOnAbortFromTheStartAndLeftMovesItToOk) {
  SimApp sim;
  test::WriteFile(sim.Work("BANK.SYX"), "bank");
  // The mouse's view of the confirmation, for the keys' screens to be compared with.
  sim.input.Press(10, 4);
  sim.RunCommand([](App& app) { screens::DeleteCommand(app); });
  const Screen byMouse = Take(sim);
  // The starting focus shows before any key: Abort's text row reversed, OK as the box draws it.
  EXPECT_EQ(test::RowColours(sim.screen, 20, 44, 50), test::Runs("67*7"));
  EXPECT_EQ(test::RowColours(sim.screen, 20, 27, 32), test::Runs("06 76*4 06"));

  // Enter at once is Abort: the file stays.
  sim.input = {};
  sim.input.Extended(keys::kDown).Key(keys::kEnter).Key(keys::kEnter);
  EXPECT_TRUE(sim.RunCommand([](App& app) { screens::DeleteCommand(app); }));
  EXPECT_TRUE(fs::exists(sim.Work("BANK.SYX")));

  // Left moves the focus to OK, drawn reversed; Right back to Abort; Tab to OK again.
  const auto shown = [&](const std::function<void(platform::sim::SimInput&)>& keysThen) {
    sim.input = {};
    sim.input.Extended(keys::kDown).Key(keys::kEnter);
    keysThen(sim.input);
    EXPECT_FALSE(sim.RunCommand([](App& app) { screens::DeleteCommand(app); }));
    return Take(sim);
  };
  Screen okFocused = byMouse;
  Paint(okFocused, 20, 27, 32, "67");
  Paint(okFocused, 20, 44, 50, "06");
  Paint(okFocused, 20, 45, 49, "76");
  Paint(okFocused, 10, 4, 15, "70");  // the selector's highlighted cell, under the boxes
  Screen abortFocused = byMouse;
  Paint(abortFocused, 10, 4, 15, "70");
  for (const auto& [script, want] : std::vector<std::pair<std::function<void(platform::sim::SimInput&)>, Screen>>{
           {[](auto& in) { in.Extended(keys::kLeft); }, okFocused},
           {[](auto& in) { in.Extended(keys::kLeft).Extended(keys::kRight); }, abortFocused},
           {[](auto& in) { in.Key(9); }, okFocused}}) {
    const Screen got = shown(script);
    EXPECT_TRUE(test::ScreenIs(got.text, want.text));
    EXPECT_TRUE(test::ScreenIs(got.colours, want.colours));
  }
  EXPECT_TRUE(fs::exists(sim.Work("BANK.SYX")));

  sim.input = {};
  sim.input.Extended(keys::kDown).Key(keys::kEnter).Extended(keys::kLeft).Key(keys::kEnter);
  EXPECT_TRUE(sim.RunCommand([](App& app) { screens::DeleteCommand(app); }));
  EXPECT_FALSE(fs::exists(sim.Work("BANK.SYX")));
}

// Analyse, Convert and Send SYSEX from the main screen with keys alone.
TEST(KeysAlone, ABankAnalysedConvertedAndSent) {
  SimApp sim;
  test::CopyTemplates(sim);
  test::ModelInSim model(sim);
  const auto sx = fixtures::SxFile(BankType::Patch);
  // The whole program works in its home folder, the default path.
  fixtures::WriteBytes(sim.Home("PATCHES.SX"), sx);
  // Select .SX (Alt+S, Enter on the first item), Analyse (Alt+F, a), the bank (Down, Enter).
  sim.input.Extended(kAltS).Key(keys::kEnter);
  sim.input.Extended(kAltF).Key('a').Key(keys::kEnter).Extended(keys::kDown).Key(keys::kEnter);
  sim.input.Release(5, 5);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 5, 30, 39), "PATCHES.SX");
  EXPECT_EQ(test::RowText(sim.screen, 3, 10, 52), "            Analyse  : Master Tracks (.SX) ");

  // A new run: .SX again, Convert (Alt+F, c, c: from Change Drive on to Change Directory, then
  // Convert), the bank, a name, the Done box and a key; then .SYX (s, from .SX on), Send SYSEX
  // (s), the bank, Enter for OK.
  sim.input.Extended(kAltS).Key(keys::kEnter);
  sim.input.Extended(kAltF).Key('c').Key('c').Key(keys::kEnter).Extended(keys::kDown).Key(keys::kEnter);
  sim.input.Line("OUT").Key('x');
  sim.input.Extended(kAltS).Key('s').Key(keys::kEnter);
  sim.input.Extended(kAltF).Key('s').Key(keys::kEnter).Extended(keys::kDown).Key(keys::kEnter).Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  const auto out = test::ReadFileText(sim.Home("OUT.syx"));
  ASSERT_FALSE(out.empty()) << test::TextDump(sim.screen);
  EXPECT_EQ(model.sink.bytes, fixtures::Bytes(out.begin(), out.end()));
  EXPECT_NE(test::TextDump(sim.screen).find("bytes trasmitted."), std::string::npos) << test::TextDump(sim.screen);
}

TEST(CtrlCInASend, StopsTheTransferClosesTheMessageAndResetsTheInterface) {
  test::ConfigValues config;
  config.sendex = "816\r\n817\r\n1000\r\n1\r\n";
  SimApp sim(config);
  test::ModelInSim model(sim);
  const auto bank = fixtures::SyxFile(BankType::Patch);
  fixtures::WriteBytes(sim.Work("BANK.SYX"), bank);
  sim.clock.onPause = [&](int index) {
    if (index == 2) sim.input.Key(3);
  };
  EXPECT_FALSE(sim.RunCommand([](App& app) { screens::InternalTransmitter(app, "BANK.SYX"); }));
  // The key is seen within a few bytes of the fourth block; the message it cut is closed with F7 and
  // the interface is out of UART mode.
  const auto& got = model.sink.bytes;
  ASSERT_GE(got.size(), 3001u);
  ASSERT_LT(got.size(), 3050u);
  EXPECT_TRUE(std::equal(got.begin(), got.end() - 1, bank.begin()));
  EXPECT_EQ(got.back(), 0xF7);
  EXPECT_FALSE(model.device->UartMode());
  EXPECT_EQ(test::RowText(sim.screen, 14, 30, 50), "│ Transfer stopped │█");
  EXPECT_EQ(test::RowText(sim.screen, 18, 26, 51), "│ Hit a key to continue │█");
  // A key then goes back to the menu.
  sim.input = {};
  const int first = static_cast<int>(sim.clock.Pauses().size());
  sim.clock.onPause = [&](int index) {
    if (index == first) sim.input.Key(3).Key('x');
  };
  EXPECT_TRUE(sim.RunCommand([](App& app) { screens::InternalTransmitter(app, "BANK.SYX"); }));
  EXPECT_TRUE(test::ShowsPage1(sim.screen));
}

}  // namespace
}  // namespace bw
