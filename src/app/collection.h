// The collection index: one SQLite database of every file and sound under the folders a user
// named, read by find and dupes while index keeps it current.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bw::app {

// A database that cannot be used: damaged, of another program, of a newer schema, busy, or in a
// place that cannot be written. The text says what to do.
class CollectionFault : public std::runtime_error {
 public:
  enum class Kind { Foreign, Damaged, Busy, ReadOnly, Missing, Other };
  CollectionFault(Kind k, const std::string& text) : std::runtime_error(text), kind(k) {}
  Kind kind;
};

// BANKWRIGHT_DB, else $XDG_DATA_HOME/bankwright/collection.db, else
// ~/.local/share/bankwright/collection.db.
std::string DefaultCollectionPath();

// One reference of a sound: what it plays, by kind, bank and number, with the name where known.
struct IndexedRef {
  std::string kind;  // "wave", "expansion wave", "sequence", "patch", "input"
  std::string bank;  // of sequences and patches; empty otherwise
  int number = 0;
  std::string name;  // empty when unknown
};

struct IndexedSound {
  std::string kind;  // "patch", "perf", "seq"
  std::string bank;  // "RAM1" ...
  int number = 0;
  std::string slot;  // "RAM1:patch:3"
  std::string name;  // as the synth shows it (code page 437 bytes)
  uint64_t fingerprint = 0;  // of the data without the name
  bool empty = false;        // a wave sequence of no steps: listed as its slot is, never a duplicate
  std::vector<IndexedRef> refs;
};

enum class FileState { Bank, Damaged, NotBank, Unreadable };
std::string_view FileStateWord(FileState s);  // "bank", "damaged", "not a bank", "unreadable"

struct IndexedFile {
  std::string path;  // absolute, bytes as the file system gives them
  uint64_t size = 0;
  int64_t mtime = 0;  // nanoseconds since the epoch
  std::string container;  // "sx", "syx", "blk", "xor", "wsram", "backup"; empty for a non-bank
  std::string kinds;      // "Patch", "Combined", ...
  uint64_t hash = 0;      // of the whole content
  FileState state = FileState::NotBank;
  std::string problem;    // why damaged, not a bank or unreadable
  std::vector<IndexedSound> sounds;
  // The sounds made ready for storing (PrepareSounds), beside the reading rather than on the
  // one thread that writes: packed as the index keeps them, their names lower-cased once each.
  struct Prepared {
    bool ready = false;
    uint64_t count = 0;          // sounds
    std::string packed;          // kind, bank, number, name, fingerprint, references of each
    std::vector<std::string> names;  // lower-cased, each once
    std::vector<uint64_t> hashes;    // of names
    std::vector<uint32_t> keys;  // each sound: kind, its name, how many it uses, the names used
  } prepared;
  uint64_t SoundCount() const { return prepared.ready ? prepared.count : sounds.size(); }
};

// Fills file.prepared from file.sounds, then lets the sounds go.
void PrepareSounds(IndexedFile& file);

// What a file's size and time were when it was last indexed.
struct KnownFile {
  int64_t id = 0;
  uint64_t size = 0;
  int64_t mtime = 0;
};

// A sound as find and dupes give it. Files of the same content share their sounds: content
// names the one record, paths every file that holds it (find: the one file of the line).
class NameCache;
class Checkpointer;

struct FoundSound {
  std::string name;
  std::string kind;
  std::string slot;
  uint64_t fingerprint = 0;
  int64_t content = 0;
  std::vector<std::string> paths;
};

class Collection {
 public:
  enum class Mode { Read, Write };
  // Opens (Write: creates, with its folder) the database at path. Throws CollectionFault: a
  // file that is no database of this program or is damaged is never written to; Read of a
  // missing database is Missing; Write where nothing can be written is ReadOnly.
  static Collection Open(const std::string& path, Mode mode);
  // Moves the database at path (and its journal files) aside to a free name beside it, then
  // creates a new one; the name the old one got.
  static std::string Rebuild(const std::string& path);

