// Convert: byte-exact outputs of every kind and direction, refusals, and failures that leave no trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "support/bank_sim.h"
#include "support/screen_expect.h"
#include "screens/commands.h"
#include "banks/conversion.h"
#include "banks/references.h"
#include "banks/wsram.h"
#include "screens/paged_lines.h"
#include "screens/shell.h"

namespace bw {
namespace {

using banks::BankType;
using banks::ContainerFormat;
using fixtures::Bytes;
using test::RowColours;
using test::RowText;
using test::SimApp;
namespace keys = platform::keys;

// These six kinds convert between the containers one to one. Scales banks are absent because they
// are refused, and combined banks because they convert to and from software RAM files; both have
// tests of their own below.
const BankType kConverted[] = {BankType::Patch,      BankType::Performance, BankType::WaveSequence,
                               BankType::PerformanceMap, BankType::GlobalData,  BankType::MultimodeSetup};

// Converts the only file of the work directory, typing the output name (none: the source is
// refused before it is asked) and, with replace, choosing OK when asked to replace an existing
// output; true when the command returned.
bool Convert(SimApp& sim, ContainerFormat format, std::optional<std::string_view> typed, bool pressFinalKey = true,
             bool replace = false) {
  // All input is queued before the command starts, so the order here must match the order of the
  // questions: the file, the name, the replace question and the closing key. A key queued for a
  // question that is not asked would be taken by the next screen.
  test::ChooseFirstFile(sim);
  // An empty string differs from no name at all: it still sends Enter at the name prompt, whereas
  // nullopt sends nothing.
  if (typed) sim.input.Line(*typed);
  // OK is not the button Enter would take at once, so the left arrow has to come first.
  if (replace) sim.input.Extended(keys::kLeft).Key(keys::kEnter);
  if (pressFinalKey) sim.input.Key(' ');
  return sim.RunCommand([&](App& app) {
    // The format must be selected before the conversion starts, since it decides how the source is
    // read.
    screens::SelectFormat(app, format);
    screens::ConvertBankFile(app);
  });
}

Bytes Template(BankType type) {
  Bytes t = fixtures::ReadBytes(std::string(BANKWRIGHT_SOURCE_DIR "/data/") + std::string(banks::SxTemplateName(type)));
  // Only the first 618 bytes of a template go in front of the dump in an SX file, so the rest is
  // cut off here.
  t.resize(618);
  return t;
}

TEST(Convert, EveryKindInEveryDirectionByteForByte) {
  struct Direction {
    ContainerFormat from;
    const char* sourceName;
    const char* outputName;
  };
  // SX and BLK sources become SYX, and a SYX source becomes SX. With the six kinds this makes 18
  // conversions, run one by one in a new SimApp.
  for (const Direction& d : {Direction{ContainerFormat::SX, "BANK.SX", "OUT.syx"},
                             Direction{ContainerFormat::SYX, "BANK.SYX", "OUT.sx"},
                             Direction{ContainerFormat::BLK, "BANK.BLK", "OUT.syx"}}) {
    for (BankType type : kConverted) {
      SCOPED_TRACE(testing::Message() << d.sourceName << " kind " << static_cast<int>(type));
      SimApp sim;
      test::CopyTemplates(sim);
      fixtures::DumpOptions o;
      // The seed differs from kind to kind, so the contents differ too. The same options build
      // both the source and the expected output, which keeps the two comparable.
      o.seed = 7 + static_cast<uint32_t>(type);
      test::Place(sim, d.sourceName, fixtures::BankFile(d.from, type, o));
      ASSERT_TRUE(Convert(sim, d.from, "OUT"));
      // The expected bytes are built by the fixtures and not by the conversion under test. A SYX
      // file is the bare dump; for SX output the template header is put before it.
      Bytes expected = fixtures::SyxFile(type, o);
      if (d.from == ContainerFormat::SYX) {
        Bytes header = Template(type);
        expected.insert(expected.begin(), header.begin(), header.end());
      }
      Bytes got = fixtures::ReadBytes(sim.Work(d.outputName));
      // Compared separately from the contents so that a wrong length is reported as such.
      // BankLength is asked for the output's container, not the source's.
      EXPECT_EQ(got.size(), *banks::BankLength(type, d.from == ContainerFormat::SYX ? ContainerFormat::SX : ContainerFormat::SYX));
      EXPECT_EQ(got, expected);
      // The exact listing also shows that no temporary file stays behind in the work folder.
      EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{d.sourceName, d.outputName}));
      EXPECT_TRUE(test::ShowsSavedPage(sim.screen));
    }
  }
}

