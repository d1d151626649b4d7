// The collection database: schema, opening with its checks, writes in one transaction a batch,
// and the queries of find and dupes, all through prepared statements with bound parameters.
#include "app/collection.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <utility>

namespace bw::app {

namespace {

// "BWIX": tells this program's databases from any other SQLite file.
constexpr int kApplicationId = 0x42574958;
constexpr int kSchemaVersion = 2;
constexpr int kBusyMilliseconds = 10000;
constexpr size_t kNameCache = 100000;
constexpr const char* kCacheSize = "PRAGMA cache_size=-16384";  // 16 MiB of pages

// Files of one content (same bytes, read as the same container) share one record of it and
// its sounds, so copies under other names cost a row each. A sound's references are kept with
// it as records of kind, bank, number and name (fields split by 1F, records by 1E); uses pairs
// each named reference with the sound, for finding what uses a name. The secondary indexes are
// kIndexes: a first index of an empty collection makes them once at its end, from sorted rows,
// rather than keeping them up to date through every insert.
constexpr const char* kSchema = R"(
CREATE TABLE contents(
  id INTEGER PRIMARY KEY,
  hash INTEGER NOT NULL,
  size INTEGER NOT NULL,
  container TEXT NOT NULL,
  sounds INTEGER NOT NULL,
  UNIQUE(hash, size, container));
CREATE TABLE files(
  id INTEGER PRIMARY KEY,
  path BLOB NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  mtime INTEGER NOT NULL,
  content INTEGER REFERENCES contents(id),
  container TEXT NOT NULL,
  kinds TEXT NOT NULL,
  hash INTEGER NOT NULL,
  state TEXT NOT NULL,
  problem TEXT NOT NULL);
CREATE TABLE names(
  id INTEGER PRIMARY KEY,
  lname TEXT NOT NULL UNIQUE);
CREATE VIRTUAL TABLE names_text USING fts5(lname, content='names', content_rowid='id', tokenize='trigram');
CREATE TABLE sounds(
  id INTEGER PRIMARY KEY,
  content INTEGER NOT NULL REFERENCES contents(id),
  kind TEXT NOT NULL,
  bank TEXT NOT NULL,
  number INTEGER NOT NULL,
  slot TEXT NOT NULL,
  name BLOB NOT NULL,
  name_id INTEGER NOT NULL REFERENCES names(id),
  fingerprint INTEGER NOT NULL,
  empty INTEGER NOT NULL,
  refs BLOB NOT NULL);
CREATE TABLE uses(
  name_id INTEGER NOT NULL REFERENCES names(id),
  sound INTEGER NOT NULL REFERENCES sounds(id));
)";

constexpr const char* kIndexes = R"(
CREATE INDEX IF NOT EXISTS files_content ON files(content);
CREATE INDEX IF NOT EXISTS sounds_content ON sounds(content);
CREATE INDEX IF NOT EXISTS sounds_name ON sounds(name_id);
CREATE INDEX IF NOT EXISTS uses_name ON uses(name_id, sound);
CREATE INDEX IF NOT EXISTS uses_sound ON uses(sound);
)";

// Only the indexes that rows arrive at in no order: those in order of content or sound grow at
// their end, cheaply.
constexpr const char* kDropIndexes = R"(
DROP INDEX IF EXISTS sounds_name;
DROP INDEX IF EXISTS uses_name;
)";

[[noreturn]] void Fail(sqlite3* db, const std::string& path, const std::string& doing) {
  const int code = db ? sqlite3_extended_errcode(db) & 0xFF : SQLITE_ERROR;
  const std::string text = path + ": " + doing + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
    throw CollectionFault(CollectionFault::Kind::Busy, path + ": the index is busy (another program is writing it); try again");
  if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
    throw CollectionFault(CollectionFault::Kind::Damaged,
                          path + ": the index is damaged (" + sqlite3_errmsg(db) +
                              "); 'bankwright index --rebuild' starts a new one and keeps this one beside it");
  if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM)
    throw CollectionFault(CollectionFault::Kind::ReadOnly, text);
  throw CollectionFault(CollectionFault::Kind::Other, text);
}

