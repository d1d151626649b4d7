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
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace bw::app {

namespace {

// "BWIX": tells this program's databases from any other SQLite file.
constexpr int kApplicationId = 0x42574958;
constexpr int kSchemaVersion = 3;
constexpr int kBusyMilliseconds = 10000;
constexpr size_t kHeldFiles = 1024;  // files a first index writes in one transaction
constexpr off_t kJournalLarge = 64 << 20;
constexpr const char* kAutoCheckpoint = "PRAGMA wal_autocheckpoint=8192";
constexpr const char* kCacheSize = "PRAGMA cache_size=-8192";  // 8 MiB of pages

// Files of one content (same bytes, read as the same container) share one record of it, so
// copies under other names cost a row each. A content's sounds are two records, not a row each:
// sounds, every sound's kind, bank, number, name, fingerprint and references, read for the
// lines find and dupes print; keys, a narrow record of every sound's kind, name and the names it
// uses (as rows of names), which find reads through for every query. Names are rows once each,
// found by the trigram index over them; a first index of an empty collection makes that index
// once at its end (pending holds 'names' meanwhile, and find then reads the names themselves).
constexpr const char* kSchema = R"(
CREATE TABLE contents(
  id INTEGER PRIMARY KEY,
  hash INTEGER NOT NULL,
  size INTEGER NOT NULL,
  container TEXT NOT NULL,
  sounds INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(hash, size, container));
CREATE TABLE sound_keys(
  content INTEGER PRIMARY KEY REFERENCES contents(id),
  keys BLOB NOT NULL);
CREATE TABLE files(
  id INTEGER PRIMARY KEY,
  path BLOB NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  mtime INTEGER NOT NULL,
  content INTEGER REFERENCES contents(id),
  sounds INTEGER NOT NULL,
  container TEXT NOT NULL,
  kinds TEXT NOT NULL,
  hash INTEGER NOT NULL,
  state TEXT NOT NULL,
  problem TEXT NOT NULL);
CREATE INDEX files_content ON files(content);
CREATE INDEX files_walk ON files(path, size, mtime, content, sounds);
CREATE TABLE names(
  id INTEGER PRIMARY KEY,
  lname TEXT NOT NULL UNIQUE);
CREATE VIRTUAL TABLE names_text USING fts5(lname, content='names', content_rowid='id', tokenize='trigram');
CREATE TABLE pending(what TEXT PRIMARY KEY) WITHOUT ROWID;
)";

// The index's totals in one row, kept by the files' own changes in their transactions: a run
// that changed nothing reads them rather than counting every file. Added to an index made
// before it by the first run that writes it.
constexpr const char* kTotals = R"(
CREATE TABLE totals(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  files INTEGER NOT NULL,
  banks INTEGER NOT NULL,
  sounds INTEGER NOT NULL);
CREATE TRIGGER totals_added AFTER INSERT ON files BEGIN
  UPDATE totals SET files = files + 1, banks = banks + (NEW.content IS NOT NULL), sounds = sounds + NEW.sounds
  WHERE id = 1;
END;
CREATE TRIGGER totals_dropped AFTER DELETE ON files BEGIN
  UPDATE totals SET files = files - 1, banks = banks - (OLD.content IS NOT NULL), sounds = sounds - OLD.sounds
  WHERE id = 1;
END;
CREATE TRIGGER totals_changed AFTER UPDATE OF content, sounds ON files BEGIN
  UPDATE totals SET banks = banks + (NEW.content IS NOT NULL) - (OLD.content IS NOT NULL),
                    sounds = sounds + NEW.sounds - OLD.sounds
  WHERE id = 1;
END;
INSERT INTO totals(id, files, banks, sounds) SELECT 1, count(*), count(content), coalesce(sum(sounds), 0) FROM files;
)";

// The kinds of sound as keys hold them, one byte each; another kind is kOtherKind.
constexpr const char* kKinds[] = {"patch", "perf", "seq"};
constexpr uint8_t kOtherKind = 0xFF;

constexpr const char* kMakeNamesText =
    "INSERT INTO names_text(names_text) VALUES('rebuild'); DELETE FROM pending WHERE what = 'names'";

uint8_t KindCode(std::string_view kind) {
  for (uint8_t i = 0; i < 3; ++i)
    if (kind == kKinds[i]) return i;
  return kOtherKind;
}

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
  sqlite3_stmt* Raw() const { return stmt_; }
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

void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

void PutText(std::string& out, std::string_view text) {
  PutVarint(out, text.size());
  out.append(text);
}

// The words kinds and banks are told in, each kept as its one byte; another word as kOtherWord
// and its text.
constexpr std::string_view kWords[] = {"",     "patch",    "perf",  "seq",  "wave", "expansion wave", "sequence",
                                       "input", "RAM1",    "RAM2",  "ROM",  "CARD", "RAM3"};
constexpr uint8_t kOtherWord = 0xFF;

void PutWord(std::string& out, std::string_view word) {
  for (size_t i = 0; i < std::size(kWords); ++i)
    if (word == kWords[i]) {
      out += static_cast<char>(i);
      return;
    }
  out += static_cast<char>(kOtherWord);
  PutText(out, word);
}

