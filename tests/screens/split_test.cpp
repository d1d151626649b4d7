// Split: the three files of each order, the screen lines, refused lengths and formats, overwriting.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <system_error>

#include "support/bank_sim.h"
#include "screens/commands.h"
#include "screens/shell.h"

namespace bw {
namespace {

using banks::BankType;
using banks::ContainerFormat;
using fixtures::Bytes;
using test::RowColours;
using test::RowText;
using test::SimApp;

// With replace, OK answers the question asked when targets exist.
bool Split(SimApp& sim, bool pressFinalKey = false, const std::string& name = "", bool replace = false) {
  // With no name the first file in the list is picked, which is enough while the bank is the only
  // candidate. A named choice is needed once the three parts lie beside it.
  if (name.empty()) {
    test::ChooseFirstFile(sim);
  } else {
    test::ChooseFile(sim, name, ".syx");
  }
  // Keys are queued before the command runs and are read in order, so the answer to the replace
  // question must follow the file choice and precede the final key. Left moves to OK before Enter
  // confirms it.
  if (replace) sim.input.Extended(platform::keys::kLeft).Key(platform::keys::kEnter);
  // Answers "Hit a key to continue". The tests expect false from the call without this key, with
  // the prompt still on the screen to be inspected, and true with it.
  if (pressFinalKey) sim.input.Key(' ');
  return sim.RunCommand([&](App& app) {
    screens::SplitCombinedBank(app);
  });
}

// Copies length bytes starting at offset. There is no bounds check, so offset + length must not
// exceed b.size().
Bytes Slice(const Bytes& b, size_t offset, size_t length) { return Bytes(b.begin() + offset, b.begin() + offset + length); }

TEST(Split, EveryOrderGivesTheThreeBanksAndItsFiletypeLine) {
  using T = BankType;
  struct Case {
    std::array<T, 3> order;
    const char* line;
  };
  const Case cases[] = {
      {{T::Patch, T::Performance, T::WaveSequence}, "Filetype: Patch + Perf + Seq"},
      {{T::Patch, T::WaveSequence, T::Performance}, "Filetype: Patch + Seq + Perf"},
      {{T::Performance, T::Patch, T::WaveSequence}, "Filetype: Perf + Patch + Seq"},
      {{T::Performance, T::WaveSequence, T::Patch}, "Filetype: Perf + Seq + Patch"},
      {{T::WaveSequence, T::Patch, T::Performance}, "Filetype: Seq + Patch + Perf"},
      {{T::WaveSequence, T::Performance, T::Patch}, "Filetype: Seq + Perf + Patch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SimApp sim;
    fixtures::DumpOptions o;
    // The same options build the combined bank and the three expected parts, so each part can be
    // compared byte for byte whatever its position in the bank.
    o.combinedOrder = c.order;
    test::Place(sim, "COMBINED.SYX", fixtures::SyxFile(T::Combined, o));
    EXPECT_FALSE(Split(sim));
    EXPECT_EQ(fixtures::ReadBytes(sim.Work("%patch%.syx")), fixtures::SyxFile(T::Patch, o));
    EXPECT_EQ(fixtures::ReadBytes(sim.Work("%perf%.syx")), fixtures::SyxFile(T::Performance, o));
    EXPECT_EQ(fixtures::ReadBytes(sim.Work("%seq%.syx")), fixtures::SyxFile(T::WaveSequence, o));
    // The exact listing also shows that no temporary file stays behind and that the source is
    // kept.
    EXPECT_EQ(test::Listing(sim.Work()),
              (std::vector<std::string>{"%patch%.syx", "%perf%.syx", "%seq%.syx", "COMBINED.SYX"}));
    const auto& s = sim.screen;
    EXPECT_EQ(RowText(s, 4), test::MainRow({{25, c.line}}));
    EXPECT_EQ(RowColours(s, 4, 25, 25), "F1");
    EXPECT_EQ(RowText(s, 5), test::MainRow());
    // The generated files are listed as patch, perf, seq in every case; only the Filetype line
    // follows the order inside the bank.
    EXPECT_EQ(RowText(s, 6), test::MainRow({{25, "Generated file: %patch%.syx          "}}));
    EXPECT_EQ(RowText(s, 7), test::MainRow({{25, "Generated file: %perf%.syx          "}}));
    EXPECT_EQ(RowText(s, 8), test::MainRow({{25, "Generated file: %seq%.syx          "}}));
    EXPECT_EQ(RowColours(s, 6, 25, 25), "71");
    test::ExpectBox(s, "Hit a key to continue", 17, 26);
    EXPECT_EQ(s.BellCount(), 0);
  }
}

TEST(Split, NoEndByteAtTheTestedOffsetsFallsThroughToOrderSix) {
  SimApp sim;
  // 65512 is the sum of the three parts: 29828 for patch, 18108 for performance and 17576 for wave
  // sequence.
  Bytes bank(65512);
  for (size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<uint8_t>(i * 7);
  // Each offset is the last byte of a part in some order: 29827 ends a leading patch bank, 18107 a
  // leading performance bank, 47403 (29828 + 17576 - 1) patch and sequence together, 47935 (29828
  // + 18108 - 1) patch and performance together. The value 0x12 is not 0xF7, the byte that ends a
  // SysEx message, so none of these boundaries is recognised.
  for (size_t at : {29827u, 18107u, 47403u, 47935u}) bank[at] = 0x12;
  test::Place(sim, "JUNK.SYX", bank);
  EXPECT_FALSE(Split(sim));
  EXPECT_EQ(RowText(sim.screen, 4, 25, 52), "Filetype: Seq + Perf + Patch");
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("%seq%.syx")), Slice(bank, 0, 17576));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("%perf%.syx")), Slice(bank, 17576, 18108));
  // The patch part starts after the other two, at 17576 + 18108 = 35684, and runs to the end of
  // the bank.
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("%patch%.syx")), Slice(bank, 35684, 29828));
}