class Statement {
 public:
  Statement(sqlite3* db, const std::string& path, const char* sql) : db_(db), path_(path) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail(db, path, "prepare");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, std::string_view v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, std::string_view v) {
    // An empty blob is still a blob, never NULL.
    static const char kEmpty = 0;
    sqlite3_bind_blob(stmt_, i, v.empty() ? &kEmpty : v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindNull(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  // True while a row is there.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, path_, "query");
  }
  void Run() {
    while (Step()) {
    }
    Reset();
  }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col) const {
    const void* p = sqlite3_column_blob(stmt_, col);
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }

 private:
  sqlite3* db_;
  const std::string& path_;
  sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const std::string& path, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, path, "write");
}

int64_t PragmaInt(sqlite3* db, const std::string& path, const char* sql) {
  Statement s(db, path, sql);
  return s.Step() ? s.Int(0) : 0;
}

// The first path under dir in byte order, and the first past it: dir + "/" and dir + "0" ("0"
// follows "/"), so a range of the path index finds a folder's files.
std::pair<std::string, std::string> FolderRange(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir == "/") return {"/", "0"};
  return {dir + "/", dir + "0"};
}

// A shell pattern for GLOB: '[' stands for itself, as * and ? are the only wildcards taken.
std::string GlobOf(std::string_view pattern) {
  std::string out;
  for (char c : LowerName(pattern)) {
    if (c == '[') out += "[[]";
    else out += c;
  }
  return out;
}

bool TrigramUsable(std::string_view pattern) {
  if (pattern.find('[') != std::string_view::npos) return false;
  size_t run = 0;
  for (char c : pattern) {
    run = c == '*' || c == '?' ? 0 : run + 1;
    if (run >= 3) return true;
  }
  return false;
}

}  // namespace

std::string_view FileStateWord(FileState s) {
  switch (s) {
    case FileState::Bank: return "bank";
    case FileState::Damaged: return "damaged";
    case FileState::NotBank: return "not a bank";
    case FileState::Unreadable: break;
  }
  return "unreadable";
}

std::string DefaultCollectionPath() {
  if (const char* db = std::getenv("BANKWRIGHT_DB"); db && *db) return db;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/bankwright/collection.db";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/bankwright/collection.db";
}

std::string LowerName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

uint64_t ContentHash(const uint8_t* data, size_t length, uint64_t seed) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  uint64_t h = seed ^ (length * kMul);
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  uint64_t tail = 0;
  for (size_t k = 0; i + k < length; ++k) tail |= static_cast<uint64_t>(data[i + k]) << (8 * k);
  h = (h ^ tail) * kMul;
  h ^= h >> 32;
  return h;
}

Collection::Collection(Collection&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)), path_(std::move(o.path_)), findFile_(std::exchange(o.findFile_, nullptr)),
      nameIds_(std::move(o.nameIds_)), reading_(std::exchange(o.reading_, false)) {}

Collection& Collection::operator=(Collection&& o) noexcept {
  if (this != &o) {
    sqlite3_finalize(findFile_);
    sqlite3_close_v2(db_);
    db_ = std::exchange(o.db_, nullptr);
    path_ = std::move(o.path_);
    findFile_ = std::exchange(o.findFile_, nullptr);
    nameIds_ = std::move(o.nameIds_);
    reading_ = std::exchange(o.reading_, false);
  }
  return *this;
}

Collection::~Collection() {
  sqlite3_finalize(findFile_);
  sqlite3_close_v2(db_);
}

