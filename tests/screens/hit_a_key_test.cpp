// The hit-a-key prompt of every screen: a key or a click of either button anywhere goes on; a
// release alone (the end of the click that led there) does not.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "screens/commands.h"
#include "screens/shell.h"
#include "support/bank_sim.h"
#include "support/library_sim.h"
#include "support/screen_expect.h"
#include "support/transmit_support.h"

namespace bw {
namespace {

using banks::BankType;
using banks::ContainerFormat;
using test::SimApp;

// Leads each screen in a table to its hit-a-key box and then tries each kind of answer on it. A
// row's setup writes the files and the script that bring the command as far as the prompt; the
// answer is added to the end of that script, so it is read only once the box is up. A release
// alone must leave the box standing. The other answers must end the command and, in all rows but
// the error recovery, bring the main screen back.
struct PromptCase {
  const char* name;
  // Files and the input that lead to the prompt.
  std::function<void(SimApp&)> setup;
  std::function<void(App&)> command;
  std::string_view box;
  // Row and column are the corner of the box; its text stands one row down and two columns to the
  // right. For the drive message, 10 and 14 put the text at row 11, column 16.
  int row;
  int column;
  bool restoresMainScreen = true;
};

const PromptCase kPrompts[] = {
    {"analyse",
     [](SimApp& sim) {
       test::Place(sim, "C.SYX", fixtures::SyxFile(BankType::Combined));
       test::ChooseFirstFile(sim);
     },
     screens::AnalyseCommand, "Hit a key to continue", 17, 26},
    {"split refused",
     nullptr,
     [](App& app) {
       // With this format chosen the split goes straight to its box, so the row needs neither a
       // file nor input.
       screens::SelectFormat(app, ContainerFormat::SX);
       screens::SplitCombinedBank(app);
     },
     "Hit a key to continue ", 16, 26},
    {"split done",
     [](SimApp& sim) {
       test::Place(sim, "C.SYX", fixtures::SyxFile(BankType::Combined));
       test::ChooseFirstFile(sim);
     },
     screens::SplitCombinedBank, "Hit a key to continue", 17, 26},
    {"convert done",
     [](SimApp& sim) {
       test::CopyTemplates(sim);
       test::Place(sim, "P.SYX", fixtures::SyxFile(BankType::Patch));
       test::ChooseFirstFile(sim);
       sim.input.Line("OUT");
     },
     screens::ConvertBankFile, "Hit a key to continue", 19, 26},
    {"change drive", [](SimApp& sim) { sim.input.Key('Q'); }, screens::ChangeDriveCommand,
     "It's not a valid Drive. Hit a key to continue", 10, 14},
    {"library notice",
     [](SimApp& sim) {
       test::Place(sim, "BIG.SYX", fixtures::LibraryCombined());
       // Grows the file to 5 GiB (5 x 2^30 = 5368709120 bytes) without writing them. The ull is
       // needed because the number does not fit in 32 bits.
       std::filesystem::resize_file(sim.Work("BIG.SYX"), 5ull << 30);
       test::FileByMouse(sim, 0);
     },
     screens::LibraryContents, "Hit a key to continue", 19, 26},
    {"midi configuration", nullptr, screens::ShowMidiConfiguration, "Hit a key to continue", 19, 26},
    {"internal transmitter",
     [](SimApp& sim) { test::Place(sim, "BANK.SYX", fixtures::SyxFile(BankType::GlobalData)); },
     [](App& app) { screens::InternalTransmitter(app, "BANK.SYX"); }, "Hit a key to continue", 17, 26},
    {"error recovery", nullptr,
     [](App& app) { screens::RecoverFromError(app, std::make_exception_ptr(std::runtime_error("x"))); },
     "Hit a key continue", 19, 26, false},
};

enum class Answer { ReleaseOnly, LeftClick, RightClick, Key };

TEST(HitAKey, EveryPromptGoesOnByAKeyOrAClickOfEitherButtonAnywhere) {
  for (const PromptCase& c : kPrompts) {
    for (Answer answer : {Answer::ReleaseOnly, Answer::LeftClick, Answer::RightClick, Answer::Key}) {
      SCOPED_TRACE(testing::Message() << c.name << ", answer " << static_cast<int>(answer));
      // A new program for every pair of prompt and answer, so that no files, input or screen carry
      // over.
      SimApp sim;
      test::ModelInSim interface(sim);  // for the transmitter; the other screens leave the ports alone
      if (c.setup) c.setup(sim);
      auto& in = sim.input;
      // The pointer rests far from the box: anywhere will do.
      in.Release(3, 70);
      if (answer == Answer::LeftClick) in.Press(3, 70).Release(3, 70);
      if (answer == Answer::RightClick) in.RightPress(24, 2).Release(24, 2);
      if (answer == Answer::Key) in.Key('x');
      const bool returned = sim.RunCommand(c.command);
      if (answer == Answer::ReleaseOnly) {
        EXPECT_FALSE(returned);
        test::ExpectBox(sim.screen, c.box, c.row, c.column);
        continue;
      }
      EXPECT_TRUE(returned) << test::TextDump(sim.screen);
      if (c.restoresMainScreen) {
        EXPECT_TRUE(test::ShowsSavedPage(sim.screen)) << test::TextDump(sim.screen);
        EXPECT_TRUE(test::ScreenIs(test::TextRows(sim.screen), test::MainText()));
      }
    }
  }
}

// A click answers one prompt only: the next prompt waits for its own.
TEST(HitAKey, AClickAnswersOnePrompt) {
  SimApp sim;
  // One whole click, then a press whose release never comes: the first prompt is answered and the
  // second still waits when the script ends. The endless loop below is left in no other way.
  sim.input.Press(5, 5).Release(5, 5).Press(5, 5);
  int answered = 0;
  EXPECT_FALSE(sim.RunCommand([&](App& app) {
    for (;;) {
      screens::ShowMidiConfiguration(app);
      ++answered;
    }
  }));
  EXPECT_EQ(answered, 1);
  test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);
}

}  // namespace
}  // namespace bw
