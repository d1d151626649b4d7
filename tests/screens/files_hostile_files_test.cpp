// The file dialogs meeting hostile names, special files, a directory that cannot be listed and taken names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/cp437.h"
#include "support/fault_injection.h"

namespace bw {
namespace {

using test::SimApp;
namespace fs = std::filesystem;

// Runs the whole program with the error box watched; true when it exited normally.
struct Watched {
  explicit Watched(SimApp& s) : sim(s), input(s.input, s.screen) {
    const std::string userConfigDir = sim.app->userConfigDir;
    sim.app =
        std::make_unique<App>(Platform{sim.screen, input, *sim.disk, sim.files, sim.launcher, *sim.ports, sim.clock});
    sim.app->userConfigDir = userConfigDir;
  }
  bool Run() { return sim.Run() && sim.exit.status == 0; }
  SimApp& sim;
  test::FaultInput input;
};

// Screen codes of a row: what the terminal writer turns into characters through its table.
std::string RowCodes(const platform::TextScreen& s, int row, int first, int last) {
  std::string codes;
  for (int c = first; c <= last; ++c) codes += static_cast<char>(s.At(row, c).ch);
  return codes;
}

TEST(HostileNames, ControlBytesEscapesAndInvalidUtf8AreShownAsScreenCodesAndOpenedByTheirFullName) {
  const std::string name =
      "\x1b[2J\x07\x01\xff\xfe\x9b"
      "bad.syx";
  SimApp sim;
  test::WriteFile(sim.Home(name), std::string(29828, '\x00'));
  test::FileMenu(sim.input, "Analyse");
  test::ChooseCell(sim.input, 1);
  sim.input.Key(' ');
  test::FileMenu(sim.input, "Rename");
  test::ChooseCell(sim.input, 1);
  sim.input.Line("GOOD.SYX");
  test::FileMenu(sim.input, "Analyse");
  EXPECT_FALSE(sim.Run());
  // The selector's cell holds stand-ins: no ESC, BEL or code above the table's reach is raw.
  const std::string cell = RowCodes(sim.screen, 10, 4, 15);
  EXPECT_EQ(cell.find('\x1b'), std::string::npos);
  EXPECT_EQ(cell.find('\x07'), std::string::npos);
  EXPECT_EQ(test::RowText(sim.screen, 10, 4, 15), "GOOD.SYX____");
  EXPECT_TRUE(fs::exists(sim.Home("GOOD.SYX")));
  EXPECT_FALSE(fs::exists(sim.Home(name)));
}

TEST(HostileNames, AnalyseShowsTheNameThroughTheCodePage) {
  const std::string name = "\x1b]0;x\x07\xc3\xa9\xff.syx";
  SimApp sim;
  test::WriteFile(sim.Home(name), std::string(29828, '\x00'));
  test::FileMenu(sim.input, "Analyse");
  test::ChooseCell(sim.input, 1);
  EXPECT_FALSE(sim.Run());
  const std::string shown = RowCodes(sim.screen, 5, 30, 41);
  EXPECT_EQ(shown, platform::Utf8ToCp437(name, 12));
  for (char c : shown) EXPECT_NE(static_cast<uint8_t>(c), 0x1b) << test::TextDump(sim.screen);
  // The length came from the file itself, opened by its full name.
  EXPECT_NE(test::TextDump(sim.screen).find("29828 bytes"), std::string::npos) << test::TextDump(sim.screen);
}

TEST(HostileNames, SpecialFilesAndDirectoriesNamedLikeBanksNeverBlockTheSelector) {
  SimApp sim;
  test::WriteFile(sim.Home("REAL.SYX"), "x");
  ASSERT_EQ(::mkfifo(sim.Home("PIPE.SYX").c_str(), 0600), 0);
  fs::create_directory(sim.Home("FOLDER.SYX"));
  fs::create_symlink("LOOP.SYX", sim.Home("LOOP.SYX"));
  fs::create_symlink("/dev/null", sim.Home("NULL.SYX"));
  test::FileMenu(sim.input, "Analyse");
  EXPECT_FALSE(sim.Run());
  std::vector<std::string> cells;
  for (int k = 0; k < 5; ++k) cells.push_back(test::RowText(sim.screen, 10 + k, 4, 15));
  // A directory is never a file of the listing.
  for (const std::string& c : cells) EXPECT_EQ(c.find("FOLDER"), std::string::npos) << c;
  EXPECT_NE(std::find(cells.begin(), cells.end(), "REAL.SYX____"), cells.end());
}

TEST(HostileNames, RenameOntoATakenNameFailsIntoTheErrorBoxAndKeepsBoth) {
  SimApp sim;
  test::WriteFile(sim.Home("A.SYX"), "first");
  test::WriteFile(sim.Home("B.SYX"), "second");
  fs::current_path(sim.Home());
  const auto names = sim.disk->ListFiles(".syx");
  const int a = names[0].name == "A.SYX" ? 1 : 2;
  test::FileMenu(sim.input, "Rename");
  test::ChooseCell(sim.input, a);
  sim.input.Line("B.SYX");
  Watched w(sim);
  EXPECT_TRUE(w.Run());
  EXPECT_TRUE(w.input.errorSeen);
  EXPECT_EQ(test::ReadFileText(sim.Home("A.SYX")), "first");
  EXPECT_EQ(test::ReadFileText(sim.Home("B.SYX")), "second");
}

TEST(HostileDirectories, ADirectoryThatCannotBeListedFailsIntoTheErrorBoxAndTheProgramGoesHome) {
  SimApp sim;
  fs::create_directory(sim.Home("locked"));
  // Root reads every directory, so the failure is the disk's own: listing inside "locked".
  sim.disk->failHook = [&](std::string_view op) {
    return op == "list" && fs::current_path() == fs::path(sim.Home("locked"));
  };
  test::FileMenu(sim.input, "Change Directory");
  test::ChooseCell(sim.input, 3);
  test::FileMenu(sim.input, "Analyse");  // after the recovery the selector lists the home folder again
  Watched w(sim);
  EXPECT_TRUE(w.Run());
  EXPECT_TRUE(w.input.errorSeen);
  EXPECT_EQ(fs::current_path(), fs::path(sim.Home()));
}

}  // namespace
}  // namespace bw