// Reads a packed record; a record that ends early or runs past its end (a damaged or altered
// database) is told as a damaged index, never read beyond.
class Unpacker {
 public:
  Unpacker(const void* data, int length, const std::string& path)
      : p_(static_cast<const uint8_t*>(data)), end_(p_ + (data ? length : 0)), path_(path) {}
  bool AtEnd() const { return p_ == end_; }
  uint64_t Varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64 && p_ < end_; shift += 7) {
      const uint8_t b = *p_++;
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    Broken();
  }
  uint8_t Byte() {
    if (p_ == end_) Broken();
    return *p_++;
  }
  std::string_view Word() {
    const uint8_t code = Byte();
    if (code == kOtherWord) return Text();
    if (code >= std::size(kWords)) Broken();
    return kWords[code];
  }
  std::string_view Text() {
    const uint64_t n = Varint();
    if (n > static_cast<uint64_t>(end_ - p_)) Broken();
    const std::string_view t(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return t;
  }
  // The next count items of width bytes, read in place.
  const uint8_t* Take(uint64_t count, size_t width) {
    if (count > static_cast<uint64_t>(end_ - p_) / width) Broken();
    const uint8_t* at = p_;
    p_ += count * width;
    return at;
  }
  uint64_t Fixed64() {
    if (end_ - p_ < 8) Broken();
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p_[i]) << (8 * i);
    p_ += 8;
    return v;
  }
  [[noreturn]] void Broken() const {
    throw CollectionFault(CollectionFault::Kind::Damaged,
                          path_ + ": the index is damaged (a record of sounds is cut short); "
                                  "'bankwright index --rebuild' starts a new one and keeps this one beside it");
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  const std::string& path_;
};

// One sound of a content's sounds record, its references passed over.
struct PackedSound {
  std::string_view kind, bank, name;
  int64_t number = 0;
  uint64_t fingerprint = 0;
  bool empty = false;
};

PackedSound NextSound(Unpacker& u) {
  PackedSound s;
  s.kind = u.Word();
  s.bank = u.Word();
  s.number = static_cast<int64_t>(u.Varint());
  s.name = u.Text();
  s.fingerprint = u.Fixed64();
  s.empty = u.Byte() != 0;
  for (uint64_t refs = u.Varint(); refs > 0; --refs) {
    u.Word();
    u.Word();
    u.Varint();
    u.Text();
  }
  return s;
}

// A content's keys: how many sounds; each sound's kind (a byte) and the row of its name; then
// each sound's count of names used and their rows. Find reads the first part alone when it asks
// for names only.
struct Keys {
  std::vector<uint8_t> kinds;
  std::vector<int64_t> names;
  std::vector<std::vector<int64_t>> uses;
};

constexpr size_t kKeyWidth = 5;  // a sound's kind, then its name's row in four bytes

uint32_t Row32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void ReadKeys(Unpacker& u, Keys& k) {
  const uint64_t n = u.Varint();
  const uint8_t* p = u.Take(n, kKeyWidth);
  k.kinds.resize(n);
  k.names.resize(n);
  k.uses.resize(n);
  for (uint64_t i = 0; i < n; ++i, p += kKeyWidth) {
    k.kinds[i] = p[0];
    k.names[i] = Row32(p + 1);
  }
  for (uint64_t i = 0; i < n; ++i) {
    k.uses[i].clear();
    for (uint64_t c = u.Varint(); c > 0; --c) k.uses[i].push_back(static_cast<int64_t>(u.Varint()));
  }
}

// Rows of names asked for, as a set of bits by row.
class RowSet {
 public:
  void Add(int64_t row) {
    if (row < 0) return;
    if (static_cast<uint64_t>(row) >= bits_.size()) bits_.resize(static_cast<size_t>(row) + 1);
    bits_[static_cast<size_t>(row)] = 1;
    ++count_;
  }
  bool Has(uint64_t row) const { return row < bits_.size() && bits_[row] != 0; }
  bool Empty() const { return count_ == 0; }

 private:
  std::vector<uint8_t> bits_;
  size_t count_ = 0;
};

std::string SlotOf(std::string_view kind, std::string_view bank, int64_t number) {
  std::string slot(bank);
  slot += ':';
  slot += kind;
  slot += ':';
  slot += std::to_string(number);
  return slot;
}

std::string_view Blob(sqlite3_stmt* s, int col, int& length) {
  const void* p = sqlite3_column_blob(s, col);
  length = sqlite3_column_bytes(s, col);
  return {static_cast<const char*>(p), p ? static_cast<size_t>(length) : 0};
}

}  // namespace

