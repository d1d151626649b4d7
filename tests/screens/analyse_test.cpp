// Analyse: the result screen of each format, recognised or not, and the reads that must fail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "support/bank_sim.h"
#include "screens/commands.h"
#include "screens/shell.h"
#include "banks/records.h"
#include "banks/references.h"
#include "banks/wsram.h"
#include "ui/draw.h"

namespace bw {
namespace {

using banks::BankType;
using banks::ContainerFormat;
using test::MainRow;
using test::RowColours;
using test::RowText;
using test::SimApp;

// This is 40 characters with its leading and trailing blanks, and the colour check on row 3 relies
// on that width: columns 10 to 49 are 40 cells of one colour.
const char* kSyxTitle = "             Analyse  : Cakewalk (.SYX) ";

// Runs Analyse on the first listed file and stops at the result screen's key wait.
void AnalyseFirstFile(SimApp& sim, ContainerFormat format) {
  // The picks go into the input before the command starts, because the command reads them as it
  // runs and nothing can be added while it does.
  test::ChooseFirstFile(sim);
  // RunCommand gives false when the input runs out while the command still waits, so the
  // expectation proves that Analyse reached a wait and left its screen up to be read. A command
  // that ended would give true, as the tests that queue a closing key expect.
  EXPECT_FALSE(sim.RunCommand([&](App& app) {
    screens::SelectFormat(app, format);
    screens::AnalyseCommand(app);
  }));
}

TEST(Analyse, SyxResultScreen) {
  SimApp sim;
  fixtures::DumpOptions o;
  // Channel 6 has to come back as "06" on row 9 and memory bank 3 as "CARD" on row 10. Neither is
  // a default of the fixture, whose plain dump shows "01" and "RAM 1" in the test of the broken
  // file.
  o.channel = 6;
  o.memoryBank = 3;
  test::Place(sim, "PATCHES.SYX", fixtures::SyxFile(BankType::Patch, o));
  test::SetDate(sim.Work("PATCHES.SYX"), 1996, 11, 7);
  AnalyseFirstFile(sim, ContainerFormat::SYX);
  const auto& s = sim.screen;
  EXPECT_EQ(RowText(s, 3), MainRow({{10, kSyxTitle}}));
  EXPECT_EQ(RowText(s, 4), MainRow());
  EXPECT_EQ(RowText(s, 5), MainRow({{10, "File name         : "}, {30, "PATCHES.SYX"}}));
  // The length starts in column 29, not 30: the number carries a leading blank, which lands on the
  // last blank of the 20-character label. The date on row 7 does the same, while plain texts such
  // as the name start in column 30.
  EXPECT_EQ(RowText(s, 6), MainRow({{10, "File length       : "}, {29, " 29828 bytes"}}));
  EXPECT_EQ(RowText(s, 7), MainRow({{10, "Date              : "}, {29, " 7 - 11 - 1996 "}}));
  EXPECT_EQ(RowText(s, 8), MainRow({{10, "Bank type         : "}, {30, "Korg Wavestation A/D - Patch Bank"}}));
  EXPECT_EQ(RowText(s, 9), MainRow({{10, "MIDI channel      : "}, {30, "06"}}));
  EXPECT_EQ(RowText(s, 10), MainRow({{10, "Memory bank       : "}, {30, "CARD"}}));
  // The rows between the last line and the key box must be bare main screen, so a line printed too
  // low fails here.
  for (int row = 11; row <= 16; ++row) EXPECT_EQ(RowText(s, row), MainRow()) << row;
  test::ExpectBox(s, "Hit a key to continue", 17, 26);
  EXPECT_EQ(RowColours(s, 3, 10, 49), test::Repeat("F1", 40));
  EXPECT_EQ(RowColours(s, 5, 10, 29), test::Repeat("F1", 20));
  EXPECT_EQ(RowColours(s, 5, 30, 40), test::Repeat("E1", 11));
  // Twelve cells from column 29, where the name above has eleven from column 30: the number's
  // leading blank is drawn in the value's colour, over the end of the label.
  EXPECT_EQ(RowColours(s, 6, 29, 40), test::Repeat("E1", 12));
  // The box has its corner at row 17, column 26. Its text is one row down and two columns in,
  // behind the border and a blank, which gives row 18 and columns 28 to 48 for 21 characters.
  EXPECT_EQ(RowColours(s, 18, 28, 48), test::Repeat("13", 21));
}

TEST(Analyse, SyxChannelAndMemoryBankTexts) {
  struct Case {
    uint8_t channelByte, bankByte;
    const char *channel, *bank;
  };
  // The upper half of the channel byte must be 3 and the lower half is the channel less one: 0x35
  // gives 5 + 1 = "06" and 0x3F gives 15 + 1 = "16", while 0x40 and 0x2F fail on the upper half.
  // The bank is judged apart from it, so 0x2F with bank 0 still shows "RAM 1".
  for (const Case& c : {Case{0x35, 3, "06", "CARD"}, Case{0x3F, 4, "16", "RAM 3"}, Case{0x40, 7, "N/A", "N/A"},
                        Case{0x2F, 0, "N/A", "RAM 1"}}) {
    SimApp sim;
    fixtures::Bytes bank = fixtures::SyxFile(BankType::Performance);
    // The two header bytes are patched in the finished file, because values such as 0x40 do not
    // stand for a channel that could be asked for by number.
    bank[2] = c.channelByte;
    bank[5] = c.bankByte;
    test::Place(sim, "PERFS.SYX", bank);
    AnalyseFirstFile(sim, ContainerFormat::SYX);
    EXPECT_EQ(RowText(sim.screen, 9), MainRow({{10, "MIDI channel      : "}, {30, c.channel}}));
    EXPECT_EQ(RowText(sim.screen, 10), MainRow({{10, "Memory bank       : "}, {30, c.bank}}));
  }
}

// Only the bank dumps carry a memory bank at offset 5; in the other kinds it is data.
TEST(Analyse, MemoryBankOnlyForKindsThatCarryOne) {
  struct Case {
    BankType type;
    const char* bank;
  };
  for (const Case& c : {Case{BankType::Patch, "RAM 2"}, Case{BankType::Performance, "RAM 2"},
                        Case{BankType::WaveSequence, "RAM 2"}, Case{BankType::Combined, "RAM 2"},
                        Case{BankType::Scales, "N/A"}, Case{BankType::GlobalData, "N/A"},
                        Case{BankType::PerformanceMap, "N/A"}, Case{BankType::MultimodeSetup, "N/A"}}) {
    SCOPED_TRACE(banks::LongName(c.type));
    SimApp sim;
    fixtures::DumpOptions o;
    o.memoryBank = 1;
    fixtures::Bytes bank = fixtures::SyxFile(c.type, o);
    bank[5] = 0;  // the data byte of the kinds without a bank reads like RAM 1
    // The texts are compared as std::string, since comparing two char pointers would compare
    // addresses. The kinds with a bank get their 1 back after the line above cleared it, so "RAM
    // 2" can only come from reading this byte.
    if (std::string(c.bank) != "N/A") bank[5] = 1;
    test::Place(sim, "BANK.SYX", bank);
    AnalyseFirstFile(sim, ContainerFormat::SYX);
    EXPECT_EQ(RowText(sim.screen, 10), MainRow({{10, "Memory bank       : "}, {30, c.bank}}));
  }
}

// The single dumps the Library extracts are kinds of their own, with their memory bank.
TEST(Analyse, SingleDumpsAreKindsWithTheirMemoryBank) {
  struct Case {
    banks::SoundKind kind;
    size_t record;
    const char* type;
  };
  for (const Case& c : {Case{banks::SoundKind::Patch, banks::kPatchRecordLength, "Korg Wavestation A/D - Single Patch"},
                        Case{banks::SoundKind::Performance, banks::kPerformanceRecordLength,
                             "Korg Wavestation A/D - Single Performance"}}) {
    SCOPED_TRACE(c.type);
    SimApp sim;
    // The arguments 3 and kCard are what the screen has to give back as "03" and "CARD". The
    // record itself is zeros, so the type line cannot depend on a sound's contents.
    test::Place(sim, "ONE.SYX", banks::BuildSingle(c.kind, fixtures::Bytes(c.record, 0), 3, banks::kCard, 7));
    AnalyseFirstFile(sim, ContainerFormat::SYX);
    EXPECT_EQ(RowText(sim.screen, 8), MainRow({{10, "Bank type         : "}, {30, c.type}}));
    EXPECT_EQ(RowText(sim.screen, 9), MainRow({{10, "MIDI channel      : "}, {30, "03"}}));
    EXPECT_EQ(RowText(sim.screen, 10), MainRow({{10, "Memory bank       : "}, {30, "CARD"}}));
  }
}

TEST(Analyse, UnrecognisedSyxStillShowsEveryLine) {
  SimApp sim;
  fixtures::Bytes bytes = fixtures::SyxFile(BankType::Patch);
  // One byte off the end is enough to lose the bank type: 29828 becomes 29827. The header at the
  // front is untouched, so the channel and memory bank lines still have their bytes to read and
  // must show them, not "N/A".
  bytes.pop_back();
  test::Place(sim, "BROKEN.SYX", bytes);
  test::SetDate(sim.Work("BROKEN.SYX"), 2005, 1, 3);
  AnalyseFirstFile(sim, ContainerFormat::SYX);
  const auto& s = sim.screen;
  EXPECT_EQ(RowText(s, 6), MainRow({{10, "File length       : "}, {29, " 29827 bytes"}}));
  EXPECT_EQ(RowText(s, 7), MainRow({{10, "Date              : "}, {29, " 3 - 1 - 2005 "}}));
  EXPECT_EQ(RowText(s, 8), MainRow({{10, "Bank type         : "}, {30, "Not recognizabled"}}));
  EXPECT_EQ(RowText(s, 9), MainRow({{10, "MIDI channel      : "}, {30, "01"}}));
  EXPECT_EQ(RowText(s, 10), MainRow({{10, "Memory bank       : "}, {30, "RAM 1"}}));
}

TEST(Analyse, CombinedShowsTheHeaderOfItsFirstBank) {
  SimApp sim;
  fixtures::DumpOptions o;
  // The order in the file is sequences, patches, performances, yet the type line expected below
  // reads "Seq + Prf + Ptc": the text names the kind and does not follow the order of the parts.
  o.combinedOrder = {BankType::WaveSequence, BankType::Patch, BankType::Performance};
  o.channel = 12;
  o.memoryBank = 2;
  test::Place(sim, "COMBINED.SYX", fixtures::SyxFile(BankType::Combined, o));
  AnalyseFirstFile(sim, ContainerFormat::SYX);
  EXPECT_EQ(RowText(sim.screen, 8, 30, 72), "Korg Wavestation A/D - Seq + Prf + Ptc Bank");
  EXPECT_EQ(RowText(sim.screen, 9, 30, 31), "12");
  // Four cells are read for a three-letter text, so the blank proves that nothing longer, such as
  // "ROM 1", stands there.
  EXPECT_EQ(RowText(sim.screen, 10, 30, 33), "ROM ");
}

TEST(Analyse, SxResultScreenHasNoChannelLines) {
  // The second pair is a valid SYX dump stored under an .SX name. It must not be recognised, which
  // shows that Analyse judges the file by the chosen format and does not fall back to another one.
  for (auto [bytes, type] : {std::pair{fixtures::SxFile(BankType::MultimodeSetup), "Korg Wavestation A/D - Multimode Setup Bank"},
                             std::pair{fixtures::SyxFile(BankType::MultimodeSetup), "Not recognizabled"}}) {
    SimApp sim;
    test::Place(sim, "MULTISET.SX", bytes);
    test::SetDate(sim.Work("MULTISET.SX"), 1998, 7, 21);
    AnalyseFirstFile(sim, ContainerFormat::SX);
    const auto& s = sim.screen;
    EXPECT_EQ(RowText(s, 3), MainRow({{10, "            Analyse  : Master Tracks (.SX) "}}));
    EXPECT_EQ(RowText(s, 5), MainRow({{10, "File name         : "}, {30, "MULTISET.SX"}}));
    // NumberText brings a blank on both sides of the number, which is why "bytes" follows without
    // one and the text starts in column 29. The length is computed because the two files need not
    // be equally long.
    EXPECT_EQ(RowText(s, 6), MainRow({{10, "File length       : "}, {29, ui::NumberText(static_cast<long long>(bytes.size())) + "bytes"}}));
    EXPECT_EQ(RowText(s, 7), MainRow({{10, "Date              : "}, {29, " 21 - 7 - 1998 "}}));
    EXPECT_EQ(RowText(s, 8), MainRow({{10, "Bank type         : "}, {30, type}}));
    // SX shows neither channel nor memory bank, so both rows must be bare main screen, without
    // even a label.
    EXPECT_EQ(RowText(s, 9), MainRow());
    EXPECT_EQ(RowText(s, 10), MainRow());
  }
}

// A software RAM file: its kind by length, then its counts, or what is wrong with it.
TEST(Analyse, SoftwareRamResultScreenShowsCountsOrTheFault) {
  fixtures::Bytes looped = fixtures::WsramFile();
  // One changed byte makes the chain of wave sequence 1 lead back into itself. The length stays
  // the same, so the file is still recognised as a RAM bank and only the check of its contents can
  // report the damage.
  looped[banks::kWsramAreasOffset + 16 * 2 + 1] = 1;
  struct Case {
    fixtures::Bytes bytes;
    const char *type, *row9, *row10;
  };
  // The fault text is cut to the room on the row: 49 characters from column 30 end in column 78,
  // inside the right border, so "slot" loses its last letter or more. In the last case null means
  // that the row must stay empty, label included.
  const Case cases[] = {
      {fixtures::WsramFile(), "Korg Wavestation software - RAM Bank", "50 performances, 35 patches, 32 wave sequences",
       "7 with steps, 28 steps"},
      {looped, "Korg Wavestation software - RAM Bank", "Damaged file", "wave sequence 1: its chain comes back to step slo"},
      {fixtures::Bytes(65512, 0), "Not recognizabled", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // The last case has no row 9 text, and a null pointer cannot serve as the trace message, so it
    // gets a name of its own.
    SCOPED_TRACE(c.row9 ? c.row9 : "short");
    SimApp sim;
    test::Place(sim, "SOFT.WSRAM", c.bytes);
    test::SetDate(sim.Work("SOFT.WSRAM"), 2021, 3, 4);
    AnalyseFirstFile(sim, ContainerFormat::WSRAM);
    const auto& s = sim.screen;
    EXPECT_EQ(RowText(s, 3), MainRow({{10, "         Analyse  : Software RAM (.WSRAM) "}}));
    EXPECT_EQ(RowText(s, 5), MainRow({{10, "File name         : "}, {30, "SOFT.WSRAM"}}));
    EXPECT_EQ(RowText(s, 7), MainRow({{10, "Date              : "}, {29, " 4 - 3 - 2021 "}}));
    EXPECT_EQ(RowText(s, 8), MainRow({{10, "Bank type         : "}, {30, c.type}}));
    EXPECT_EQ(RowText(s, 9), c.row9 ? MainRow({{10, "Contents          : "}, {30, c.row9}}) : MainRow());
    EXPECT_EQ(RowText(s, 10), c.row10 ? MainRow({{10, "Wave sequences    : "}, {30, c.row10}}) : MainRow());
  }
}

TEST(Analyse, BlkResultScreenShowsNameAndNotesAndNoDate) {
  SimApp sim;
  fixtures::BlkOptions blk;
  // The name and the notes stand in fields of 13 and 16 characters. "FACTORY ONE" has 11 and is
  // expected with two blanks behind it, and "FROM THE CARD" has 13 and is expected with three.
  blk.bankName = "FACTORY ONE";
  blk.bankNotes = "FROM THE CARD";
  fixtures::Bytes bytes = fixtures::BlkFile(BankType::GlobalData, {}, blk);
  test::Place(sim, "GLOBAL.BLK", bytes);
  AnalyseFirstFile(sim, ContainerFormat::BLK);
  const auto& s = sim.screen;
  EXPECT_EQ(RowText(s, 3), MainRow({{10, "       Analyse  : MRB 500 Bulk Librarian (.BLK) "}}));
  EXPECT_EQ(RowText(s, 5), MainRow({{10, "File name      : "}, {30, "GLOBAL.BLK"}}));
  EXPECT_EQ(RowText(s, 6), MainRow({{10, "File length    : "}, {29, " 512 bytes"}}));
  EXPECT_EQ(RowText(s, 7), MainRow({{10, "Bank name      : "}, {30, "FACTORY ONE  "}}));
  EXPECT_EQ(RowText(s, 8), MainRow({{10, "Bank notes     : "}, {30, "FROM THE CARD   "}}));
  EXPECT_EQ(RowText(s, 9), MainRow({{10, "Bank type      : "}, {30, "Korg Wavestation A/D - Global Data Bank"}}));
  EXPECT_EQ(RowText(s, 10), MainRow());
  // The labels here are 17 characters, columns 10 to 26, shorter than the 20 of the other formats,
  // while the values keep their columns. That leaves columns 27 to 29 undrawn on this row, in the
  // main screen's own colour.
  EXPECT_EQ(RowColours(s, 5, 27, 29), "71" "71" "71");  // the main screen between label and value
}

TEST(Analyse, BlkWithLeadingBlanksAndACommaShiftsAndCuts) {
  SimApp sim;
  fixtures::Bytes bytes = fixtures::BlkFile(BankType::Scales);
  // The two blanks are skipped, the "W" is passed over as the character before the name, and the
  // comma ends the reading. That leaves "MY NAME", and the notes stay empty although "NOTES"
  // follows the comma.
  const std::string header = "  WMY NAME, NOTES";
  std::copy(header.begin(), header.end(), bytes.begin());
  test::Place(sim, "SCALES.BLK", bytes);
  AnalyseFirstFile(sim, ContainerFormat::BLK);
  EXPECT_EQ(RowText(sim.screen, 7), MainRow({{10, "Bank name      : "}, {30, "MY NAME"}}));
  EXPECT_EQ(RowText(sim.screen, 8), MainRow({{10, "Bank notes     : "}}));
  EXPECT_EQ(RowText(sim.screen, 9, 30, 63), "Korg Wavestation A/D - Scales Bank");
}

// The field is read within the 256-byte header: behind blanks there, not past it.
TEST(Analyse, BlkFieldIsReadWithinTheHeader) {
  // With 200 blanks the field starts inside the header: X at offset 200, the 13-character name
  // from 201, the notes from 214 to 222, still below 256. With 204800 blanks the header is blank
  // throughout, and both lines must be empty without an error.
  for (const size_t blanks : {size_t{200}, size_t{200 * 1024}}) {
    SCOPED_TRACE(blanks);
    SimApp sim;
    fixtures::Bytes bytes(blanks + 1000, ' ');
    const std::string field = "XFAR NAME     FAR NOTES";
    std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(blanks));
    test::Place(sim, "FAR.BLK", bytes);
    AnalyseFirstFile(sim, ContainerFormat::BLK);
    EXPECT_EQ(RowText(sim.screen, 7), MainRow({{10, "Bank name      : "}, {30, blanks < 256 ? "FAR NAME" : ""}}));
    EXPECT_EQ(RowText(sim.screen, 8), MainRow({{10, "Bank notes     : "}, {30, blanks < 256 ? "FAR NOTES" : ""}}));
  }
}

TEST(Analyse, XorByNameWithRealLengthAndDate) {
  struct Case {
    const char* name;
    size_t length;
    const char* type;
  };
  // The type comes from the extension alone, in either case of letters: an empty .WPT and a
  // 12-byte .WSB are recognised, while 300 bytes do not help .WPM. The length line must still give
  // the file's real size, zero included.
  for (const Case& c : {Case{"BANK.WPT", 0, "Korg Wavestation - Patch Bank"}, Case{"bank.Wm1", 5522, "Korg Wavestation - Multimode Setup Bank"},
                        Case{"BANK.WPM", 300, "Not recognizabled"}, Case{"ALL.WSB", 12, "Korg Wavestation - All Bank"}}) {
    SimApp sim;
    test::Place(sim, c.name, fixtures::Bytes(c.length, 0x11));
    test::SetDate(sim.Work(c.name), 2024, 2, 29);
    AnalyseFirstFile(sim, ContainerFormat::XOR);
    const auto& s = sim.screen;
    EXPECT_EQ(RowText(s, 3), MainRow({{10, "       Analyse  : X-oR Sound Creation Station (.W?\?) "}}));
    EXPECT_EQ(RowText(s, 5), MainRow({{10, "File name         : "}, {30, c.name}}));
    EXPECT_EQ(RowText(s, 6), MainRow({{10, "File length       : "}, {29, ui::NumberText(static_cast<long long>(c.length)) + "bytes"}}));
    EXPECT_EQ(RowText(s, 7), MainRow({{10, "Date              : "}, {29, " 29 - 2 - 2024 "}}));
    EXPECT_EQ(RowText(s, 8), MainRow({{10, "Bank type         : "}, {30, c.type}}));
  }
}

TEST(Analyse, LongAndForeignNamesShowAsTheSelectorShowsThem) {
  SimApp sim;
  test::Place(sim, "Ünïcode-long-name.syx", fixtures::SyxFile(BankType::Scales));
  AnalyseFirstFile(sim, ContainerFormat::SYX);
  // The name is cut after 12 characters, and the thirteenth cell checks that nothing follows. The
  // count is in characters, not bytes: "Ü" and "ï" take two bytes each in UTF-8 but one cell on
  // the screen.
  EXPECT_EQ(RowText(sim.screen, 5, 30, 42), "Ünïcode-long ");
  EXPECT_EQ(RowText(sim.screen, 8, 30, 63), "Korg Wavestation A/D - Scales Bank");
}

// As root every file opens for writing, except a program that is running: a copy of sleep,
// run under a bank's name, stands for a file that only opens read-only.
TEST(Analyse, FileThatCannotBeOpenedForWritingStillShowsItsRealDate) {
  SimApp sim;
  const std::string path = sim.Work("RO.SYX");
  std::filesystem::copy_file("/bin/sleep", path);
  test::SetDate(path, 1999, 12, 31);
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("30"), nullptr};
  // This must be an ASSERT: going on after a failed spawn would leave pid at 0, and kill with pid
  // 0 signals the test's whole process group.
  ASSERT_EQ(::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
  // The destructor ends the child on whichever way the test is left, the skip included, and waits
  // for it so that no zombie remains. It is declared after sim, so it runs first and the program
  // is gone before sim is destroyed.
  struct Reap {
    pid_t pid;
    ~Reap() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reap{pid};
  bool busy = false;
  // The file is tried until the kernel refuses to open it for writing: at most 200 tries with 10
  // ms between them, about two seconds. An error other than ETXTBSY ends the loop at once, since
  // waiting would not change it.
  for (int i = 0; i < 200 && !busy; ++i) {
    int fd = ::open(path.c_str(), O_RDWR);
    if (fd >= 0) {
      ::close(fd);
      ::usleep(10000);
    } else {
      busy = errno == ETXTBSY;
      if (!busy) break;
    }
  }
  if (!busy) GTEST_SKIP() << "this kernel lets a running program be opened for writing";
  AnalyseFirstFile(sim, ContainerFormat::SYX);
  // Only the date is checked. The file is a program, not a bank, so the other lines have nothing
  // to say about this case.
  EXPECT_EQ(RowText(sim.screen, 7, 29, 44), " 31 - 12 - 1999 ");
}

TEST(Analyse, KeyAfterTheResultRestoresTheMainScreen) {
  SimApp sim;
  test::Place(sim, "PATCHES.SYX", fixtures::SyxFile(BankType::Patch));
  test::ChooseFirstFile(sim);
  // The extra key answers the wait at the result, so the command runs to its end and RunCommand
  // gives true, unlike in AnalyseFirstFile.
  sim.input.Key('x');
  EXPECT_TRUE(sim.RunCommand([](App& app) { screens::AnalyseCommand(app); }));
  EXPECT_TRUE(test::ShowsSavedPage(sim.screen));
}

TEST(Analyse, CancelInTheSelectorShowsNothing) {
  SimApp sim;
  test::Place(sim, "PATCHES.SYX", fixtures::SyxFile(BankType::Patch));
  // The right button leaves the selector before a file is chosen. The command must then return by
  // itself, without a result and without a key wait, or RunCommand would give false.
  sim.input.RightPress(10, 4);
  EXPECT_TRUE(sim.RunCommand([](App& app) { screens::AnalyseCommand(app); }));
  EXPECT_EQ(RowText(sim.screen, 3), MainRow());
  EXPECT_EQ(RowText(sim.screen, 10), MainRow());
}

TEST(Analyse, ShortSyxAndEmptyBlkAreUnexpectedErrors) {
  {
    SimApp sim;
    // These are offsets 0 to 4, so the file ends just before the memory bank byte at offset 5, and
    // reading the header fails. One byte more or less decides between an error and a screen with
    // "Not recognizabled".
    test::Place(sim, "TINY.SYX", {0xF0, 0x42, 0x30, 0x28, 0x4C});
    test::ChooseFirstFile(sim);
    EXPECT_THROW(sim.RunCommand([](App& app) { screens::AnalyseCommand(app); }), std::system_error);
  }
  // Neither file has a character other than a blank, so the search for the start of the field runs
  // into the end of the file. This differs from the long blank file above, where a full header of
  // blanks gives empty lines.
  for (const fixtures::Bytes& bytes : {fixtures::Bytes{}, fixtures::Bytes(40, ' ')}) {
    SimApp sim;
    test::Place(sim, "EMPTY.BLK", bytes);
    test::ChooseFirstFile(sim);
    EXPECT_THROW(sim.RunCommand([](App& app) {
      screens::SelectFormat(app, ContainerFormat::BLK);
      screens::AnalyseCommand(app);
    }), std::system_error);
  }
}

}  // namespace
}  // namespace bw
