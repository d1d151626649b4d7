// sxout's options, its errors and its exit status, without a MIDI output.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/child_process.h"
#include "fixtures/wavestation.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

// Runs the built program as a child process, so parsing, error text and exit status are tested as
// a user meets them. The wait is bounded to 30 seconds.
test::ChildResult Sxout(const std::vector<std::string>& args) {
  test::Child child(SXOUT_BINARY, args);
  return child.Wait(30s);
}

TEST(Sxout, HelpExplainsEveryOption) {
  const auto r = Sxout({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* text : {"-s,--send", "-sd MS", "-kd MS", "-p,--port", "-l,--list", "FILE", "Ctrl-C", "Exit status"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* says;
};

class BadUsage : public testing::TestWithParam<UsageCase> {};

// Status 2 stands for a wrong command line; the tests further down expect 1 when the command line
// is right but the work fails.
TEST_P(BadUsage, ExitsWithTwoAndSaysWhy) {
  const auto r = Sxout(GetParam().args);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
}

// The errors name the delays as --sd and --kd even though they are typed with one dash. In
// NegativeDelay the -5 must be taken as the value of -kd, not as an option of its own.
INSTANTIATE_TEST_SUITE_P(
    Sxout, BadUsage,
    testing::Values(UsageCase{"DelayNotANumber", {"-s", "-sd", "x", "-kd", "20", "-p", "1", "B.SYX"}, "--sd"},
                    UsageCase{"NegativeDelay", {"-s", "-sd", "10", "-kd", "-5", "B.SYX"}, "--kd"},
                    UsageCase{"UnknownOption", {"-s", "--fast", "B.SYX"}, "--fast"},
                    UsageCase{"NoFile", {"-s", "-p", "1"}, "no FILE"},
                    UsageCase{"NoSendFlag", {"-p", "1", "B.SYX"}, "-s is needed"}),
    [](const testing::TestParamInfo<UsageCase>& p) { return std::string(p.param.name); });

TEST(Sxout, FileThatCannotBeReadFails) {
  test::TempDir dir;
  // The rest of the command line is complete, so the missing file is all there is to complain of.
  // The error must give both the name and the system's reason.
  const auto r = Sxout({"-s", "-sd", "10", "-kd", "20", "-p", "1", dir / "MISSING.SYX"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("MISSING.SYX"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No such file"), std::string::npos) << r.err;
}

// Errors are one line each, with no blank line before them; an empty port name is a usage error,
// since it would match every port.
TEST(Sxout, FileWithoutSysexFailsAndAnEmptyPortIsAUsageError) {
  test::TempDir dir;
  test::WriteFile(dir / "TEXT.SYX", "no sysex in here\n");
  const auto r = Sxout({"-s", "-p", "1", dir / "TEXT.SYX"});
  EXPECT_EQ(r.status, 1);
  // rfind from position 0 can match only at the very start, so this also fails if a blank line or
  // other text comes before the error.
  EXPECT_EQ(r.err.rfind("sxout: no SysEx message", 0), 0u) << r.err;
  // The same file is used again, and it would fail with status 1 on its own. Status 2 shows that
  // the empty port is reported ahead of it.
  const auto empty = Sxout({"-s", "-p", "", dir / "TEXT.SYX"});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err.rfind("sxout: -p needs", 0), 0u) << empty.err;
}

// A file far larger than any dump is refused before it is read, by sxout and by send alike.
TEST(Sxout, FileTooLargeToSendIsRefused) {
  test::TempDir dir;
  test::WriteFile(dir / "HUGE.SYX", "");
  // One byte over the limit: 16 << 20 is 16777216, and the error must quote both numbers.
  std::filesystem::resize_file(dir / "HUGE.SYX", (16u << 20) + 1);  // sparse: no time, no disk
  const auto r = Sxout({"-s", "-p", "1", dir / "HUGE.SYX"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("too large to send (16777217 bytes; at most 16777216)"), std::string::npos) << r.err;
  // No port is given to send here, yet the size must be what its error names.
  test::Child send(BANKWRIGHT_BINARY, {"send", dir / "HUGE.SYX"});
  const auto s = send.Wait(30s);
  EXPECT_EQ(s.status, 1);
  EXPECT_NE(s.err.find("bankwright send: "), std::string::npos) << s.err;
  EXPECT_NE(s.err.find("too large to send"), std::string::npos) << s.err;
}

TEST(Sxout, MidiOutputThatIsNotThereFails) {
  test::TempDir dir;
  // The file has to hold real SysEx: without it the run would end with status 1 too, for want of a
  // message, and never show what a missing output does.
  fixtures::WriteBytes(dir / "BANK.SYX", fixtures::SyxFile(fixtures::BankType::GlobalData));
  const auto r = Sxout({"-s", "-sd", "0", "-kd", "0", "-p", "no output is called this", dir / "BANK.SYX"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No MIDI output"), std::string::npos) << r.err;
}

// Only the status is checked, since the outputs listed depend on the machine. A machine with none
// must succeed as well.
TEST(Sxout, ListingEndsWell) {
  const auto r = Sxout({"-l"});
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace bw
