// The sound subcommands: list, rename, extract, put, copy, diff, check and rebank on built banks,
// each write checked byte for byte against what should have changed.
#include <gtest/gtest.h>

#include "banks/library.h"
#include "banks/references.h"
#include "banks/step_pool.h"
#include "cli_run.h"
#include "fixtures/wavestation.h"

namespace bw::test {
namespace {

using banks::SoundKind;
using fixtures::BankType;
using fixtures::Bytes;

// Runs the sound subcommands on banks built in memory and written to files in a fresh WorkDir,
// then checks exit status, printed text and the bytes left behind. To check a write, a test keeps
// the earlier bytes, reads the file again and gives both to Differences and ExpectOnlyWithin; Read
// decodes a file where the sounds themselves count. Commands change files in place, so steps
// within a test depend on their order. The patch message comes first and takes 6 + 35 * 852 + 2 =
// 29828 bytes.
constexpr size_t kPerfAt = 29828, kSeqAt = 29828 + 18108;  // messages of a library combined bank

// Raw range of record n in a bank message at offset at.
std::pair<size_t, size_t> RecordRange(size_t at, SoundKind kind, int n) {
  // A message carries each data byte as two bytes, so the 426 bytes of a patch take 852 and the
  // 181 of a performance 362. Sequences share a step pool and have no single range; callers pass
  // patches and performances only.
  const size_t stride = kind == SoundKind::Patch ? 852 : 362;
  // Six header bytes come before record 0, and the end is excluded. Performance 4 of the combined
  // bank starts at 29828 + 6 + 4 * 362 = 31282 and ends before 31644. With 50 performances, a
  // checksum and the closing F7 the message is 18108 bytes long.
  return {at + 6 + stride * static_cast<size_t>(n), at + 6 + stride * static_cast<size_t>(n + 1)};
}

// Offsets where two equally long files differ.
std::vector<size_t> Differences(const Bytes& a, const Bytes& b) {
  EXPECT_EQ(a.size(), b.size());
  std::vector<size_t> out;
  // The length check above only reports, so the loop stops at the shorter file; a missing tail
  // shows as that failure and not as offsets.
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) out.push_back(i);
  return out;
}

// Every difference lies in one of the ranges or is one of the single offsets.
void ExpectOnlyWithin(const std::vector<size_t>& diffs, const std::vector<std::pair<size_t, size_t>>& ranges,
                      const std::vector<size_t>& singles) {
  // An empty list passes: this shows that nothing else changed, not that anything did. Callers
  // check the wanted change on its own.
  for (size_t d : diffs) {
    bool ok = std::find(singles.begin(), singles.end(), d) != singles.end();
    for (auto [from, to] : ranges) ok = ok || (d >= from && d < to);
    EXPECT_TRUE(ok) << "unexpected change at " << d;
  }
}

// Find points into the library returned here, so a test that keeps the pointer keeps the library
// in a variable too; a temporary lasts only to the end of its expression.
banks::Library Read(const std::string& path) { return banks::ReadLibrary(fixtures::ReadBytes(path), 0); }

TEST(CliLibrary, ListTellsEverySoundWithItsReferencesAndMarks) {
  WorkDir dir;
  fixtures::WriteBytes("bank.syx", fixtures::LibraryCombined());
  CliResult r = RunCli({"list", "bank.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Slots count from 0 and the built names from 1, so slot 2 holds PATCH 03. Its row is checked in
  // two pieces, which leaves out what stands between the wave number 367 and the mark.
  for (const char* expected : {
           "  RAM1 patch bank\n",
           "RAM1:patch:2   PATCH 03         quad        A: wave 2 EP Tine; B: expansion wave 367 ",
           "[expansion wave (EX and A/D only)]; C: ROM 3 ResXwav; D: wave 8 CLAV_DSM\n",
           "RAM1:patch:5   PATCH 06         quad        A: RAM1 5 WSEQ 06;",
           "RAM1:perf:3    PERF 04          series      part 1: RAM1 3 PATCH 04; part 2: ROM 5 Motion; FX1: Large Hall; "
           "FX2: Stereo Chorus\n",
           "RAM1:seq:1     WSEQ 02          3 steps, loop 1-3 off  step 1: wave 10 Organ 2; step 2: wave 11 Organ 3; "
           "step 3: wave 12 PipeOrg1\n",
           "RAM1:seq:9     WSEQ 10          empty     \n"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out.substr(0, 3000);

  r = RunCli({"list", "bank.syx", "--json"});
  ASSERT_EQ(r.status, 0);
  auto members = JsonMembers(r.out);
  ASSERT_EQ(members.size(), 4u) << r.out.substr(0, 400);
  // The sounds are in the second of the four members, kept as raw JSON text, so a fragment can be
  // looked for. The expansion wave has no bank there: null.
  EXPECT_NE(members[1].second.find(R"({"role":"B","kind":"expansion wave","bank":null,"number":367,)"), std::string::npos);

  // Usage errors with --json still give the subcommand's object.
  r = RunCli({"list", "--json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find(R"("status":2)"), std::string::npos) << r.out;
  r = RunCli({"copy", "bank.syx", "patch:1", "--json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find(R"("changes":[],"written":false,"status":2)"), std::string::npos) << r.out;
  // A file name that holds a control sequence is shown escaped.
  fixtures::WriteBytes("bad\x1b[2Jname.syx", Bytes{'h', 'i'});
  r = RunCli({"list", "bad\x1b[2Jname.syx"});
  // Two letters are no bank, so list fails and its message goes to the error stream with the file
  // name in it. A raw escape byte there would act on the terminal.
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;

  fixtures::WriteBytes("notes.txt", Bytes{'h', 'i'});
  EXPECT_EQ(RunCli({"list", "notes.txt"}).status, 3);
  EXPECT_EQ(RunCli({"list", "missing.syx"}).status, 1);
}

TEST(CliLibrary, RenameChangesTheNameAndChecksumOnly) {
  WorkDir dir;
  const Bytes before = fixtures::LibraryCombined();
  fixtures::WriteBytes("bank.syx", before);
  CliResult r = RunCli({"rename", "bank.syx", "perf:4", "Upright & Oboe"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes after = fixtures::ReadBytes("bank.syx");
  const auto [from, to] = RecordRange(kPerfAt, SoundKind::Performance, 4);
  // The name fills the first 16 data bytes of the record, 32 in the message. The checksum of the
  // performance message is its last byte but one, at kSeqAt - 2.
  ExpectOnlyWithin(Differences(before, after), {{from, from + 32}}, {kSeqAt - 2});
  EXPECT_EQ(banks::SoundName(Read("bank.syx").Find(SoundKind::Performance, 0)->Data(), SoundKind::Performance, 4),
            "Upright & Oboe");
  EXPECT_TRUE(fixtures::MessagesValid(after));

  ASSERT_EQ(RunCli({"rename", "bank.syx", "seq:2", "Drops"}).status, 0);
  EXPECT_EQ(banks::SoundName(Read("bank.syx").Find(SoundKind::WaveSequence, 0)->Data(), SoundKind::WaveSequence, 2), "Drops");

  const Bytes kept = fixtures::ReadBytes("bank.syx");
  struct Bad {
    const char* slot;
    const char* name;
  };
  // The first two names have 16 and 8 characters, too many for a patch and a sequence. Then come a
  // letter outside ASCII, a control character, slot 35 of a bank whose patches run from 0 to 34,
  // and a kind that does not exist.
  for (const Bad& b : {Bad{"patch:1", "Sixteen chars!!!"}, Bad{"seq:1", "Eight ch"}, Bad{"patch:1", "caf\xc3\xa9"},
                       Bad{"patch:1", "tab\there"}, Bad{"patch:35", "Fine"}, Bad{"voice:1", "Fine"}}) {
    CliResult bad = RunCli({"rename", "bank.syx", b.slot, b.name});
    EXPECT_EQ(bad.status, 2) << b.slot << " " << b.name;
    EXPECT_FALSE(bad.err.empty());
  }
  // The slot is well formed, but the file holds no RAM2 bank, so this is 1 and not the 2 of a
  // usage error.
  EXPECT_EQ(RunCli({"rename", "bank.syx", "RAM2:patch:1", "Fine"}).status, 1);
  EXPECT_EQ(fixtures::ReadBytes("bank.syx"), kept);
}

TEST(CliLibrary, ExtractThenPutGivesTheSameFileAndPutRefusesWhatIsNotASingle) {
  WorkDir dir;
  const Bytes bank = fixtures::LibraryCombined({.channel = 3});
  fixtures::WriteBytes("bank.syx", bank);
  for (const char* slot : {"patch:7", "perf:49"}) {
    SCOPED_TRACE(slot);
    ASSERT_EQ(RunCli({"extract", "bank.syx", slot, "-o", "one.syx"}).status, 0);
    const Bytes single = fixtures::ReadBytes("one.syx");
    // A single dump is the record plus nine bytes: seven of header, the checksum and F7. That
    // gives 852 + 9 = 861 and 362 + 9 = 371.
    EXPECT_EQ(single.size(), std::string(slot) == "patch:7" ? 861u : 371u);
    // Channels count from 1 outside and from 0 in the byte: channel 3 is 0x30 + 2.
    EXPECT_EQ(single[2], 0x32);
    // Put into another slot, the record travels whole; back into its own, the bank is as it was.
    const std::string other = std::string(slot) == "patch:7" ? "patch:8" : "perf:0";
    ASSERT_EQ(RunCli({"put", "bank.syx", other, "one.syx"}).status, 0);
    EXPECT_NE(fixtures::ReadBytes("bank.syx"), bank);
    ASSERT_EQ(RunCli({"extract", "bank.syx", other, "-o", "two.syx"}).status, 0);
    Bytes two = fixtures::ReadBytes("two.syx");
    // The checksum is the same in both dumps although the number differs, so it covers the record
    // and not the header.
    EXPECT_EQ(Differences(single, two), (std::vector<size_t>{6}));  // the number alone
    fixtures::WriteBytes("bank.syx", bank);
    ASSERT_EQ(RunCli({"put", "bank.syx", slot, "one.syx"}).status, 0);
    EXPECT_EQ(fixtures::ReadBytes("bank.syx"), bank);
  }
  ASSERT_EQ(RunCli({"extract", "bank.syx", "patch:7", "-o", "as.syx", "--as", "RAM3:20"}).status, 0);
  const Bytes as = fixtures::ReadBytes("as.syx");
  // Header bytes 5 and 6 hold bank and number; RAM3 is stored as 4.
  EXPECT_EQ(as[5], 4);
  EXPECT_EQ(as[6], 20);

  EXPECT_EQ(RunCli({"extract", "bank.syx", "seq:1", "-o", "x.syx"}).status, 2);
  EXPECT_EQ(RunCli({"extract", "bank.syx", "patch:1", "-o", "x.syx", "--as", "RAM9:1"}).status, 2);
  EXPECT_EQ(RunCli({"put", "bank.syx", "perf:1", "as.syx"}).status, 3);  // a patch into a performance
  Bytes broken = as;
  // Byte 100 is inside the record, so the stored checksum no longer fits, which put reports with
  // 4, apart from the 3 for a dump of the wrong kind.
  broken[100] ^= 1;
  fixtures::WriteBytes("broken.syx", broken);
  EXPECT_EQ(RunCli({"put", "bank.syx", "patch:1", "broken.syx"}).status, 4);
  EXPECT_EQ(fixtures::ReadBytes("bank.syx"), bank);
}

TEST(CliLibrary, CopyAndSwapChangeExactlyTheTargetRecords) {
  WorkDir dir;
  const Bytes a = fixtures::LibraryCombined();
  const Bytes b = fixtures::LibraryBank(BankType::Patch, {.memoryBank = 1});
  fixtures::WriteBytes("a.syx", a);
  fixtures::WriteBytes("b.syx", b);

  // Patch 5 plays RAM1 sequence 5, which b.syx does not hold: reported, then written anyway.
  CliResult r = RunCli({"copy", "a.syx", "patch:5", "b.syx", "patch:9"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("RAM2:patch:9 of b.syx A plays RAM1:seq:5: \"WSEQ 06\" in a.syx, not held in b.syx"),
            std::string::npos)
      << r.out;
  Bytes after = fixtures::ReadBytes("b.syx");
  const auto target = RecordRange(0, SoundKind::Patch, 9);
  ExpectOnlyWithin(Differences(b, after), {target}, {b.size() - 2});
  const auto source = RecordRange(0, SoundKind::Patch, 5);
  // The record arrives byte for byte: its reference still says RAM1 and is not turned into one to
  // RAM2.
  EXPECT_TRUE(std::equal(a.begin() + source.first, a.begin() + source.second, after.begin() + target.first));
  EXPECT_EQ(fixtures::ReadBytes("a.syx"), a);

  // --strict and --dry-run write nothing.
  fixtures::WriteBytes("b.syx", b);
  // The same copy that was only reported above is now refused with 1, because patch 5 plays a
  // sequence that b.syx lacks.
  EXPECT_EQ(RunCli({"copy", "a.syx", "patch:5", "b.syx", "patch:9", "--strict"}).status, 1);
  EXPECT_EQ(RunCli({"copy", "a.syx", "patch:5", "b.syx", "patch:9", "--dry-run"}).status, 0);
  EXPECT_EQ(fixtures::ReadBytes("b.syx"), b);
  EXPECT_EQ(RunCli({"copy", "a.syx", "patch:1", "b.syx", "patch:9", "--strict"}).status, 0);  // plays ROM only

  // Swap in one file: both records exchanged, the two checksums and nothing else.
  r = RunCli({"copy", "a.syx", "perf:2", "a.syx", "perf:7", "--swap"});
  ASSERT_EQ(r.status, 0) << r.err;
  after = fixtures::ReadBytes("a.syx");
  const auto p2 = RecordRange(kPerfAt, SoundKind::Performance, 2), p7 = RecordRange(kPerfAt, SoundKind::Performance, 7);
  // Both records lie in the performance message, so at most one checksum byte may change with
  // them.
  ExpectOnlyWithin(Differences(a, after), {p2, p7}, {kSeqAt - 2});
  EXPECT_TRUE(std::equal(a.begin() + p2.first, a.begin() + p2.second, after.begin() + p7.first));
  EXPECT_TRUE(std::equal(a.begin() + p7.first, a.begin() + p7.second, after.begin() + p2.first));

  // Overwriting a patch that performances play is reported.
  fixtures::WriteBytes("a.syx", a);
  r = RunCli({"copy", "a.syx", "patch:1", "a.syx", "patch:3", "--dry-run"});
  EXPECT_NE(r.out.find("RAM1:perf:3 part 1 plays RAM1:patch:3: \"PATCH 04\" is replaced by \"PATCH 02\""), std::string::npos)
      << r.out;
  EXPECT_EQ(RunCli({"copy", "a.syx", "patch:1", "a.syx", "perf:3"}).status, 2);

  // Into another bank of the same file: references into the old bank are told.
  fixtures::WriteBytes("backup.syx", fixtures::FullBackup());
  r = RunCli({"copy", "backup.syx", "RAM1:patch:5", "backup.syx", "RAM2:patch:6", "--dry-run"});
  EXPECT_NE(r.out.find("RAM2:patch:6 A plays RAM1:seq:5 \"WSEQ 06\" of its old bank RAM1, not RAM2:seq:5"),
            std::string::npos)
      << r.out;
  // Here the performance itself would still play the RAM1 patch after the copy, and --strict makes
  // that report a refusal.
  r = RunCli({"copy", "backup.syx", "RAM1:perf:4", "backup.syx", "RAM2:perf:4", "--strict"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("RAM2:perf:4 part 1 plays RAM1:patch:4 \"PATCH 05\" of its old bank RAM1"), std::string::npos);
}

TEST(CliLibrary, SequenceCopyRelinksIntoTheTargetPoolOrRefuses) {
  WorkDir dir;
  const Bytes a = fixtures::LibraryCombined();
  fixtures::WriteBytes("a.syx", a);
  const Bytes full = fixtures::NearlyFullSequences(12, "BIG");
  fixtures::WriteBytes("full.syx", fixtures::Message(0x54, full, 1, true, 1));
  const Bytes fullBefore = fixtures::ReadBytes("full.syx");

  CliResult r = RunCli({"copy", "a.syx", "seq:7", "full.syx", "seq:20"});
  EXPECT_EQ(r.status, 1);
  // All sequences of a bank draw their steps from one pool of 500. Nine steps do not fit into the
  // five left, so the copy is refused and the file stays as it was.
  EXPECT_NE(r.err.find("needs 9 steps, and its bank has 5 free (500 in all)"), std::string::npos) << r.err;
  EXPECT_EQ(fixtures::ReadBytes("full.syx"), fullBefore);

  fixtures::WriteBytes("roomy.syx", fixtures::LibraryBank(BankType::WaveSequence, {.memoryBank = 2}));
  ASSERT_EQ(RunCli({"copy", "a.syx", "seq:7", "roomy.syx", "seq:20"}).status, 0);
  // Read before the swap further down, so that it still holds the old sequences to compare with.
  const banks::Library original = Read("a.syx");
  const banks::HeldBank* from = original.Find(SoundKind::WaveSequence, 0);
  banks::Library to = Read("roomy.syx");
  // Steps may land at other places in the target pool, so the decoded waves are compared and not
  // the raw bytes.
  EXPECT_EQ(banks::DecodeSequence(to.banks[0].Data(), 20).waves, banks::DecodeSequence(from->Data(), 7).waves);
  // The built bank uses 44 of the 500 steps and slot 20 none; nine more leave 447.
  EXPECT_EQ(banks::FreeSteps(to.banks[0].Data()), 500 - 44 - 9);

  // Swapped in one pool: the chains stay, the headers and names change places.
  ASSERT_EQ(RunCli({"copy", "a.syx", "seq:1", "a.syx", "seq:6", "--swap"}).status, 0);
  const banks::Library swappedFile = Read("a.syx");
  const banks::HeldBank* swapped = swappedFile.Find(SoundKind::WaveSequence, 0);
  EXPECT_EQ(banks::DecodeSequence(swapped->Data(), 6).waves, banks::DecodeSequence(from->Data(), 1).waves);
  EXPECT_EQ(banks::DecodeSequence(swapped->Data(), 1).waves, banks::DecodeSequence(from->Data(), 6).waves);
  EXPECT_EQ(banks::SoundName(swapped->Data(), SoundKind::WaveSequence, 6), "WSEQ 02");
}

TEST(CliLibrary, DiffTellsSameRenamedChangedAndOnlyInOneFile) {
  WorkDir dir;
  fixtures::WriteBytes("a.syx", fixtures::LibraryCombined());
  fixtures::WriteBytes("b.syx", fixtures::LibraryCombined());
  CliResult r = RunCli({"diff", "a.syx", "b.syx"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("changed"), std::string::npos);

  ASSERT_EQ(RunCli({"rename", "b.syx", "patch:3", "Bells"}).status, 0);
  ASSERT_EQ(RunCli({"copy", "b.syx", "seq:1", "b.syx", "seq:2"}).status, 0);
  r = RunCli({"diff", "a.syx", "b.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("RAM1:patch:3  renamed: \"PATCH 04\" -> \"Bells\"\n"), std::string::npos) << r.out;
  // The copied sequence brought its name along: both names are shown.
  EXPECT_NE(r.out.find("RAM1:seq:2  changed: \"WSEQ 03\" -> \"WSEQ 02\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("RAM1:seq:1  same"), std::string::npos);

  // An empty sequence stored with other derived fields (start-mod link, times) is the same.
  {
    Bytes block = fixtures::LibraryDecoded(BankType::WaveSequence);
    fixtures::WriteBytes("s1.syx", fixtures::Message(0x54, block, 1, true, 0));
    // Each sequence has a 16-byte header, so the header of sequence 20 starts at 320. The bytes at
    // 323 and 335 are set while the sequence has no steps, and the verdict must stay the same.
    block[16 * 20 + 3] = 1;
    block[16 * 20 + 15] = 9;
    fixtures::WriteBytes("s2.syx", fixtures::Message(0x54, block, 1, true, 0));
    EXPECT_EQ(RunCli({"diff", "s1.syx", "s2.syx"}).status, 0);
    block[16 * 20 + 5] = 3;  // its loop end is kept
    fixtures::WriteBytes("s2.syx", fixtures::Message(0x54, block, 1, true, 0));
    EXPECT_EQ(RunCli({"diff", "s1.syx", "s2.syx"}).status, 1);
  }

  fixtures::WriteBytes("p.syx", fixtures::LibraryBank(BankType::Patch));
  // p.syx holds patches only, so each performance of a.syx has no partner: its A side is null, and
  // the verdict tells which file has it.
  r = RunCli({"diff", "p.syx", "a.syx", "--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(R"({"kind":"perf","number":0,"a":null,"b":"RAM1:perf:0","nameA":null,"nameB":"PERF 01","verdict":"only in B","brokenA":null,"brokenB":null})"),
            std::string::npos);
  // As 1 already means that the files differ, a missing file must give at least 2.
  EXPECT_GE(RunCli({"diff", "a.syx", "missing.syx"}).status, 2);
}

TEST(CliLibrary, CheckTellsWhatEachModelCannotPlay) {
  WorkDir dir;
  fixtures::WriteBytes("a.syx", fixtures::LibraryCombined());
  CliResult r = RunCli({"check", "a.syx", "--model", "original"});
  // Slot 2 is the patch with expansion wave 367 on oscillator B, which the original model lacks
  // and the other two have.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("a.syx: RAM1:patch:2 B expansion wave 367"), std::string::npos) << r.out;
  EXPECT_EQ(RunCli({"check", "a.syx", "--model", "ex"}).status, 0);
  EXPECT_EQ(RunCli({"check", "a.syx", "--model", "ad"}).status, 0);
  EXPECT_EQ(RunCli({"check", "a.syx", "--model", "sr"}).status, 2);

  Bytes perfs = fixtures::LibraryDecoded(BankType::Performance);
  // Decoded performances are 181 bytes each, so performance 3 starts at 543; these bytes at 559,
  // 560 and 564 together give its FX1 the number 48.
  perfs[181 * 3 + 16] = 0x02;
  perfs[181 * 3 + 17] = 0x82;
  perfs[181 * 3 + 21] = 1;  // FX1 48
  // The last argument is the bank byte: 4 puts the performances in RAM3, which is a second problem
  // for the ex model beside the effect.
  fixtures::WriteBytes("p.syx", fixtures::Message(0x4D, perfs, 1, true, 4));
  r = RunCli({"check", "p.syx", "--model", "ex", "--json"});
  EXPECT_EQ(r.status, 1);
  // The raw string needs the delimiter j, since the text itself contains a closing parenthesis
  // followed by a quote.
  EXPECT_NE(r.out.find(R"j({"slot":"RAM3:perf:3","reference":"FX1 Mod Pitch Shift-Delay","problem":"effect 48 (A/D only)"})j"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("a RAM3 bank (A/D only)"), std::string::npos);
}

TEST(CliLibrary, RebankMovesBankBytesAndTheReferencesThatMoveAlong) {
  WorkDir dir;
  const Bytes a = fixtures::LibraryCombined();
  fixtures::WriteBytes("a.syx", a);
  ASSERT_EQ(RunCli({"rebank", "a.syx", "RAM2"}).status, 0);
  banks::Library moved = Read("a.syx");
  ASSERT_EQ(moved.banks.size(), 3u);
  for (const banks::HeldBank& b : moved.banks) EXPECT_EQ(b.bank, banks::kRam2);
  const auto perf = [&](int n) {
    return banks::DecodePerformance(moved.Find(SoundKind::Performance, 1)->Data().subspan(181 * static_cast<size_t>(n), 181));
  };
  EXPECT_EQ(perf(3).parts[0].bank, banks::kRam2);  // was RAM1, moved along
  EXPECT_EQ(perf(3).parts[1].bank, banks::kRom);   // ROM stays
  const auto patch5 = banks::DecodePatch(moved.Find(SoundKind::Patch, 1)->Data().subspan(426 * 5, 426));
  // Oscillator A played RAM1 sequence 5 and has to follow the bank; C plays ROM and must not.
  EXPECT_EQ(patch5.oscillators[0].ref.bank, banks::kRam2);
  EXPECT_EQ(patch5.oscillators[2].ref.bank, banks::kRom);
  EXPECT_TRUE(fixtures::MessagesValid(fixtures::ReadBytes("a.syx")));

  // To RAM3: ROM with the expansion bits. --keep-refs: only the three bank bytes change.
  ASSERT_EQ(RunCli({"rebank", "a.syx", "RAM3"}).status, 0);
  EXPECT_EQ(banks::DecodePatch(Read("a.syx").Find(SoundKind::Patch, 4)->Data().subspan(426 * 5, 426)).oscillators[0].ref.bank,
            banks::kRam3);
  fixtures::WriteBytes("a.syx", a);
  ASSERT_EQ(RunCli({"rebank", "a.syx", "card", "--keep-refs"}).status, 0);
  // The bank byte is byte 5 of each header: 5, 29833 and 47941. The checksums stay, as they do not
  // cover the header.
  EXPECT_EQ(Differences(a, fixtures::ReadBytes("a.syx")), (std::vector<size_t>{5, kPerfAt + 5, kSeqAt + 5}));

  EXPECT_EQ(RunCli({"rebank", "a.syx", "ROM"}).status, 2);
  fixtures::WriteBytes("backup.syx", fixtures::FullBackup());
  // The backup has both RAM1 and RAM2 banks, so there is no single bank to move; that gives 1,
  // while the impossible target ROM is a usage error.
  EXPECT_EQ(RunCli({"rebank", "backup.syx", "RAM2"}).status, 1);
}


TEST(CliBackup, AnalyseAndListSeeEveryBankOfAFullBackup) {
  WorkDir dir;
  fixtures::WriteBytes("backup.syx", fixtures::FullBackup());
  CliResult r = RunCli({"analyse", "backup.syx"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Nine messages: performances and patches for two banks each, one sequence bank, then multi,
  // scales, map and global.
  EXPECT_NE(r.out.find("Bank type         : Korg Wavestation A/D - Full backup, 9 messages\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Memory bank       : RAM 1, RAM 2\n"), std::string::npos) << r.out;
  // inspect gives the same answer.
  EXPECT_NE(RunCli({"inspect", "--no-names", "backup.syx"}).out.find("Bank type         : Korg Wavestation A/D - Full backup, 9 messages\n"),
            std::string::npos);
  r = RunCli({"analyse", "backup.syx", "--json"});
  EXPECT_NE(r.out.find(R"("kind":"Backup","bankType":"Korg Wavestation A/D - Full backup, 9 messages","recognised":true)"),
            std::string::npos)
      << r.out;

  r = RunCli({"list", "backup.syx"});
  ASSERT_EQ(r.status, 0);
  for (const char* bank : {"  RAM1 perf bank\n", "  RAM2 perf bank\n", "  RAM1 patch bank\n", "  RAM2 patch bank\n",
                           "  RAM1 seq bank\n"})
    EXPECT_NE(r.out.find(bank), std::string::npos) << bank;
  EXPECT_NE(r.out.find("RAM2:patch:4   PATCH2 05"), std::string::npos);
  // A part on a RAM1 patch names it from the backup's own RAM1 bank.
  EXPECT_NE(r.out.find("RAM2:perf:3    PERF2 04         series      part 1: RAM1 3 PATCH 04;"), std::string::npos);
}


// The single dumps extract writes are kinds of their own: analysed, listed by their slot and
// inspected with their number.
TEST(CliSingle, AnalyseListAndInspectTellASingleDumpBySlot) {
  WorkDir dir;
  fixtures::WriteBytes("bank.syx", fixtures::LibraryCombined());
  ASSERT_EQ(RunCli({"extract", "bank.syx", "perf:38", "-o", "perf.syx"}).status, 0);
  // Taken from RAM1:patch:5 but written as RAM2:7, so the lookups below show that the slot is read
  // from the dump itself and not from where the sound came from.
  ASSERT_EQ(RunCli({"extract", "bank.syx", "patch:5", "-o", "patch.syx", "--as", "RAM2:7"}).status, 0);
  // The kind is looked for in the JSON of analyse; the fields after it are fragments of the plain
  // output of analyse, list and inspect.
  struct Case {
    const char* file;
    const char* kind;
    const char* bankType;
    const char* memoryBank;
    const char* listed;
    const char* inspected;
  };
  for (const Case& c : {Case{"perf.syx", "SinglePerformance", "Korg Wavestation A/D - Single Performance", "RAM 1",
                             "  RAM1 perf single dump\n    RAM1:perf:38   ", "    1 performance:\n  38 "},
                        Case{"patch.syx", "SinglePatch", "Korg Wavestation A/D - Single Patch", "RAM 2",
                             "  RAM2 patch single dump\n    RAM2:patch:7   ", "    1 patch:\n   7 "}}) {
    SCOPED_TRACE(c.file);
    CliResult r = RunCli({"analyse", c.file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Bank type         : " + std::string(c.bankType) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Memory bank       : " + std::string(c.memoryBank) + "\n"), std::string::npos) << r.out;
    r = RunCli({"analyse", "--json", c.file});
    EXPECT_NE(r.out.find("\"kind\":\"" + std::string(c.kind) + "\""), std::string::npos) << r.out;
    r = RunCli({"list", c.file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.listed), std::string::npos) << r.out;
    r = RunCli({"list", "--json", c.file});
    EXPECT_NE(r.out.find("\"single\":true"), std::string::npos) << r.out;
    r = RunCli({"inspect", c.file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.inspected), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Bank type         : " + std::string(c.bankType) + "\n"), std::string::npos) << r.out;
  }
  // The sound listed from the single dump is the one listed from its bank, but for the names the
  // bank's file can give its references.
  const std::string sound = "    RAM1:perf:38   PERF 39          series      part 1: RAM1 3";
  // Only the bank file holds patch 3, so only there is the part followed by its name; in the
  // single dump the effects come next.
  EXPECT_NE(RunCli({"list", "bank.syx"}).out.find(sound + " PATCH 04;"), std::string::npos);
  EXPECT_NE(RunCli({"list", "perf.syx"}).out.find(sound + "; FX1"), std::string::npos);
}

TEST(CliLibrary, WritesFollowLinksKeepTheModeAndNeverReplaceTheBankWithItsExtract) {
  WorkDir dir;
  const Bytes bank = fixtures::LibraryCombined();
  fixtures::WriteBytes("real.syx", bank);
  // Set to a mode that differs from the common 0644, so a rewrite that made a new file with
  // default rights would show.
  std::filesystem::permissions("real.syx", std::filesystem::perms(0640));
  std::filesystem::create_symlink("real.syx", "link.syx");
  ASSERT_EQ(RunCli({"rename", "link.syx", "patch:0", "Linked"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink("link.syx"));
  EXPECT_EQ(std::filesystem::status("real.syx").permissions() & std::filesystem::perms::all, std::filesystem::perms(0640));
  EXPECT_EQ(banks::SoundName(Read("real.syx").banks[0].Data(), SoundKind::Patch, 0), "Linked");
  const Bytes renamed = fixtures::ReadBytes("real.syx");
  // The two names differ but lead to one file, so the refusal has to look through the link;
  // comparing the names would let the extract replace its own bank.
  EXPECT_EQ(RunCli({"extract", "link.syx", "patch:0", "-o", "real.syx"}).status, 2);
  EXPECT_EQ(fixtures::ReadBytes("real.syx"), renamed);
}


TEST(CliLibrary, SwapBetweenTwoFilesWritesBothOrNeither) {
  WorkDir dir;
  const Bytes a = fixtures::LibraryCombined();
  const Bytes b = fixtures::LibraryBank(BankType::Patch, {.memoryBank = 1});
  fixtures::WriteBytes("a.syx", a);
  fixtures::WriteBytes("b.syx", b);
  std::filesystem::permissions("a.syx", std::filesystem::perms(0444));  // the source cannot be replaced
  // b.syx can be written here, so its unchanged bytes below show that a failure on one side holds
  // back or undoes the other.
  EXPECT_EQ(RunCli({"copy", "a.syx", "patch:1", "b.syx", "patch:2", "--swap"}).status, 1);
  EXPECT_EQ(fixtures::ReadBytes("a.syx"), a);
  EXPECT_EQ(fixtures::ReadBytes("b.syx"), b);
  std::filesystem::permissions("a.syx", std::filesystem::perms(0644));
  ASSERT_EQ(RunCli({"copy", "a.syx", "patch:1", "b.syx", "patch:2", "--swap"}).status, 0);
  const auto record = [](const Bytes& x, int n) { return Bytes(x.begin() + 6 + 852 * n, x.begin() + 6 + 852 * (n + 1)); };
  EXPECT_EQ(record(fixtures::ReadBytes("a.syx"), 1), record(b, 2));
  EXPECT_EQ(record(fixtures::ReadBytes("b.syx"), 2), record(a, 1));
}


TEST(CliLibrary, SoftwareRamFilesAreListedAndRewrittenInTheirOwnForm) {
  WorkDir dir;
  const Bytes ram = fixtures::WsramFile();
  fixtures::WriteBytes("bank.wsram", ram);
  CliResult r = RunCli({"list", "bank.wsram"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  RAM1 seq bank\n"), std::string::npos);
  ASSERT_EQ(RunCli({"rename", "bank.wsram", "patch:1", "Soft Ware"}).status, 0);
  const Bytes after = fixtures::ReadBytes("bank.wsram");
  ASSERT_EQ(after.size(), ram.size());
  std::vector<size_t> diffs = Differences(ram, after);
  // This form stores data bytes singly: patches start at 9066 and take 426 bytes, so the name of
  // patch 1 lies at 9492 to 9507. No checksum is allowed for.
  ExpectOnlyWithin(diffs, {{9066 + 426, 9066 + 426 + 16}}, {});
  // Needed because the check above also passes when nothing changed.
  EXPECT_FALSE(diffs.empty());
  EXPECT_EQ(RunCli({"diff", "bank.wsram", "bank.wsram"}).status, 0);

  // One byte less than the full size is enough to be refused.
  fixtures::WriteBytes("short.wsram", Bytes(ram.begin(), ram.end() - 1));
  EXPECT_EQ(RunCli({"list", "short.wsram"}).status, 3);
}


TEST(CliBackup, SplitWritesOneFilePerBankAndACombinedBankSplitsAsBefore) {
  WorkDir dir;
  const Bytes backup = fixtures::FullBackup();
  fixtures::WriteBytes("backup.syx", backup);
  std::filesystem::create_directory("parts");
  CliResult r = RunCli({"split", "backup.syx", "-C", "parts"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Filetype: Full backup, 9 messages\n"
            "Generated file: parts/perf-ram1.syx\nGenerated file: parts/perf-ram2.syx\n"
            "Generated file: parts/patch-ram1.syx\nGenerated file: parts/patch-ram2.syx\n"
            "Generated file: parts/seq-ram1.syx\nGenerated file: parts/multi.syx\n"
            "Generated file: parts/scales.syx\nGenerated file: parts/map.syx\nGenerated file: parts/global.syx\n");
  // The files put back together in the backup's order are the backup.
  Bytes joined;
  // Order matters: joined in the order of the messages in the backup, the parts have to be the
  // backup byte for byte, so no header or checksum was rewritten and nothing was lost.
  for (const char* name : {"perf-ram1", "perf-ram2", "patch-ram1", "patch-ram2", "seq-ram1", "multi", "scales", "map",
                           "global"}) {
    const Bytes part = fixtures::ReadBytes(std::string("parts/") + name + ".syx");
    joined.insert(joined.end(), part.begin(), part.end());
  }
  EXPECT_EQ(joined, backup);
  EXPECT_EQ(RunCli({"analyse", "parts/patch-ram2.syx"}).status, 0);
  EXPECT_NE(RunCli({"list", "parts/patch-ram2.syx"}).out.find("RAM2:patch:0   PATCH2 01"), std::string::npos);

  r = RunCli({"split", "backup.syx", "-C", "parts", "--json"});
  EXPECT_NE(r.out.find(R"("order":null,"fileType":"Full backup, 9 messages","parts":[{"part":"perf-ram1","file":"parts/perf-ram1.syx","offset":0,"length":18108,"sound":true})"),
            std::string::npos)
      << r.out;

  fixtures::WriteBytes("combined.syx", fixtures::LibraryCombined());
  r = RunCli({"split", "combined.syx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Generated file: %patch%.syx\n"), std::string::npos);
  fixtures::WriteBytes("junk.syx", Bytes(100, 0xF7));
  EXPECT_EQ(RunCli({"split", "junk.syx"}).status, 3);
}


TEST(CliLibrary, RenameExtractPutAndRebankGiveOneJsonObjectOnEveryWayOut) {
  WorkDir dir;
  fixtures::WriteBytes("bank.syx", fixtures::LibraryCombined());
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* expected;
  };
  // Rows run in order on one bank.syx: the first names patch 1 Bells, and the extract and put rows
  // expect that name. The rebank row turns RAM1 into CARD, so a row that expects RAM1 has to stand
  // before it.
  const Case cases[] = {
      {{"rename", "bank.syx", "patch:1", "Bells", "--json"}, 0,
       R"({"file":"bank.syx","slot":"RAM1:patch:1","oldName":"PATCH 02","name":"Bells","status":0,"error":null})"},
      {{"rename", "bank.syx", "seq:1", "TooLongName", "--json"}, 2, R"("slot":null,"oldName":null,"name":null,"status":2,)"},
      {{"extract", "bank.syx", "patch:1", "-o", "one.syx", "--json"}, 0,
       R"({"file":"bank.syx","slot":"RAM1:patch:1","name":"Bells","output":"one.syx","as":"RAM1:patch:1","length":861,"status":0,"error":null})"},
      {{"put", "bank.syx", "patch:4", "one.syx", "--json"}, 0,
       R"({"file":"bank.syx","slot":"RAM1:patch:4","single":"one.syx","name":"Bells","status":0,"error":null})"},
      {{"put", "bank.syx", "perf:4", "one.syx", "--json"}, 3, R"("status":3,"error":"one.syx: not a single performance dump)"},
      {{"rebank", "bank.syx", "CARD", "--keep-refs", "--json"}, 0,
       R"({"file":"bank.syx","from":"RAM1","to":"CARD","messages":3,"rewritten":0,"status":0,"error":null})"},
      {{"rebank", "missing.syx", "RAM2", "--json"}, 1, R"({"file":"missing.syx","from":null,)"},
      {{"extract", "bank.syx", "--json"}, 2, R"("status":2,)"},
  };
  for (const Case& c : cases) {
    CliResult r = RunCli(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    // Exactly one line break: the object takes one line and no other line is printed.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
}

}  // namespace
}  // namespace bw::test
