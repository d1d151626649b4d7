// File operations by path, each throwing std::system_error (with the operation and path) on failure.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

struct stat;

namespace bw::platform {

using Bytes = std::vector<uint8_t>;

// How long a write waits for another program's lock on a file before it says the file is busy.
inline constexpr std::chrono::milliseconds kLockWait{10000};

// One state of one file: the same device, inode, length and modification time mean that
// nothing has replaced or rewritten it in between.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

class Files {
 public:
  enum class Op { Open, Length, Read, Write, Append, Delete, Rename, Create, Stat };

  Files() = default;
  // The locks held are this value's own.
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;
  ~Files();

  // Test hook: consulted before every operation; returning true makes that operation fail
  // as the file system would (EIO).
  std::function<bool(Op, const std::string& path)> failHook;
  // How long LockForWriting waits for a lock another program holds (tests shorten it).
  std::chrono::milliseconds lockWait = kLockWait;

  // Size of a regular file. Anything that is not a regular file fails.
  uint64_t Length(const std::string& path) { return StatRegular(path).size; }
  // The identity (size and modification time among it) of a regular file, failing as Length does.
  FileIdentity StatRegular(const std::string& path);
  bool IsRegularFile(const std::string& path);
  bool Exists(const std::string& path);
  // Exactly count bytes from offset; a file that ends earlier fails.
  Bytes ReadAt(const std::string& path, uint64_t offset, size_t count);
  // At most limit bytes from the start.
  Bytes ReadPrefix(const std::string& path, size_t limit);
  // At most count bytes from offset; fewer where the file ends.
  Bytes ReadUpTo(const std::string& path, uint64_t offset, size_t count);
  // Exactly count bytes from offset added at the end of out, which is left as it was when the
  // file ends earlier (that fails).
  void AppendAt(const std::string& path, uint64_t offset, size_t count, Bytes& out);
  Bytes ReadAll(const std::string& path);
  // The whole file through one handle, and the identity of the file that was read.
  Bytes ReadAll(const std::string& path, FileIdentity& identity);
  // The identity of the file path names, links followed.
  FileIdentity Identify(const std::string& path);
  // Overwrites bytes of an existing file in place; the length stays.
  void WriteAt(const std::string& path, uint64_t offset, const Bytes& bytes);
  // Creates (or truncates) the file and writes the bytes.
  void Create(const std::string& path, const Bytes& bytes);
  void Append(const std::string& path, const Bytes& bytes);
  void Delete(const std::string& path);
  // Never replaces an existing file: a target that exists fails with EEXIST.
  void RenameNoReplace(const std::string& from, const std::string& to);

  // The file a symbolic link names, links followed; a path that is no link, or names nothing
  // yet, comes back as it is. A dangling link or a loop fails.
  std::string FollowLinks(const std::string& path);
  // Whether both paths name one existing file: same device and inode, links followed.
  bool SameFile(const std::string& a, const std::string& b);

  // Exclusive advisory locks on files, so that two programs that read a file and write it back
  // never lose each other's changes: each writer holds the lock from its read to its write.
  // Released when the value goes; a lock this Files value already holds is held once more.
  class Lock {
   public:
    Lock() = default;
    Lock(Lock&& other) noexcept;
    Lock& operator=(Lock&& other) noexcept;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock();

   private:
    friend class Files;
    void Release();
    Files* files_ = nullptr;
    std::vector<std::pair<uint64_t, uint64_t>> held_;  // device and inode
  };
  // Locks every regular file the paths name (links followed; a name with no file yet has
  // nothing to lock), in one fixed order whatever the order given, so two programs locking the
  // same files never wait for each other in a circle. Waits at most lockWait for a lock another
  // program holds, then throws FileBusy; a file replaced while this waited is locked as it is now.
  [[nodiscard]] Lock LockForWriting(const std::vector<std::string>& paths);

  // Overwrites single bytes of an existing regular file through one handle and flushes them to
  // disk. Owner, mode, links, length and every other byte stay as they were; an offset at or
  // past the end fails before anything is written, and so does a file that is no longer the
  // expected one (FileChanged).
  void PatchInPlace(const std::string& path, const std::vector<std::pair<uint64_t, uint8_t>>& bytes,
                    const std::optional<FileIdentity>& expected = std::nullopt);