TEST(Convert, BlkSeparatorIsNotCopied) {
  SimApp sim;
  fixtures::BlkOptions blk;
  // A separator with a value of its own makes it plain in the output if that byte was copied
  // along.
  blk.separator = 0x5A;
  Bytes source = fixtures::BlkFile(BankType::PerformanceMap, {}, blk);
  test::Place(sim, "MAP.BLK", source);
  ASSERT_TRUE(Convert(sim, ContainerFormat::BLK, "MAP"));
  // The dump starts after 256 bytes and is split by the separator: 521 bytes from 256 to 776, the
  // separator at 777, then 521 more from 778 to 1298. The expected output is the two halves
  // joined, 1042 bytes.
  Bytes expected(source.begin() + 256, source.begin() + 777);
  expected.insert(expected.end(), source.begin() + 778, source.begin() + 1299);
  // Confirms that the fixture puts the separator at the very byte the expected output leaves out;
  // without this the test could pass for the wrong reason.
  EXPECT_EQ(source[777], 0x5A);
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("MAP.syx")), expected);
}

TEST(Convert, DoneScreenAndATypedNameEndingWithTheExtensionKeepsItAlone) {
  SimApp sim;
  test::Place(sim, "PATCHES.SX", fixtures::SxFile(BankType::Patch));
  // The closing key is held back, so the run stops on the done screen and its cells can be read.
  // The extension is recognised in capitals, and the name does not become "A.SYX.syx".
  EXPECT_FALSE(Convert(sim, ContainerFormat::SX, "A.SYX", false));
  const auto& s = sim.screen;
  EXPECT_EQ(RowText(s, 3, 5, 70), "     Conversion  :  [ Master Tracks (.SX) ] to [ Cakewalk (.SYX) ]");
  EXPECT_EQ(RowText(s, 4, 26, 47), "File type : Patch Bank");
  EXPECT_EQ(RowText(s, 5, 24, 60), "  Generated file: A.SYX              ");
  // The 35 cells from column 26 are 31 in E1 and 4 in 71. The coloured part is the 21 characters
  // of "Generated file: A.SYX" and the 10 blanks after them.
  EXPECT_EQ(RowColours(s, 5, 26, 60), test::Repeat("E1", 31) + test::Repeat("71", 4));
  EXPECT_EQ(RowColours(s, 4, 26, 26), "71");
  test::ExpectBox(s, "Done !                ", 11, 27);
  test::ExpectBox(s, "Hit a key to continue", 19, 26);
  EXPECT_EQ(s.BellCount(), 1);
  EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{"A.SYX", "PATCHES.SX"}));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("A.SYX")).size(), 29828u);
}

TEST(Convert, OutputNamePromptEchoesTheTypedName) {
  SimApp sim;
  test::Place(sim, "PATCHES.SX", fixtures::SxFile(BankType::Patch));
  test::ChooseFirstFile(sim);
  // The name is typed without Enter, so the run stops inside the prompt and no output exists yet.
  sim.input.Type("A.SYX");
  EXPECT_FALSE(sim.RunCommand([](App& app) {
    screens::SelectFormat(app, ContainerFormat::SX);
    screens::ConvertBankFile(app);
  }));
  const auto& s = sim.screen;
  EXPECT_EQ(RowText(s, 5, 25, 52), "Select file to convert      ");
  EXPECT_EQ(RowText(s, 14, 5, 74), "│ Insert file name to generate          : A.SYX                     │█");
  EXPECT_EQ(RowText(s, 16, 6, 74), test::Repeat("█", 69));
  // The five cells from column 47 are those of the typed name, which is drawn in a colour of its
  // own.
  EXPECT_EQ(RowColours(s, 14, 47, 51), test::Repeat("E1", 5));
  EXPECT_EQ(RowText(s, 10, 4, 15), "PATCHES.SX__");
  EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{"PATCHES.SX"}));
}

