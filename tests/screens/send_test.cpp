// The Send SYSEX command: refusal, the confirmation dialog and its hit areas, both transmitters.
#include <functional>

#include <gtest/gtest.h>

#include "fixtures/wavestation.h"
#include "screens/shell.h"
#include "screens/commands.h"
#include "support/transmit_support.h"

namespace bw {
namespace {

using fixtures::BankType;
using platform::sim::SimInput;
using test::RowColours;
using test::RowText;
using test::SimApp;

// The setting goes in as a config file line, CRLF included. The default "0" selects the external
// transmitter. Tests of the internal one pass "1\r\n" through this same helper.
test::ConfigValues External(const std::string& intsend = "0\r\n") {
  test::ConfigValues c;
  c.intsend = intsend;
  return c;
}

// Colour strings hold two characters per screen cell, so Repeat("71", 14) describes the 14 cells
// of columns 22 to 35.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A SYX bank in the work directory, chosen in the selector with a press on its cell.
struct SendSim {
  // The press that picks the bank is queued here, before anything runs. Input a test adds later
  // therefore reaches the dialog, not the selector.
  explicit SendSim(const test::ConfigValues& config = External()) : sim(config) {
    fixtures::WriteBytes(sim.Work("PATCH.SYX"), fixtures::SyxFile(BankType::Patch));
    sim.input.Press(10, 4).Release(10, 4);
  }
  // True means the command returned; false means the scripted input ran out while it was still
  // waiting, which leaves that screen in place to be checked.
  bool Run() {
    return sim.RunCommand([](App& app) { screens::SendBankFile(app); });
  }
  SimApp sim;
};

// The internal transmitter's output is named by the MIDI layer, or said to be missing.
TEST(SendDialog, NamesTheInternalTransmittersOutput) {
  for (const char* name : {"USB MIDI:USB MIDI MIDI 1 20:0", ""}) {
    SendSim t(External("1\r\n"));
    // The lambda copies only the pointer. That is enough, because both names are string literals
    // that outlive the run.
    t.sim.app->midiOutputName = [name] { return std::string(name); };
    EXPECT_FALSE(t.Run());
    const std::string want = *name ? "to MIDI output USB MIDI:USB MIDI MIDI 1 20:0" : "to MIDI output: none found";
    // The column range is inclusive, so text of n characters starting at column 20 ends at 19 + n:
    // the 26 characters of "to MIDI output: none found" fill columns 20 to 45.
    EXPECT_EQ(RowText(t.sim.screen, 16, 20, 19 + static_cast<int>(want.size())), want);
  }
}

TEST(SendDialog, ShowsTheFileAndTheTwoButtons) {
  SendSim t;
  EXPECT_FALSE(t.Run());  // still waiting in the dialog
  const auto& s = t.sim.screen;
  EXPECT_EQ(RowText(s, 11, 20, 57), "┌────────────────────────────────────┐");
  // Rows with a shadow are read one column further, to 58. The shadow row below starts at column
  // 21, so it is as wide as the box but shifted right by one.
  EXPECT_EQ(RowText(s, 12, 20, 58), "│ File to send:        PATCH.SYX     │█");
  EXPECT_EQ(RowText(s, 13, 20, 58), "└────────────────────────────────────┘█");
  EXPECT_EQ(RowText(s, 14, 21, 58), "██████████████████████████████████████");
  const std::string output = "to sxout, MIDI output " + t.sim.app->state.config.midiPortNumber;
  EXPECT_EQ(RowText(s, 16, 20, 19 + static_cast<int>(output.size())), output);
  EXPECT_EQ(RowColours(s, 12, 22, 35), Repeat("71", 14));
  EXPECT_EQ(RowColours(s, 12, 43, 51), Repeat("F1", 9));
  EXPECT_EQ(RowText(s, 19, 26, 33), "┌──────┐");
  EXPECT_EQ(RowText(s, 20, 26, 34), "│  OK  │█");
  EXPECT_EQ(RowText(s, 21, 26, 34), "└──────┘█");
  EXPECT_EQ(RowText(s, 22, 27, 34), "████████");
  EXPECT_EQ(RowText(s, 19, 43, 51), "┌───────┐");
  EXPECT_EQ(RowText(s, 20, 43, 52), "│ Abort │█");
  EXPECT_EQ(RowText(s, 21, 43, 52), "└───────┘█");
  // The focus on OK from the start: its text row reversed; Abort as drawn.
  EXPECT_EQ(RowColours(s, 20, 26, 33), "0667676767676706");
  // Unfocused, only the five letters of Abort have the label colour 76, and the blanks beside them
  // keep 06. On the focused OK the reversed 67 covers all six cells between the frame lines.
  EXPECT_EQ(RowColours(s, 20, 44, 50), "06" + Repeat("76", 5) + "06");
  EXPECT_TRUE(t.sim.input.PointerVisible());
}

struct HitCase {
  const char* name;
  std::function<void(SimInput&)> script;
  bool ended;  // the dialog was left (false: still waiting when the script ran out)
  // True when the external launcher was called exactly once. A case that never left the dialog
  // must have sent nothing.
  bool sent;
};

class Hits : public testing::TestWithParam<HitCase> {};

TEST_P(Hits, StartLeaveOrIgnore) {
  SendSim t;
  // The script has to be added before Run, since the whole input is queued up front and played
  // against the command.
  GetParam().script(t.sim.input);
  EXPECT_EQ(t.Run(), GetParam().ended);
  EXPECT_EQ(t.sim.launcher.calls.size(), GetParam().sent ? 1u : 0u);
  // Page 1 and the hidden pointer are checked only for cases that left the dialog; in the others
  // the dialog is still on the screen.
  if (GetParam().ended) {
    EXPECT_TRUE(test::ShowsPage1(t.sim.screen)) << test::TextDump(t.sim.screen);
    EXPECT_FALSE(t.sim.input.PointerVisible());
  }
}

// OK answers on row 20 from column 27 to 32, the cells inside its frame, so the frame column 26 is
// ignored. Abort answers from column 44 to 52, which includes the shadow column just past its
// frame at 51; 53 is ignored. Pressing both buttons at once (3) does nothing, while the right
// button alone leaves the dialog wherever it is pressed, even on OK.
INSTANTIATE_TEST_SUITE_P(
    SendDialog, Hits,
    testing::Values(HitCase{"OkLeftEdge", [](SimInput& in) { in.Press(20, 27); }, true, true},
                    HitCase{"OkRightEdge", [](SimInput& in) { in.Press(20, 32); }, true, true},
                    HitCase{"RowAboveOk", [](SimInput& in) { in.Press(19, 27).Release(19, 27); }, false, false},
                    HitCase{"RowBelowOk", [](SimInput& in) { in.Press(21, 27).Release(21, 27); }, false, false},
                    HitCase{"LeftOfOk", [](SimInput& in) { in.Press(20, 26).Release(20, 26); }, false, false},
                    HitCase{"TwoButtonsOnOk", [](SimInput& in) { in.Mouse(20, 28, 3).Release(20, 28); }, false, false},
                    HitCase{"AbortLeftEdge", [](SimInput& in) { in.Press(20, 44); }, true, false},
                    HitCase{"AbortRightEdge", [](SimInput& in) { in.Press(20, 52); }, true, false},
                    HitCase{"BeyondAbort", [](SimInput& in) { in.Press(20, 53).Release(20, 53); }, false, false},
                    HitCase{"RightButtonAnywhere", [](SimInput& in) { in.RightPress(3, 70); }, true, false},
                    HitCase{"RightButtonOnOk", [](SimInput& in) { in.RightPress(20, 28); }, true, false},
                    HitCase{"Escape", [](SimInput& in) { in.Key(platform::keys::kEsc).Release(5, 5); }, true, false},
                    HitCase{"EnterPressesOkWhereTheFocusStarts", [](SimInput& in) { in.Key(platform::keys::kEnter).Release(5, 5); }, true, true},
                    HitCase{"TabThenEnterPressesAbort", [](SimInput& in) { in.Key(9).Key(platform::keys::kEnter).Release(5, 5); }, true, false},
                    HitCase{"RightLeftThenEnterPressesOk", [](SimInput& in) { in.Extended(platform::keys::kRight).Extended(platform::keys::kLeft).Key(platform::keys::kEnter).Release(5, 5); }, true, true},
                    HitCase{"OtherKeyIgnored", [](SimInput& in) { in.Key('o').Release(5, 5); }, false, false}),
    [](const testing::TestParamInfo<HitCase>& p) { return std::string(p.param.name); });

TEST(SendDialog, ExternalTransmitterGetsTheEightArguments) {
  SendSim t;
  t.sim.input.Press(20, 27);
  EXPECT_TRUE(t.Run());
  ASSERT_EQ(t.sim.launcher.calls.size(), 1u);
  EXPECT_EQ(t.sim.launcher.calls[0].program, t.sim.Home() + "/sxout");
  EXPECT_EQ(t.sim.launcher.calls[0].args,
            (std::vector<std::string>{"-s", "-sd", "10", "-kd", "20", "-p", "1", "PATCH.SYX"}));
}

TEST(SendDialog, AFileNamedLikeAnOptionIsPassedAsAPath) {
  SendSim t;
  // The rename follows the constructor, yet the press already queued on the same cell still picks
  // the file, now under its new name.
  std::filesystem::rename(t.sim.Work("PATCH.SYX"), t.sim.Work("-p9.syx"));
  t.sim.input.Press(20, 27);
  EXPECT_TRUE(t.Run());
  ASSERT_EQ(t.sim.launcher.calls.size(), 1u);
  // The "./" keeps the transmitter from reading the leading dash as its -p option.
  EXPECT_EQ(t.sim.launcher.calls[0].args.back(), "./-p9.syx");
}

TEST(SendDialog, MidiValuesArePassedOnAsTheyStand) {
  test::ConfigValues c = External();
  // The quotes protect the comma inside the first field and are dropped when it is read. Values
  // that are not numbers go through unchanged, and "x y" stays one argument.
  c.midi = "\"5, or so\",x y,BUS 2\r\n";
  SendSim t(c);
  t.sim.input.Press(20, 30);
  EXPECT_TRUE(t.Run());
  ASSERT_EQ(t.sim.launcher.calls.size(), 1u);
  EXPECT_EQ(t.sim.launcher.calls[0].args,
            (std::vector<std::string>{"-s", "-sd", "5, or so", "-kd", "x y", "-p", "BUS 2", "PATCH.SYX"}));
}

TEST(SendDialog, OnlyExactlyOneSelectsTheInternalTransmitter) {
  for (const char* value : {"0", "2", "-1"}) {
    SCOPED_TRACE(value);
    SendSim t(External(std::string(value) + "\r\n"));
    test::ModelInSim model(t.sim);
    t.sim.input.Press(20, 27);
    EXPECT_TRUE(t.Run());
    EXPECT_EQ(t.sim.launcher.calls.size(), 1u);
    // An empty trace shows that nothing went out over MIDI beside the launcher call.
    EXPECT_TRUE(model.trace().empty());
  }
  SendSim t(External("1\r\n"));
  test::ModelInSim model(t.sim);
  t.sim.input.Press(20, 27).Key('x');
  EXPECT_TRUE(t.Run());
  EXPECT_TRUE(t.sim.launcher.calls.empty());
  // The internal transmitter sends the file byte for byte, with nothing added or left out.
  EXPECT_EQ(model.sink.bytes, fixtures::SyxFile(BankType::Patch));
  EXPECT_TRUE(test::ShowsPage1(t.sim.screen));
  // Here the pointer is still visible at the end, unlike after an external send, where the Hits
  // cases expect it hidden.
  EXPECT_TRUE(t.sim.input.PointerVisible());
}

// A transmitter that cannot start or fails is said so, so that a bank not sent never looks sent.
TEST(SendDialog, FailingExternalTransmitterIsReported) {
  // A negative result means the program could not be started; a positive one is the exit status
  // quoted in the message.
  for (int status : {-1, 1}) {
    SCOPED_TRACE(status);
    SendSim t;
    t.sim.launcher.result = status;
    t.sim.input.Press(20, 27);
    EXPECT_FALSE(t.Run());  // waiting for the key
    const std::string text = status < 0 ? "The external transmitter sxout cannot be started"
                                        : "The external transmitter failed (exit status 1)";
    // The text is searched for together with its frame, because its starting column depends on the
    // length of the message.
    EXPECT_NE(RowText(t.sim.screen, 16).find("│ " + text + " │"), std::string::npos) << test::TextDump(t.sim.screen);
    EXPECT_EQ(RowText(t.sim.screen, 20, 26, 51), "│ Hit a key to continue  │");
  }
}

TEST(SendDialog, OtherFormatsAreRefused) {
  SimApp sim;
  // This key answers the refusal, so the first run returns. The second run gets no input and stops
  // with the message on the screen, where its text and colours can be read.
  sim.input.Key('x');
  EXPECT_TRUE(sim.RunCommand([](App& app) {
    screens::SelectFormat(app, banks::ContainerFormat::SX);
    app.screen.SavePage();
    screens::SendBankFile(app);
  }));
  EXPECT_TRUE(test::ShowsPage1(sim.screen));

  SimApp shown;
  EXPECT_FALSE(shown.RunCommand([](App& app) {
    screens::SelectFormat(app, banks::ContainerFormat::BLK);
    screens::SendBankFile(app);
  }));
  EXPECT_EQ(RowText(shown.screen, 10, 17, 61), "│ You can't send  to selected file format  │█");
  EXPECT_EQ(RowColours(shown.screen, 10, 19, 19), "E3");
  EXPECT_EQ(RowText(shown.screen, 17, 26, 51), "│ Hit a key to continue  │");
  EXPECT_EQ(RowColours(shown.screen, 17, 28, 28), "17");
  EXPECT_TRUE(shown.launcher.calls.empty());
}

TEST(SendDialog, LeavingTheSelectorSendsNothing) {
  // SendSim is not used here because its constructor already queues the press that chooses the
  // file.
  SimApp sim(External());
  fixtures::WriteBytes(sim.Work("PATCH.SYX"), fixtures::SyxFile(BankType::Patch));
  // A right press leaves the selector even on the cell that holds the bank.
  sim.input.RightPress(10, 4);
  EXPECT_TRUE(sim.RunCommand([](App& app) { screens::SendBankFile(app); }));
  EXPECT_TRUE(sim.launcher.calls.empty());
  EXPECT_TRUE(test::ShowsPage1(sim.screen));
}

}  // namespace
}  // namespace bw