  Collection(Collection&&) noexcept;
  Collection& operator=(Collection&&) noexcept;
  ~Collection();

  const std::string& Path() const { return path_; }

  // The files directly in dir (absolute) as last indexed, by their names in byte order.
  std::vector<std::pair<std::string, KnownFile>> FilesIn(const std::string& dir);
  // Writes files (each replacing any earlier record of its path) in one transaction, so a
  // reader sees all of them or none; their ids, in order.
  std::vector<int64_t> Store(const std::vector<IndexedFile>& files);
  // Drops every file under dir whose id is not in keep (sorted).
  size_t DropUnder(const std::string& dir, const std::vector<int64_t>& keep);
  size_t Forget(const std::string& dir);
  // A collection of no files yet is filled faster without its secondary indexes: BeginBulk drops
  // them (and says true) only then, EndBulk makes them again. Queries meanwhile are right, only
  // slower; a run cut short before EndBulk has them made by the next Open for writing.
  bool BeginBulk();
  void EndBulk();

  struct Totals {
    uint64_t files = 0;
    uint64_t banks = 0;
    uint64_t sounds = 0;
  };
  Totals Count();

  // Sounds whose name matches the shell pattern (case-insensitive; no pattern: all), of a kind
  // (empty: any), under a folder (empty: anywhere), using a wave or sound named uses (empty:
  // any), in name order; each one handed to visit.
  void FindSounds(const std::string& pattern, const std::string& kind, const std::string& uses,
                  const std::string& under, const std::function<void(const FoundSound&)>& visit);
  // Sounds that share their data with another (byName: their name with another of other data),
  // ordered by fingerprint (byName: by name, then fingerprint), each with every file holding it.
  void Duplicates(bool byName, const std::function<void(const FoundSound&)>& visit);
  // Bank files of one content, a group at a time, each group in path order.
  void IdenticalFiles(const std::function<void(const std::vector<std::string>& paths)>& visit);
  // Every sound once for each file holding it, with the names it uses (lower-cased), in no set
  // order: the index as plain lines, for comparing with other tools.
  void EachSound(const std::function<void(const std::string& name, const std::vector<std::string>& uses)>& visit);

 private:
  Collection() = default;
  sqlite3* db_ = nullptr;
  std::string path_;
  sqlite3_stmt* findFile_ = nullptr;
  std::unique_ptr<NameCache> nameIds_;  // lower-cased name to its row, made by the first Store
  std::unique_ptr<Checkpointer> checkpointer_;  // between BeginBulk and EndBulk
  bool reading_ = false;  // Find's read transaction is open
  bool bulk_ = false;     // between BeginBulk and EndBulk: names' text index made at the end
  bool held_ = false;     // Store's write transaction is left open for the next batches
  size_t heldFiles_ = 0;  // files it holds
  void EndRead();  // ends the transaction left open, of reading or of writing
  bool NamesPending();  // a first index has not made the names' text index yet
  bool HasTotals();     // the index keeps its totals in a row (those made before it did not)
  uint64_t FilesUnder(const std::string& from, const std::string& to);
};

// Held by the one program bringing an index up to date (a lock on PATH.lock beside it); a
// second one is told the index is busy rather than interleaving its writes.
class CollectionLock {
 public:
  // Throws CollectionFault Busy when another program holds it, ReadOnly when it cannot be made.
  static CollectionLock Take(const std::string& dbPath);
  CollectionLock(CollectionLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  CollectionLock& operator=(CollectionLock&&) = delete;
  ~CollectionLock();

 private:
  explicit CollectionLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Lower-cased ASCII, as names are matched.
std::string LowerName(std::string_view name);
// A 64-bit hash of bytes (not for security: tells copies apart from other data).
uint64_t ContentHash(const uint8_t* data, size_t length, uint64_t seed = 0);
// The same for a whole file, faster over many bytes (other values than ContentHash gives).
uint64_t FileHash(const uint8_t* data, size_t length);

}  // namespace bw::app
