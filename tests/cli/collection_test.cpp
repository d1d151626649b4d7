// The collection index: index, find and dupes over a tree of every container, copies, a damaged
// bank, a link loop and a name that is not UTF-8; damaged and foreign databases; two runs at once.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "banks/records.h"
#include "banks/wsram.h"
#include "cli/bank_tree.h"
#include "cli/cli_run.h"
#include "support/child_process.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Patch bank data of the library fixture with one patch changed.
Bytes LibraryWith(const std::function<void(Bytes& patches)>& change) {
  Bytes patches = fixtures::LibraryDecoded(BankType::Patch);
  change(patches);
  return JoinParts({fixtures::Message(banks::kPatchBankType, patches, 1, true, 0), fixtures::LibraryBank(BankType::Performance),
                    fixtures::LibraryBank(BankType::WaveSequence)});
}

// Runs SQL on a database file of its own connection, as another program would; SQLite's status.
int ExecOn(const std::string& path, const char* sql) {
  sqlite3* h = nullptr;
  int status = sqlite3_open(path.c_str(), &h);
  if (status == SQLITE_OK) status = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
  sqlite3_close(h);
  return status;
}

class CollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBankTree(work / "tree/a");
    fixtures::WriteBytes(work / "tree/a/ram.wsram", fixtures::WsramFile());
    fixtures::WriteBytes(work / "tree/a/caf\xe9.syx", fixtures::SyxFile(BankType::Patch));
    fs::create_directory_symlink("..", work / "tree/a/loop");
    fs::create_directories(work / "tree/b");
    fixtures::WriteBytes(work / "tree/b/lib.syx", fixtures::LibraryCombined());
    fixtures::WriteBytes(work / "tree/b/lib copy.syx", fixtures::LibraryCombined());
    // Patch 4 renamed; patch 5 changed under its own name.
    fixtures::WriteBytes(work / "tree/b/renamed.syx", LibraryWith([](Bytes& p) {
                           const char name[16] = "RENAMED";
                           std::copy(name, name + 16, p.begin() + 426 * 3);
                         }));
    fixtures::WriteBytes(work / "tree/b/changed.syx", LibraryWith([](Bytes& p) { p[426 * 4 + 200] ^= 1; }));
    fs::create_symlink(work / "tree/b/lib.syx", work / "tree/b/link.syx");
  }

  CliResult Run(std::vector<std::string> args) {
    args.push_back("--db");
    args.push_back(db);
    return RunCli(args);
  }
  json Index(std::vector<std::string> args) {
    args.insert(args.begin(), "index");
    args.push_back("--json");
    const CliResult r = Run(args);
    lastIndex = r;
    return json::parse(r.out);
  }
  // The lines of find, each "name kind file slot" with its runs of blanks.
  std::vector<std::string> Found(std::vector<std::string> args, int status = 0) {
    args.insert(args.begin(), "find");
    const CliResult r = Run(args);
    EXPECT_EQ(r.status, status) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  WorkDir work;
  std::string db = work / "index/collection.db";
  CliResult lastIndex;
};