Collection Collection::Open(const std::string& path, Mode mode) {
  namespace fs = std::filesystem;
  // Memory statistics cost a lock on every allocation; set before SQLite starts, once.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
  const bool write = mode == Mode::Write;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode))
    throw CollectionFault(CollectionFault::Kind::Foreign, path + ": not a file, so not an index");
  if (!exists && !write)
    throw CollectionFault(CollectionFault::Kind::Missing,
                          path + ": no index yet; 'bankwright index DIR' makes one of the banks under DIR");
  if (write) {
    const fs::path dir = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw CollectionFault(CollectionFault::Kind::ReadOnly, dir.string() + ": cannot make the index's folder: " + ec.message());
    if (::access(dir.c_str(), W_OK) != 0 || (exists && ::access(path.c_str(), W_OK) != 0))
      throw CollectionFault(CollectionFault::Kind::ReadOnly, path + ": cannot write the index here: " + std::strerror(errno));
  }
  Collection c;
  c.path_ = path;
  int flags = (write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  std::string name = path;
  // An index on read-only ground (copied to a disc, a folder one may not write) without its
  // shared-memory file cannot be read in WAL mode; with no journal beside it, no run is writing
  // it either, so it is read as it lies.
  const fs::path dir = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
  struct stat side {};
  if (!write && ::access(dir.c_str(), W_OK) != 0 && ::stat((path + "-shm").c_str(), &side) != 0 &&
      ::stat((path + "-wal").c_str(), &side) != 0) {
    name = "file:";
    for (const char ch : path) {
      if (ch == '%' || ch == '?' || ch == '#') {
        static const char kHex[] = "0123456789ABCDEF";
        name += '%';
        name += kHex[static_cast<unsigned char>(ch) >> 4];
        name += kHex[static_cast<unsigned char>(ch) & 15];
      } else {
        name += ch;
      }
    }
    name += "?immutable=1";
    flags |= SQLITE_OPEN_URI;
  }
  if (sqlite3_open_v2(name.c_str(), &c.db_, flags, nullptr) != SQLITE_OK) Fail(c.db_, path, "open");
  sqlite3_extended_result_codes(c.db_, 1);
  sqlite3_busy_timeout(c.db_, kBusyMilliseconds);
  // Read before anything is written: a file of another program or a damaged one stays as it is.
  const int64_t appId = PragmaInt(c.db_, path, "PRAGMA application_id");
  const int64_t version = PragmaInt(c.db_, path, "PRAGMA user_version");
  const int64_t tables = PragmaInt(c.db_, path, "SELECT count(*) FROM sqlite_master");
  const std::string rebuild = "; 'bankwright index --rebuild' starts a new one and keeps this one beside it";
  if (appId == 0 && version == 0 && tables == 0) {
    if (!write)
      throw CollectionFault(CollectionFault::Kind::Missing,
                            path + ": the index is empty; 'bankwright index DIR' fills it with the banks under DIR");
    Exec(c.db_, path, "PRAGMA journal_mode=WAL");
    Exec(c.db_, path, "BEGIN IMMEDIATE");
    Exec(c.db_, path, kSchema);
    Exec(c.db_, path, kIndexes);
    Exec(c.db_, path, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
    Exec(c.db_, path, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    Exec(c.db_, path, "COMMIT");
  } else if (appId != kApplicationId) {
    throw CollectionFault(CollectionFault::Kind::Foreign, path + ": not a bankwright index (another program's database)" + rebuild);
  } else if (version < kSchemaVersion) {
    throw CollectionFault(CollectionFault::Kind::Foreign,
                          path + ": an index made by an older version of bankwright, which this one does not write" + rebuild);
  } else if (version != kSchemaVersion) {
    throw CollectionFault(CollectionFault::Kind::Foreign,
                          path + ": an index of schema " + std::to_string(version) + ", this bankwright reads schema " +
                              std::to_string(kSchemaVersion) + rebuild);
  } else if (write) {
    Exec(c.db_, path, "PRAGMA journal_mode=WAL");
    // A first index cut short left its indexes unmade: made now, before anything is written.
    Exec(c.db_, path, kIndexes);
  }
  Exec(c.db_, path, "PRAGMA synchronous=NORMAL");
  Exec(c.db_, path, kCacheSize);
  // Checkpoints after 32 MiB of journal rather than 4: the pages a batch changes again and again
  // (the indexes' inner pages) are copied into the file fewer times. The journal is cut back to
  // 64 MiB once checkpointed, after a first index's large last transaction too.
  if (write) {
    Exec(c.db_, path, "PRAGMA wal_autocheckpoint=8192");
    Exec(c.db_, path, "PRAGMA journal_size_limit=67108864");
  }
  // Queries read the file's pages where the system keeps them rather than copying each one in.
  if (!write) Exec(c.db_, path, "PRAGMA mmap_size=1073741824");
  return c;
}

std::string Collection::Rebuild(const std::string& path) {
  std::string aside;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    for (int n = 1;; ++n) {
      aside = path + (n == 1 ? ".old" : ".old" + std::to_string(n));
      struct stat taken {};
      if (::lstat(aside.c_str(), &taken) != 0 && ::lstat((aside + "-wal").c_str(), &taken) != 0) break;
    }
    // link then unlink: never replaces a file that appeared meanwhile.
    if (::link(path.c_str(), aside.c_str()) != 0 || ::unlink(path.c_str()) != 0)
      throw CollectionFault(CollectionFault::Kind::ReadOnly, path + ": cannot move the old index aside: " + std::strerror(errno));
    // The old journal belongs to the old file; the shared-memory file is made again.
    const std::string wal = path + "-wal";
    if (::lstat(wal.c_str(), &st) == 0 && ::rename(wal.c_str(), (aside + "-wal").c_str()) != 0)
      throw CollectionFault(CollectionFault::Kind::ReadOnly, wal + ": cannot move it aside: " + std::strerror(errno));
    ::unlink((path + "-shm").c_str());
  }
  Open(path, Mode::Write);
  return aside;
}

CollectionLock CollectionLock::Take(const std::string& dbPath) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(dbPath).parent_path();
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  const std::string lockPath = dbPath + ".lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0)
    throw CollectionFault(CollectionFault::Kind::ReadOnly, lockPath + ": cannot write the index here: " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK)
      throw CollectionFault(CollectionFault::Kind::Busy,
                            dbPath + ": the index is busy: another bankwright is bringing it up to date; try again when it ends");
    throw CollectionFault(CollectionFault::Kind::Other, lockPath + ": cannot lock it: " + std::strerror(e));
  }
  return CollectionLock(fd);
}

