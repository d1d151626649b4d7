// File operations by path, each throwing std::system_error (with the operation and path) on failure.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace bw::platform {

using Bytes = std::vector<uint8_t>;

class Files {
 public:
  enum class Op { Open, Length, Read, Write, Append, Delete, Rename, Create, Stat };

  // Test hook: consulted before every operation; returning true makes that operation fail
  // as the file system would (EIO).
  std::function<bool(Op, const std::string& path)> failHook;

  // Size of a regular file. Anything that is not a regular file fails.
  uint64_t Length(const std::string& path);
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

  // Overwrites single bytes of an existing regular file through one handle and flushes them to
  // disk. Owner, mode, links, length and every other byte stay as they were; an offset at or
  // past the end fails before anything is written.
  void PatchInPlace(const std::string& path, const std::vector<std::pair<uint64_t, uint8_t>>& bytes);

  // One file of an all-or-nothing write.
  struct PendingFile {
    std::string target;
    Bytes bytes;
  };
  // Writes every file or none. Each target is checked first (links followed; a directory, a
  // special file, a read-only file or two targets naming one file are refused), each file is
  // written to a temporary file beside its target (flushed to disk when it replaces one), and
  // only when all are complete are they renamed over their targets. A replaced file keeps its
  // mode and, where allowed, its owner. On any failure every target is as it was and no
  // temporary file is left.
  void WriteAllOrNothing(const std::vector<PendingFile>& files);

  // A regular file read from start to end in pieces the caller chooses, opened once, so a file
  // of any length is read in bounded memory.
  class Reader {
   public:
    Reader(Files& files, std::string path);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    uint64_t Length() const { return length_; }
    // Up to size bytes into data; 0 at the end.
    size_t Read(uint8_t* data, size_t size);

   private:
    Files& files_;
    std::string path_;
    int fd_ = -1;
    uint64_t length_ = 0;
  };

  // Output written to a temporary file beside the target and renamed over it only on Commit;
  // dropped without Commit, the temporary file is removed and the target is untouched. A link
  // at the target is followed (the link stays, the file it names is replaced); a replaced file
  // keeps its mode and, where allowed, its owner, and is never a directory, special or
  // read-only file.
  class AtomicFile {
   public:
    AtomicFile(Files& files, std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    void Append(const Bytes& bytes);
    void Append(const uint8_t* data, size_t size);
    void Commit();
    const std::string& TempPath() const { return temp_; }

   private:
    Files& files_;
    std::string target_;
    std::string real_;  // the target, links followed
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
  };

 private:
  friend class AtomicFile;
  friend class Reader;
  void Check(Op op, const std::string& path);
  int OpenRegular(const std::string& path, int flags);
  // Up to count bytes from offset added at the end of out; how many came.
  size_t ReadInto(const std::string& path, uint64_t offset, size_t count, Bytes& out);
};

[[noreturn]] void ThrowErrno(const std::string& what, const std::string& path, int error);

// A directory, FIFO or device where a regular file is wanted: "open PATH: not a regular file"
// (the code stays EINVAL for callers that look at it).
class NotRegularFile : public std::system_error {
 public:
  NotRegularFile(const std::string& what, const std::string& path)
      : std::system_error(EINVAL, std::generic_category()), text_(what + " " + path + ": not a regular file") {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

}  // namespace bw::platform
