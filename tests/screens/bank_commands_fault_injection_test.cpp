// Each file operation of Analyse, Convert, Change MIDI channel and Split failing in turn.
#include "support/fault_injection.h"

#include <gtest/gtest.h>

#include "support/bank_sim.h"

namespace bw {
namespace {

using banks::BankType;
using banks::ContainerFormat;
using test::FaultRunner;
using test::FaultScenario;
using test::SimApp;

using test::FileMenu;
using test::SelectMenu;
void FirstFile(platform::sim::SimInput& in) { test::ChooseCell(in, 1); }

std::function<void(SimApp&)> Placing(const std::string& name, fixtures::Bytes bytes) {
  return [name, bytes](SimApp& sim) {
    test::CopyTemplates(sim);
    fixtures::WriteBytes(sim.Home(name), bytes);
  };
}

TEST(BankFaults, AnalyseOfEveryContainer) {
  struct Case {
    const char* name;
    ContainerFormat format;
    int selectRow;
    const char* file;
  };
  for (const Case& c : {Case{"analyse_syx", ContainerFormat::SYX, 4, "PATCHES.SYX"},
                        Case{"analyse_sx", ContainerFormat::SX, 3, "PATCHES.SX"},
                        Case{"analyse_blk", ContainerFormat::BLK, 5, "PATCHES.BLK"},
                        Case{"analyse_xor", ContainerFormat::XOR, 6, "PATCHES.WPT"}}) {
    SCOPED_TRACE(c.name);
    const fixtures::Bytes bytes = c.format == ContainerFormat::XOR ? fixtures::XorFile(BankType::Patch)
                                                                   : fixtures::BankFile(c.format, BankType::Patch);
    FaultScenario s{c.name, Placing(c.file, bytes), [c](SimApp& sim) {
                      auto& in = sim.input;
                      SelectMenu(in, c.selectRow);
                      FileMenu(in, "Analyse");
                      FirstFile(in);
                      in.Key(' ');
                    }};
    FaultRunner(s).Run();
  }
}

TEST(BankFaults, ConvertBothWays) {
  FaultScenario toSx{"convert_syx_to_sx",
                     Placing("PATCHES.SYX", fixtures::SyxFile(BankType::Patch)),
                     [](SimApp& sim) {
                       auto& in = sim.input;
                       FileMenu(in, "Convert");
                       FirstFile(in);
                       in.Line("OUT").Key(' ');
                     },
                     {"home/OUT.sx"}};
  FaultRunner(toSx).Run();
  FaultScenario toSyx{"convert_sx_to_syx",
                      Placing("PATCHES.SX", fixtures::SxFile(BankType::Performance)),
                      [](SimApp& sim) {
                        auto& in = sim.input;
                        SelectMenu(in, 3);
                        FileMenu(in, "Convert");
                        FirstFile(in);
                        in.Line("OUT").Key(' ');
                      },
                      {"home/OUT.syx"}};
  FaultRunner(toSyx).Run();
}

TEST(BankFaults, ConvertOverAnExistingOutputKeepsItWhole) {
  FaultScenario s{"convert_replacing",
                  [](SimApp& sim) {
                    Placing("PATCHES.SYX", fixtures::SyxFile(BankType::Patch))(sim);
                    test::WriteFile(sim.Home("OUT.sx"), "an older output");
                  },
                  [](SimApp& sim) {
                    auto& in = sim.input;
                    FileMenu(in, "Convert");
                    FirstFile(in);
                    // OK to the question whether to replace it.
                    in.Line("OUT").Extended(platform::keys::kLeft).Key(platform::keys::kEnter).Key(' ');
                  },
                  {"home/OUT.sx"}};
  FaultRunner(s).Run();
}

TEST(BankFaults, ChangeMidiChannel) {
  FaultScenario s{"change_channel",
                  Placing("PATCHES.SYX", fixtures::SyxFile(BankType::Patch)),
                  [](SimApp& sim) {
                    auto& in = sim.input;
                    FileMenu(in, "Change MIDI CH");
                    FirstFile(in);
                    in.Line("16").Key(' ');
                  },
                  {"home/PATCHES.SYX"}};
  FaultRunner(s).Run();
}

TEST(BankFaults, Split) {
  FaultScenario s{"split",
                  Placing("COMBINED.SYX", fixtures::SyxFile(BankType::Combined)),
                  [](SimApp& sim) {
                    auto& in = sim.input;
                    FileMenu(in, "Split");
                    FirstFile(in);
                    in.Key(' ');
                  },
                  {"home/%patch%.syx", "home/%perf%.syx", "home/%seq%.syx"}};
  FaultRunner(s).Run();
}

}  // namespace
}  // namespace bw
