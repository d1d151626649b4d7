// The first-run notice names the configuration folder escaped, as every name the program prints:
// a control sequence in XDG_CONFIG_HOME never reaches the terminal.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/pty_terminal.h"
#include "support/sim_app.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

TEST(FirstRunNotice, TheFolderNameIsEscaped) {
  TempDir home;
  TempDir work;
  const std::string hostile = "x\x1b]2;PWNED\a";
  PtyTerminal::Options o;
  o.program = BANKWRIGHT_BINARY;
  o.directory = work.Path().string();
  o.env = {{"HOME", home.Path().string()}, {"XDG_CONFIG_HOME", (home.Path() / hostile).string()}};
  PtyTerminal pty(o);
  ASSERT_TRUE(pty.WaitFor(MainScreenShown, 10000)) << pty.Output() << pty.Screen().Dump();
  pty.Settle();
  pty.Send("\x1b");
  const int status = pty.WaitExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::is_regular_file(home.Path() / hostile / "bankwright" / "config.cfg"));
  EXPECT_EQ(pty.Output().find("\x1b]2;PWNED"), std::string::npos);
  EXPECT_NE(pty.Output().find("bankwright: first run: made " + home.Path().string() + "/x\\x1b]2;PWNED\\a/bankwright from "),
            std::string::npos)
      << pty.Output().substr(0, 400);
}

}  // namespace
}  // namespace bw::test
