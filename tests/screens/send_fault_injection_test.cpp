// Each file operation of Send SYSEX failing in turn, with the internal and the external transmitter.
#include "support/fault_injection.h"

#include <gtest/gtest.h>

#include "midi/mpu_device.h"

namespace bw {
namespace {

using test::FaultRunner;
using test::FaultScenario;
using test::SimApp;

constexpr uint16_t kData = 816;
constexpr uint16_t kCommand = 817;

// Goes through the menu, picks the first cell in the selector and presses inside the OK button;
// both scenarios share this path up to the choice of transmitter.
void ChooseAndConfirm(SimApp& sim) {
  test::FileMenu(sim.input, "Send SYSEX");
  test::ChooseCell(sim.input, 1);
  sim.input.Press(20, 28).Release(20, 28);
}

TEST(SendFaults, InternalTransmitter) {
  midi::RecordingSink sink;
  FaultScenario s{"send_internal",
                  [&sink](SimApp& sim) {
                    // Three full blocks of 1000 bytes and a partial one.
                    test::WriteFile(sim.Home("BANK.SYX"), std::string(3500, '\x05'));
                    // The device refers to a sink declared outside the scenario, so the bytes of
                    // every run gather in one place and outlive each SimApp.
                    sim.ports = std::make_unique<midi::MpuDevice>(kData, kCommand, sink);
                  },
                  [](SimApp& sim) {
                    ChooseAndConfirm(sim);
                    // The internal transmitter ends by waiting for a key; the external scenario
                    // needs none.
                    sim.input.Key(' ');
                  }};
  FaultRunner(s).Run();
  // Guards against a pass in which no run sent anything.
  EXPECT_GT(sink.bytes.size(), 0u);
}

TEST(SendFaults, ExternalTransmitter) {
  FaultScenario s{"send_external",
                  [](SimApp& sim) {
                    test::ConfigValues config;
                    // A 0 in intsend selects the external transmitter.
                    config.intsend = "0\r\n";
                    sim.WriteConfig(config);
                    test::WriteFile(sim.Home("BANK.SYX"), std::string(3500, '\x05'));
                  },
                  ChooseAndConfirm};
  FaultRunner(s).Run();
}

}  // namespace
}  // namespace bw