TEST(Convert, TheTypedNameStaysInsideItsBox) {
  SimApp sim;
  test::Place(sim, "P.SX", fixtures::SxFile(BankType::Patch));
  test::ChooseFirstFile(sim);
  // Forty characters against the 25 that fit between the colon and the border.
  sim.input.Type(std::string(40, 'N'));
  EXPECT_FALSE(sim.RunCommand([](App& app) {
    screens::SelectFormat(app, ContainerFormat::SX);
    screens::ConvertBankFile(app);
  }));
  // Columns 45 to 74 are 30 cells: the colon and a blank, 25 characters of the name, then a blank,
  // the border and the shadow. An overlong name would show up as a broken frame.
  EXPECT_EQ(RowText(sim.screen, 14, 45, 74), ": " + std::string(25, 'N') + " │█");
}

TEST(Convert, TypedCodePageCharactersMakeAUtf8Name) {
  SimApp sim;
  test::Place(sim, "G.SYX", fixtures::SyxFile(BankType::GlobalData));
  test::CopyTemplates(sim);
  // The byte 0x81 is ü in code page 437. The file on disk must carry the UTF-8 form, so the name
  // is converted and not passed on byte for byte.
  ASSERT_TRUE(Convert(sim, ContainerFormat::SYX, "Gr\x81n"));
  // The size of 740 is the 618-byte template header and a dump of 122 bytes.
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("Grün.sx")).size(), 740u);
}

TEST(Convert, RefusedSourcesCreateNothingAndKeepAnExistingTarget) {
  struct Case {
    ContainerFormat format;
    const char* name;
    Bytes bytes;
    const char* target;
  };
  Bytes odd = fixtures::SyxFile(BankType::Patch);
  // One byte too many turns a good patch bank into a file that is not recognised, so a file's
  // length has to match exactly.
  odd.push_back(0);
  const Case cases[] = {
      {ContainerFormat::SYX, "SCALES.SYX", fixtures::SyxFile(BankType::Scales), "OUT.sx"},
      {ContainerFormat::SX, "SCALES.SX", fixtures::SxFile(BankType::Scales), "OUT.syx"},
      {ContainerFormat::BLK, "SCALES.BLK", fixtures::BlkFile(BankType::Scales), "OUT.syx"},
      {ContainerFormat::SYX, "ODD.SYX", odd, "OUT.sx"},
      {ContainerFormat::BLK, "SHORT.BLK", Bytes(30084, 1), "OUT.syx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second pass puts a file where the output would go, to show that a refusal leaves it
    // alone.
    for (bool existing : {false, true}) {
      SimApp sim;
      test::CopyTemplates(sim);
      test::Place(sim, c.name, c.bytes);
      if (existing) test::WriteFile(sim.Work(c.target), "what the user had");
      // Refused as soon as the file is chosen: no name is asked for.
      EXPECT_FALSE(Convert(sim, c.format, std::nullopt, false));
      test::ExpectBox(sim.screen, "Not recognizabled file!", 11, 27);
      test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);
      std::vector<std::string> names{c.name};
      if (existing) names.push_back(c.target);
      // The expected names must be in the listing's order, and the target can sort before the
      // source: OUT.sx comes before SCALES.SYX but after ODD.SYX.
      std::sort(names.begin(), names.end());
      EXPECT_EQ(test::Listing(sim.Work()), names);
      if (existing) {
        EXPECT_EQ(test::ReadFileText(sim.Work(c.target)), "what the user had");
      }
    }
  }
}

TEST(Convert, MissingTemplateFailsAndLeavesNoPartialOutput) {
  SimApp sim;
  test::CopyTemplates(sim);
  // The templates are read from the home folder, and this is the one a multimode setup needs for
  // its SX header.
  std::filesystem::remove(sim.Home("MMS.C"));
  test::Place(sim, "MULTI.SYX", fixtures::SyxFile(BankType::MultimodeSetup));
  test::WriteFile(sim.Work("OUT.sx"), "older bank");
  // The user has already agreed to replace OUT.sx when the failure comes, yet the old file must
  // survive. The error leaves the command as an exception instead of being shown in a box.
  EXPECT_THROW(Convert(sim, ContainerFormat::SYX, "OUT", true, true), std::system_error);
  EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{"MULTI.SYX", "OUT.sx"}));
  EXPECT_EQ(test::ReadFileText(sim.Work("OUT.sx")), "older bank");
}

