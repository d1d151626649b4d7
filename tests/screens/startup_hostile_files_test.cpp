// The notes viewer and start-up meeting a FIFO, a directory or a 4 GiB sparse file in place of their files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/notes_file.h"
#include "support/fault_injection.h"

namespace bw {
namespace {

using test::SimApp;
namespace fs = std::filesystem;

// Opens the notes viewer, leaves it with ESC and exits; true when the error box was shown.
bool ViewNotes(SimApp& sim, bool& exited) {
  // The first ESC closes the viewer, the second leaves the program. Once the error box is up,
  // FaultInput answers from its own keys and these stay unused.
  sim.input.Press(1, 67).Release(1, 67).Key(platform::keys::kEsc).Key(platform::keys::kEsc);
  test::FaultInput input(sim.input, sim.screen);
  const std::string userConfigDir = sim.app->userConfigDir;
  // App gets its input when it is built, so watching for the error box takes a new one; the
  // configuration folder has to be carried over.
  sim.app =
      std::make_unique<App>(Platform{sim.screen, input, *sim.disk, sim.files, sim.launcher, *sim.ports, sim.clock});
  sim.app->userConfigDir = userConfigDir;
  exited = sim.Run() && sim.exit.status == 0;
  return input.errorSeen;
}

TEST(HostileNotes, FifoOrDirectoryInPlaceOfTheNotesFileFailIntoTheErrorBox) {
  // Opening a FIFO for reading normally blocks until a writer appears, and there is none, so a
  // plain open would hang the test.
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "directory");
    SimApp sim;
    const std::string path = sim.Home(app::kNotesFileName);
    if (fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
      fs::create_directory(path);
    }
    bool exited = false;
    EXPECT_TRUE(ViewNotes(sim, exited));
    EXPECT_TRUE(exited);
  }
}

TEST(HostileNotes, SparseNotesFileOfFourGibibytesIsReadOnlyAsFarAsItsLinesGo) {
  SimApp sim;
  const std::string path = sim.Home(app::kNotesFileName);
  test::WriteFile(path, "First line\r\nSecond line\r\n");
  // Growing the file adds zero bytes after the two lines. off_t{1} makes the shift by 32 happen in
  // off_t and not in int, giving 4294967296 bytes.
  ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 32), 0);
  sim.input.Press(1, 67).Release(1, 67);
  // No ESC is queued, so the run stops with the viewer still on screen.
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 5, 1, 20), "First line          ");
  EXPECT_EQ(test::RowText(sim.screen, 6, 1, 20), "Second line         ");
}

TEST(HostileStartUp, FifoInPlaceOfAConfigurationFileEndsWithItsMessage) {
  SimApp sim;
  // mkfifo fails when the name already exists.
  fs::remove(sim.Home("midi.cfg"));
  ASSERT_EQ(::mkfifo(sim.Home("midi.cfg").c_str(), 0600), 0);
  sim.input.Key(platform::keys::kEsc);
  ASSERT_TRUE(sim.Run());
  EXPECT_EQ(sim.exit.status, 1);
  EXPECT_NE(sim.exit.message.find("midi.cfg"), std::string::npos) << sim.exit.message;
}

}  // namespace
}  // namespace bw
