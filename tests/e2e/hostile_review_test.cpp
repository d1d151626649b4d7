// Hostile file names and option values on the command line of the built programs: no raw
// control byte reaches the terminal, every error line names its subcommand, and an empty port
// name is a usage error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/wavestation.h"
#include "support/child_process.h"
#include "support/jack_server.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using fixtures::BankType;

const std::string kEscName = "e\x1b]2;PWNED\a\x1b[31mx";
const std::string kNewlineName = "nl\nx";

// Runs with no MIDI server reachable, so nothing is ever sent anywhere.
test::ChildResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
  setenv("JACK_DEFAULT_SERVER", ("bwnone-" + std::to_string(getpid())).c_str(), 1);
  test::Child child(program, args);
  return child.Wait(20s);
}

bool HasRawControl(const std::string& text) {
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return true;
  }
  return false;
}

struct NameCase {
  const char* label;
  std::vector<std::string> args;  // "@" stands for the test folder
  const char* subcommand;
};

class HostileNames : public testing::TestWithParam<NameCase> {};

TEST_P(HostileNames, NoRawControlBytesAndEveryErrorLineNamesTheSubcommand) {
  test::TempDir dir;
  fixtures::WriteBytes(dir / (kEscName + ".syx"), fixtures::SyxFile(BankType::Patch));
  fixtures::WriteBytes(dir / (kNewlineName + ".syx"), fixtures::SyxFile(BankType::Combined));
  std::filesystem::create_directory(dir / ("d" + kEscName));
  std::vector<std::string> args;
  for (const auto& a : GetParam().args) args.push_back(a.starts_with("@") ? dir.Path().string() + a.substr(1) : a);
  const auto result = RunProgram(BANKWRIGHT_BINARY, args);
  ASSERT_FALSE(result.timedOut);
  EXPECT_FALSE(HasRawControl(result.out)) << result.out;
  EXPECT_FALSE(HasRawControl(result.err)) << result.err;
  // A name's newline shown raw would start a line that is not the subcommand's.
  std::istringstream lines(result.err);
  const std::string prefix = std::string("bankwright ") + GetParam().subcommand + ":";
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Run 'bankwright")) continue;
    EXPECT_TRUE(line.starts_with(prefix)) << line;
  }
}

const auto kCaseName = [](const testing::TestParamInfo<NameCase>& p) { return std::string(p.param.label); };

INSTANTIATE_TEST_SUITE_P(
    Escaped, HostileNames,
    testing::Values(NameCase{"Analyse", {"analyse", "@/" + kEscName + ".syx", "@/" + kNewlineName + ".syx"}, "analyse"},
                    NameCase{"InspectMissingFile", {"inspect", "@/" + kNewlineName + "\x1b[31m.syx"}, "inspect"},
                    NameCase{"CopyDone", {"copy", "@/" + kEscName + ".syx", "RAM1:patch:1", "@/" + kEscName + ".syx",
                                          "RAM1:patch:2"}, "copy"},
                    NameCase{"ConvertGeneratedFile", {"convert", "@/" + kEscName + ".syx", "-o", "@/" + kEscName + ".sx"}, "convert"},
                    NameCase{"ConvertCreateError", {"convert", "@/" + kEscName + ".syx", "-o", "@/" + kNewlineName + "/x.sx"}, "convert"},
                    NameCase{"SplitGeneratedFiles", {"split", "@/" + kNewlineName + ".syx", "-C", "@/d" + kEscName}, "split"},
                    NameCase{"SplitMissingFile", {"split", "@/" + kNewlineName + "\x1b[31m.syx"}, "split"},
                    NameCase{"ChannelMissingFile", {"channel", "@/" + kNewlineName + "\x1b[31m.syx", "3"}, "channel"}),
    kCaseName);

// sxout: an error starts with its name on the first line; an empty port name is a usage error.
TEST(HostileSxout, ErrorsHaveNoLeadingBlankLine) {
  const auto result = RunProgram(SXOUT_BINARY, {"-s", "/nonexistent/BANK.SYX"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.starts_with("sxout: ")) << result.err;
}

TEST(HostileSxout, AnEmptyPortNameIsAUsageError) {
  test::TempDir dir;
  fixtures::WriteBytes(dir / "BANK.SYX", fixtures::SyxFile(BankType::Patch));
  const auto result = RunProgram(SXOUT_BINARY, {"-p", "", dir / "BANK.SYX"});
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_TRUE(result.err.starts_with("sxout: ")) << result.err;
}


// A server that stops answering before the output is open: the sender gives up after the MIDI
// layer's bound on listing and opening ports, with exit 1 and the reason.
class FrozenServerBeforeOpen : public testing::TestWithParam<bool> {};

TEST_P(FrozenServerBeforeOpen, TheSenderGivesUp) {
  test::JackServer server;
  if (!server.Ready()) GTEST_SKIP() << "no JACK MIDI here: " << server.Why();
  test::MidiReceiver receiver("bwrx");
  test::TempDir dir;
  fixtures::WriteBytes(dir / "BANK.SYX", fixtures::SyxFile(BankType::GlobalData));
  server.Freeze();
  test::ShortAnswerBound bound;
  const bool sxout = GetParam();
  test::Child child(sxout ? SXOUT_BINARY : BANKWRIGHT_BINARY,
                    sxout ? std::vector<std::string>{"-s", "-p", "bwrx", dir / "BANK.SYX"}
                          : std::vector<std::string>{"send", "--api", "jack", "--out", "bwrx", dir / "BANK.SYX"});
  const auto result = child.Wait(20s);
  server.Kill();  // the receiver of this process cannot close on a frozen server
  EXPECT_FALSE(result.timedOut) << "still running 20 s after it started";
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("the MIDI system did not answer"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(JackMidi, FrozenServerBeforeOpen, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Sxout" : "Send"; });

}  // namespace
}  // namespace bw