TEST(Convert, ShortTemplateFails) {
  SimApp sim;
  test::CopyTemplates(sim);
  // One byte short of the 618 that the header needs. A template cut short is an error like a
  // missing one, and is not padded out.
  test::WriteFile(sim.Home("PTC.C"), std::string(617, 'x'));
  test::Place(sim, "P.SYX", fixtures::SyxFile(BankType::Patch));
  EXPECT_THROW(Convert(sim, ContainerFormat::SYX, "OUT"), std::system_error);
  EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{"P.SYX"}));
}

TEST(Convert, FailureWhileCopyingLeavesNoPartialOutput) {
  using Op = platform::Files::Op;
  // The three cases fail while writing the output, while moving it into place and while reading
  // the source. In all three the older bank has to remain whole.
  for (auto [op, path] : {std::pair{Op::Write, "OUT.syx"}, std::pair{Op::Rename, "OUT.syx"},
                          std::pair{Op::Read, "PATCHES.SX"}}) {
    SCOPED_TRACE(path);
    SimApp sim;
    test::Place(sim, "PATCHES.SX", fixtures::SxFile(BankType::Patch));
    test::WriteFile(sim.Work("OUT.syx"), "older bank");
    // The hook makes the matching operation fail. It compares the name as the program passes it,
    // relative to the work folder, and holds its own copy of the string.
    sim.files.failHook = [op = op, path = std::string(path)](Op o, const std::string& p) {
      return o == op && p == path;
    };
    EXPECT_THROW(Convert(sim, ContainerFormat::SX, "OUT", true, true), std::system_error);
    EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{"OUT.syx", "PATCHES.SX"}));
    EXPECT_EQ(test::ReadFileText(sim.Work("OUT.syx")), "older bank");
  }
}

// An output name that leads to the source (a link, or a hard link) is refused with nothing
// written, and asked again; a link to another file is followed and that file replaced once OK
// is chosen, the link kept.
TEST(Convert, AnOutputThatIsTheSourceIsRefusedAndOtherLinksAreFollowed) {
  namespace fs = std::filesystem;
  for (bool hard : {false, true}) {
    SimApp sim;
    const Bytes source = fixtures::SxFile(BankType::Patch);
    test::Place(sim, "PATCHES.SX", source);
    if (hard) {
      fs::create_hard_link(sim.Work("PATCHES.SX"), sim.Work("OUT.syx"));
    } else {
      // The link's target is relative and so is resolved from the folder that holds the link, the
      // work folder.
      fs::create_symlink("PATCHES.SX", sim.Work("OUT.syx"));
    }
    test::ChooseFirstFile(sim);
    // The blank dismisses the refusal, and ESC leaves the name prompt that comes back. No answer
    // to a replace question is queued, because the refusal comes before one would be asked.
    sim.input.Line("OUT").Key(' ').Key(platform::keys::kEsc);
    EXPECT_TRUE(sim.RunCommand([](App& app) {
      screens::SelectFormat(app, ContainerFormat::SX);
      screens::ConvertBankFile(app);
    }));
    EXPECT_TRUE(test::ShowsSavedPage(sim.screen));
    // Writing through either kind of link would have changed the source itself, so its bytes are
    // compared as well as the listing.
    EXPECT_EQ(fixtures::ReadBytes(sim.Work("PATCHES.SX")), source);
    EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{"OUT.syx", "PATCHES.SX"}));
  }
  SimApp sim;
  test::Place(sim, "PATCHES.SX", fixtures::SxFile(BankType::Patch));
  fs::create_directory(sim.Work("keep"));
  test::WriteFile(sim.Work("keep/real.bin"), "old");
  // The real file is in a subfolder, so following the link means writing outside the folder in
  // which the name was typed.
  fs::create_symlink("keep/real.bin", sim.Work("OUT.syx"));
  EXPECT_FALSE(Convert(sim, ContainerFormat::SX, "OUT", false, true));
  EXPECT_TRUE(fs::is_symlink(sim.Work("OUT.syx")));
  EXPECT_EQ(fixtures::ReadBytes(sim.Work("keep/real.bin")), fixtures::SyxFile(BankType::Patch));
  // The listing of the link's target folder shows that no temporary file was left there either.
  EXPECT_EQ(test::Listing(sim.Work("keep")), (std::vector<std::string>{"real.bin"}));
}

