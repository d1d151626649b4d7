// show, set, export, import and step on bank files: what is shown, and each write checked byte
// for byte against what should have changed.
#include <gtest/gtest.h>

#include "banks/library.h"
#include "banks/references.h"
#include "banks/step_pool.h"
#include "cli_run.h"
#include "fixtures/wavestation.h"

namespace bw::test {
namespace {

using fixtures::BankType;
using fixtures::Bytes;

// A patch message is 6 header bytes, 35 records of 852 raw bytes, a checksum and F7: 6 + 29820 + 2
// = 29828. So the performance message starts there, and kPerfAt - 2 is the offset of the patch
// message's checksum.
constexpr size_t kPerfAt = 29828, kSeqAt = 29828 + 18108;  // messages of a library combined bank

// Raw offsets of decoded byte b of record n (a bank message at `at`, 6 header bytes).
size_t RawOf(size_t at, size_t stride, int n, size_t b) { return at + 6 + stride * static_cast<size_t>(n) + 2 * b; }

// A length mismatch is recorded without stopping the test, so the loop has to end at the shorter
// of the two. Bytes past that end are not in the returned offsets; the size check is what reports
// them.
std::vector<size_t> Differences(const Bytes& a, const Bytes& b) {
  EXPECT_EQ(a.size(), b.size());
  std::vector<size_t> out;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) out.push_back(i);
  return out;
}

// A combined bank whose patch 0 is "Easy Riser" as the dumps hold it (double: A and C) and
// whose performance 0 has "Ski Jam"'s effects, written byte by byte and framed by the fixtures.
Bytes RealShapedBank() {
  Bytes patches = fixtures::LibraryDecoded(BankType::Patch);
  // One decoded patch is 426 bytes, which become 852 raw ones because each byte is sent as two
  // nibbles. Patch 0 is cleared so that every byte not set below is zero; the other patches keep
  // the fixture's content.
  std::fill(patches.begin(), patches.begin() + 426, 0);
  // The name is stored with 0x7F where show prints a space. The escape ends at the R because R is
  // no hex digit; a second word starting with A to F would be swallowed into it.
  const std::string name = "Easy\x7fRiser";
  std::copy(name.begin(), name.end(), patches.begin());
  // Oscillator A's bytes start at 90 and C's at 90 + 168 = 258. Byte 156 = 90 + 66 is therefore
  // A's filter cutoff, the 30 that later tests read and overwrite, and C's cutoff at 324 stays 0.
  patches[86] = 1, patches[67] = 168, patches[19] = 30, patches[77] = 1;
  patches[92] = 2, patches[93] = 0, patches[94] = 94;
  patches[156] = 30, patches[157] = 66, patches[143] = 6, patches[144] = 99, patches[100] = 128;
  patches[260] = 2, patches[261] = 0x01, patches[262] = 0x8C, patches[341] = 115;
  Bytes perfs = fixtures::LibraryDecoded(BankType::Performance);
  const uint8_t fx[] = {0x98, 0x0C, 0xBB, 0x00, 0x00, 0x0A, 0x05, 0x16, 0x1C, 0x2C, 0x75, 0x0B,
                        0x09, 0x08, 0x01, 0x02, 0xC8, 0x09, 0x1D, 0x09, 0x00};
  std::copy(std::begin(fx), std::end(fx), perfs.begin() + 16);
  // Framing comes after the edits so that the checksums cover the edited bytes. Later tests patch
  // the framed bank directly and then have to redo the sum themselves.
  Bytes out = fixtures::Message(0x4C, patches, 1, true, 0);
  Bytes p = fixtures::Message(0x4D, perfs, 1, true, 0);
  // The sequence bank comes already framed. Patches, performances, sequences is the order the
  // offsets at the top count on.
  Bytes s = fixtures::LibraryBank(BankType::WaveSequence);
  out.insert(out.end(), p.begin(), p.end());
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

TEST(CliParams, ShowListsEveryParameterInWordsGroupedAndJson) {
  WorkDir dir;
  fixtures::WriteBytes("bank.syx", RealShapedBank());
  CliResult r = RunCli({"show", "bank.syx", "patch:0"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Strings that span several lines pin the grouping as well: a heading must stand directly above
  // its first parameter, and the slot line directly above the first heading.
  for (const char* line : {"RAM1:patch:0  patch  \"Easy Riser\"\n# Patch\nname = \"Easy Riser\"\nstructure = double [1]\n",
                           "# Oscillator A filter\nosc.A.filter.cutoff = 30\nosc.A.filter.tracking = 0\n",
                           "osc.A.filter.mod.1.source = env1 [6]\n", "osc.A.lfo1.sync = on [1]\n",
                           "osc.C.wave = expansion wave 479 ", "mix.point.1.x = 168\n", "mix.loop = 0-3 [1]\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out.substr(0, 2000);
  EXPECT_EQ(r.out.find("osc.B."), std::string::npos);  // a double patch does not play B
  r = RunCli({"show", "bank.syx", "patch:0", "--all"});
  EXPECT_NE(r.out.find("\n# Oscillator B\nosc.B.wave = "), std::string::npos);

  r = RunCli({"show", "bank.syx", "RAM1:perf:0", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto members = JsonMembers(r.out);
  // The members are checked by position, so their order is part of what is tested. Values are raw
  // JSON text, which is why expected strings carry their own quotes and the status is compared
  // with "0".
  ASSERT_EQ(members.size(), 7u) << r.out.substr(0, 300);
  EXPECT_EQ(members[0], (std::pair<std::string, std::string>{"file", "\"bank.syx\""}));
  EXPECT_EQ(members[1].second, "\"RAM1:perf:0\"");
  EXPECT_EQ(members[2].second, "\"performance\"");
  EXPECT_EQ(members[4].first, "parameters");
  EXPECT_EQ(members[5].second, "0");  // status
  for (const char* item : {R"({"name":"fx.1.type","group":"Effects","value":22,"shown":"Quadrature Chorus","range":[0,55],"used":true})",
                           R"({"name":"fx.1.lfo_shape","group":"Effect 1 Quadrature Chorus","value":-11,"shown":"-11","range":[-21,20],"used":true})",
                           R"({"name":"fx.2.eq_low","group":"Effect 2 Early Reflections 1","value":-3,"shown":"-3","range":[-12,12],"used":true})"})
    EXPECT_NE(members[4].second.find(item), std::string::npos) << item;

  // A wave sequence lists its steps in play order.
  r = RunCli({"show", "bank.syx", "seq:1"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The space after the number keeps "wave 10" from also matching "wave 100".
  const size_t s1 = r.out.find("step.1.wave = wave 10 "), s3 = r.out.find("step.3.wave = wave 12 ");
  // Both searches need their own npos check: npos is the largest size_t, so a missing step 3 would
  // still satisfy s1 < s3.
  EXPECT_TRUE(s1 != std::string::npos && s3 != std::string::npos && s1 < s3) << r.out;

  // A bank has 32 sequences, 0 to 31, so slot 40 is refused as a bad argument, with status 2.
  r = RunCli({"show", "bank.syx", "seq:40"});
  EXPECT_EQ(r.status, 2);
}

TEST(CliParams, SetChangesExactlyTheParametersBitsAndTheChecksum) {
  WorkDir dir;
  const Bytes original = RealShapedBank();
  fixtures::WriteBytes("bank.syx", original);
  CliResult r = RunCli({"set", "bank.syx", "patch:0", "osc.A.filter.cutoff=45"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "osc.A.filter.cutoff: 30 -> 45\nRAM1:patch:0: 1 parameter changed, bank.syx written\n");
  Bytes now = fixtures::ReadBytes("bank.syx");
  // Cutoff is decoded byte 156, so its raw offset is 6 + 2 * 156 = 318, low nibble first. Going
  // from 30 (0x1E) to 45 (0x2D) changes both nibbles, at 318 and 319.
  const size_t at = RawOf(0, 852, 0, 156);
  const size_t checksum = kPerfAt - 2;
  // This loop shows that nothing else moved, but it would also pass on an unchanged file. The next
  // check proves the new value arrived: 0x0D | 0x02 << 4 = 45, the shift binding before the or.
  for (size_t d : Differences(original, now)) EXPECT_TRUE(d == at || d == at + 1 || d == checksum) << d;
  EXPECT_EQ(now[at] | now[at + 1] << 4, 45);
  EXPECT_TRUE(fixtures::MessagesValid(now));

  // As shown, by a named value, in one command; --dry-run prints and writes nothing.
  r = RunCli({"set", "bank.syx", "perf:0", "part.1.key.low=C#4", "fx.2.eq_low=+4", "part.1.play=midi", "--dry-run"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "part.1.key.low: C#5 -> C#4\nfx.2.eq_low: -3 -> +4\npart.1.play: local -> midi\nRAM1:perf:0: not written (--dry-run)\n");
  // Compared with the file as the first set left it, not with the original: the dry run has to
  // keep that earlier change.
  EXPECT_EQ(fixtures::ReadBytes("bank.syx"), now);

  // A new effect type and one of its own parameters in one go.
  r = RunCli({"set", "bank.syx", "perf:0", "fx.1.type=Small Hall", "fx.1.pre_delay=120", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(R"("changes":[{"name":"fx.1.type","old":"Quadrature Chorus","new":"Small Hall","oldValue":22,"newValue":1},)"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find(R"("written":true,"status":0,"error":null})"), std::string::npos) << r.out;
  r = RunCli({"show", "bank.syx", "perf:0"});
  EXPECT_NE(r.out.find("fx.1.pre_delay = 120\n"), std::string::npos);
  // lfo_shape belonged to the Quadrature Chorus, so it must disappear from the list once the type
  // is Small Hall.
  EXPECT_EQ(r.out.find("fx.1.lfo_shape"), std::string::npos);
}

TEST(CliParams, RefusedAssignmentsWriteNothing) {
  WorkDir dir;
  fixtures::WriteBytes("bank.syx", RealShapedBank());
  const Bytes before = fixtures::ReadBytes("bank.syx");
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // The first case puts a valid assignment before a bad one: the valid one must not reach the file
  // either, so a command is applied whole or not at all. The last name has 19 characters, four
  // over the limit.
  for (const Case& c : {Case{{"osc.A.filter.cutoff=45", "osc.A.filter.cutoff=120"}, "osc.A.filter.cutoff: 120 is outside 0..99"},
                        Case{{"osc.A.filter.cutof=45"}, "osc.A.filter.cutof: no such parameter of this patch"},
                        Case{{"osc.A.filter.cutoff"}, "'osc.A.filter.cutoff' is not NAME=VALUE"},
                        Case{{"osc.A.lfo1.shape=wobble"}, "osc.A.lfo1.shape: 'wobble' is not a value of this parameter"},
                        Case{{"name=Far too long a name"}, "name: 'Far too long a name' is not a name: at most 15 printable ASCII characters"}}) {
    std::vector<std::string> args = {"set", "bank.syx", "patch:0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliResult r = RunCli(args);
    EXPECT_EQ(r.status, 2) << c.error;
    // The whole error stream is compared, so any extra line or a second message fails the test
    // too.
    EXPECT_EQ(r.err, std::string("bankwright set: ") + c.error + "\n");
    EXPECT_EQ(fixtures::ReadBytes("bank.syx"), before) << c.error;
  }
  // With --json the refusal is also reported on standard output, with an empty change list and
  // written false, so a script can read the reason there.
  CliResult r = RunCli({"set", "bank.syx", "patch:0", "osc.A.coarse=99", "--json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find(R"("changes":[],"written":false,"status":2,"error":"osc.A.coarse: 99 is outside -24..24"})"),
            std::string::npos) << r.out;
  EXPECT_EQ(fixtures::ReadBytes("bank.syx"), before);
}

TEST(CliParams, ExportThenImportGivesBackTheSameFileAndAnEditedLineChangesOneParameter) {
  WorkDir dir;
  fixtures::WriteBytes("bank.syx", RealShapedBank());
  fixtures::WriteBytes("backup.syx", fixtures::FullBackup());
  fixtures::WriteBytes("ram.wsram", fixtures::WsramFile());
  struct Case {
    const char* file;
    const char* slot;
  };
  // The cases cover all three sound kinds and three file formats. Each import must leave its file
  // byte for byte as it was, so the cases that share a file do not disturb one another.
  for (const Case& c : {Case{"bank.syx", "patch:0"}, Case{"bank.syx", "perf:0"}, Case{"bank.syx", "seq:5"},
                        Case{"bank.syx", "patch:7"}, Case{"backup.syx", "RAM2:perf:3"}, Case{"backup.syx", "RAM1:patch:2"},
                        Case{"ram.wsram", "seq:3"}, Case{"ram.wsram", "perf:1"}}) {
    const Bytes before = fixtures::ReadBytes(c.file);
    CliResult r = RunCli({"export", c.file, c.slot, "-o", "sound.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCli({"import", c.file, c.slot, "sound.txt"});
    ASSERT_EQ(r.status, 0) << c.file << " " << c.slot << ": " << r.err;
    EXPECT_EQ(fixtures::ReadBytes(c.file), before) << c.file << " " << c.slot;
  }

  // One line edited by hand: that parameter's bits and the checksum change, nothing else.
  const Bytes before = fixtures::ReadBytes("bank.syx");
  // Exported again because sound.txt still holds the last case of the loop, a performance from
  // ram.wsram.
  ASSERT_EQ(RunCli({"export", "bank.syx", "patch:0", "-o", "sound.txt"}).status, 0);
  std::string text;
  for (uint8_t b : fixtures::ReadBytes("sound.txt")) text += static_cast<char>(b);
  // rfind with position 0 can match nowhere but at the start, so this tests what the text begins
  // with.
  EXPECT_EQ(text.rfind("# bankwright patch RAM1:patch:0\n# Patch\nname = \"Easy Riser\"\n", 0), 0u) << text.substr(0, 200);
  const std::string line = "osc.C.filter.cutoff = 0\n";
  const size_t at = text.find(line);
  // This has to stop the test: replace with npos as its position would throw.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, line.size(), "osc.C.filter.cutoff = 64\n");
  fixtures::WriteBytes("sound.txt", Bytes(text.begin(), text.end()));
  CliResult r = RunCli({"import", "bank.syx", "patch:0", "sound.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "osc.C.filter.cutoff: 0 -> 64\nRAM1:patch:0: 1 parameter changed, bank.syx written\n");
  // C's cutoff is byte 90 + 168 + 66 = 324, raw offset 654. Changing 0 to 64 (0x40) leaves the low
  // nibble at 0, so in fact just 655 and the checksum differ; the check allows both nibbles.
  const size_t cutoff = RawOf(0, 852, 0, 90 + 168 + 66);
  for (size_t d : Differences(before, fixtures::ReadBytes("bank.syx")))
    EXPECT_TRUE(d == cutoff || d == cutoff + 1 || d == kPerfAt - 2) << d;

  // The same text into another slot makes that sound this one.
  r = RunCli({"import", "bank.syx", "patch:9", "sound.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(RunCli({"show", "bank.syx", "patch:9"}).out.find("name = \"Easy Riser\"\n"), std::string::npos);
}

TEST(CliParams, ImportRefusesLinesThatDoNotReadWithTheirNumber) {
  WorkDir dir;
  fixtures::WriteBytes("bank.syx", RealShapedBank());
  const Bytes before = fixtures::ReadBytes("bank.syx");
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {Case{"# bankwright patch\nstructure = quad\nthis line is no assignment\n",
                             "sound.txt:3: 'this line is no assignment' is not NAME=VALUE"},
                        Case{"# bankwright patch\n\n# a comment\nosc.A.fine = 100\n", "sound.txt:4: osc.A.fine: 100 is outside -99..99"},
                        Case{"# bankwright performance\nname = \"x\"\n", "sound.txt:1: a performance text cannot go into a patch slot"},
                        Case{"name = \"x\"\n", "sound.txt:1: not a sound text (the first line is '# bankwright KIND')"},
                        Case{"# bankwright patch\nfx.1.type = 3\n", "sound.txt:2: fx.1.type: no such parameter of this patch"}}) {
    const std::string t = c.text;
    fixtures::WriteBytes("sound.txt", Bytes(t.begin(), t.end()));
    CliResult r = RunCli({"import", "bank.syx", "patch:0", "sound.txt"});
    EXPECT_EQ(r.status, 2) << c.error;
    EXPECT_EQ(r.err, std::string("bankwright import: ") + c.error + "\n");
    EXPECT_EQ(fixtures::ReadBytes("bank.syx"), before) << c.error;
  }
}

TEST(CliParams, StepsInsertedAndRemovedLeaveTheOtherSequences) {
  WorkDir dir;
  fixtures::WriteBytes("bank.syx", RealShapedBank());
  // Reads the file anew on every call, so each use sees what the last command wrote. The message
  // is returned by value because the library it came from ends with the lambda.
  auto block = [] {
    banks::Library lib = banks::ReadLibrary(fixtures::ReadBytes("bank.syx"), 0);
    return lib.Find(banks::SoundKind::WaveSequence, 0)->message.data;
  };
  const std::vector<uint8_t> before = block();
  CliResult r = RunCli({"step", "bank.syx", "seq:2", "insert", "2", "wave=wave 13", "duration=48"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<uint8_t> after = block();
  std::vector<int> waves = banks::DecodeSequence(after, 2).waves;
  std::vector<int> old = banks::DecodeSequence(before, 2).waves;
  // Steps are numbered from 1 on the command line, so inserting at 2 means index 1 here. Stored
  // wave numbers are 32 above the shown ones: wave 13 is held as 45.
  old.insert(old.begin() + 1, 13 + 32);
  EXPECT_EQ(waves, old);
  for (int n = 0; n < 32; ++n) {
    if (n != 2) {
      EXPECT_EQ(banks::DecodeSequence(after, n).waves, banks::DecodeSequence(before, n).waves) << n;
    }
  }
  // All sequences draw their steps from one pool, so an insert costs exactly one free step, and
  // the remove below must give it back.
  EXPECT_EQ(banks::FreeSteps(after), banks::FreeSteps(before) - 1);
  EXPECT_TRUE(fixtures::MessagesValid(fixtures::ReadBytes("bank.syx")));

  r = RunCli({"step", "bank.syx", "seq:2", "remove", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(banks::DecodeSequence(block(), 2).waves, banks::DecodeSequence(before, 2).waves);
  EXPECT_EQ(banks::FreeSteps(block()), banks::FreeSteps(before));

  const Bytes file = fixtures::ReadBytes("bank.syx");
  // The first list names its type because the element type cannot be deduced from bare braces
  // alone. Every list needs at least five entries, since the failure message reads args[4].
  for (std::vector<std::string> args : {std::vector<std::string>{"step", "bank.syx", "seq:2", "remove", "9"},
                                        {"step", "bank.syx", "patch:2", "insert", "1"},
                                        {"step", "bank.syx", "seq:2", "insert", "1", "duration=0"},
                                        {"step", "bank.syx", "seq:2", "insert", "1", "step.3.level=4"}}) {
    r = RunCli(args);
    EXPECT_EQ(r.status, 2) << args[2] << " " << args[4];
    EXPECT_EQ(fixtures::ReadBytes("bank.syx"), file);
  }

  // A full pool is the file's state, not a usage error: a failure, nothing written.
  Bytes pool(8784, 0);
  // Two sequences of 250 steps take pool entries 1 to 250 and 251 to 500 without overlap, which
  // leaves none free for the insert. Entry numbers pass 255, hence uint16_t.
  std::vector<uint16_t> first, second, fill(250, 40);
  for (uint16_t s = 1; s <= 250; ++s) first.push_back(s);
  for (uint16_t s = 251; s <= 500; ++s) second.push_back(s);
  fixtures::PutSequence(pool, 0, first, fill, "ONE");
  fixtures::PutSequence(pool, 1, second, fill, "TWO");
  const Bytes full = fixtures::Message(0x54, pool, 1, true, 0);
  fixtures::WriteBytes("full.syx", full);
  r = RunCli({"step", "full.syx", "seq:0", "insert", "1"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("the step pool is full"), std::string::npos) << r.err;
  EXPECT_EQ(fixtures::ReadBytes("full.syx"), full);
}

}  // namespace
}  // namespace bw::test

namespace bw::test {
namespace {

TEST(CliParams, ASingleDumpIsShownAndSetAsTheSlotItCarries) {
  WorkDir dir;
  fixtures::WriteBytes("bank.syx", RealShapedBank());
  ASSERT_EQ(RunCli({"extract", "bank.syx", "patch:0", "-o", "one.syx", "--as", "RAM2:7"}).status, 0);
  const Bytes before = fixtures::ReadBytes("one.syx");
  // The file holds a single patch, which answers to patch:0 as well as to patch:7, the number it
  // carries; the output names the carried slot.
  CliResult r = RunCli({"show", "one.syx", "patch:0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("RAM2:patch:7  patch  \"Easy Riser\"\n", 0), 0u) << r.out.substr(0, 100);
  EXPECT_NE(r.out.find("osc.A.filter.cutoff = 30\n"), std::string::npos);
  r = RunCli({"set", "one.syx", "patch:7", "osc.A.filter.cutoff=31"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes after = fixtures::ReadBytes("one.syx");
  // A single dump has 7 header bytes where a bank message has 6. From 30 (0x1E) to 31 (0x1F) just
  // the low nibble changes, so at + 1 is not allowed to differ.
  const size_t at = 7 + 2 * 156;
  for (size_t d : Differences(before, after)) EXPECT_TRUE(d == at || d == after.size() - 2) << d;
  unsigned sum = 0;  // a single's checksum: its nibbles after the 7 header bytes
  // The bound i + 2 leaves out the last two bytes, the checksum itself and F7.
  for (size_t i = 7; i + 2 < after.size(); ++i) sum += after[i];
  EXPECT_EQ(after[after.size() - 2], sum & 0x7F);
  ASSERT_EQ(RunCli({"export", "one.syx", "patch:7", "-o", "one.txt"}).status, 0);
  ASSERT_EQ(RunCli({"import", "one.syx", "patch:7", "one.txt"}).status, 0);
  EXPECT_EQ(fixtures::ReadBytes("one.syx"), after);
  // Status 1, not 2: the slot is written correctly, but this file does not have it.
  EXPECT_EQ(RunCli({"show", "one.syx", "perf:0"}).status, 1);  // a patch dump holds no performance
}

}  // namespace
}  // namespace bw::test

namespace bw::test {
namespace {

TEST(CliParams, OddStoredValuesMoveToAnotherSlotOnlyWhenAsked) {
  WorkDir dir;
  Bytes bank = RealShapedBank();
  // Envelope-1 macro -100 in oscillator A of patch 0, as three real oscillators hold it.
  const size_t at = RawOf(0, 852, 0, 90 + 46);
  bank[at] = 0x0C, bank[at + 1] = 0x09;  // 0x9C = -100
  // The bank was already framed when the two nibbles were changed, so its checksum is redone here:
  // the low seven bits of the sum of everything between the 6 header bytes and the checksum.
  unsigned sum = 0;
  for (size_t i = 6; i < kPerfAt - 2; ++i) sum += bank[i];
  bank[kPerfAt - 2] = static_cast<uint8_t>(sum & 0x7F);
  fixtures::WriteBytes("bank.syx", bank);
  ASSERT_EQ(RunCli({"export", "bank.syx", "patch:0", "-o", "sound.txt"}).status, 0);
  CliResult r = RunCli({"import", "bank.syx", "patch:4", "sound.txt"});
  EXPECT_EQ(r.status, 2);
  // The search starts at the colon, which leaves the file name and line number in front of it
  // unchecked.
  EXPECT_NE(r.err.find(": osc.A.macro.env1: -100 is outside -1..11\n"), std::string::npos) << r.err;
  EXPECT_EQ(fixtures::ReadBytes("bank.syx"), bank);
  // The flag lifts the parameter's own range of -1 to 11, so the -100 reaches slot 4 unchanged.
  r = RunCli({"import", "bank.syx", "patch:4", "sound.txt", "--any-stored"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(RunCli({"show", "bank.syx", "patch:4"}).out.find("osc.A.macro.env1 = -100\n"), std::string::npos);
  // Still nothing past what the bits hold.
  r = RunCli({"set", "bank.syx", "patch:4", "osc.A.filter.cutoff=256", "--any-stored"});
  // With the flag the limit is the byte the cutoff is stored in, 0 to 255, instead of the usual 0
  // to 99; 256 would need a ninth bit.
  EXPECT_EQ(r.err, "bankwright set: osc.A.filter.cutoff: 256 is outside 0..255\n");
}

}  // namespace
}  // namespace bw::test
