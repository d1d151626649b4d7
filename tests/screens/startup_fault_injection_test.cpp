// Each file operation of Set Default Path and of the notes viewer failing in turn.
#include "support/fault_injection.h"

#include <gtest/gtest.h>

#include "app/notes_file.h"

namespace bw {
namespace {

using test::FaultRunner;
using test::FaultScenario;
using test::SimApp;

// Describes three user sessions as scenarios for FaultRunner, which runs each one undisturbed and
// then once per file operation with that operation failing. This helper just opens the menu item;
// the script then types the path. The undisturbed run has to change every file named as an output,
// and FaultRunner adds the final ESC itself.
void OpenSetDefaultPath(platform::sim::SimInput& in) { in.Press(1, 25).Press(3, 30).Release(3, 30); }

TEST(ShellFaults, SetDefaultPathReplacingTheConfigurationFile) {
  FaultScenario s{"set_default_path",
                  nullptr,
                  [](SimApp& sim) {
                    OpenSetDefaultPath(sim.input);
                    sim.input.Line(sim.Home() + "/");
                  },
                  {"home/config.cfg"}};
  FaultRunner(s).Run();
}

TEST(ShellFaults, SetDefaultPathInAnotherFolder) {
  // Setup runs again for every attempt, since each one starts from a fresh SimApp.
  FaultScenario s{"set_default_path_new",
                  [](SimApp& sim) { std::filesystem::create_directory(sim.Work("banks")); },
                  [](SimApp& sim) {
                    OpenSetDefaultPath(sim.input);
                    sim.input.Line(sim.Work("banks"));
                  },
                  {"work/banks/config.cfg"}};
  FaultRunner(s).Run();
}

TEST(ShellFaults, NotesViewer) {
  // With no outputs named, a file that changes counts as damage. A failing chdir must not bring up
  // the error box.
  FaultScenario s{
      "notes_viewer",
      [](SimApp& sim) { test::WriteFile(sim.Home(app::kNotesFileName), "First line\r\nSecond line\r\n"); },
      [](SimApp& sim) {
        sim.input.Press(1, 67).Release(1, 67);
        sim.input.Extended(platform::keys::kPgDn).Key(platform::keys::kEsc);
      },
      {},
      {{"chdir", "the return to the default path is not checked; the folder stays as it was"}}};
  FaultRunner(s).Run();
}

}  // namespace
}  // namespace bw