TEST(Convert, XorIsRefusedBeforeAnyFileIsChosen) {
  SimApp sim;
  test::Place(sim, "BANK.WPT", fixtures::SyxFile(BankType::Patch));
  // No input is queued at all: the box must come up by itself, before the command waits for a
  // choice of file.
  EXPECT_FALSE(sim.RunCommand([](App& app) {
    screens::SelectFormat(app, ContainerFormat::XOR);
    screens::ConvertBankFile(app);
  }));
  test::ExpectBox(sim.screen, "You can't convert selected file format            ", 9, 13);
  test::ExpectBox(sim.screen, "Hit a key to continue", 16, 26);
  // Ten blank cells at the upper left, a sign that no file selector was drawn behind the box.
  EXPECT_EQ(RowText(sim.screen, 7, 3, 12), std::string(10, ' '));
  EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{"BANK.WPT"}));
}

TEST(Convert, LeavingTheSelectorOrAnEmptyNameCreatesNothing) {
  {
    SimApp sim;
    test::Place(sim, "P.SX", fixtures::SxFile(BankType::Patch));
    // A press of the right button leaves the file selector, and the command returns without a
    // further key.
    sim.input.RightPress(10, 4);
    EXPECT_TRUE(sim.RunCommand([](App& app) {
      screens::SelectFormat(app, ContainerFormat::SX);
      screens::ConvertBankFile(app);
    }));
    EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{"P.SX"}));
    EXPECT_TRUE(test::ShowsSavedPage(sim.screen));
  }
  {
    SimApp sim;
    test::Place(sim, "P.SX", fixtures::SxFile(BankType::Patch));
    // An empty name ends the command at once. No closing key is queued, and it still returns.
    EXPECT_TRUE(Convert(sim, ContainerFormat::SX, "", false));
    EXPECT_EQ(test::Listing(sim.Work()), (std::vector<std::string>{"P.SX"}));
    EXPECT_TRUE(test::ShowsSavedPage(sim.screen));
  }
}

