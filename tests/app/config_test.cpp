// The configuration item grammar and the reading of the four files into AppConfig.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/config.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using app::ConfigError;
using app::ItemReader;

// Checks how separated items are read from configuration text and how four files of such items
// become one AppConfig. The ItemReader cases work on plain strings: each read consumes the next
// item, so the order of calls is the order of the values. The fixture cases write real files into
// a temporary directory that is made current, because the files are opened there by bare name, and
// then read them all in one call. A folder named user below it serves as the fallback.
TEST(ItemReader, TextItemsOnePerLineOrSeveralOnALine) {
  for (const char* text : {"10\r\n20\r\n1\r\n", "10,20,1\r\n", "  10 , 20,1", "\r\n\r\n10\r\n  20,1\r\n"}) {
    SCOPED_TRACE(text);
    ItemReader r(text, "midi.cfg");
    EXPECT_EQ(r.ReadText(), "10");
    EXPECT_EQ(r.ReadText(), "20");
    EXPECT_EQ(r.ReadText(), "1");
  }
}

TEST(ItemReader, QuotedTextKeepsCommasAndBlanks) {
  // The first comma and the blanks lie inside quotes and belong to the items; the comma between
  // the closing and opening quotes separates them, and so does the line end.
  ItemReader r("\"10,5\",\" a b \"\r\n\"x\"", "midi.cfg");
  EXPECT_EQ(r.ReadText(), "10,5");
  EXPECT_EQ(r.ReadText(), " a b ");
  EXPECT_EQ(r.ReadText(), "x");
}

TEST(ItemReader, EmptyItemBetweenCommas) {
  // Two commas in a row enclose an empty item, whereas blank lines are skipped without yielding
  // one.
  ItemReader r("a,,c", "midi.cfg");
  EXPECT_EQ(r.ReadText(), "a");
  EXPECT_EQ(r.ReadText(), "");
  EXPECT_EQ(r.ReadText(), "c");
}

TEST(ItemReader, IntegersEndAtBlankCommaOrLineEnd) {
  ItemReader r("816 817,1000\r\n-1\r\n", "sendex.cfg");
  EXPECT_EQ(r.ReadInteger(), 816);
  EXPECT_EQ(r.ReadInteger(), 817);
  EXPECT_EQ(r.ReadInteger(), 1000);
  EXPECT_EQ(r.ReadInteger(), -1);
}

TEST(ItemReader, SixteenBitRange) {
  EXPECT_EQ(ItemReader("32767").ReadInteger(), 32767);
  EXPECT_EQ(ItemReader("-32768").ReadInteger(), -32768);
  // One past the upper limit must throw rather than wrap to -32768. The next value has twenty
  // digits and exceeds even 64 bits, so overflow has to be noticed during the conversion itself.
  EXPECT_THROW(ItemReader("32768").ReadInteger(), ConfigError);
  EXPECT_THROW(ItemReader("-99999999999999999999").ReadInteger(), ConfigError);
}

TEST(ItemReader, RunningOutOfItemsNamesTheFile) {
  // The last line holds only blanks and counts as no item, so the third read has to throw.
  ItemReader r("816\r\n817\r\n  \r\n", "sendex.cfg");
  r.ReadInteger();
  r.ReadInteger();
  try {
    r.ReadInteger();
    FAIL() << "no error";
  } catch (const ConfigError& e) {
    EXPECT_EQ(e.fileName, "sendex.cfg");
    EXPECT_NE(std::string(e.what()).find("sendex.cfg"), std::string::npos);
  }
  EXPECT_THROW(ItemReader("", "config.cfg").ReadText(), ConfigError);
}

// Reads the four files from a fresh current directory.
class ReadConfiguration : public testing::Test {
 protected:
  // The old directory is saved before the change; the destructor body returns to it before dir_ is
  // destroyed.
  ReadConfiguration() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.Path()); }
  ~ReadConfiguration() override { std::filesystem::current_path(previous_); }
  void Write(const std::string& name, const std::string& text) { test::WriteFile(dir_ / name, text); }
  void WriteAll(const std::string& sendex, const std::string& intsend = "1\r\n") {
    Write("config.cfg", "/opt/banks\r\n");
    Write("midi.cfg", "10\r\n20\r\n1\r\n");
    Write("intsend.cfg", intsend);
    Write("sendex.cfg", sendex);
  }
  AppConfig Read() { return app::ReadConfiguration(files_, (dir_ / "user")); }

  test::TempDir dir_;
  platform::Files files_;
  std::filesystem::path previous_;
};

