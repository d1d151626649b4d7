// Each file and directory operation of Delete, Rename and Change Directory failing in turn.
#include "support/fault_injection.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::FaultRunner;
using test::FaultScenario;
using test::SimApp;

// The length is that of a patch bank file, but the content is a filler of 0x01 bytes.
void PlaceBank(SimApp& sim) { test::WriteFile(sim.Home("PATCHES.SYX"), std::string(29828, '\x01')); }

TEST(FileFaults, Delete) {
  FaultScenario s{"delete",
                  PlaceBank,
                  [](SimApp& sim) {
                    test::FileMenu(sim.input, "Delete");
                    // The bank is the only file placed in the home folder, so it stands in cell 1.
                    test::ChooseCell(sim.input, 1);
                    sim.input.Press(20, 28).Release(20, 28);
                  },
                  {"home/PATCHES.SYX"}};
  FaultRunner(s).Run();
}

TEST(FileFaults, Rename) {
  FaultScenario s{"rename",
                  PlaceBank,
                  [](SimApp& sim) {
                    test::FileMenu(sim.input, "Rename");
                    test::ChooseCell(sim.input, 1);
                    // The new name differs from the old one, and both paths are listed for the
                    // runner below, since a rename touches both.
                    sim.input.Line("NEW.SYX");
                  },
                  {"home/PATCHES.SYX", "home/NEW.SYX"}};
  FaultRunner(s).Run();
}

TEST(FileFaults, ChangeDirectoryDownAndBack) {
  // Goes with the chdir entry at the end of the scenario, as the outcome stated for a failure of
  // that operation.
  const std::string kept = "the picker stays in the directory it shows";
  FaultScenario s{"change_directory",
                  [](SimApp& sim) { std::filesystem::create_directory(sim.Home("sub")); },
                  [](SimApp& sim) {
                    test::FileMenu(sim.input, "Change Directory");
                    // Cell 3 leads down into sub; once there, cell 2 leads back up, and the right
                    // button then leaves the picker.
                    test::ChooseCell(sim.input, 3);
                    test::ChooseCell(sim.input, 2);
                    sim.input.RightPress(15, 40).Release(15, 40);
                  },
                  {},
                  {{"chdir", kept}}};
  FaultRunner(s).Run();
}

}  // namespace
}  // namespace bw