// Software RAM files: to a combined SYX bank with the WSRAM row selected, on the memory bank and
// channel chosen after the name, and a combined SYX bank to a software RAM file with SYX selected.
TEST(Convert, SoftwareRamBothWays) {
  const Bytes wsram = fixtures::WsramFile();
  // The same call serves as the expected result of the first case and as the source of the last.
  // The last must give back the original software RAM bytes, so the two directions are checked as
  // a round trip.
  const Bytes hard = banks::SyxFromWsram(wsram, 0, 1).bytes;
  struct Case {
    ContainerFormat format;
    const char* name;
    Bytes bytes;
    // Holds the keys for the memory bank and channel, and is empty for a SYX source, which is not
    // asked for them. In the first case Enter takes RAM1 and channel 1 is typed; in the second the
    // right arrow moves to RAM2 and channel 5 is typed.
    std::function<void(platform::sim::SimInput&)> destination;
    const char* output;
    Bytes expected;
    const char* title;
  };
  const Case cases[] = {
      {ContainerFormat::WSRAM, "SOFT.WSRAM", wsram, [](auto& in) { in.Key(keys::kEnter).Line("1"); }, "OUT.syx", hard,
       "     Conversion  :  [ Software RAM (.WSRAM) ] to [ Cakewalk (.SYX) ]"},
      {ContainerFormat::WSRAM, "SOFT.WSRAM", wsram,
       [](auto& in) { in.Extended(keys::kRight).Key(keys::kEnter).Line("5"); }, "OUT.syx",
       banks::SyxFromWsram(wsram, banks::kRam2, 5).bytes,
       "     Conversion  :  [ Software RAM (.WSRAM) ] to [ Cakewalk (.SYX) ]"},
      {ContainerFormat::SYX, "HARD.SYX", hard, nullptr, "OUT.wsram", wsram,
       "     Conversion  :  [ Cakewalk (.SYX) ] to [ Software RAM (.WSRAM) ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    SimApp sim;
    test::Place(sim, c.name, c.bytes);
    test::ChooseFirstFile(sim);
    sim.input.Line("OUT");
    // An empty std::function tests as false, and calling it would throw.
    if (c.destination) c.destination(sim.input);
    sim.input.Key(keys::kEnter);  // no list of the references to other banks, where there are any
    EXPECT_FALSE(sim.RunCommand([&](App& app) {
      screens::SelectFormat(app, c.format);
      screens::ConvertBankFile(app);
    }));
    EXPECT_EQ(RowText(sim.screen, 3), test::MainRow({{5, c.title}}));
    EXPECT_EQ(RowText(sim.screen, 4), test::MainRow({{26, "File type : Seq + Prf + Ptc Bank"}}));
    EXPECT_EQ(RowText(sim.screen, 5), test::MainRow({{26, std::string("Generated file: ") + c.output + "          "}}));
    test::ExpectBox(sim.screen, "Done !                ", 11, 27);
    EXPECT_EQ(fixtures::ReadBytes(sim.Work(c.output)), c.expected);
  }
}

// A combined bank whose patches play wave sequences of a bank the file does not hold: the count
// of those references stays on the done screen, and their list comes when asked for.
TEST(Convert, ReferencesToOtherBanksAreCountedAndListedOnRequest) {
  fixtures::DumpOptions o;
  o.memoryBank = banks::kRam2;
  Bytes combined = fixtures::LibraryCombined(o);
  // A patch bank is 29828 bytes in SYX form, so the changed byte, at 29828 + 18108 + 5 = 47941,
  // lies well past the patches. Their references still mean RAM2, which the file no longer
  // supplies with wave sequences.
  combined[29828 + 18108 + 5] = banks::kRam1;  // the wave sequences are RAM1's
  const banks::MessageSource all{combined, "HARD.SYX"};
  // The same file is passed for all three parts because a combined bank holds them all. The result
  // gives the test both the expected bytes and the expected references.
  const banks::BankMove move = banks::WsramFromSyx(all, all, all, std::nullopt);
  // Without references to outside banks there would be no question and no count, and the call to
  // front() further down needs at least one text.
  ASSERT_FALSE(move.outside.empty());
  const std::string count = banks::OtherBankReferencesText(move.outside.size());
  for (bool list : {false, true}) {
    SCOPED_TRACE(list ? "listed" : "gone on");
    SimApp sim;
    test::Place(sim, "HARD.SYX", combined);
    test::ChooseFirstFile(sim);
    sim.input.Line("OUT");
    // The list is the button to the left; Enter alone goes on without it.
    if (list) sim.input.Extended(keys::kLeft);
    sim.input.Key(keys::kEnter);
    EXPECT_FALSE(sim.RunCommand([&](App& app) {
      screens::SelectFormat(app, ContainerFormat::SYX);
      screens::ConvertBankFile(app);
    }));
    // The output is complete in both passes, so asking for the list does not hold back or change
    // the file.
    EXPECT_EQ(fixtures::ReadBytes(sim.Work("OUT.wsram")), move.bytes);
    if (list) {
      EXPECT_EQ(RowText(sim.screen, 3), test::MainRow({{3, "References to other banks in OUT.wsram"}}));
      EXPECT_EQ(RowText(sim.screen, 4), test::MainRow({{3, count}}));
      const std::string first = banks::OtherBankReferenceTexts(move).front();
      // The reference must fit on one line of the list, or the comparison with a single row would
      // not hold.
      ASSERT_LE(first.size(), screens::kPagedLineWidth);
      EXPECT_EQ(RowText(sim.screen, 5), test::MainRow({{3, first}}));
    } else {
      EXPECT_EQ(RowText(sim.screen, 5), test::MainRow({{26, "Generated file: OUT.wsram          "}}));
      EXPECT_EQ(RowText(sim.screen, 6), test::MainRow({{26, count}}));
      test::ExpectBox(sim.screen, "Done !                ", 11, 27);
    }
  }
}

// The destination of a software RAM file: the bank box as it shows, then ESC there, an empty
// channel or one out of range, each of which writes nothing.
TEST(Convert, SoftwareRamDestinationCanBeLeft) {
  {
    SimApp sim;
    test::Place(sim, "SOFT.WSRAM", fixtures::WsramFile());
    // A name is given but no destination keys, so the run stops on the bank box.
    EXPECT_FALSE(Convert(sim, ContainerFormat::WSRAM, "OUT", false));
    const std::vector<std::string> box = {
        "│            ┌─────────────────────────────────────────────────┐               │",
        "│            │ Put the banks on memory bank:                   │█              │",
        "│            └─────────────────────────────────────────────────┘█              │",
        "│             ███████████████████████████████████████████████████              │",
        "│            ┌────────┐    ┌────────┐    ┌────────┐    ┌────────┐              │",
        "│            │  RAM1  │█   │  RAM2  │█   │  RAM3  │█   │  CARD  │█             │",
        "│            └────────┘█   └────────┘█   └────────┘█   └────────┘█             │",
        "│             ██████████    ██████████    ██████████    ██████████             │",
    };
    const std::vector<std::string> rows = test::TextRows(sim.screen);
    // The vector counts from 0, so these are screen rows 9 to 16.
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 8, rows.begin() + 16), box) << test::TextDump(sim.screen);
    // Enter's button shows before any key: RAM1's text row reversed, RAM2 as the box draws it.
    EXPECT_EQ(test::RowColours(sim.screen, 14, 14, 37), test::Runs("06 67*8 06*2 71*3 06*2 76*6 06*2"));
    EXPECT_EQ(RowText(sim.screen, 3), test::MainRow({{5, "     Conversion  :  [ Software RAM (.WSRAM) ] to [ Cakewalk (.SYX) ]"}}));
  }
  struct Case {
    const char* what;
    std::function<void(platform::sim::SimInput&)> keys;
    const char* said;  // row 10, or nothing
  };
  const Case cases[] = {
      {"ESC on the bank box", [](auto& in) { in.Key(keys::kEsc); }, nullptr},
      {"an empty channel", [](auto& in) { in.Key(keys::kEnter).Key(keys::kEnter); }, nullptr},
      {"channel 17", [](auto& in) { in.Key(keys::kEnter).Line("17"); }, "You must insert a 1 to 16 MIDI Channel number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimApp sim;
    test::Place(sim, "SOFT.WSRAM", fixtures::WsramFile());
    test::ChooseFirstFile(sim);
    sim.input.Line("OUT");
    c.keys(sim.input);
    // The return value is not compared, because the cases end differently: some leave the command
    // quietly, while channel 17 stops on a message.
    sim.RunCommand([&](App& app) {
      screens::SelectFormat(app, ContainerFormat::WSRAM);
      screens::ConvertBankFile(app);
    });
    // A null text means that nothing is expected on row 10.
    if (c.said) {
      EXPECT_NE(RowText(sim.screen, 10).find(c.said), std::string::npos) << test::TextDump(sim.screen);
    }
    EXPECT_EQ(test::Listing(sim.Work()), std::vector<std::string>{"SOFT.WSRAM"});
  }
}

