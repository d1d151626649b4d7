// The built program in a pseudo-terminal running its external transmitter: the transmitter's
// output shows over the Send dialog, and the screen comes back whole afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "support/pty_terminal.h"
#include "support/sim_app.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

TEST(ExternalTransmitterInPty, ItsOutputShowsOverTheSendDialog) {
  TempDir home;
  WriteHomeConfiguration(home.Path().string());
  std::ofstream(home / "intsend.cfg", std::ios::binary) << "0\r\n";
  std::ofstream(home / "BANK.SYX", std::ios::binary) << "bank";
  // A stand-in transmitter that prints its arguments.
  fs::copy_file("/bin/echo", home / "sxout");

  PtyTerminal::Options o;
  o.program = BANKWRIGHT_BINARY;
  o.directory = home.Path().string();
  PtyTerminal pty(o);
  ASSERT_TRUE(pty.WaitFor(MainScreenShown)) << pty.Screen().Dump();
  pty.Press(1, 2);
  ASSERT_TRUE(pty.WaitFor([](const VtermScreen& v) { return v.RowText(8).find("Send SYSEX") != std::string::npos; }))
      << pty.Screen().Dump();
  pty.Drag(8, 5);
  pty.Release(8, 5);
  ASSERT_TRUE(pty.WaitFor([](const VtermScreen& v) { return v.Dump().find("BANK.SYX") != std::string::npos; }))
      << pty.Screen().Dump();
  pty.Press(10, 4);
  pty.Release(10, 4);
  ASSERT_TRUE(pty.WaitFor([](const VtermScreen& v) { return v.Dump().find("File to send:") != std::string::npos; }))
      << pty.Screen().Dump();
  pty.Settle();
  const size_t beforeOk = pty.Output().size();
  // Press and release in one write: the press starts the transmitter, and a release arriving
  // after the terminal was handed over would be echoed onto the transmitter's line.
  pty.Send("\x1b[<0;28;20M\x1b[<0;28;20m");
  const std::string printed = "-s -sd 10 -kd 20 -p 1 BANK.SYX";
  ASSERT_TRUE(pty.WaitFor([&](const VtermScreen&) { return pty.Output().find(printed, beforeOk) != std::string::npos; }));
  ASSERT_TRUE(pty.WaitFor([&](const VtermScreen& v) {
    return MainScreenShown(v) && pty.Output().find("\x1b[?1000h", pty.Output().find(printed, beforeOk)) != std::string::npos;
  })) << pty.Screen().Dump();

  const std::string& out = pty.Output();
  const size_t at = out.find(printed, beforeOk);
  const std::string handOver = out.substr(beforeOk, at - beforeOk);
  const std::string takeBack = out.substr(at);
  EXPECT_EQ(handOver.find("\x1b[?1049l"), std::string::npos) << "the alternate screen was left";
  EXPECT_NE(handOver.find("\x1b[?1000l"), std::string::npos);
  EXPECT_NE(takeBack.find("\x1b[?1000h"), std::string::npos);
  // The transmitter gets the Alt modes as they were; they are saved and set again afterwards.
  EXPECT_NE(handOver.find("\x1b[?1036;1039r"), std::string::npos);
  EXPECT_LT(takeBack.find("\x1b[?1036;1039s"), takeBack.find("\x1b[?1036;1039h"));
  EXPECT_NE(takeBack.find("\x1b[?1036;1039h"), std::string::npos);
  EXPECT_EQ(takeBack.find("\x1b[?1049h"), std::string::npos);

  // The terminal as it looked when the transmitter had written: its line under the dialog.
  VtermScreen then;
  then.Feed(std::string_view(out).substr(0, at + printed.size()));
  EXPECT_TRUE(then.AltScreen());
  EXPECT_NE(then.Dump().find("File to send:"), std::string::npos) << then.Dump();
  EXPECT_EQ(then.RowText(23, 1, static_cast<int>(printed.size())), printed) << then.Dump();

  pty.Send("\x1b");
  const int status = pty.WaitExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(pty.Screen().AltScreen());
}

}  // namespace
}  // namespace bw::test