  // One file of an all-or-nothing write.
  struct PendingFile {
    PendingFile() = default;
    PendingFile(std::string t, Bytes b, std::optional<FileIdentity> e = std::nullopt)
        : target(std::move(t)), bytes(std::move(b)), expected(e) {}
    std::string target;
    Bytes bytes;
    // The file as it was read, when the new content was made from it: a target that is no
    // longer that file is refused (FileChanged).
    std::optional<FileIdentity> expected;
  };
  // Writes every file or none. The existing targets are locked (LockForWriting) and checked
  // first (links followed; a directory, a special file, a read-only file, two targets naming one
  // file or a target that is not the expected file are refused), each file is written to a
  // private temporary file beside its target and flushed to disk, and only when all are complete
  // are they renamed over their targets. A replaced file keeps its mode, its extended attributes
  // (and so its access control list) and, where allowed, its owner; a target with more than one
  // name is rewritten in place from its complete temporary file instead, so every name keeps
  // seeing one file. On any failure every target is as it was and no temporary file is left.
  // Gives the identity of each file written, in order.
  std::vector<FileIdentity> WriteAllOrNothing(const std::vector<PendingFile>& files);

  // A regular file read from start to end in pieces the caller chooses, opened once, so a file
  // of any length is read in bounded memory.
  class Reader {
   public:
    Reader(Files& files, std::string path);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    uint64_t Length() const { return length_; }
    // The file opened, as it was then.
    const FileIdentity& Identity() const { return identity_; }
    // Up to size bytes into data; 0 at the end.
    size_t Read(uint8_t* data, size_t size);
    // The count bytes from offset (fewer where the file ends, as long as it was when opened),
    // valid until the next call; the read position stays. For rules that read a few header
    // bytes here and there: served from the last piece read when it holds them, else one read
    // of at least kPiece bytes from offset.
    std::span<const uint8_t> At(uint64_t offset, size_t count);
    static constexpr size_t kPiece = 4096;

   private:
    Files& files_;
    std::string path_;
    int fd_ = -1;
    uint64_t length_ = 0;
    FileIdentity identity_;
    Bytes piece_;
    uint64_t pieceAt_ = 0;
  };

  // Output written to a private temporary file beside the target and renamed over it only on
  // Commit; dropped without Commit, the temporary file is removed and the target is untouched. A
  // link at the target is followed (the link stays, the file it names is replaced). A target
  // that is a directory, a special or a read-only file is refused when the value is made, before
  // any output. Commit takes the target's lock; a replaced file keeps what WriteAllOrNothing
  // keeps, and one with more than one name is rewritten in place.
  class AtomicFile {
   public:
    AtomicFile(Files& files, std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    void Append(const Bytes& bytes);
    void Append(const uint8_t* data, size_t size);
    // The output was made from the target itself, as it was then: Commit refuses a target that
    // is no longer that file (FileChanged).
    void Expect(const FileIdentity& identity) { expected_ = identity; }
    void Commit();
    const std::string& TempPath() const { return temp_; }

   private:
    Files& files_;
    std::string target_;
    std::string real_;  // the target, links followed
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
    std::optional<FileIdentity> expected_;
  };

 private:
  friend class AtomicFile;
  friend class Reader;
  struct HeldLock {
    int fd = -1;
    int count = 0;
  };
  std::map<std::pair<uint64_t, uint64_t>, HeldLock> locks_;
  void Check(Op op, const std::string& path);
  // The file opened, refused unless it is a regular one; opened, when given, gets its fstat.
  int OpenRegular(const std::string& path, int flags, struct ::stat* opened = nullptr);
  // Up to count bytes from offset added at the end of out; how many came.
  size_t ReadInto(const std::string& path, uint64_t offset, size_t count, Bytes& out);
};

[[noreturn]] void ThrowErrno(const std::string& what, const std::string& path, int error);

// A file failure told in a sentence of its own rather than as an operation and a system message.
class FileFault : public std::system_error {
 public:
  FileFault(int code, std::string text) : std::system_error(code, std::generic_category()), text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// A directory, FIFO or device where a regular file is wanted: "open PATH: not a regular file"
// (the code stays EINVAL for callers that look at it).
class NotRegularFile : public FileFault {
 public:
  NotRegularFile(const std::string& what, const std::string& path)
      : FileFault(EINVAL, what + " " + path + ": not a regular file") {}
};

// Another program held the file's lock for longer than the wait.
class FileBusy : public FileFault {
 public:
  FileBusy(const std::string& path, std::chrono::milliseconds waited);
};

// The file was replaced or rewritten by another program since it was read; nothing was written.
class FileChanged : public FileFault {
 public:
  explicit FileChanged(const std::string& path)
      : FileFault(ESTALE, path + ": changed by another program since it was read; nothing written") {}
};

}  // namespace bw::platform
