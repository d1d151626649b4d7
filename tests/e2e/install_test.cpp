// The installed program: a first run from an empty home reaches the main screen; help and version.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "fixtures/wavestation.h"
#include "support/child_process.h"
#include "support/pty_terminal.h"
#include "support/sim_app.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The parameter: XDG_CONFIG_HOME set, else only HOME.
class FirstRunFromEmptyHome : public testing::TestWithParam<bool> {
 protected:
  // Starts BIN/bankwright in an empty folder, with an empty home, up to the main screen, and
  // leaves with ESC; returns everything it wrote.
  std::string RunToMainScreen(const fs::path& bin) {
    PtyTerminal::Options o;
    o.program = (bin / "bankwright").string();
    o.directory = work_.Path().string();
    o.env = {{"HOME", home_.Path().string()},
             {"XDG_CONFIG_HOME", GetParam() ? (home_.Path() / "xdg").string() : std::string()}};
    PtyTerminal pty(o);
    EXPECT_TRUE(pty.WaitFor(MainScreenShown, 10000)) << pty.Output() << pty.Screen().Dump();
    pty.Settle();
    pty.Send("\x1b");
    const int status = pty.WaitExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return pty.Output();
  }

  // The user's folder made on a first run, and that it says so once; the second run just starts.
  void ExpectFirstRun(const fs::path& bin) {
    const fs::path user = GetParam() ? home_.Path() / "xdg" / "bankwright" : home_.Path() / ".config" / "bankwright";
    const std::string first = RunToMainScreen(bin);
    EXPECT_NE(first.find("bankwright: first run: made " + user.string()), std::string::npos) << first;
    EXPECT_EQ(ReadFileText((user / "config.cfg").string()), user.string() + "\r\n");
    for (const char* name : {"midi.cfg", "intsend.cfg", "sendex.cfg", "PTC.C", "MMS.C", "bkwrt24b.txt"})
      EXPECT_TRUE(fs::is_regular_file(user / name)) << name;
    EXPECT_TRUE(fs::equivalent(user / "sxout", bin / "sxout"));
    EXPECT_TRUE(fs::is_empty(work_.Path()));

    const std::string second = RunToMainScreen(bin);
    EXPECT_EQ(second.find("first run"), std::string::npos) << second;
  }

  TempDir home_;
  TempDir work_;
};

// `cmake --install` to a fresh prefix: the program finds its data beside itself.
TEST_P(FirstRunFromEmptyHome, InstalledWithCmake) {
  TempDir prefix;
  Child install("cmake", {"--install", BANKWRIGHT_BUILD_DIR, "--prefix", prefix.Path().string()});
  const ChildResult r = install.Wait(60s);
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  ASSERT_TRUE(fs::is_regular_file(prefix.Path() / "share" / "bankwright" / "midi.cfg"));
  ExpectFirstRun(prefix.Path() / "bin");
}

// The command line finds the installed templates by the same rule, with no configuration anywhere.
TEST(InstalledCommandLine, ConvertTakesTheInstalledTemplate) {
  TempDir prefix;
  TempDir work;
  Child install("cmake", {"--install", BANKWRIGHT_BUILD_DIR, "--prefix", prefix.Path().string()});
  ASSERT_EQ(install.Wait(60s).status, 0);
  fixtures::WriteBytes(work.Path() / "P.SYX", fixtures::SyxFile(banks::BankType::Patch));
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", (work.Path() / "none").c_str(), 1);
  Child convert((prefix.Path() / "bin" / "bankwright").string(),
                {"convert", (work.Path() / "P.SYX").string(), "-o", (work.Path() / "P.SX").string(), "--json"});
  const ChildResult r = convert.Wait(30s);
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string installed = (prefix.Path() / "share" / "bankwright" / "PTC.C").string();
  EXPECT_NE(r.out.find("\"template\":\"" + installed + "\""), std::string::npos) << r.out;
  EXPECT_EQ(fs::file_size(work.Path() / "P.SX"), 30446u);
}

// The Debian package unpacked into BANKWRIGHT_PACKAGE_ROOT (`dpkg -x`), as CI does.
TEST_P(FirstRunFromEmptyHome, DebianPackage) {
  const char* root = std::getenv("BANKWRIGHT_PACKAGE_ROOT");
  if (root == nullptr || *root == '\0') GTEST_SKIP() << "BANKWRIGHT_PACKAGE_ROOT names no unpacked package";
  ASSERT_TRUE(fs::is_regular_file(fs::path(root) / "usr" / "bin" / "bankwright")) << root;
  ExpectFirstRun(fs::path(root) / "usr" / "bin");
}

INSTANTIATE_TEST_SUITE_P(Homes, FirstRunFromEmptyHome,
                         testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "XdgConfigHome" : "Home"; });

struct HelpCase {
  const char* program;
  std::vector<std::string> args;
};

// Every help text fits 80 columns and names what options take, not the parser's types.
TEST(Help, FitsEightyColumnsWithoutParserTypeNames) {
  std::vector<HelpCase> cases{{SXOUT_BINARY, {"--help"}}, {BANKWRIGHT_BINARY, {"--help"}}};
  // Every subcommand the top help lists: its name starts a line of the Subcommands section.
  Child top(BANKWRIGHT_BINARY, {"--help"});
  std::istringstream listed(top.Wait(30s).out);
  bool inSubcommands = false;
  for (std::string line; std::getline(listed, line);) {
    if (line == "Subcommands:") inSubcommands = true;
    else if (line.empty()) inSubcommands = false;
    else if (inSubcommands && line.size() > 2 && line[2] != ' ')
      cases.push_back({BANKWRIGHT_BINARY, {line.substr(2, line.find(' ', 2) - 2), "--help"}});
  }
  EXPECT_GE(cases.size(), 10u) << "the top help lists no subcommands";
  for (const HelpCase& c : cases) {
    const std::string what = fs::path(c.program).filename().string() + " " + c.args.front();
    Child child(c.program, c.args);
    const ChildResult r = child.Wait(30s);
    ASSERT_EQ(r.status, 0) << what << r.err;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
      EXPECT_LE(line.size(), 80u) << what << ": " << line;
      std::istringstream words(line);
      std::string word;
      while (words >> word)
        for (const char* type : {"INT", "UINT", "FLOAT", "TEXT", "INT:INT", "TEXT:{"})
          EXPECT_NE(word.substr(0, word.find_first_of(":[")), type) << what << ": " << line;
    }
  }
}

TEST(Help, ShortVersionFlag) {
  for (const char* program : {BANKWRIGHT_BINARY, SXOUT_BINARY}) {
    for (const char* flag : {"-V", "--version"}) {
      Child child(program, {flag});
      const ChildResult r = child.Wait(30s);
      EXPECT_EQ(r.status, 0) << program << " " << flag;
      EXPECT_EQ(r.out, fs::path(program).filename().string() + " " BANKWRIGHT_VERSION "\n") << program << " " << flag;
    }
  }
}

}  // namespace
}  // namespace bw::test