// Lower-cased names to their rows, for as many names as a large collection holds in a few
// megabytes: open addressing over a fixed table, emptied when three quarters full. A name too
// long for a slot, or a row past 32 bits, is not kept and is asked of the database each time.
class NameCache {
 public:
  NameCache() : slots_(kSlots) {}
  int64_t Find(std::string_view name, uint64_t hash) const {
    for (size_t i = hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
      const Slot& s = slots_[i];
      if (s.id == 0) return 0;
      if (s.length == name.size() && std::memcmp(s.name, name.data(), name.size()) == 0) return s.id;
    }
  }
  // Whether every name of the database is here, so that a name not found is a new one: so from
  // an empty table of names until anything is let go.
  bool Complete() const { return complete_; }
  void SetComplete() { complete_ = true; }
  void Put(std::string_view name, uint64_t hash, int64_t id) {
    if (name.size() > sizeof(Slot::name) || id <= 0 || id > 0xFFFFFFFFll) {
      complete_ = false;
      return;
    }
    if (used_ >= kSlots / 4 * 3) Clear();
    size_t i = hash & (kSlots - 1);
    while (slots_[i].id != 0) i = (i + 1) & (kSlots - 1);
    slots_[i].id = static_cast<uint32_t>(id);
    slots_[i].length = static_cast<uint8_t>(name.size());
    std::memcpy(slots_[i].name, name.data(), name.size());
    ++used_;
  }
  void Clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
    complete_ = false;
  }

 private:
  struct Slot {
    uint32_t id = 0;  // 0: free
    uint8_t length = 0;
    char name[27] = {};
  };
  static constexpr size_t kSlots = size_t{1} << 18;
  std::vector<Slot> slots_;
  size_t used_ = 0;
  bool complete_ = false;
};

void PrepareSounds(IndexedFile& file) {
  IndexedFile::Prepared& p = file.prepared;
  p = {};
  p.ready = true;
  p.count = file.sounds.size();
  p.packed.reserve(file.sounds.size() * 48);
  // The file's names each once, by open addressing over a table twice as large as they can be.
  size_t slots = 64;
  size_t most = file.sounds.size();
  for (const IndexedSound& s : file.sounds) most += s.refs.size();
  while (slots < 2 * most) slots *= 2;
  std::vector<uint32_t> table(slots, UINT32_MAX);
  std::string lower;
  auto indexOf = [&](const std::string& name) {
    lower.assign(name);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const uint64_t hash = ContentHash(reinterpret_cast<const uint8_t*>(lower.data()), lower.size());
    size_t at = hash & (slots - 1);
    for (; table[at] != UINT32_MAX; at = (at + 1) & (slots - 1))
      if (p.hashes[table[at]] == hash && p.names[table[at]] == lower) return table[at];
    table[at] = static_cast<uint32_t>(p.names.size());
    p.names.push_back(lower);
    p.hashes.push_back(hash);
    return table[at];
  };
  std::vector<uint32_t> used;
  for (const IndexedSound& s : file.sounds) {
    PutWord(p.packed, s.kind);
    PutWord(p.packed, s.bank);
    PutVarint(p.packed, static_cast<uint64_t>(s.number));
    PutText(p.packed, s.name);
    for (int i = 0; i < 8; ++i) p.packed += static_cast<char>((s.fingerprint >> (8 * i)) & 0xFF);
    p.packed += static_cast<char>(s.empty ? 1 : 0);
    PutVarint(p.packed, s.refs.size());
    // Names get their rows in the order they come: the sound's, then those it uses.
    const uint32_t own = indexOf(s.name);
    used.clear();
    for (const IndexedRef& r : s.refs) {
      PutWord(p.packed, r.kind);
      PutWord(p.packed, r.bank);
      PutVarint(p.packed, static_cast<uint64_t>(r.number));
      PutText(p.packed, r.name);
      if (!r.name.empty()) used.push_back(indexOf(r.name));
    }
    // A name used by several references of the sound is kept once.
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    p.keys.push_back(KindCode(s.kind));
    p.keys.push_back(own);
    p.keys.push_back(static_cast<uint32_t>(used.size()));
    p.keys.insert(p.keys.end(), used.begin(), used.end());
  }
  file.sounds.clear();
  file.sounds.shrink_to_fit();
}

// Copies the journal into the database on its own connection and thread while a first index
// writes, rather than the writer stopping for it every few megabytes. Passive: it never waits for
// the writer nor holds it up; what is left at the end the writer's closing copies.
class Checkpointer {
 public:
  explicit Checkpointer(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
      return;
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~Checkpointer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    sqlite3_close_v2(db_);
  }
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; })) {
      lock.unlock();
      sqlite3_exec(db_, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
      lock.lock();
    }
  }
  sqlite3* db_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};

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

uint64_t FileHash(const uint8_t* data, size_t length) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  auto mix = [](uint64_t h, uint64_t w) {
    h = (h ^ w) * kMul;
    return h ^ (h >> 29);
  };
  // Four lanes of eight bytes at a time, each its own chain, so that the multiplications overlap;
  // what is left over as ContentHash takes it.
  uint64_t lane[4] = {length * kMul, 0x632BE59BD9B4E019ull, 0x8CB92BA72F3D8DD7ull, 0x4CF5AD432745937Full};
  size_t i = 0;
  for (; i + 32 <= length; i += 32)
    for (int l = 0; l < 4; ++l) {
      uint64_t w;
      std::memcpy(&w, data + i + 8 * l, 8);
      lane[l] = mix(lane[l], w);
    }
  const uint64_t seed = mix(mix(mix(lane[0], lane[1]), lane[2]), lane[3]);
  return ContentHash(data + i, length - i, seed);
}