TEST(Split, WrongLengthsAreRefusedAndCreateNothing) {
  // One byte short, one byte over, and the size of a lone patch bank. Filling with 0xF7 puts an
  // end byte at every offset, so only the length can cause the refusal.
  for (size_t length : {65511u, 65513u, 29828u}) {
    SimApp sim;
    test::Place(sim, "C.SYX", Bytes(length, 0xF7));
    EXPECT_FALSE(Split(sim));
    test::ExpectBox(sim.screen, "You can't split selected file", 9, 22);
    test::ExpectBox(sim.screen, "Hit a key to continue", 16, 26);
    EXPECT_EQ(RowText(sim.screen, 10, 4, 8), std::string(5, ' '));  // the selector was removed first
    EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{"C.SYX"}));
  }
}

TEST(Split, OtherFormatsAreRefused) {
  for (ContainerFormat format : {ContainerFormat::SX, ContainerFormat::BLK, ContainerFormat::XOR}) {
    SimApp sim;
    EXPECT_FALSE(sim.RunCommand([&](App& app) {
      // The format is selected inside the same command, because it needs the running App and must
      // be set before the split looks at it.
      screens::SelectFormat(app, format);
      screens::SplitCombinedBank(app);
    }));
    test::ExpectBox(sim.screen, "You can't split selected file format ", 9, 18);
    test::ExpectBox(sim.screen, "Hit a key to continue ", 16, 26);
    EXPECT_EQ(sim.input.MouseReads(), 1);  // the prompt's own look: no file was asked for
  }
}

TEST(Split, ASecondSplitOverwritesTheThreeFiles) {
  SimApp sim;
  fixtures::DumpOptions first, second;
  // A different seed and order make the second bank's parts differ from the first's, so a file
  // left over from the first split would fail the comparison.
  second.seed = 99;
  second.combinedOrder = {BankType::WaveSequence, BankType::Performance, BankType::Patch};
  test::Place(sim, "C.SYX", fixtures::SyxFile(BankType::Combined, first));
  EXPECT_TRUE(Split(sim, true));
  test::Place(sim, "C.SYX", fixtures::SyxFile(BankType::Combined, second));
  // The source is named this time because the first split left three more .syx files in the
  // folder.
  EXPECT_TRUE(Split(sim, true, "C.SYX", true));
  EXPECT_TRUE(test::ShowsSavedPage(sim.screen));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("%patch%.syx")), fixtures::SyxFile(BankType::Patch, second));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("%perf%.syx")), fixtures::SyxFile(BankType::Performance, second));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("%seq%.syx")), fixtures::SyxFile(BankType::WaveSequence, second));
}