TEST_F(CollectionTest, IndexesTheTreeAndKeepsItCurrent) {
  // Files beside folders, before and after them, and at the top of the walk.
  fs::create_directories(work / "tree/a/deep");
  fixtures::WriteBytes(work / "tree/a/deep/inner.syx", fixtures::SyxFile(BankType::Performance));
  fixtures::WriteBytes(work / "tree/a/zz.syx", fixtures::SyxFile(BankType::Performance));
  fixtures::WriteBytes(work / "tree/top.syx", fixtures::SyxFile(BankType::Performance));
  json j = Index({work / "tree"});
  EXPECT_EQ(lastIndex.status, 0) << lastIndex.err;
  const int found = j["found"];
  EXPECT_EQ(j["read"], found);
  EXPECT_EQ(j["unchanged"], 0);
  ASSERT_EQ(j["damaged"].size(), 1u) << j.dump();
  EXPECT_EQ(j["damaged"][0]["file"], work / "tree/a/badsum.syx");
  EXPECT_NE(j["damaged"][0]["problem"].get<std::string>().find("checksum"), std::string::npos);
  ASSERT_EQ(j["skipped"].size(), 1u);  // the link to a folder, reported as -r reports it
  EXPECT_NE(j["skipped"][0]["error"].get<std::string>().find("a link to a directory, not followed"), std::string::npos);
  EXPECT_NE(lastIndex.err.find("loop: skipped: a link to a directory"), std::string::npos);
  EXPECT_GE(j["notBanks"], 3);  // the notes, the foreign message, the empty and short files
  EXPECT_FALSE(j.contains("notBankFiles"));
  EXPECT_GT(j["sounds"], 1000);
  EXPECT_EQ(lastIndex.out.find("foreign-notes"), std::string::npos);

  // Unchanged: nothing read again.
  j = Index({work / "tree"});
  EXPECT_EQ(j["read"], 0);
  EXPECT_EQ(j["unchanged"], found);

  // One file changed: only that one read again, and what it holds now is found.
  Found({"fresh"}, 1);
  fixtures::WriteBytes(work / "tree/a/patch.syx", LibraryWith([](Bytes& p) { std::copy_n("FRESH", 6, p.begin()); }));
  j = Index({work / "tree"});
  EXPECT_EQ(j["read"], 1);
  EXPECT_EQ(j["unchanged"], found - 1);
  EXPECT_EQ(Found({"fresh"}).size(), 1u);

  // One removed: dropped, and its sounds no longer found.
  fs::remove(work / "tree/b/changed.syx");
  j = Index({work / "tree"});
  EXPECT_EQ(j["dropped"], 1);
  EXPECT_EQ(j["read"], 0);
  for (const std::string& line : Found({"", "--in", work / "tree/b"}))
    EXPECT_EQ(line.find("changed.syx"), std::string::npos) << line;

  // A folder forgotten.
  j = Index({"--forget", work / "tree/b"});
  EXPECT_EQ(j["forgotten"], 4);
  Found({"", "--in", work / "tree/b"}, 1);
  EXPECT_FALSE(Found({"PATCH"}).empty());
}

