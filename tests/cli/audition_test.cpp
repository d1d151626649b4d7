// audition, store, restore and kept on the simulated synth: whatever way a run ends, the synth's
// memory is what it was, or what it held is kept and restore gives it back.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "banks/library.h"
#include "banks/records.h"
#include "cli/cli.h"
#include "cli/cli_run.h"
#include "cli/synth_session.h"
#include "fixtures/wavestation.h"
#include "midi/sim_synth.h"

namespace bw::test {
namespace {

using banks::SoundKind;
using midi::SimSynth;
using midi::SynthEvent;

// Runs command lines inside the test process against a simulated synth, with the bank file and the
// kept folder in a work folder of its own. Commands run on one SynthRun share the synth's memory
// and the kept files, so a restore sees what an earlier store left. The constructor fills the
// memory and copies it to before, which the tests compare against at the end. ports points into
// this same object and its pause captures this, so a SynthRun must stay where it was built.
struct SynthRun {
  WorkDir dir;
  SimSynth synth;
  cli::SynthPorts ports;
  std::vector<uint8_t> before;
  std::string kept = dir / "kept";

  SynthRun() {
    synth.FillDistinct(3);
    before = synth.Memory();
    ports.out = &synth;
    ports.in = &synth.Output();
    // Waiting moves the simulated clock on instead of sleeping, so a 3 s audition or a 2 s timeout
    // need not take that long in real time.
    ports.pause = [this](int ms) { synth.Advance(ms); };
    ports.keptDir = kept;
    ports.ports = app::PortChoice{};
    std::ofstream(dir / "bank.syx", std::ios::binary) << std::string(reinterpret_cast<const char*>(Combined().data()), Combined().size());
  }
  // Built on first use and held in a static, so the reference stays valid for a library read from
  // it in any test.
  static const std::vector<uint8_t>& Combined() {
    static const std::vector<uint8_t> bytes = fixtures::LibraryCombined();
    return bytes;
  }
  // Puts the program name in front, as a shell would, and hands over ports so that the command
  // talks to the simulated synth. Each call gets fresh output streams; the synth and the kept
  // folder carry over.
  CliResult Run(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    cli::Context context(out, err);
    context.synth = &ports;
    args.insert(args.begin(), "bankwright");
    CliResult r;
    r.status = cli::RunCommandLine(args, context);
    r.out = out.str();
    r.err = err.str();
    return r;
  }
  // Sorted because a directory walk has no set order. The check on the extension leaves the
  // markers out: x.kept.restored has the extension .restored.
  std::vector<std::filesystem::path> KeptFiles() const {
    std::vector<std::filesystem::path> files;
    // directory_iterator would throw on a missing folder, so a folder that was never made counts
    // as no files.
    if (!std::filesystem::exists(kept)) return files;
    for (const auto& e : std::filesystem::directory_iterator(kept))
      if (e.path().extension() == ".kept") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }
  size_t Restored() const {
    size_t n = 0;
    // A kept file is marked as given back by a second file beside it, its name plus .restored; the
    // bool adds 0 or 1.
    for (const auto& f : KeptFiles()) n += std::filesystem::exists(f.string() + ".restored");
    return n;
  }
  std::vector<SynthEvent> Events(SynthEvent::Kind kind) const {
    std::vector<SynthEvent> found;
    for (const SynthEvent& e : synth.events)
      if (e.kind == kind) found.push_back(e);
    return found;
  }
};

// Copies the bytes, because a view into the synth's memory would show the old sound again once the
// slot is given back.
std::vector<uint8_t> Slice(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

TEST(Audition, APatchPlaysFromTheScratchSlotsWhichAreGivenBackByteForByte) {
  SynthRun run;
  std::vector<uint8_t> heardPatch;
  std::vector<uint8_t> heardPerformance;
  // The scratch slots hold the auditioned sound only during the run, so they are copied from
  // inside this callback. After Run returns they hold their old bytes again.
  run.ports.held = [&] {
    heardPatch = Slice(run.synth.Record(SoundKind::Patch, 0, 34));
    heardPerformance = Slice(run.synth.Record(SoundKind::Performance, 0, 49));
    return true;
  };
  CliResult r = run.Run({"audition", "bank.syx", "patch:7", "--note", "A3", "--velocity", "90", "--hold"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(run.synth.Memory(), run.before);

  const banks::Library library = banks::ReadLibrary(SynthRun::Combined(), 0);
  const auto want = library.Find(SoundKind::Patch, 0)->Data().subspan(banks::RecordOffset(SoundKind::Patch, 7), banks::kPatchRecordLength);
  EXPECT_EQ(heardPatch, Slice(want));
  ASSERT_EQ(heardPerformance.size(), banks::kPerformanceRecordLength);
  // The performance made around the patch bears the patch's name, its first 15 bytes.
  EXPECT_EQ(std::string(heardPerformance.begin(), heardPerformance.begin() + 15), std::string(want.begin(), want.begin() + 15));
  // Eight parts of 18 bytes each start at byte 37, so part 2 starts at 55 and part 8 at 163.
  const uint8_t* part = heardPerformance.data() + 37;
  EXPECT_EQ(part[0], 0);    // RAM1
  EXPECT_EQ(part[1], 34);   // the scratch patch
  EXPECT_EQ(part[2], 99);   // full level
  // The mask compares the low six bits only; the top two may hold anything.
  EXPECT_EQ(heardPerformance[16] & 0x3F, 2);  // no effect
  EXPECT_EQ(heardPerformance[17] & 0x3F, 2);
  // Byte 1 of a part is where part 1 names patch 34. The other seven must hold FF there, for part
  // 2 at 37 + 18 + 1 = 56.
  for (int p = 1; p < 8; ++p) EXPECT_EQ(heardPerformance[37 + 18 * p + 1], 0xFF) << "part " << p + 1;

  const auto programs = run.Events(SynthEvent::Kind::ProgramChange);
  ASSERT_EQ(programs.size(), 1u);
  // The patch is heard through the scratch performance, so the program selected is 49 and not the
  // patch's 34.
  EXPECT_EQ(programs[0].a, 49);
  const auto notes = run.Events(SynthEvent::Kind::NoteOn);
  ASSERT_EQ(notes.size(), 1u);
  // With middle C, C4, as note 60, A3 lies three semitones lower at 57.
  EXPECT_EQ(notes[0].a, 57);
  EXPECT_EQ(notes[0].b, 90);
  EXPECT_EQ(run.Events(SynthEvent::Kind::NoteOff).size(), 1u);

  // One kept file per slot, private, each marked given back.
  const auto files = run.KeptFiles();
  ASSERT_EQ(files.size(), 2u);
  struct stat st {};
  ASSERT_EQ(::stat(files[0].c_str(), &st), 0);
  // st_mode also holds the file type, so only the permission bits are compared.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(run.Restored(), 2u);
  EXPECT_NE(r.out.find("Gave back RAM1 patch 34, RAM1 performance 49"), std::string::npos) << r.out;
}

TEST(Audition, APerformanceTakesItsFilePatchesAlongAndKeepsRomOnes) {
  SynthRun run;
  std::vector<uint8_t> heard;
  run.ports.held = [&] {
    heard = Slice(run.synth.Record(SoundKind::Performance, 0, 49));
    return true;
  };
  // Fixture performance 3: part 1 plays RAM1 patch 3, part 2 ROM patch 5.
  CliResult r = run.Run({"audition", "bank.syx", "perf:3", "--no-note", "--hold"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(run.synth.Memory(), run.before);
  ASSERT_FALSE(heard.empty());
  // Part 1 asked for RAM1 patch 3. The file's copy of it went into scratch slot 34, and the part
  // now points there.
  EXPECT_EQ(heard[37], 0);
  EXPECT_EQ(heard[38], 34);
  // Part 2 keeps its bank and patch number, ROM patch 5, since a ROM patch needs no copy.
  EXPECT_EQ(heard[37 + 18], 2);
  EXPECT_EQ(heard[38 + 18], 5);
  EXPECT_TRUE(run.Events(SynthEvent::Kind::NoteOn).empty());
  EXPECT_EQ(run.KeptFiles().size(), 2u);

  // A file that holds no patch bank: the part plays the synth's own patch, and that is said.
  std::vector<uint8_t> perfOnly = fixtures::LibraryBank(banks::BankType::Performance);
  std::ofstream(run.dir / "perf.syx", std::ios::binary) << std::string(perfOnly.begin(), perfOnly.end());
  r = run.Run({"audition", "perf.syx", "perf:3", "--no-note"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("part 1 plays the synth's own RAM1 patch 3 (the file does not hold it)"), std::string::npos) << r.out;
  EXPECT_EQ(run.synth.Memory(), run.before);
}

TEST(Audition, CtrlCInTheMiddleGivesEverySlotBack) {
  // A stop after one write falls between the two scratch slots; after two, both are overwritten.
  for (size_t afterStores : {size_t{1}, size_t{2}}) {
    SynthRun run;
    // Once the count is reached this goes on asking for a stop, so the giving back must run to its
    // end regardless.
    run.ports.stop = [&] { return run.synth.storedDumps >= afterStores; };
    CliResult r = run.Run({"audition", "bank.syx", "perf:3", "--length", "3s"});
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_EQ(run.synth.Memory(), run.before) << "stopped after " << afterStores << " writes";
    // Both kept files are marked even when only one slot had been written before the stop.
    EXPECT_EQ(run.Restored(), 2u);
  }
}

TEST(Audition, ASynthThatStopsAnsweringHalfwayLeavesTheKeptFilesForRestore) {
  SynthRun run;
  // Two requests and two writes go through; the giving back is lost.
  run.synth.disconnectAfter = 4;
  CliResult r = run.Run({"audition", "bank.syx", "patch:2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(run.synth.Memory(), run.before);
  EXPECT_NE(r.err.find("RAM1 performance 49 was not given back: the synth did not confirm RAM1 performance 49"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("run 'bankwright restore' when the synth answers again"), std::string::npos) << r.err;
  EXPECT_EQ(run.KeptFiles().size(), 2u);
  // No marker may appear for a slot the synth did not confirm, or restore would pass over it.
  EXPECT_EQ(run.Restored(), 0u);

  CliResult listed = run.Run({"kept"});
  EXPECT_NE(listed.out.find("RAM1:patch:34  \"R1 PATCH 34\"  NOT given back"), std::string::npos) << listed.out;

  run.synth.disconnectAfter.reset();
  // restore without a file takes the kept files that have no marker, and marks them. That is why
  // the second restore below finds nothing and ends with status 1.
  r = run.Run({"restore"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(run.synth.Memory(), run.before);
  EXPECT_EQ(run.Restored(), 2u);
  r = run.Run({"restore"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nothing kept waits to be given back"), std::string::npos) << r.err;
}

TEST(Audition, NothingIsWrittenWhenWhatASlotHoldsCannotBeKept) {
  struct Case {
    const char* what;
    void (*set)(SimSynth&);
    const char* error;
  };
  const Case cases[] = {
      {"silent", [](SimSynth& s) { s.silent = true; },
       "bankwright audition: the synth did not answer the request for RAM1 patch 34 within 2 s: is it connected, on channel 1, with SysEx reception on?"},
      {"another slot", [](SimSynth& s) { s.answerNumber = 5; }, "answered the request for RAM1 patch 34 with RAM1 patch 5"},
      {"bad checksum", [](SimSynth& s) { s.spoilAnswerChecksum = true; }, "is damaged (bad checksum"},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh synth, as the fault set on it stays on.
    SynthRun run;
    c.set(run.synth);
    CliResult r = run.Run({"audition", "bank.syx", "patch:2"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
    // Equal memory alone would also pass if the slots were written and then given back; the count
    // shows that no write took place.
    EXPECT_EQ(run.synth.storedDumps, 0u) << c.what;
    EXPECT_EQ(run.synth.Memory(), run.before) << c.what;
  }
}

TEST(Audition, OneRunAtATimeWritesIntoTheSynth) {
  SynthRun run;
  std::string error;
  // The lock goes with the kept folder, so holding it on run.kept plays the part of a second run
  // on the same synth.
  std::unique_ptr<app::SynthLock> other = app::SynthLock::Take(run.kept, error);
  ASSERT_TRUE(other) << error;
  CliResult r = run.Run({"audition", "bank.syx", "patch:2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("another run of bankwright is writing into the synth"), std::string::npos) << r.err;
  // The refusal comes before the first request, not just before the first write.
  EXPECT_TRUE(run.synth.messages.empty());
  other.reset();
  EXPECT_EQ(run.Run({"audition", "bank.syx", "patch:2"}).status, 0);
}

TEST(Audition, ASingleDumpFileIsItsOwnSound) {
  SynthRun run;
  // The single dump carries its new address, RAM2 performance 7, which the store without --to
  // further down relies on.
  ASSERT_EQ(run.Run({"extract", "bank.syx", "perf:3", "-o", "one.syx", "--as", "RAM2:7"}).status, 0);
  std::vector<uint8_t> heard;
  run.ports.held = [&] {
    heard = Slice(run.synth.Record(SoundKind::Performance, 0, 49));
    return true;
  };
  CliResult r = run.Run({"audition", "one.syx", "--no-note", "--hold"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("part 1 plays the synth's own RAM1 patch 3"), std::string::npos) << r.out;
  EXPECT_EQ(run.synth.Memory(), run.before);
  ASSERT_FALSE(heard.empty());
  // The file's names count from one and its numbers from zero, so perf:3 is called PERF 04.
  EXPECT_EQ(std::string(heard.begin(), heard.begin() + 7), "PERF 04");

  r = run.Run({"store", "one.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("in RAM2 performance 7"), std::string::npos) << r.out;
  // Banks are numbered from zero here, RAM1 as 0 and RAM2 as 1.
  EXPECT_EQ(std::string(run.synth.Record(SoundKind::Performance, 1, 7).begin(), run.synth.Record(SoundKind::Performance, 1, 7).begin() + 7), "PERF 04");
  EXPECT_EQ(run.Run({"restore"}).status, 0);
  EXPECT_EQ(run.synth.Memory(), run.before);

  // A file with many sounds needs one named; only a file that is a single dump can go without.
  r = run.Run({"audition", "bank.syx"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("name the sound in bank.syx"), std::string::npos) << r.err;
}

TEST(Audition, AWaveSequenceIsRefusedWithItsReason) {
  SynthRun run;
  CliResult r = run.Run({"audition", "bank.syx", "seq:1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the synth has no single wave sequence dump"), std::string::npos) << r.err;
  EXPECT_TRUE(run.synth.messages.empty());
}

TEST(Store, KeepsWhatItReplacesAndRestoreGivesItBack) {
  SynthRun run;
  CliResult r = run.Run({"store", "bank.syx", "patch:7", "--to", "RAM2:patch:20"});
  ASSERT_EQ(r.status, 0) << r.err;
  const banks::Library library = banks::ReadLibrary(SynthRun::Combined(), 0);
  const auto want = library.Find(SoundKind::Patch, 0)->Data().subspan(banks::RecordOffset(SoundKind::Patch, 7), banks::kPatchRecordLength);
  // The source number and the target slot are independent: patch 7 of the file must lie in slot 20
  // of RAM2.
  EXPECT_EQ(Slice(run.synth.Record(SoundKind::Patch, 1, 20)), Slice(want));
  EXPECT_NE(r.out.find("in RAM2 patch 20; its old sound is kept in"), std::string::npos) << r.out;
  const auto files = run.KeptFiles();
  ASSERT_EQ(files.size(), 1u);

  r = run.Run({"restore", files[0].string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(run.synth.Memory(), run.before);

  // A kept file changed on disk is refused before anything goes out.
  std::string text;
  {
    // The inner block closes the file as soon as its bytes are in text.
    std::ifstream in(files[0], std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  // Flips one bit, 40 bytes before the end, and leaves the stored checksum alone, so the two no
  // longer agree.
  text[text.size() - 40] ^= 0x01;
  // The temporary stream closes at the end of this statement, so the file is complete before
  // restore reads it.
  std::ofstream(run.dir / "spoilt.kept", std::ios::binary) << text;
  const size_t sent = run.synth.messages.size();
  r = run.Run({"restore", run.dir / "spoilt.kept"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad checksum; nothing was sent"), std::string::npos) << r.err;
  EXPECT_EQ(run.synth.messages.size(), sent);
}

TEST(Store, ALoadErrorIsRetriedAndARomSlotRefused) {
  SynthRun run;
  run.synth.loadErrors = 1;
  CliResult r = run.Run({"store", "bank.syx", "perf:4", "--to", "CARD:perf:0"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The try that met the load error is not counted as stored, so one store means the retry landed.
  EXPECT_EQ(run.synth.storedDumps, 1u);
  r = run.Run({"store", "bank.syx", "perf:4", "--to", "ROM:perf:0"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the ROM bank cannot be written"), std::string::npos) << r.err;
}

TEST(Kept, ListsAsJson) {
  SynthRun run;
  ASSERT_EQ(run.Run({"store", "bank.syx", "patch:1"}).status, 0);
  CliResult r = run.Run({"kept", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Without --to the patch goes to the slot it has in the file, here RAM1 patch 1.
  EXPECT_NE(r.out.find("\"slot\":\"RAM1:patch:1\""), std::string::npos) << r.out;
  // The name is that of the sound the synth held before the store, not of the one from bank.syx.
  EXPECT_NE(r.out.find("\"name\":\"R1 PATCH 1\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"restored\":false"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace bw::test
