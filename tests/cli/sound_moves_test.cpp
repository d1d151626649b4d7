// Whole sounds on the command line: copy --with-deps, bundle and join, checked in the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "banks/library.h"
#include "banks/references.h"
#include "banks/sound_deps.h"
#include "cli/cli.h"
#include "cli_run.h"
#include "fixtures/wavestation.h"

namespace bw::test {
namespace {

using banks::SoundKind;
using fixtures::BankType;
using fixtures::Bytes;

// Runs the copy, bundle, split and join subcommands on fixture files and judges each run by exit
// status, by message and by what the written file holds. Each test writes its inputs under
// relative names, runs a command, then reads the output back, either decoded through Read and
// Record or compared byte for byte. Steps within a test build on each other: later commands reuse
// files that earlier ones wrote, so their order matters. Refusals are checked twice, by the
// message and by the target being unchanged or absent.
std::span<const uint8_t> Record(const banks::Library& lib, SoundKind kind, uint8_t bank, int n) {
  // Any kind but Patch is cut to the performance length, so only those two kinds may be asked for.
  // The bank must be present, since the result of Find is dereferenced directly, and lib must
  // outlive the view.
  return lib.Find(kind, bank)->Data().subspan(banks::RecordOffset(kind, n), kind == SoundKind::Patch
                                                                                ? banks::kPatchRecordLength
                                                                                : banks::kPerformanceRecordLength);
}

banks::Library Read(const std::string& path) { return banks::ReadLibrary(fixtures::ReadBytes(path), 0); }

Bytes Roomy() { return fixtures::RoomyCombined(); }

TEST(CliSoundMoves, CopyWithDepsPlacesEverythingAndRewritesTheReferences) {
  WorkDir dir;
  fixtures::WriteBytes("src.syx", fixtures::LibraryCombined());
  fixtures::WriteBytes("dst.syx", Roomy());
  CliResult r = RunCli({"copy", "src.syx", "perf:10", "dst.syx", "--with-deps"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Slots count from 0 and the fixture names from 1, so perf:10 is "PERF 11". No target slot is
  // given here; the command picks 30, 8 and 30 itself.
  EXPECT_NE(r.out.find("RAM1:perf:10 \"PERF 11\" -> RAM1:perf:30"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("RAM1:seq:2 \"WSEQ 03\" -> RAM1:seq:8"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("RAM1:patch:10 \"PATCH 11\" -> RAM1:patch:30"), std::string::npos) << r.out;
  const banks::Library dst = Read("dst.syx");
  const auto parts = banks::DecodePerformance(Record(dst, SoundKind::Performance, banks::kRam1, 30)).parts;
  ASSERT_FALSE(parts.empty());
  // The copied bytes must point at the new slots: part 1 at patch 30 instead of 10, and that
  // patch's first oscillator at sequence 8 instead of 2.
  EXPECT_EQ(parts[0].patch, 30);
  EXPECT_EQ(banks::DecodePatch(Record(dst, SoundKind::Patch, banks::kRam1, 30)).oscillators[0].ref.w, 8);

  // No room: refused, nothing written; named slots then take it, their players reported.
  const Bytes full = fixtures::LibraryCombined();
  fixtures::WriteBytes("full.syx", full);
  r = RunCli({"copy", "src.syx", "perf:10", "full.syx", "perf:49", "--with-deps"});
  EXPECT_EQ(r.status, 0) << r.err;  // every dependency is already there, the same
  // The copy above succeeded and changed perf:49, so the file is put back before the refusals are
  // compared with full.
  fixtures::WriteBytes("full.syx", full);
  fixtures::WriteBytes("other.syx", Roomy());
  // Unlike src.syx, other.syx brings dependencies that full.syx does not already hold, so they
  // need slots of their own.
  r = RunCli({"copy", "other.syx", "perf:10", "full.syx", "perf:49", "--with-deps"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no room for RAM1:seq:2"), std::string::npos) << r.err;
  EXPECT_EQ(fixtures::ReadBytes("full.syx"), full);
  // The named slots are in use, so their present players are affected. With --strict that ends in
  // status 1 and an untouched file, yet the report is still on standard output.
  r = RunCli({"copy", "other.syx", "perf:10", "full.syx", "perf:49", "--with-deps", "--into", "seq:20", "--into",
              "RAM1:patch:20-21", "--strict"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("RAM1:perf:20 part 1 plays RAM1:patch:20: \"PATCH 21\" is replaced by \"Other\""),
            std::string::npos)
      << r.out;
  EXPECT_EQ(fixtures::ReadBytes("full.syx"), full);
  // --into without --with-deps gives status 2, as distinct from the 1 of the refusals above.
  EXPECT_EQ(RunCli({"copy", "other.syx", "perf:10", "full.syx", "--into", "seq:20"}).status, 2);
}

TEST(CliSoundMoves, BundleTakesSoundsFromFilesWithASharedDependencyOnce) {
  WorkDir dir;
  fixtures::WriteBytes("a.syx", fixtures::LibraryCombined());
  fixtures::WriteBytes("b.syx", fixtures::LibraryCombined());
  fixtures::WriteBytes("backup.syx", fixtures::FullBackup());
  // A plain FILE SLOT line and one as find prints it (name, kind, file, slot).
  std::istringstream in("b.syx   RAM1:perf:10\n\nPERF 4            perf   backup.syx  RAM2:perf:3\n");
  std::ostringstream out, err;
  // The "-" argument reads its list from context.in, a pointer, so the stream must live until the
  // command returns. This call also passes the program name first, which RunCli's lists leave out.
  cli::Context context(out, err);
  context.in = &in;
  const int status =
      cli::RunCommandLine({"bankwright", "bundle", "a.syx:perf:10", "-", "-o", "new.syx", "--json"}, context);
  ASSERT_EQ(status, 0) << err.str();
  const banks::Library lib = Read("new.syx");
  ASSERT_EQ(lib.banks.size(), 3u);
  EXPECT_EQ(lib.banks[0].kind, SoundKind::Performance);  // the synth's order
  // a's and b's performance 10 are one sound: the second is copied as a performance, and plays
  // the patch and sequence the first brought.
  for (int n : {0, 1}) EXPECT_EQ(banks::DecodePerformance(Record(lib, SoundKind::Performance, banks::kRam1, n)).parts[0].patch, 0);
  // Performances land in the order asked: a's in 0, b's in 1, the backup's in 2. The last brings a
  // patch of its own, which takes slot 1 after the shared one in 0.
  EXPECT_EQ(banks::DecodePerformance(Record(lib, SoundKind::Performance, banks::kRam1, 2)).parts[0].patch, 1);
  EXPECT_NE(out.str().find("\"reused\":true"), std::string::npos) << out.str();
  // The rest is blank.
  EXPECT_TRUE(banks::BlankSlot(*lib.Find(SoundKind::Patch, banks::kRam1), 2));
  EXPECT_TRUE(banks::BlankSlot(*lib.Find(SoundKind::Performance, banks::kRam1), 3));

  // What find prints, as lines and as JSON, is taken as it stands.
  for (const char* listing : {"PERF 11           perf   a.syx  RAM1:perf:10\nPATCH 16          patch  b.syx  RAM1:patch:15\n",
                              "{\"count\":2,\"sounds\":[{\"name\":\"PERF 11\",\"kind\":\"perf\",\"file\":\"a.syx\","
                              "\"slot\":\"RAM1:perf:10\"},{\"file\":\"b.syx\",\"slot\":\"RAM1:patch:15\"}]}"}) {
    std::istringstream found(listing);
    std::ostringstream o, e;
    cli::Context c(o, e);
    c.in = &found;
    ASSERT_EQ(cli::RunCommandLine({"bankwright", "bundle", "-", "-o", "found.syx"}, c), 0) << e.str() << listing;
    const banks::Library got = Read("found.syx");
    EXPECT_EQ(banks::SoundName(got.Find(SoundKind::Performance, banks::kRam1)->Data(), SoundKind::Performance, 0), "PERF 11");
    // PERF 11's own patch takes slot 0 first, so the patch asked for by name follows in slot 1.
    EXPECT_EQ(banks::SoundName(got.Find(SoundKind::Patch, banks::kRam1)->Data(), SoundKind::Patch, 1), "PATCH 16");
  }

  ASSERT_EQ(RunCli({"bundle", "a.syx:perf:10", "-o", "new.wsram"}).status, 0);
  const CliResult listed = RunCli({"list", "new.wsram"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("PERF 11"), std::string::npos);
  // More than a bank holds: refused, nothing written, no option named that bundle lacks.
  std::vector<std::string> many{"bundle", "-o", "many.syx"};
  // The remainder keeps the slot within 0 to 34; n = 35 asks for slot 0 a second time. With
  // a.syx's patch that makes 37 requests.
  for (int n = 0; n < 36; ++n) many.push_back("backup.syx:RAM2:patch:" + std::to_string(n % 35));
  many.push_back("a.syx:patch:0");
  CliResult full = RunCli(many);
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("no free slot left in the target (bundle fewer sounds)"), std::string::npos) << full.err;
  EXPECT_FALSE(std::filesystem::exists("many.syx"));
  // A slot number out of range and an output extension that is not a known format both give status
  // 2, not the 1 of a full bank.
  EXPECT_EQ(RunCli({"bundle", "a.syx:perf:99", "-o", "x.syx"}).status, 2);
  EXPECT_EQ(RunCli({"bundle", "a.syx:perf:1", "-o", "x.txt"}).status, 2);
}

TEST(CliSoundMoves, JoinGivesBackWhatSplitTookApart) {
  WorkDir dir;
  Bytes combined;
  for (BankType t : {BankType::Performance, BankType::Patch, BankType::WaveSequence}) {
    const Bytes m = fixtures::LibraryBank(t);
    combined.insert(combined.end(), m.begin(), m.end());
  }
  fixtures::WriteBytes("c.syx", combined);
  ASSERT_EQ(RunCli({"split", "c.syx"}).status, 0);
  // The parts are given in the reverse of their order in c.syx, so the byte comparison below also
  // proves that join orders the messages itself.
  CliResult r = RunCli({"join", "%seq%.syx", "%patch%.syx", "%perf%.syx", "-o", "joined.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("a combined bank, 3 messages"), std::string::npos) << r.out;
  EXPECT_EQ(fixtures::ReadBytes("joined.syx"), combined);

  // A full backup's banks back into the backup.
  const Bytes backup = fixtures::FullBackup();
  fixtures::WriteBytes("full.syx", backup);
  std::filesystem::create_directory("parts");
  // The separate folder keeps these parts away from the %patch%.syx and %perf%.syx of the first
  // split, which the refusals below still use.
  ASSERT_EQ(RunCli({"split", "full.syx", "-C", "parts/"}).status, 0);
  std::vector<std::string> args = {"join", "-o", "back.syx"};
  // Directory iteration has no specified order, so the nine files may reach join in any sequence.
  for (const auto& e : std::filesystem::directory_iterator("parts")) args.push_back(e.path().string());
  r = RunCli(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("a full backup, 9 messages"), std::string::npos) << r.out;
  EXPECT_EQ(fixtures::ReadBytes("back.syx"), backup);

  // Two banks of one kind and memory bank, and two channels, are refused.
  fixtures::WriteBytes("p2.syx", fixtures::LibraryBank(BankType::Patch, {.channel = 3}));
  r = RunCli({"join", "%patch%.syx", "%patch%.syx", "-o", "x.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("two messages of one kind, patch bank of RAM1"), std::string::npos) << r.err;
  // The kinds differ here, so the channel is the only clash: p2.syx was written for channel 3.
  r = RunCli({"join", "%perf%.syx", "p2.syx", "-o", "x.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("channel 1"), std::string::npos) << r.err;
  // Both refused joins name x.syx, so one check covers them.
  EXPECT_FALSE(std::filesystem::exists("x.syx"));
}

}  // namespace
}  // namespace bw::test
