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
// Takes the first cell of the file selector. The scenarios here place a single bank file, so that
// cell is the bank the command works on.
void FirstFile(platform::sim::SimInput& in) { test::ChooseCell(in, 1); }

// Builds the setup step of a scenario. The returned function owns copies of the name and the
// bytes, so it may run after the caller's temporaries are gone, and more than once, laying down
// the same starting files each time.
std::function<void(SimApp&)> Placing(const std::string& name, fixtures::Bytes bytes) {
  return [name, bytes](SimApp& sim) {
    test::CopyTemplates(sim);
    fixtures::WriteBytes(sim.Home(name), bytes);
  };
}

// The user's way through a command: choose the container in the Select menu (none: the one
// selected at start), the File menu item, the first file, then the keys that finish it.
std::function<void(SimApp&)> Through(int selectRow, std::string_view item, std::function<void(platform::sim::SimInput&)> keys) {
  return [selectRow, item, keys](SimApp& sim) {
    auto& in = sim.input;
    if (selectRow != 0) SelectMenu(in, selectRow);
    FileMenu(in, item);
    FirstFile(in);
    keys(in);
  };
}

void Dismiss(platform::sim::SimInput& in) { in.Key(' '); }

// Analyse of every container, Convert both ways and over an existing output (which must stay
// whole), Change MIDI channel and Split, each with every file operation failing in turn.
std::vector<FaultScenario> Scenarios() {
  std::vector<FaultScenario> all;
  struct Analysed {
    const char* name;
    ContainerFormat format;
    int selectRow;
    const char* file;
  };
  for (const Analysed& c : {Analysed{"analyse_syx", ContainerFormat::SYX, 4, "PATCHES.SYX"},
                            Analysed{"analyse_sx", ContainerFormat::SX, 3, "PATCHES.SX"},
                            Analysed{"analyse_blk", ContainerFormat::BLK, 5, "PATCHES.BLK"},
                            Analysed{"analyse_xor", ContainerFormat::XOR, 6, "PATCHES.WPT"}}) {
    const fixtures::Bytes bytes = c.format == ContainerFormat::XOR ? fixtures::XorFile(BankType::Patch)
                                                                   : fixtures::BankFile(c.format, BankType::Patch);
    all.push_back({c.name, Placing(c.file, bytes), Through(c.selectRow, "Analyse", Dismiss)});
  }
  const auto namedOut = [](platform::sim::SimInput& in) { in.Line("OUT").Key(' '); };
  all.push_back({"convert_syx_to_sx", Placing("PATCHES.SYX", fixtures::SyxFile(BankType::Patch)),
                 Through(0, "Convert", namedOut), {"home/OUT.sx"}});
  all.push_back({"convert_sx_to_syx", Placing("PATCHES.SX", fixtures::SxFile(BankType::Performance)),
                 Through(3, "Convert", namedOut), {"home/OUT.syx"}});
  all.push_back({"convert_replacing",
                 [](SimApp& sim) {
                   Placing("PATCHES.SYX", fixtures::SyxFile(BankType::Patch))(sim);
                   test::WriteFile(sim.Home("OUT.sx"), "an older output");
                 },
                 // OK to the question whether to replace it.
                 Through(0, "Convert",
                         [](platform::sim::SimInput& in) {
                           in.Line("OUT").Extended(platform::keys::kLeft).Key(platform::keys::kEnter).Key(' ');
                         }),
                 {"home/OUT.sx"}});
  all.push_back({"change_channel", Placing("PATCHES.SYX", fixtures::SyxFile(BankType::Patch)),
                 Through(0, "Change MIDI CH", [](platform::sim::SimInput& in) { in.Line("16").Key(' '); }),
                 {"home/PATCHES.SYX"}});
  all.push_back({"split", Placing("COMBINED.SYX", fixtures::SyxFile(BankType::Combined)), Through(0, "Split", Dismiss),
                 {"home/%patch%.syx", "home/%perf%.syx", "home/%seq%.syx"}});
  return all;
}

class BankFaults : public testing::TestWithParam<FaultScenario> {};

TEST_P(BankFaults, EveryOperationFailingEndsInTheErrorBoxAndLosesNothing) { FaultRunner(GetParam()).Run(); }

INSTANTIATE_TEST_SUITE_P(Commands, BankFaults, testing::ValuesIn(Scenarios()),
                         [](const testing::TestParamInfo<FaultScenario>& p) { return p.param.name; });

}  // namespace
}  // namespace bw