CollectionLock::~CollectionLock() {
  if (fd_ >= 0) ::close(fd_);
}

void Collection::EndRead() {
  if (!reading_) return;
  reading_ = false;
  Exec(db_, path_, "COMMIT");
}

std::unordered_map<std::string, KnownFile> Collection::FilesIn(const std::string& dir) {
  // Asked once a folder by every run over the tree: prepared once, and all asked in one read
  // transaction (until the next write) rather than locking the file for each.
  if (!reading_) {
    Exec(db_, path_, "BEGIN");
    reading_ = true;
  }
  if (findFile_ == nullptr &&
      sqlite3_prepare_v2(db_,
                         "SELECT substr(path, ?3), id, size, mtime FROM files "
                         "WHERE path >= ?1 AND path < ?2 AND instr(substr(path, ?3), '/') = 0",
                         -1, &findFile_, nullptr) != SQLITE_OK)
    Fail(db_, path_, "prepare");
  const auto [from, to] = FolderRange(dir);
  sqlite3_bind_blob(findFile_, 1, from.data(), static_cast<int>(from.size()), SQLITE_STATIC);
  sqlite3_bind_blob(findFile_, 2, to.data(), static_cast<int>(to.size()), SQLITE_STATIC);
  sqlite3_bind_int64(findFile_, 3, static_cast<int64_t>(from.size()) + 1);
  std::unordered_map<std::string, KnownFile> known;
  int rc;
  while ((rc = sqlite3_step(findFile_)) == SQLITE_ROW) {
    const char* name = static_cast<const char*>(sqlite3_column_blob(findFile_, 0));
    const int length = sqlite3_column_bytes(findFile_, 0);
    known.emplace(std::string(name ? name : "", static_cast<size_t>(length)),
                  KnownFile{sqlite3_column_int64(findFile_, 1), static_cast<uint64_t>(sqlite3_column_int64(findFile_, 2)),
                            sqlite3_column_int64(findFile_, 3)});
  }
  sqlite3_reset(findFile_);
  sqlite3_clear_bindings(findFile_);
  if (rc != SQLITE_DONE) Fail(db_, path_, "query");
  return known;
}

namespace {

// Rolls back a transaction left open by a throw.
struct Transaction {
  Transaction(sqlite3* d, const std::string& p) : db(d), path(p) { Exec(db, path, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    Exec(db, path, "COMMIT");
    done = true;
  }
  sqlite3* db;
  const std::string& path;
  bool done = false;
};

// Deleting files: each file's record, then its content's sounds once no file holds it.
class Dropper {
 public:
  Dropper(sqlite3* db, const std::string& path)
      : contentOf_(db, path, "SELECT content FROM files WHERE id = ?1"),
        delFile_(db, path, "DELETE FROM files WHERE id = ?1"),
        held_(db, path, "SELECT 1 FROM files WHERE content = ?1 LIMIT 1"),
        delRefs_(db, path, "DELETE FROM uses WHERE sound IN (SELECT id FROM sounds WHERE content = ?1)"),
        delSounds_(db, path, "DELETE FROM sounds WHERE content = ?1"),
        delContent_(db, path, "DELETE FROM contents WHERE id = ?1") {}