Collection::Collection(Collection&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)), path_(std::move(o.path_)), findFile_(std::exchange(o.findFile_, nullptr)),
      nameIds_(std::move(o.nameIds_)), checkpointer_(std::move(o.checkpointer_)), reading_(std::exchange(o.reading_, false)), bulk_(std::exchange(o.bulk_, false)),
      held_(std::exchange(o.held_, false)), heldFiles_(std::exchange(o.heldFiles_, 0)) {}

Collection& Collection::operator=(Collection&& o) noexcept {
  if (this != &o) {
    checkpointer_.reset();
    if (held_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(findFile_);
    sqlite3_close_v2(db_);
    db_ = std::exchange(o.db_, nullptr);
    path_ = std::move(o.path_);
    findFile_ = std::exchange(o.findFile_, nullptr);
    nameIds_ = std::move(o.nameIds_);
    checkpointer_ = std::move(o.checkpointer_);
    reading_ = std::exchange(o.reading_, false);
    bulk_ = std::exchange(o.bulk_, false);
    held_ = std::exchange(o.held_, false);
    heldFiles_ = std::exchange(o.heldFiles_, 0);
  }
  return *this;
}

Collection::~Collection() {
  checkpointer_.reset();
  // Batches stored whole are kept, as each would have been had it been written alone.
  if (held_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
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
    Exec(c.db_, path, kTotals);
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
    // A first index cut short left its names' text index unmade: made now, before anything is written.
    if (c.NamesPending()) {
      Exec(c.db_, path, "BEGIN IMMEDIATE");
      Exec(c.db_, path, kMakeNamesText);
      Exec(c.db_, path, "COMMIT");
    }
    if (!c.HasTotals()) {
      Exec(c.db_, path, "BEGIN IMMEDIATE");
      if (!c.HasTotals()) Exec(c.db_, path, kTotals);
      Exec(c.db_, path, "COMMIT");
    }
  }
  Exec(c.db_, path, "PRAGMA synchronous=NORMAL");
  Exec(c.db_, path, kCacheSize);
  // Checkpoints after 32 MiB of journal rather than 4: the pages a batch changes again and again
  // (the indexes' inner pages) are copied into the file fewer times. The journal is cut back to
  // 64 MiB once checkpointed, after a first index's large last transaction too.
  if (write) {
    Exec(c.db_, path, kAutoCheckpoint);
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
  if (held_) {
    held_ = false;
    heldFiles_ = 0;
    Exec(db_, path_, "COMMIT");
  }
  if (!reading_) return;
  reading_ = false;
  Exec(db_, path_, "COMMIT");
}

std::vector<std::pair<std::string, KnownFile>> Collection::FilesIn(const std::string& dir) {
  // Asked once a folder by every run over the tree: prepared once, and all asked in one read
  // transaction (until the next write) rather than locking the file for each.
  if (!reading_ && !held_) {
    Exec(db_, path_, "BEGIN");
    reading_ = true;
  }
  // In path order from the folder's first path; the files of a subfolder are passed over by
  // asking again from past them, so a folder's own files cost a row each however deep the tree.
  if (findFile_ == nullptr &&
      sqlite3_prepare_v2(db_, "SELECT path, id, size, mtime FROM files WHERE path >= ?1 AND path < ?2 ORDER BY path", -1,
                         &findFile_, nullptr) != SQLITE_OK)
    Fail(db_, path_, "prepare");
  const auto [from, to] = FolderRange(dir);
  std::vector<std::pair<std::string, KnownFile>> known;
  std::string start = from;
  int rc = SQLITE_DONE;
  for (bool again = true; again;) {
    again = false;
    sqlite3_bind_blob(findFile_, 1, start.data(), static_cast<int>(start.size()), SQLITE_STATIC);
    sqlite3_bind_blob(findFile_, 2, to.data(), static_cast<int>(to.size()), SQLITE_STATIC);
    while ((rc = sqlite3_step(findFile_)) == SQLITE_ROW) {
      const char* path = static_cast<const char*>(sqlite3_column_blob(findFile_, 0));
      const int length = sqlite3_column_bytes(findFile_, 0);
      if (path == nullptr || static_cast<size_t>(length) <= from.size()) continue;
      const std::string_view name(path + from.size(), static_cast<size_t>(length) - from.size());
      if (const size_t slash = name.find('/'); slash != std::string_view::npos) {
        start = from + std::string(name.substr(0, slash)) + "0";  // "0" follows "/"
        again = true;
        break;
      }
      known.emplace_back(std::string(name), KnownFile{sqlite3_column_int64(findFile_, 1),
                                                      static_cast<uint64_t>(sqlite3_column_int64(findFile_, 2)),
                                                      sqlite3_column_int64(findFile_, 3)});
    }
    sqlite3_reset(findFile_);
    sqlite3_clear_bindings(findFile_);
    if (!again && rc != SQLITE_DONE) Fail(db_, path_, "query");
  }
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

// Deleting files: each file's record, then its content's records once no file holds it.
class Dropper {
 public:
  Dropper(sqlite3* db, const std::string& path)
      : contentOf_(db, path, "SELECT content FROM files WHERE id = ?1"),
        delFile_(db, path, "DELETE FROM files WHERE id = ?1"),
        held_(db, path, "SELECT 1 FROM files WHERE content = ?1 LIMIT 1"),
        delKeys_(db, path, "DELETE FROM sound_keys WHERE content = ?1"),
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
    delKeys_.Bind(1, content).Run();
    delContent_.Bind(1, content).Run();
  }

 private:
  Statement contentOf_, delFile_, held_, delKeys_, delContent_;
};

// A read of the database at one moment, whatever is written meanwhile.
struct Snapshot {
  Snapshot(sqlite3* d, const std::string& p) : db(d) { Exec(db, p, "BEGIN"); }
  ~Snapshot() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
  sqlite3* db;
};

}  // namespace

bool Collection::HasTotals() {
  return PragmaInt(db_, path_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'totals'") != 0;
}

bool Collection::NamesPending() {
  return PragmaInt(db_, path_, "SELECT count(*) FROM pending WHERE what = 'names'") != 0;
}

std::vector<int64_t> Collection::Store(const std::vector<IndexedFile>& files) {
  std::vector<int64_t> ids;
  if (files.empty()) return ids;
  if (!nameIds_) nameIds_ = std::make_unique<NameCache>();
  // One transaction for many batches while a first index fills an empty collection (fewer
  // pages written again and again), for each batch otherwise. One that fails is rolled back
  // whole, with the names it added: their cached ids go too.
  if (reading_) {
    reading_ = false;
    Exec(db_, path_, "COMMIT");
  }
  if (!held_) {
    Exec(db_, path_, "BEGIN IMMEDIATE");
    held_ = true;
  }
  struct RollBackUnlessDone {
    Collection& c;
    bool done = false;
    ~RollBackUnlessDone() {
      if (done) return;
      sqlite3_exec(c.db_, "ROLLBACK", nullptr, nullptr, nullptr);
      c.held_ = false;
      c.heldFiles_ = 0;
      c.nameIds_->Clear();
    }
  } guard{*this};
  Dropper dropper(db_, path_);
  Statement old(db_, path_, "SELECT id FROM files WHERE path = ?1");
  Statement findContent(db_, path_, "SELECT id, sounds FROM contents WHERE hash = ?1 AND size = ?2 AND container = ?3");
  Statement addContent(db_, path_, "INSERT INTO contents(hash, size, container, sounds, data) VALUES(?1, ?2, ?3, ?4, ?5)");
  // After the batch's other rows, so that the pages of keys find reads through lie together.
  Statement addKeys(db_, path_,
                    "INSERT INTO sound_keys(content, keys) SELECT ?1, ?2 WHERE EXISTS (SELECT 1 FROM contents WHERE id = ?1)");
  std::vector<std::pair<int64_t, std::string>> newKeys;
  Statement addFile(db_, path_,
                    "INSERT INTO files(path, size, mtime, content, container, kinds, hash, state, problem, sounds) "
                    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  Statement nameId(db_, path_, "SELECT id FROM names WHERE lname = ?1");
  Statement addName(db_, path_, "INSERT INTO names(lname) VALUES(?1)");
  Statement addNameText(db_, path_, "INSERT INTO names_text(rowid, lname) VALUES(?1, ?2)");
  auto idOfName = [&](const std::string& lower, uint64_t hash) {
    if (const int64_t id = nameIds_->Find(lower, hash)) return id;
    int64_t id = 0;
    if (!nameIds_->Complete()) {
      nameId.Bind(1, lower);
      id = nameId.Step() ? nameId.Int(0) : 0;
      nameId.Reset();
    }
    if (id == 0) {
      addName.Bind(1, lower).Run();
      id = sqlite3_last_insert_rowid(db_);
      // A first index makes the text index of all names at its end, at once.
      if (!bulk_) addNameText.Bind(1, id).Bind(2, lower).Run();
    }
    nameIds_->Put(lower, hash, id);
    return id;
  };
  IndexedFile::Prepared preparedHere;
  std::string keys;
  std::vector<int64_t> nameRows;
  int64_t sounds = 0;  // of the content contentOf gave
  auto contentOf = [&](const IndexedFile& f) -> int64_t {
    findContent.Bind(1, static_cast<int64_t>(f.hash)).Bind(2, static_cast<int64_t>(f.size)).Bind(3, f.container);
    const bool known = findContent.Step();
    const int64_t id = known ? findContent.Int(0) : 0;
    sounds = known ? findContent.Int(1) : 0;
    findContent.Reset();
    if (known) return id;
    const IndexedFile::Prepared* p = &f.prepared;
    if (!p->ready) {
      IndexedFile copy;
      copy.sounds = f.sounds;
      PrepareSounds(copy);
      preparedHere = std::move(copy.prepared);
      p = &preparedHere;
    }
    addContent.Bind(1, static_cast<int64_t>(f.hash)).Bind(2, static_cast<int64_t>(f.size)).Bind(3, f.container);
    sounds = static_cast<int64_t>(p->count);
    addContent.Bind(4, sounds).BindBlob(5, p->packed).Run();
    const int64_t content = sqlite3_last_insert_rowid(db_);
    nameRows.resize(p->names.size());
    for (size_t i = 0; i < p->names.size(); ++i) nameRows[i] = idOfName(p->names[i], p->hashes[i]);
    keys.clear();
    PutVarint(keys, p->count);
    for (size_t i = 0; i + 2 < p->keys.size(); i += 3 + p->keys[i + 2]) {
      keys += static_cast<char>(p->keys[i]);
      const int64_t row = nameRows[p->keys[i + 1]];
      if (row > 0xFFFFFFFFll) throw CollectionFault(CollectionFault::Kind::Other, path_ + ": more names than an index holds");
      for (int b = 0; b < 4; ++b) keys += static_cast<char>((row >> (8 * b)) & 0xFF);
    }
    for (size_t i = 0; i + 2 < p->keys.size(); i += 3 + p->keys[i + 2]) {
      const uint32_t used = p->keys[i + 2];
      PutVarint(keys, used);
      for (uint32_t u = 0; u < used; ++u) PutVarint(keys, static_cast<uint64_t>(nameRows[p->keys[i + 3 + u]]));
    }
    newKeys.emplace_back(content, keys);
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
    addFile.Bind(9, f.problem).Bind(10, content != 0 ? sounds : 0).Run();
    ids.push_back(sqlite3_last_insert_rowid(db_));
    if (oldContent != content) dropper.PurgeIfUnheld(oldContent);
  }
  for (const auto& [content, k] : newKeys) addKeys.Bind(1, content).BindBlob(2, k).Run();
  guard.done = true;
  heldFiles_ += files.size();
  if (!bulk_ || heldFiles_ >= kHeldFiles) {
    EndRead();
    // The journal starts again from its beginning only when all of it is in the file as the
    // next transaction begins: the copying that is left is done here once it has grown large,
    // so it never grows much past that.
    struct stat journal {};
    if (checkpointer_ && ::stat((path_ + "-wal").c_str(), &journal) == 0 && journal.st_size > kJournalLarge)
      sqlite3_exec(db_, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
  }
  return ids;
}

// The files the index holds between two paths. With the totals kept, the files inside and
// those outside are counted side by side until either count ends: a walk of the whole
// collection costs a few rows, a walk of a small part of it as many rows as that part holds.
uint64_t Collection::FilesUnder(const std::string& from, const std::string& to) {
  if (!HasTotals()) {
    Statement count(db_, path_, "SELECT count(*) FROM files WHERE path >= ?1 AND path < ?2");
    count.BindBlob(1, from).BindBlob(2, to);
    return count.Step() ? static_cast<uint64_t>(count.Int(0)) : 0;
  }
  // Kept stepping to its row while the others run, so that all three read the same state.
  Statement total(db_, path_, "SELECT files FROM totals WHERE id = 1");
  const uint64_t all = total.Step() ? static_cast<uint64_t>(total.Int(0)) : 0;
  Statement inside(db_, path_, "SELECT 1 FROM files WHERE path >= ?1 AND path < ?2");
  Statement before(db_, path_, "SELECT 1 FROM files WHERE path < ?1");
  Statement after(db_, path_, "SELECT 1 FROM files WHERE path >= ?1");
  inside.BindBlob(1, from).BindBlob(2, to);
  before.BindBlob(1, from);
  after.BindBlob(1, to);
  uint64_t in = 0, out = 0;
  bool beforeDone = false;
  for (;;) {
    if (!inside.Step()) return in;
    ++in;
    if (!beforeDone && before.Step()) {
      ++out;
    } else if (beforeDone = true; after.Step()) {
      ++out;
    } else {
      return out > all ? 0 : all - out;
    }
  }
}

size_t Collection::DropUnder(const std::string& dir, const std::vector<int64_t>& keep) {
  const auto [from, to] = FolderRange(dir);
  std::vector<int64_t> gone;
  if (FilesUnder(from, to) == keep.size()) return 0;  // each file kept is one under the folder, once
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
  Exec(db_, path_, "INSERT OR IGNORE INTO pending(what) VALUES('names')");
  const bool noNames = PragmaInt(db_, path_, "SELECT count(*) FROM (SELECT 1 FROM names LIMIT 1)") == 0;
  t.Commit();
  bulk_ = true;
  nameIds_ = std::make_unique<NameCache>();
  if (noNames) nameIds_->SetComplete();
  Exec(db_, path_, "PRAGMA wal_autocheckpoint=0");
  checkpointer_ = std::make_unique<Checkpointer>(path_);
  return true;
}

void Collection::EndBulk() {
  EndRead();
  bulk_ = false;
  checkpointer_.reset();
  Exec(db_, path_, kAutoCheckpoint);
  Transaction t(db_, path_);
  Exec(db_, path_, kMakeNamesText);
  t.Commit();
}

size_t Collection::Forget(const std::string& dir) { return DropUnder(dir, {}); }

Collection::Totals Collection::Count() {
  EndRead();
  Totals t;
  // From the files alone: a content's row is as large as its sounds. An index made before the
  // totals were kept, read here without writing it, is counted.
  Statement s(db_, path_,
              HasTotals() ? "SELECT files, banks, sounds FROM totals WHERE id = 1"
                          : "SELECT count(*), count(content), coalesce(sum(sounds), 0) FROM files");
  if (s.Step()) {
    t.files = static_cast<uint64_t>(s.Int(0));
    t.banks = static_cast<uint64_t>(s.Int(1));
    t.sounds = static_cast<uint64_t>(s.Int(2));
  }
  return t;
}

void Collection::FindSounds(const std::string& pattern, const std::string& kind, const std::string& uses,
                            const std::string& under, const std::function<void(const FoundSound&)>& visit) {
  EndRead();
  std::vector<FoundSound> found;
  {
    const Snapshot snapshot(db_, path_);
    // The rows of the names asked for: three characters in a row without a wildcard let the
    // trigram index find them (once it is made); a shorter run is matched against every name.
    auto namesMatching = [&](const std::string& glob, bool text) {
      RowSet rows;
      Statement s(db_, path_, text ? "SELECT rowid FROM names_text WHERE lname GLOB ?1" : "SELECT id FROM names WHERE lname GLOB ?1");
      s.Bind(1, glob);
      while (s.Step()) rows.Add(s.Int(0));
      return rows;
    };
    const bool textMade = !NamesPending();
    RowSet named, using_;
    if (!pattern.empty()) {
      named = namesMatching("*" + GlobOf(pattern) + "*", textMade && TrigramUsable(pattern));
      if (named.Empty()) return;
    }
    if (!uses.empty()) {
      using_ = namesMatching(GlobOf(uses), false);
      if (using_.Empty()) return;
    }
    const uint8_t kindCode = kind.empty() ? kOtherKind : KindCode(kind);
    const auto [from, to] = FolderRange(under);
    Statement scan(db_, path_,
                   under.empty() ? "SELECT content, keys FROM sound_keys"
                                 : "SELECT content, keys FROM sound_keys WHERE content IN "
                                   "(SELECT content FROM files WHERE path >= ?1 AND path < ?2)");
    if (!under.empty()) scan.BindBlob(1, from).BindBlob(2, to);
    Statement sounds(db_, path_, "SELECT data FROM contents WHERE id = ?1");
    Statement paths(db_, path_,
                    under.empty() ? "SELECT path FROM files WHERE content = ?1"
                                  : "SELECT path FROM files WHERE content = ?1 AND path >= ?2 AND path < ?3");
    std::vector<uint8_t> chosen;
    std::vector<size_t> hits;
    std::vector<std::string> held;
    while (scan.Step()) {
      int length = 0;
      const std::string_view keys = Blob(scan.Raw(), 1, length);
      Unpacker u(keys.data(), length, path_);
      const uint64_t count = u.Varint();
      const uint8_t* at = u.Take(count, kKeyWidth);
      chosen.assign(count, 0);
      bool any = false;
      for (uint64_t n = 0; n < count; ++n, at += kKeyWidth) {
        const uint8_t k = at[0];
        const uint32_t name = Row32(at + 1);
        const bool take = (kind.empty() || kindCode == kOtherKind || k == kindCode) && (pattern.empty() || named.Has(name));
        chosen[n] = take;
        any |= take;
      }
      if (!any) continue;
      if (!uses.empty()) {
        any = false;
        for (uint64_t n = 0; n < count; ++n) {
          bool used = false;
          for (uint64_t c = u.Varint(); c > 0; --c) used |= using_.Has(u.Varint());
          chosen[n] &= used ? 1 : 0;
          any |= chosen[n] != 0;
        }
        if (!any) continue;
      }
      hits.clear();
      for (uint64_t n = 0; n < count; ++n)
        if (chosen[n]) hits.push_back(n);
      if (hits.empty()) continue;
      const int64_t content = scan.Int(0);
      held.clear();
      paths.Bind(1, content);
      if (!under.empty()) paths.BindBlob(2, from).BindBlob(3, to);
      while (paths.Step()) held.push_back(paths.Text(0));
      paths.Reset();
      sounds.Bind(1, content);
      if (!sounds.Step()) continue;
      int dataLength = 0;
      const std::string_view data = Blob(sounds.Raw(), 0, dataLength);
      Unpacker d(data.data(), dataLength, path_);
      size_t next = 0;
      for (size_t n = 0; next < hits.size(); ++n) {
        const PackedSound p = NextSound(d);
        if (n != hits[next]) continue;
        ++next;
        if (!kind.empty() && p.kind != kind) continue;
        for (const std::string& path : held)
          found.push_back({std::string(p.name), std::string(p.kind), SlotOf(p.kind, p.bank, p.number), p.fingerprint, content,
                           {path}});
      }
      sounds.Reset();
    }
  }
  // By name (any case), then file, kind, bank and number. The slot is bank:kind:number, so
  // bank and number are read back from it.
  struct Order {
    std::string lname;
    std::string_view bank;
    int64_t number;
  };
  std::vector<Order> keys(found.size());
  std::vector<size_t> order(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    order[i] = i;
    const std::string& slot = found[i].slot;
    const size_t colon = slot.find(':');
    keys[i] = {LowerName(found[i].name), std::string_view(slot).substr(0, colon),
               std::strtoll(slot.c_str() + slot.rfind(':') + 1, nullptr, 10)};
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const FoundSound& x = found[a];
    const FoundSound& y = found[b];
    if (int c = keys[a].lname.compare(keys[b].lname)) return c < 0;
    if (int c = x.paths[0].compare(y.paths[0])) return c < 0;
    if (int c = x.kind.compare(y.kind)) return c < 0;
    if (int c = keys[a].bank.compare(keys[b].bank)) return c < 0;
    return keys[a].number < keys[b].number;
  });
  for (size_t i : order) visit(found[i]);
}

void Collection::Duplicates(bool byName, const std::function<void(const FoundSound&)>& visit) {
  EndRead();
  // The sounds as rows for the grouping, in a temporary table of this connection (on disc
  // when large): a sound counts once per content; empty wave sequences are never duplicates.
  Exec(db_, path_,
       "DROP TABLE IF EXISTS temp.dup; CREATE TEMP TABLE dup(content INTEGER, kind TEXT, bank TEXT, number INTEGER, "
       "name BLOB, name_id INTEGER, fingerprint INTEGER)");
  const Snapshot snapshot(db_, path_);
  {
    Statement scan(db_, path_, "SELECT k.content, k.keys, c.data FROM sound_keys k JOIN contents c ON c.id = k.content");
    Statement add(db_, path_, "INSERT INTO temp.dup VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    Keys key;
    while (scan.Step()) {
      int keysLength = 0, dataLength = 0;
      const std::string_view keys = Blob(scan.Raw(), 1, keysLength);
      const std::string_view data = Blob(scan.Raw(), 2, dataLength);
      Unpacker k(keys.data(), keysLength, path_);
      Unpacker d(data.data(), dataLength, path_);
      ReadKeys(k, key);
      for (size_t n = 0; n < key.names.size(); ++n) {
        const PackedSound p = NextSound(d);
        if (p.empty) continue;
        add.Bind(1, scan.Int(0)).Bind(2, p.kind).Bind(3, p.bank).Bind(4, p.number).BindBlob(5, p.name).Bind(6, key.names[n]);
        add.Bind(7, static_cast<int64_t>(p.fingerprint)).Run();
      }
    }
  }
  Exec(db_, path_, byName ? "CREATE INDEX temp.dup_group ON dup(name_id, kind, fingerprint)"
                          : "CREATE INDEX temp.dup_group ON dup(fingerprint)");
  const char* sql = byName
                        ? "SELECT s.name, s.kind, s.bank || ':' || s.kind || ':' || s.number AS slot, s.fingerprint, s.content "
                          "FROM temp.dup s JOIN (SELECT name_id, kind FROM temp.dup GROUP BY name_id, kind "
                          "HAVING count(DISTINCT fingerprint) > 1) g ON g.name_id = s.name_id AND g.kind = s.kind "
                          "ORDER BY s.name_id, s.kind, s.fingerprint, s.content, slot"
                        : "SELECT s.name, s.kind, s.bank || ':' || s.kind || ':' || s.number AS slot, s.fingerprint, s.content "
                          "FROM temp.dup s WHERE s.fingerprint IN (SELECT fingerprint FROM temp.dup "
                          "GROUP BY fingerprint HAVING count(*) > 1) "
                          "ORDER BY s.fingerprint, s.content, slot";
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

void Collection::EachSound(const std::function<void(const std::string& name, const std::vector<std::string>& uses)>& visit) {
  EndRead();
  const Snapshot snapshot(db_, path_);
  std::unordered_map<int64_t, std::string> names;
  {
    Statement s(db_, path_, "SELECT id, lname FROM names");
    while (s.Step()) names.emplace(s.Int(0), s.Text(1));
  }
  Statement scan(db_, path_,
                 "SELECT k.keys, c.data, (SELECT count(*) FROM files f WHERE f.content = k.content) "
                 "FROM sound_keys k JOIN contents c ON c.id = k.content");
  Keys key;
  std::vector<std::string> used;
  while (scan.Step()) {
    int keysLength = 0, dataLength = 0;
    const std::string_view keys = Blob(scan.Raw(), 0, keysLength);
    const std::string_view data = Blob(scan.Raw(), 1, dataLength);
    Unpacker k(keys.data(), keysLength, path_);
    Unpacker d(data.data(), dataLength, path_);
    const int64_t files = scan.Int(2);
    ReadKeys(k, key);
    for (size_t n = 0; n < key.names.size(); ++n) {
      const std::string name(NextSound(d).name);
      used.clear();
      for (int64_t id : key.uses[n]) used.push_back(names[id]);
      for (int64_t f = 0; f < files; ++f) visit(name, used);
    }
  }
}

void Collection::IdenticalFiles(const std::function<void(const std::vector<std::string>& paths)>& visit) {
  EndRead();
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