// A split is all or nothing: whichever step fails, before or after some parts are in place,
// the three old files stay as they were and no temporary file is left.
TEST(Split, AFailureAtAnyStepLeavesEveryOldPartAsItWas) {
  using Op = platform::Files::Op;
  const std::vector<std::string> before{"%patch%.syx", "%perf%.syx", "%seq%.syx", "C.SYX"};
  // The failing steps fall on different parts. A failed rename of %seq%.syx, the last part, is the
  // case where earlier parts may already be in place and have to be put back.
  for (auto [op, path] : {std::pair{Op::Create, "%seq%.syx"}, std::pair{Op::Write, "%perf%.syx"},
                          std::pair{Op::Rename, "%patch%.syx"}, std::pair{Op::Rename, "%seq%.syx"}}) {
    SCOPED_TRACE(std::string(path) + " op " + std::to_string(static_cast<int>(op)));
    SimApp sim;
    test::Place(sim, "C.SYX", fixtures::SyxFile(BankType::Combined));
    // Each old file holds its own name as text, so the check at the end notices lost contents as
    // well as files swapped with each other.
    for (const char* name : {"%patch%.syx", "%perf%.syx", "%seq%.syx"}) test::WriteFile(sim.Work(name), name);
    // The init-captures copy the pair's members, since C++17 does not let a lambda capture
    // structured bindings by name. The hook fails just the one operation on the one path.
    sim.files.failHook = [op = op, path = std::string(path)](Op o, const std::string& p) { return o == op && p == path; };
    EXPECT_THROW(Split(sim, false, "C.SYX", true), std::system_error);
    EXPECT_EQ(test::Listing(sim.Work()), before);
    for (const char* name : {"%patch%.syx", "%perf%.syx", "%seq%.syx"}) EXPECT_EQ(test::ReadFileText(sim.Work(name)), name);
  }
}

// Every target is looked at before anything is written: one that cannot take its part stops the
// split with no part written (once OK has said to replace it), and a combined bank that is itself
// one of the targets is kept, without a question.
TEST(Split, ATargetThatCannotBeWrittenOrIsTheSourceStopsItBeforeAnyPart) {
  const Bytes combined = fixtures::SyxFile(BankType::Combined);
  struct Case {
    const char* what;
    // Runs after the source is placed, so it can put an obstacle beside the bank or link to it.
    std::function<void(SimApp&)> setup;
    const char* source;
  };
  // The obstacles sit on the sequence or performance target, never on patch. A split that wrote
  // parts as it went would therefore leave %patch%.syx behind, which the last check rules out.
  const Case cases[] = {
      {"read-only", [](SimApp& sim) {
         test::WriteFile(sim.Work("%seq%.syx"), "keep");
         std::filesystem::permissions(sim.Work("%seq%.syx"), std::filesystem::perms::owner_read);
       }, "C.SYX"},
      {"directory", [](SimApp& sim) { std::filesystem::create_directory(sim.Work("%seq%.syx")); }, "C.SYX"},
      {"fifo", [](SimApp& sim) { ASSERT_EQ(::mkfifo(sim.Work("%seq%.syx").c_str(), 0644), 0); }, "C.SYX"},
      {"source", [](SimApp&) {}, "%seq%.syx"},
      {"link to the source", [](SimApp& sim) { std::filesystem::create_symlink("C.SYX", sim.Work("%perf%.syx")); },
       "C.SYX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimApp sim;
    test::Place(sim, c.source, combined);
    c.setup(sim);
    // Taken after setup so that the obstacle itself counts as part of the expected, unchanged
    // folder.
    const auto listing = test::Listing(sim.Work());
    EXPECT_ANY_THROW(Split(sim, false, c.source, true));
    EXPECT_EQ(test::Listing(sim.Work()), listing);
    // Matters most for the last two cases, where writing a part to its target could replace the
    // combined bank itself.
    EXPECT_EQ(fixtures::ReadBytes(sim.Work(c.source)), combined);
    EXPECT_FALSE(std::filesystem::exists(sim.Work("%patch%.syx")));
  }
}

}  // namespace
}  // namespace bw