TEST(Convert, SoftwareRamRefusalsSayWhyAndCreateNothing) {
  Bytes looped = fixtures::WsramFile();
  // This byte turns a good file into one whose first wave sequence loops back on itself. The
  // length stays right, so the refusal has to come from the contents.
  looped[banks::kWsramAreasOffset + 16 * 2 + 1] = 1;
  struct Case {
    ContainerFormat format;
    const char* name;
    Bytes bytes;
    const char* said;  // on the box's text row
    bool named;        // a file not recognised is refused before its output name is asked
  };
  const Case cases[] = {
      // The builder's combined bank holds parameter bytes where the step links would be.
      {ContainerFormat::SYX, "COMBINED.SYX", fixtures::SyxFile(BankType::Combined), "wave sequence 1: ", true},
      {ContainerFormat::WSRAM, "LOOPED.WSRAM", looped, "wave sequence 1: its chain comes back to step slot 1", true},
      {ContainerFormat::WSRAM, "SHORT.WSRAM", Bytes(155819, 0), "Not recognizabled file!", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimApp sim;
    test::Place(sim, c.name, c.bytes);
    // A file of the wrong length is refused on being chosen, so no name is queued for it. The
    // other two pass that check and fail during the conversion, after the name.
    EXPECT_FALSE(Convert(sim, c.format, c.named ? std::optional<std::string_view>("OUT") : std::nullopt, false));
    EXPECT_NE(RowText(sim.screen, 12).find(c.said), std::string::npos) << RowText(sim.screen, 12);
    test::ExpectBox(sim.screen, "Hit a key to continue", 19, 26);
    // Even where a name had already been given, no output file appears, not even an empty one.
    EXPECT_EQ(test::Listing(sim.Work()), std::vector<std::string>{c.name});
  }
}

}  // namespace
}  // namespace bw