TEST_F(ReadConfiguration, SendDelayGivesTextAndTone) {
  struct Case {
    const char* value;
    const char* text;
    const char* tone;
  };
  // Anything but zero means on, negative values included; only zero gives an empty tone.
  for (const Case& c : {Case{"0", "Off", ""}, Case{"1", "On", "t150p8"}, Case{"5", "On", "t150p8"},
                        Case{"-1", "On", "t150p8"}}) {
    SCOPED_TRACE(c.value);
    WriteAll(std::string("816\r\n817\r\n1000\r\n") + c.value + "\r\n");
    AppConfig cfg = Read();
    EXPECT_EQ(cfg.sendDelayText, c.text);
    EXPECT_EQ(cfg.delayTone, c.tone);
  }
}

TEST_F(ReadConfiguration, TransmitterChoiceIsReadAsItStands) {
  // The value is kept as an integer, not reduced to a yes or no: 2 and -1 must come back
  // unchanged.
  for (int value : {1, 0, 2, -1}) {
    WriteAll("816,817,1000,1", std::to_string(value) + "\r\n");
    EXPECT_EQ(Read().useInternalTransmitter, value);
  }
}

TEST_F(ReadConfiguration, AllItemsInOrderAndExtraItemsIgnored) {
  // Only the first four items count; 99, the quoted text and the second line are left unread.
  WriteAll("-816 , 817,1024,0,99,\"more\"\r\nand a line\r\n");
  Write("midi.cfg", "\"10,5\",20,1,extra\r\n");
  AppConfig cfg = Read();
  EXPECT_EQ(cfg.defaultPath, "/opt/banks");
  EXPECT_EQ(cfg.sysexDelay, "10,5");
  EXPECT_EQ(cfg.kilobyteDelay, "20");
  EXPECT_EQ(cfg.midiPortNumber, "1");
  EXPECT_EQ(cfg.useInternalTransmitter, 1);
  EXPECT_EQ(cfg.dataPort, -816);
  EXPECT_EQ(cfg.commandPort, 817);
  EXPECT_EQ(cfg.blockSize, 1024);
  EXPECT_EQ(cfg.sendDelay, 0);
}

TEST_F(ReadConfiguration, MissingHereFallsBackToTheUserDirectory) {
  WriteAll("816,817,1000,1");
  // Only midi.cfg moves to the user directory, so the fallback is decided file by file.
  std::filesystem::remove(dir_ / "midi.cfg");
  std::filesystem::create_directories(dir_.Path() / "user");
  Write("user/midi.cfg", "7,8,9\r\n");
  AppConfig cfg = Read();
  EXPECT_EQ(cfg.sysexDelay, "7");
  EXPECT_EQ(cfg.midiPortNumber, "9");
}

TEST_F(ReadConfiguration, MissingEverywhereOrShortOrUnreadableNamesTheFile) {
  WriteAll("816,817,1000,1");
  std::filesystem::remove(dir_ / "intsend.cfg");
  try {
    Read();
    FAIL() << "no error";
  } catch (const ConfigError& e) {
    EXPECT_EQ(e.fileName, "intsend.cfg");
    EXPECT_NE(std::string(e.what()).find("intsend.cfg is missing"), std::string::npos) << e.what();
  }
  // This also writes intsend.cfg again, which leaves the absent fourth item as the sole cause of
  // the error.
  WriteAll("816,817,1000");
  EXPECT_THROW(Read(), ConfigError);
  WriteAll("816,817,1000,1");
  // The file exists but its opening fails, which must be reported differently from a missing file.
  files_.failHook = [](platform::Files::Op op, const std::string& path) {
    return op == platform::Files::Op::Open && path == "sendex.cfg";
  };
  try {
    Read();
    FAIL() << "no error";
  } catch (const ConfigError& e) {
    EXPECT_NE(std::string(e.what()).find("sendex.cfg cannot be read"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace bw