// The totals an index run tells, kept in a row as files come and go, against a count of the
// files themselves; with files outside the folder walked before it, after it and in it.
TEST_F(CollectionTest, TotalsKeptWithTheFilesAgreeWithACount) {
  fs::create_directories(work / "tree/c");
  fixtures::WriteBytes(work / "tree/c/one.syx", fixtures::SyxFile(BankType::Performance));
  sqlite3* h = nullptr;
  auto counted = [&] {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(h, "SELECT count(*), count(content), coalesce(sum(sounds), 0) FROM files", -1, &s, nullptr),
              SQLITE_OK);
    sqlite3_step(s);
    const json t = {{"files", sqlite3_column_int64(s, 0)}, {"banks", sqlite3_column_int64(s, 1)},
                    {"sounds", sqlite3_column_int64(s, 2)}};
    sqlite3_finalize(s);
    return t;
  };
  for (const char* dir : {"tree/a", "tree/c", "tree/b"}) Index({work / dir});
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  json j = Index({work / "tree/b"});
  EXPECT_EQ(j["total"], counted());

  // Gone from the middle folder: found although the index holds files on both sides of it.
  fs::remove(work / "tree/c/one.syx");
  fixtures::WriteBytes(work / "tree/c/two.syx", fixtures::SyxFile(BankType::Patch));
  j = Index({work / "tree/c"});
  EXPECT_EQ(j["dropped"], 1);
  EXPECT_EQ(j["read"], 1);
  EXPECT_EQ(j["total"], counted());
  fs::remove(work / "tree/c/two.syx");
  EXPECT_EQ(Index({work / "tree/c"})["dropped"], 1);
  fs::remove(work / "tree/b/lib copy.syx");
  fixtures::WriteBytes(work / "tree/b/lib.syx", fixtures::SyxFile(BankType::WaveSequence));
  j = Index({work / "tree/b"});
  EXPECT_EQ(j["dropped"], 1);
  EXPECT_EQ(j["read"], 2);  // the file and the link to it
  EXPECT_EQ(j["total"], counted());
  j = Index({"--forget", work / "tree/a"});
  EXPECT_GT(j["forgotten"], 0);
  EXPECT_EQ(j["total"], counted());

  // An index made before the totals were kept has them made by the next run that writes it.
  ASSERT_EQ(sqlite3_exec(h,
                         "DROP TRIGGER totals_added; DROP TRIGGER totals_dropped; DROP TRIGGER totals_changed; "
                         "DROP TABLE totals",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(Run({"find", "", "--json"}).status, 0);  // read as it is
  j = Index({work / "tree/a"});
  EXPECT_EQ(j["read"], j["found"]);
  EXPECT_EQ(j["total"], counted());
  j = Index({work / "tree/b"});
  EXPECT_EQ(j["total"], counted());
  sqlite3_close(h);
}

TEST_F(CollectionTest, VerboseListsTheFilesThatAreNoBanks) {
  const CliResult r = Run({"index", "--verbose", work / "tree/a"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("foreign-notes.txt: not a bank: no bank file extension"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("badsum.syx: damaged, indexed what can be read: "), std::string::npos);
}

TEST_F(CollectionTest, FindsByPatternKindFolderAndUse) {
  Index({work / "tree"});
  // Patterns: part of the name, any case; * and ? as in the shell; [ stands for itself.
  struct Case {
    std::vector<std::string> args;
    size_t lines;
  };
  const std::vector<Case> cases = {
      {{"renamed"}, 1},
      {{"ReNaMeD"}, 1},
      {{"REN*ED"}, 1},
      {{"R?NAMED"}, 1},
      {{"[x"}, 0},
      {{"RENAMED", "--kind", "perf"}, 0},
      // PCM wave 40 plays on oscillator D of the library's quad patches: 11 patches in 5 files
      // (the link is a file of its own).
      {{"--uses", "clav_dsm", "--kind", "patch", "--in", work / "tree/b"}, 11 * 5},
      // Which performances play patch 2 of their bank: perfs 2 and 37.
      {{"--uses", "patch 02", "--kind", "perf", "--in", work / "tree/b"}, 2 * 5},
      {{"--uses", "PATCH 0?", "--kind", "perf", "--in", work / "tree/b/lib.syx"}, 0},
      {{"--uses", "RENAMED", "--kind", "perf"}, 2},  // perfs 4 and 39 of renamed.syx
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = Found(c.args, c.lines ? 0 : 1);
    EXPECT_EQ(lines.size(), c.lines) << ::testing::PrintToString(c.args);
  }
  // Every slot of every bank is a sound, as list has them: 35 patches, 50 performances and 32 wave
  // sequences (the empty ones too) in a combined bank.
  size_t inLib = 0;
  for (const std::string& line : Found({"", "--in", work / "tree/b"})) inLib += line.find("/tree/b/lib.syx  ") != std::string::npos;
  EXPECT_EQ(inLib, 35u + 50u + 32u);
  const std::vector<std::string> renamed = Found({"renamed"});
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0], "RENAMED           patch  " + (work / "tree/b/renamed.syx") + "  RAM1:patch:3");
  // A name that is not UTF-8: escaped in text, its bytes kept in JSON.
  bool sawEscaped = false;
  for (const std::string& line : Found({"PATCH 01", "--kind", "patch"})) sawEscaped |= line.find("caf\\xe9.syx") != std::string::npos;
  EXPECT_TRUE(sawEscaped);
  const CliResult r = Run({"find", "PATCH 01", "--kind", "patch", "--json", "--in", work / "tree/a"});
  const json j = json::parse(r.out);
  bool sawBytes = false;
  for (const json& s : j["sounds"]) sawBytes |= s.contains("fileBytes");
  EXPECT_TRUE(sawBytes) << r.out;
  EXPECT_EQ(j["count"], j["sounds"].size());
}

TEST_F(CollectionTest, DupesGroupTheSameDataAndOneNameOnOtherData) {
  Index({work / "tree/b"});
  CliResult r = Run({"dupes"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string lib = work / "tree/b/lib.syx", copy = work / "tree/b/lib copy.syx", link = work / "tree/b/link.syx";
  // Identical files: one line.
  EXPECT_NE(r.out.find("  3 files: " + copy + " = " + lib + " = " + link + "\n"), std::string::npos) << r.out;
  // The renamed patch: one group, the identical files one line in it.
  EXPECT_NE(r.out.find("    PATCH 04          RAM1:patch:3    " + copy + " = " + lib + " = " + link + "\n"
                       "    RENAMED           RAM1:patch:3    " + (work / "tree/b/renamed.syx") + "\n"),
            std::string::npos)
      << r.out;
  r = Run({"dupes", "--by", "name", "--json"});
  const json j = json::parse(r.out);
  // PATCH 05: as the library has it (in two contents) and as changed.syx has it.
  ASSERT_EQ(j["groups"].size(), 1u) << r.out;
  const json& g = j["groups"][0];
  EXPECT_EQ(g["kind"], "patch");
  ASSERT_EQ(g["copies"].size(), 3u);
  std::set<std::string> data;
  for (const json& c : g["copies"]) {
    EXPECT_EQ(c["name"], "PATCH 05");
    data.insert(c["data"].get<std::string>());
  }
  EXPECT_EQ(data.size(), 2u);
}

// A software RAM file may hold more steps than a bank message's pool (255 a sequence): it is
// indexed as the sound commands read it, whole.
TEST_F(CollectionTest, ASoftwareRamFileOfMoreStepsThanABankHoldsIsIndexed) {
  banks::WsramBank bank = banks::ReadWsram(fixtures::WsramFile());
  for (int n : {0, 1}) {
    banks::ChainedSequence& seq = bank.sequences[static_cast<size_t>(n)];
    banks::Step step = seq.steps.front();
    banks::WriteU16(step, 4, banks::kNoLoopLink);
    seq.steps.assign(banks::kWsramMaxSteps, step);
    for (size_t k = 0; k < seq.steps.size(); ++k) {
      banks::WriteU16(seq.steps[k], 0, k + 1 < seq.steps.size() ? static_cast<uint16_t>(k + 2) : 0);
      banks::WriteU16(seq.steps[k], 2, static_cast<uint16_t>(k));
    }
  }
  fs::create_directories(work / "wide");
  fixtures::WriteBytes(work / "wide/big.wsram", banks::WriteWsram(bank));
  const json j = Index({work / "wide"});
  EXPECT_EQ(lastIndex.status, 0) << lastIndex.err;
  EXPECT_EQ(j["notBanks"], 0) << j.dump();
  EXPECT_EQ(j["sounds"], 50 + 35 + 32) << j.dump();
  EXPECT_EQ(Found({"", "--kind", "seq", "--in", work / "wide"}).size(), 32u);
}

TEST_F(CollectionTest, DamagedOrForeignDatabaseIsNeverWrittenOver) {
  fs::create_directories(work / "index");
  const Bytes garbage(5000, 0x5A);
  fixtures::WriteBytes(db, garbage);
  CliResult r = Run({"index", work / "tree/b"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--rebuild"), std::string::npos) << r.err;
  EXPECT_EQ(fixtures::ReadBytes(db), garbage);
  EXPECT_EQ(Run({"find", "x"}).status, 2);
  EXPECT_EQ(Run({"dupes"}).status, 1);

  r = Run({"index", "--rebuild", work / "tree/b"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fixtures::ReadBytes(db + ".old"), garbage);
  EXPECT_EQ(Found({"renamed"}).size(), 1u);

  // Another program's SQLite database.
  const std::string other = work / "other.db";
  ASSERT_EQ(ExecOn(other, "CREATE TABLE t(x); INSERT INTO t VALUES(1)"), SQLITE_OK);
  const Bytes before = fixtures::ReadBytes(other);
  r = RunCli({"index", work / "tree/b", "--db", other});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not a bankwright index"), std::string::npos) << r.err;
  EXPECT_EQ(fixtures::ReadBytes(other), before);

  // An index of an older layout is refused as it is, never brought forward in place.
  const std::string older = work / "older.db";
  ASSERT_EQ(RunCli({"index", work / "tree/b", "--db", older}).status, 0);
  ASSERT_EQ(ExecOn(older, "PRAGMA journal_mode=DELETE; PRAGMA user_version=1"), SQLITE_OK);
  const Bytes olderBytes = fixtures::ReadBytes(older);
  r = RunCli({"index", work / "tree/b", "--db", older});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("made by an older version"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--rebuild"), std::string::npos) << r.err;
  EXPECT_EQ(fixtures::ReadBytes(older), olderBytes);
}

// Records of sounds cut short (a damaged or altered file) are told as damage, never read past.
TEST_F(CollectionTest, RecordsOfSoundsCutShortAreToldAsDamage) {
  ASSERT_EQ(Run({"index", work / "tree/b"}).status, 0);
  for (const char* cut : {"UPDATE sound_keys SET keys = substr(keys, 1, 7)", "UPDATE contents SET data = substr(data, 1, 9)"}) {
    const std::string copy = work / "cut.db";
    fs::copy_file(db, copy, fs::copy_options::overwrite_existing);
    ASSERT_EQ(ExecOn(copy, cut), SQLITE_OK);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"find", "--db", copy}, {"find", "--uses", "*", "--db", copy}, {"dupes", "--db", copy}}) {
      const CliResult r = RunCli(args);
      EXPECT_NE(r.status, 0) << cut << " " << args[1];
      EXPECT_NE(r.err.find("the index is damaged"), std::string::npos) << cut << " " << args[1] << ": " << r.err;
    }
  }
}

// A first index cut short before its names' text index was made: find answers the same
// meanwhile, and the next run makes it.
TEST_F(CollectionTest, IndexesLeftUnmadeByARunCutShortAreMadeByTheNext) {
  ASSERT_EQ(Run({"index", work / "tree"}).status, 0);
  const auto expected = Found({"renamed"});
  ASSERT_FALSE(expected.empty());
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  auto pending = [&] {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT count(*) FROM pending", -1, &s, nullptr);
    sqlite3_step(s);
    const int n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return n;
  };
  EXPECT_EQ(pending(), 0);
  ASSERT_EQ(sqlite3_exec(h, "INSERT INTO pending VALUES('names'); INSERT INTO names_text(names_text) VALUES('delete-all')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(Found({"renamed"}), expected);
  EXPECT_EQ(Run({"index", work / "tree"}).status, 0);
  EXPECT_EQ(pending(), 0);
  EXPECT_EQ(Found({"renamed"}), expected);
  sqlite3_close(h);
}

TEST_F(CollectionTest, SaysWhatIsWrongBeforeAnyWork) {
  fixtures::WriteBytes(work / "plain", Bytes{1});
  CliResult r = RunCli({"index", work / "tree/b", "--db", work / "plain/collection.db", "--json"});
  EXPECT_EQ(r.status, 1);
  const json j = json::parse(r.out);
  EXPECT_NE(j["error"].get<std::string>().find("cannot"), std::string::npos) << r.out;
  EXPECT_FALSE(j.contains("found"));
  r = Run({"find", "x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no index yet; 'bankwright index DIR' makes one"), std::string::npos) << r.err;
  EXPECT_EQ(Run({"index", work / "nowhere"}).status, 2);
  EXPECT_EQ(Run({"index"}).status, 2);
}

// An index in a folder the reader may not write (no journal beside it) is still read.
TEST_F(CollectionTest, AnIndexOnReadOnlyGroundIsRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes every folder";
  Index({work / "tree/b"});
  ASSERT_EQ(lastIndex.status, 0) << lastIndex.err;
  ASSERT_FALSE(fs::exists(db + "-shm"));
  fs::permissions(work / "index", fs::perms::owner_read | fs::perms::owner_exec);
  const std::vector<std::string> found = Found({"renamed"});
  fs::permissions(work / "index", fs::perms::owner_all);
  EXPECT_EQ(found.size(), 1u);
}

TEST_F(CollectionTest, TwoRunsAtOnceLeaveOneWholeIndex) {
  for (int i = 0; i < 6; ++i) fs::copy(work / "tree/a", work / ("tree/c" + std::to_string(i)), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  Child a(BANKWRIGHT_BINARY, {"index", work / "tree", "--db", db});
  Child b(BANKWRIGHT_BINARY, {"index", work / "tree", "--db", db});
  Child reader(BANKWRIGHT_BINARY, {"find", "PATCH", "--db", db});
  const ChildResult ra = a.Wait(std::chrono::seconds(60));
  const ChildResult rb = b.Wait(std::chrono::seconds(60));
  const ChildResult rr = reader.Wait(std::chrono::seconds(60));
  for (const ChildResult* r : {&ra, &rb}) {
    ASSERT_TRUE(r->exited) << r->err;
    EXPECT_TRUE(r->status == 0 || r->err.find("the index is busy") != std::string::npos) << r->status << r->err;
  }
  EXPECT_TRUE(rr.exited);
  EXPECT_LE(rr.status, 2) << rr.err;
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
  sqlite3_finalize(s);
  sqlite3_close(h);
  const json j = Index({work / "tree"});
  EXPECT_EQ(j["read"], 0) << lastIndex.out;
}

}  // namespace
}  // namespace bw::test