  // The content the file held (0 for none).
  int64_t DropFile(int64_t id) {
    contentOf_.Bind(1, id);
    const int64_t content = contentOf_.Step() ? contentOf_.Int(0) : 0;
    contentOf_.Reset();
    delFile_.Bind(1, id).Run();
    return content;
  }
  void PurgeIfUnheld(int64_t content) {
    if (content == 0) return;
    held_.Bind(1, content);
    const bool held = held_.Step();
    held_.Reset();
    if (held) return;
    delRefs_.Bind(1, content).Run();
    delSounds_.Bind(1, content).Run();
    delContent_.Bind(1, content).Run();
  }

 private:
  Statement contentOf_, delFile_, held_, delRefs_, delSounds_, delContent_;
};

}  // namespace

std::vector<int64_t> Collection::Store(const std::vector<IndexedFile>& files) {
  std::vector<int64_t> ids;
  if (files.empty()) return ids;
  // Names added by a transaction that is rolled back are gone again: so are their cached ids.
  struct ForgetNamesUnlessDone {
    std::unordered_map<std::string, int64_t>& names;
    bool done = false;
    ~ForgetNamesUnlessDone() {
      if (!done) names.clear();
    }
  } guard{nameIds_};
  EndRead();
  Transaction t(db_, path_);
  Dropper dropper(db_, path_);
  Statement old(db_, path_, "SELECT id FROM files WHERE path = ?1");
  Statement findContent(db_, path_, "SELECT id FROM contents WHERE hash = ?1 AND size = ?2 AND container = ?3");
  Statement addContent(db_, path_, "INSERT INTO contents(hash, size, container, sounds) VALUES(?1, ?2, ?3, ?4)");
  Statement addFile(db_, path_,
                    "INSERT INTO files(path, size, mtime, content, container, kinds, hash, state, problem) "
                    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  Statement addName(db_, path_, "INSERT INTO names(lname) VALUES(?1) ON CONFLICT(lname) DO NOTHING");
  Statement nameId(db_, path_, "SELECT id FROM names WHERE lname = ?1");
  Statement addNameText(db_, path_, "INSERT INTO names_text(rowid, lname) VALUES(?1, ?2)");
  Statement addSound(db_, path_,
                     "INSERT INTO sounds(content, kind, bank, number, slot, name, name_id, fingerprint, refs, empty) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  Statement addUse(db_, path_, "INSERT INTO uses(name_id, sound) VALUES(?1, ?2)");
  std::vector<int64_t> used;
  auto idOfName = [&](const std::string& name) {
    std::string lower = LowerName(name);
    if (const auto it = nameIds_.find(lower); it != nameIds_.end()) return it->second;
    addName.Bind(1, lower).Run();
    const bool added = sqlite3_changes(db_) > 0;
    nameId.Bind(1, lower);
    nameId.Step();
    const int64_t id = nameId.Int(0);
    nameId.Reset();
    if (added) addNameText.Bind(1, id).Bind(2, lower).Run();
    // Bounded, so memory stays small whatever the collection; ids never change.
    if (nameIds_.size() >= kNameCache) nameIds_.clear();
    nameIds_.emplace(std::move(lower), id);
    return id;
  };
  std::string refs;
  auto contentOf = [&](const IndexedFile& f) -> int64_t {
    findContent.Bind(1, static_cast<int64_t>(f.hash)).Bind(2, static_cast<int64_t>(f.size)).Bind(3, f.container);
    const bool known = findContent.Step();
    const int64_t id = known ? findContent.Int(0) : 0;
    findContent.Reset();
    if (known) return id;
    addContent.Bind(1, static_cast<int64_t>(f.hash)).Bind(2, static_cast<int64_t>(f.size)).Bind(3, f.container);
    addContent.Bind(4, static_cast<int64_t>(f.sounds.size())).Run();
    const int64_t content = sqlite3_last_insert_rowid(db_);
    for (const IndexedSound& s : f.sounds) {
      const int64_t nid = idOfName(s.name);
      addSound.Bind(1, content).Bind(2, s.kind).Bind(3, s.bank).Bind(4, s.number).Bind(5, s.slot).BindBlob(6, s.name);
      refs.clear();
      for (const IndexedRef& r : s.refs) {
        if (!refs.empty()) refs += '\x1e';
        refs += r.kind + '\x1f' + r.bank + '\x1f' + std::to_string(r.number) + '\x1f' + r.name;
      }
      addSound.Bind(7, nid).Bind(8, static_cast<int64_t>(s.fingerprint)).BindBlob(9, refs).Bind(10, s.empty ? 1 : 0).Run();
      const int64_t soundId = sqlite3_last_insert_rowid(db_);
      // A name used by several references of the sound is one row.
      used.clear();
      for (const IndexedRef& r : s.refs)
        if (!r.name.empty()) used.push_back(idOfName(r.name));
      std::sort(used.begin(), used.end());
      used.erase(std::unique(used.begin(), used.end()), used.end());
      for (int64_t n : used) addUse.Bind(1, n).Bind(2, soundId).Run();
    }
    return content;
  };
  for (const IndexedFile& f : files) {
    old.BindBlob(1, f.path);
    const bool had = old.Step();
    const int64_t oldId = had ? old.Int(0) : 0;
    old.Reset();
    const int64_t oldContent = had ? dropper.DropFile(oldId) : 0;
    const bool banked = f.state == FileState::Bank || f.state == FileState::Damaged;
    const int64_t content = banked ? contentOf(f) : 0;
    addFile.BindBlob(1, f.path).Bind(2, static_cast<int64_t>(f.size)).Bind(3, f.mtime);
    if (content != 0) addFile.Bind(4, content);
    else addFile.BindNull(4);
    addFile.Bind(5, f.container).Bind(6, f.kinds).Bind(7, static_cast<int64_t>(f.hash)).Bind(8, FileStateWord(f.state));
    addFile.Bind(9, f.problem).Run();
    ids.push_back(sqlite3_last_insert_rowid(db_));
    if (oldContent != content) dropper.PurgeIfUnheld(oldContent);
  }
  t.Commit();
  guard.done = true;
  return ids;
}

size_t Collection::DropUnder(const std::string& dir, const std::vector<int64_t>& keep) {
  const auto [from, to] = FolderRange(dir);
  std::vector<int64_t> gone;
  {
    Statement s(db_, path_, "SELECT id FROM files WHERE path >= ?1 AND path < ?2");
    s.BindBlob(1, from).BindBlob(2, to);
    while (s.Step())
      if (!std::binary_search(keep.begin(), keep.end(), s.Int(0))) gone.push_back(s.Int(0));
  }
  if (gone.empty()) return 0;
  EndRead();
  Transaction t(db_, path_);
  Dropper dropper(db_, path_);
  for (int64_t id : gone) dropper.PurgeIfUnheld(dropper.DropFile(id));
  t.Commit();
  return gone.size();
}

bool Collection::BeginBulk() {
  EndRead();
  Transaction t(db_, path_);
  if (PragmaInt(db_, path_, "SELECT count(*) FROM (SELECT 1 FROM files LIMIT 1)") != 0) return false;
  Exec(db_, path_, kDropIndexes);
  t.Commit();
  return true;
}

void Collection::EndBulk() {
  EndRead();
  // Sorting for an index takes as much memory again as the page cache: both smaller meanwhile,
  // so a large collection sorts through temporary files rather than growing the program.
  Exec(db_, path_, "PRAGMA cache_size=-4096");
  Transaction t(db_, path_);
  Exec(db_, path_, kIndexes);
  t.Commit();
  Exec(db_, path_, kCacheSize);
}

size_t Collection::Forget(const std::string& dir) { return DropUnder(dir, {}); }

Collection::Totals Collection::Count() {
  Totals t;
  t.files = static_cast<uint64_t>(PragmaInt(db_, path_, "SELECT count(*) FROM files"));
  t.banks = static_cast<uint64_t>(PragmaInt(db_, path_, "SELECT count(*) FROM files WHERE content IS NOT NULL"));
  t.sounds = static_cast<uint64_t>(
      PragmaInt(db_, path_, "SELECT coalesce(sum(c.sounds), 0) FROM files f JOIN contents c ON c.id = f.content"));
  return t;
}

void Collection::FindSounds(const std::string& pattern, const std::string& kind, const std::string& uses,
                            const std::string& under, const std::function<void(const FoundSound&)>& visit) {
  // Fixed fragments chosen by which filters are given; every value is a bound parameter.
  std::string sql =
      "SELECT s.name, s.kind, s.slot, s.fingerprint, s.content, f.path FROM sounds s "
      "JOIN files f ON f.content = s.content WHERE 1";
  // Three characters in a row without a wildcard let the trigram index find the names; a
  // shorter run is matched against every name.
  if (!pattern.empty())
    sql += TrigramUsable(pattern) ? " AND s.name_id IN (SELECT rowid FROM names_text WHERE lname GLOB ?1)"
                                  : " AND s.name_id IN (SELECT id FROM names WHERE lname GLOB ?1)";
  if (!kind.empty()) sql += " AND s.kind = ?2";
  if (!uses.empty())
    sql += " AND s.id IN (SELECT u.sound FROM uses u WHERE u.name_id IN (SELECT id FROM names WHERE lname GLOB ?3))";
  if (!under.empty()) sql += " AND f.path >= ?4 AND f.path < ?5";
  sql += " ORDER BY lower(s.name), f.path, s.kind, s.bank, s.number";
  Statement s(db_, path_, sql.c_str());
  if (!pattern.empty()) s.Bind(1, "*" + GlobOf(pattern) + "*");
  if (!kind.empty()) s.Bind(2, kind);
  if (!uses.empty()) s.Bind(3, GlobOf(uses));
  if (!under.empty()) {
    const auto [from, to] = FolderRange(under);
    s.BindBlob(4, from).BindBlob(5, to);
  }
  while (s.Step())
    visit({s.Text(0), s.Text(1), s.Text(2), static_cast<uint64_t>(s.Int(3)), s.Int(4), {s.Text(5)}});
}

void Collection::Duplicates(bool byName, const std::function<void(const FoundSound&)>& visit) {
  // A sound counts once per content; the files holding that content come with it.
  const char* sql = byName
                        ? "SELECT s.name, s.kind, s.slot, s.fingerprint, s.content FROM sounds s "
                          "JOIN (SELECT name_id, kind FROM sounds WHERE empty = 0 GROUP BY name_id, kind "
                          "HAVING count(DISTINCT fingerprint) > 1) g ON g.name_id = s.name_id AND g.kind = s.kind "
                          "WHERE s.empty = 0 ORDER BY s.name_id, s.kind, s.fingerprint, s.content, s.slot"
                        : "SELECT s.name, s.kind, s.slot, s.fingerprint, s.content FROM sounds s "
                          "WHERE s.empty = 0 AND s.fingerprint IN (SELECT fingerprint FROM sounds WHERE empty = 0 "
                          "GROUP BY fingerprint HAVING count(*) > 1) "
                          "ORDER BY s.fingerprint, s.content, s.slot";
  Statement s(db_, path_, sql);
  Statement paths(db_, path_, "SELECT path FROM files WHERE content = ?1 ORDER BY path");
  int64_t lastContent = 0;
  std::vector<std::string> lastPaths;
  while (s.Step()) {
    FoundSound found{s.Text(0), s.Text(1), s.Text(2), static_cast<uint64_t>(s.Int(3)), s.Int(4), {}};
    if (found.content != lastContent) {
      lastPaths.clear();
      paths.Bind(1, found.content);
      while (paths.Step()) lastPaths.push_back(paths.Text(0));
      paths.Reset();
      lastContent = found.content;
    }
    found.paths = lastPaths;
    visit(found);
  }
}

void Collection::IdenticalFiles(const std::function<void(const std::vector<std::string>& paths)>& visit) {
  Statement s(db_, path_,
              "SELECT f.content, f.path FROM files f JOIN (SELECT content FROM files WHERE content IS NOT NULL "
              "GROUP BY content HAVING count(*) > 1) g ON g.content = f.content ORDER BY f.content, f.path");
  int64_t last = 0;
  std::vector<std::string> group;
  while (s.Step()) {
    if (s.Int(0) != last && !group.empty()) {
      visit(group);
      group.clear();
    }
    last = s.Int(0);
    group.push_back(s.Text(1));
  }
  if (!group.empty()) visit(group);
}

}  // namespace bw::app
