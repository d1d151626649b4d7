// POSIX file operations; non-regular files are refused without ever blocking on them.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <system_error>

namespace bw::platform {

namespace {

// A random word for a fresh file name, from the kernel's generator without waiting for it; else
// from the clock, the process and a counter. A clash costs only another try (the name is made
// exclusively). Not std::random_device: its set-up asks the processor what it offers, which
// costs a short run more than the rest of its writing where the machine is virtual.
uint32_t NameWord() {
  uint32_t word = 0;
  if (::getrandom(&word, sizeof word, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof word)) return word;
  static std::atomic<uint32_t> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_nsec) ^ static_cast<uint32_t>(::getpid()) << 16 ^
         counter.fetch_add(0x9E3779B9u, std::memory_order_relaxed);
}

const char* OpName(Files::Op op) {
  switch (op) {
    case Files::Op::Open: return "open";
    case Files::Op::Length: return "length";
    case Files::Op::Read: return "read";
    case Files::Op::Write: return "write";
    case Files::Op::Append: return "append";
    case Files::Op::Delete: return "delete";
    case Files::Op::Rename: return "rename";
    case Files::Op::Create: return "create";
    case Files::Op::Stat: return "stat";
  }
  return "file operation";
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void WriteFully(int fd, const uint8_t* data, size_t size, const std::string& path) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("write", path, errno);
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// A file with no write permission at all is read-only, as a DOS read-only attribute makes it, and
// so is one this user may not write or one on a read-only file system. POSIX lets the owner of a
// directory delete, rename or replace such a file anyway; the program refuses, as DOS would.
bool IsReadOnly(const std::string& path, const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

// The names of a file's extended attributes (of the file path names, or of fd when path is
// empty); none where the file system keeps none.
std::vector<std::string> AttributeNames(const std::string& path, int fd) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const ssize_t size = path.empty() ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0 && (errno == ENOTSUP || errno == ENOSYS)) return {};
    if (size < 0) ThrowErrno("read the attributes of", path, errno);
    if (size == 0) return {};
    std::vector<char> list(static_cast<size_t>(size) + 1);
    const ssize_t got = path.empty() ? ::flistxattr(fd, list.data(), list.size()) : ::listxattr(path.c_str(), list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // one was added meanwhile
    if (got < 0) ThrowErrno("read the attributes of", path, errno);
    std::vector<std::string> names;
    for (size_t at = 0; at < static_cast<size_t>(got);) {
      names.emplace_back(list.data() + at);
      at += names.back().size() + 1;
    }
    return names;
  }
  ThrowErrno("read the attributes of", path, EAGAIN);
}

// The attributes a replacement must carry: the user's own and the access control lists. Others
// belong to the system's security modules, a privileged user or the file system itself; one the
// new file cannot be given is left to the defaults they give it.
bool MustCarry(const std::string& name) {
  return name.rfind("user.", 0) == 0 || name.rfind("system.posix_acl_", 0) == 0;
}

// Gives the file fd the extended attributes of the file from (its access control list among
// them) and drops any it was given by its folder's defaults that from does not have.
void CopyAttributes(const std::string& from, int fd, const std::string& target) {
  const std::vector<std::string> names = AttributeNames(from, -1);
  for (const std::string& name : names) {
    std::vector<char> value;
    ssize_t size = -1;
    for (int attempt = 0; attempt < 5; ++attempt) {
      size = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
      if (size < 0) break;
      value.resize(static_cast<size_t>(size) + 1);
      size = ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
      if (size >= 0 || errno != ERANGE) break;
    }
    if (size < 0 && errno == ENODATA) continue;  // removed meanwhile
    if (size < 0) ThrowErrno("read the attributes of", target, errno);
    if (::fsetxattr(fd, name.c_str(), value.data(), static_cast<size_t>(size), 0) != 0) {
      const int error = errno;
      if (!MustCarry(name) && (error == EPERM || error == EACCES || error == ENOTSUP || error == EINVAL)) continue;
      ThrowErrno("copy the attribute " + name + " of", target, error);
    }
  }
  for (const std::string& name : AttributeNames("", fd)) {
    if (std::find(names.begin(), names.end(), name) == names.end()) (void)::fremovexattr(fd, name.c_str());
  }
}

// Readies a written temporary file to be renamed over target. A replacement (replaced, the old
// file's stat; replacedPath, its name) takes the old file's owner where allowed, its extended
// attributes and its mode, and is flushed to disk first, so a crash never leaves the user with
// neither the old file nor the new one; a new file gets the usual mode under the umask (it was
// private until complete) and can only be lost in favour of nothing.
void ReadyForRename(int fd, const struct stat* replaced, const std::string& replacedPath, const std::string& target) {
  if (replaced != nullptr) {
    // The owner first: changing it may clear set-id bits and capabilities that follow.
    (void)!::fchown(fd, replaced->st_uid, replaced->st_gid);
    CopyAttributes(replacedPath, fd, target);
    if (::fchmod(fd, replaced->st_mode & 07777) != 0) ThrowErrno("create", target, errno);
    if (::fsync(fd) != 0) ThrowErrno("write", target, errno);
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) ThrowErrno("create", target, errno);
}

// All of an open file, read from its start.
Bytes ReadWhole(int fd, const std::string& path) {
  Bytes out;
  uint8_t buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno("read", path, errno);
    if (n == 0) return out;
    out.insert(out.end(), buffer, buffer + n);
    at += n;
  }
}

// The open file's content made bytes, flushed to disk.
void Overwrite(int fd, const Bytes& bytes, const std::string& path) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowErrno("write", path, n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) ThrowErrno("write", path, errno);
  if (::fsync(fd) != 0) ThrowErrno("write", path, errno);
}

// Puts content back into the file path names, as far as the file system lets it.
void PutBack(const std::string& path, const Bytes& content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;
  try {
    Overwrite(fd, content, path);
  } catch (const std::system_error&) {
  }
  ::close(fd);
}

// The target's content replaced, in place, by that of the complete and flushed file temp beside
// it: every name of the target sees the new content, and it keeps its owner, mode and
// attributes. Gives the old content; on failure that is put back as far as the file system lets
// it.
Bytes WriteInPlace(const std::string& temp, const std::string& target, const std::string& shown) {
  Bytes content;
  {
    const int in = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) ThrowErrno("read", temp, errno);
    try {
      content = ReadWhole(in, temp);
    } catch (...) {
      ::close(in);
      throw;
    }
    ::close(in);
  }
  const int out = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (out < 0) ThrowErrno("write", shown, errno);
  Bytes old;
  try {
    struct stat st {};
    if (::fstat(out, &st) != 0 || !S_ISREG(st.st_mode)) ThrowErrno("write", shown, EINVAL);
    old = ReadWhole(out, shown);
  } catch (...) {
    ::close(out);
    throw;
  }
  try {
    Overwrite(out, content, shown);
  } catch (...) {
    try {
      Overwrite(out, old, shown);
    } catch (const std::system_error&) {
    }
    ::close(out);
    throw;
  }
  if (::close(out) != 0) ThrowErrno("write", shown, errno);
  return old;
}

}  // namespace

void ThrowErrno(const std::string& what, const std::string& path, int error) {
  throw std::system_error(error, std::generic_category(), what + " " + path);
}

namespace {

std::string Seconds(std::chrono::milliseconds ms) {
  char text[32];
  if (ms.count() % 1000 == 0) std::snprintf(text, sizeof text, "%lld", static_cast<long long>(ms.count() / 1000));
  else std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ms.count()) / 1000);
  return text;
}

}  // namespace

FileBusy::FileBusy(const std::string& path, std::chrono::milliseconds waited)
    : FileFault(EBUSY, path + ": busy, another program is writing it (waited " + Seconds(waited) + " s); nothing written") {}

Files::~Files() {
  for (auto& [key, held] : locks_) ::close(held.fd);
}

void Files::Check(Op op, const std::string& path) {
  if (failHook && failHook(op, path)) ThrowErrno(OpName(op), path, EIO);
}

int Files::OpenRegular(const std::string& path, int flags, struct stat* opened) {
  Check(Op::Open, path);
  // Only regular files are opened at all: opening a device can have effects of its own. What
  // is swapped in between this look and the open is refused after it, and O_NONBLOCK keeps a
  // FIFO or device from blocking meanwhile.
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) ThrowErrno("open", path, errno);
  if (!S_ISREG(before.st_mode)) throw NotRegularFile("open", path);
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) ThrowErrno("open", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw NotRegularFile("open", path);
  }
  // F_SETFL changes only the status flags (O_APPEND, O_NONBLOCK ...): those asked for, without
  // O_NONBLOCK, are the ones wanted.
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (opened != nullptr) *opened = st;
  return fd;
}

Files::Reader::Reader(Files& files, std::string path) : files_(files), path_(std::move(path)) {
  struct stat st {};
  fd_ = files_.OpenRegular(path_, O_RDONLY, &st);
  length_ = static_cast<uint64_t>(st.st_size);
  identity_ = IdentityOf(st);
}

Files::Reader::~Reader() { ::close(fd_); }

size_t Files::Reader::Read(uint8_t* data, size_t size) {
  files_.Check(Op::Read, path_);
  for (;;) {
    ssize_t n = ::read(fd_, data, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) ThrowErrno("read", path_, errno);
  }
}

std::span<const uint8_t> Files::Reader::At(uint64_t offset, size_t count) {
  const auto held = [&] {
    return offset >= pieceAt_ && offset - pieceAt_ <= piece_.size() &&
           std::min<uint64_t>(count, length_ - std::min(offset, length_)) <= piece_.size() - (offset - pieceAt_);
  };
  if (!held()) {
    files_.Check(Op::Read, path_);
    piece_.resize(std::max(count, kPiece));
    size_t got = 0;
    while (got < piece_.size()) {
      const ssize_t n = ::pread(fd_, piece_.data() + got, piece_.size() - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        piece_.clear();
        ThrowErrno("read", path_, errno);
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    piece_.resize(got);
    pieceAt_ = offset;
    // A file that grew since it was opened is read as far as it was then.
    if (offset + got > length_) piece_.resize(offset < length_ ? static_cast<size_t>(length_ - offset) : 0);
  }
  const size_t from = static_cast<size_t>(offset - pieceAt_);
  return std::span<const uint8_t>(piece_).subspan(from, std::min(count, piece_.size() - from));
}

FileIdentity Files::StatRegular(const std::string& path) {
  Check(Op::Length, path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowErrno("length", path, errno);
  if (!S_ISREG(st.st_mode)) throw NotRegularFile("length", path);
  return IdentityOf(st);
}

bool Files::IsRegularFile(const std::string& path) {
  Check(Op::Stat, path);
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Files::Exists(const std::string& path) {
  Check(Op::Stat, path);
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

Bytes Files::ReadAt(const std::string& path, uint64_t offset, size_t count) {
  Bytes out = ReadUpTo(path, offset, count);
  if (out.size() < count) ThrowErrno("read past end of", path, EIO);
  return out;
}

namespace {

// Up to limit bytes of the open file fd (st, its stat when opened) from its start: one read
// straight into a buffer of the file's size, as it was when opened. A file that reports no size
// (some kernel files) is read in pieces to its end instead.
Bytes ReadOpenFile(int fd, const struct stat& st, size_t limit, const std::string& path) {
  Bytes out;
  size_t want = static_cast<size_t>(std::min<uint64_t>(limit, static_cast<uint64_t>(st.st_size)));
  const bool sized = st.st_size > 0;
  if (!sized) want = std::min<size_t>(limit, 65536);
  size_t got = 0;
  out.resize(want);
  while (got < out.size()) {
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("read", path, errno);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (!sized && got == out.size() && out.size() < limit) out.resize(std::min(limit, out.size() * 2));
  }
  out.resize(got);
  return out;
}

}  // namespace

Bytes Files::ReadPrefix(const std::string& path, size_t limit) {
  struct stat st {};
  Fd f{OpenRegular(path, O_RDONLY, &st)};
  Check(Op::Read, path);
  return ReadOpenFile(f.fd, st, limit, path);
}

Bytes Files::ReadUpTo(const std::string& path, uint64_t offset, size_t count) {
  Bytes out;
  ReadInto(path, offset, count, out);
  return out;
}

void Files::AppendAt(const std::string& path, uint64_t offset, size_t count, Bytes& out) {
  const size_t before = out.size();
  if (ReadInto(path, offset, count, out) < count) {
    out.resize(before);
    ThrowErrno("read past end of", path, EIO);
  }
}

size_t Files::ReadInto(const std::string& path, uint64_t offset, size_t count, Bytes& out) {
  Fd f{OpenRegular(path, O_RDONLY)};
  Check(Op::Read, path);
  const size_t before = out.size();
  out.resize(before + count);
  size_t got = 0;
  while (got < count) {
    ssize_t n = ::pread(f.fd, out.data() + before + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      out.resize(before);
      ThrowErrno("read", path, errno);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(before + got);
  return got;
}

Bytes Files::ReadAll(const std::string& path) { return ReadPrefix(path, SIZE_MAX); }

Bytes Files::ReadAll(const std::string& path, FileIdentity& identity) {
  struct stat st {};
  Fd f{OpenRegular(path, O_RDONLY, &st)};
  Check(Op::Read, path);
  identity = IdentityOf(st);
  return ReadOpenFile(f.fd, st, SIZE_MAX, path);
}

FileIdentity Files::Identify(const std::string& path) {
  Check(Op::Stat, path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowErrno("stat", path, errno);
  return IdentityOf(st);
}

void Files::WriteAt(const std::string& path, uint64_t offset, const Bytes& bytes) {
  Fd f{OpenRegular(path, O_RDWR)};
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || IsReadOnly(path, st)) ThrowErrno("write", path, EACCES);
  Check(Op::Write, path);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(f.fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("write", path, errno);
    }
    done += static_cast<size_t>(n);
  }
  if (::close(f.fd) != 0) {
    f.fd = -1;
    ThrowErrno("close", path, errno);
  }
  f.fd = -1;
}

void Files::Create(const std::string& path, const Bytes& bytes) {
  Check(Op::Create, path);
  Fd f{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666)};
  if (f.fd < 0) ThrowErrno("create", path, errno);
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) ThrowErrno("create", path, EINVAL);
  Check(Op::Write, path);
  WriteFully(f.fd, bytes.data(), bytes.size(), path);
}

void Files::Append(const std::string& path, const Bytes& bytes) {
  Fd f{OpenRegular(path, O_WRONLY | O_APPEND)};
  Check(Op::Append, path);
  WriteFully(f.fd, bytes.data(), bytes.size(), path);
}

void Files::Delete(const std::string& path) {
  Check(Op::Delete, path);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ThrowErrno("delete", path, EISDIR);
  if (S_ISREG(st.st_mode) && IsReadOnly(path, st)) ThrowErrno("delete", path, EACCES);
  if (::unlink(path.c_str()) != 0) ThrowErrno("delete", path, errno);
}

void Files::RenameNoReplace(const std::string& from, const std::string& to) {
  Check(Op::Rename, from);
  struct stat st {};
  if (::lstat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsReadOnly(from, st))
    ThrowErrno("rename", from, EACCES);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  int err = errno;
  if (err != EINVAL && err != ENOSYS) ThrowErrno("rename", from + " to " + to, err);
  // File systems without RENAME_NOREPLACE: a hard link cannot replace an existing name either.
  if (::link(from.c_str(), to.c_str()) != 0) ThrowErrno("rename", from + " to " + to, errno);
  if (::unlink(from.c_str()) != 0) {
    int e = errno;
    ::unlink(to.c_str());
    ThrowErrno("rename", from + " to " + to, e);
  }
}

namespace {

std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Makes the renames made in dir durable, so that after a crash a replaced file is found under
// its name as the new one, never lost between two names. Best effort: a file system that cannot
// sync a directory keeps the renames all the same, only later.
void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// The file path names, symbolic links followed; path itself when it is no link or names nothing
// yet. A dangling link or a loop fails.
std::string LinkTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return path;
    ThrowErrno("open", path, errno);
  }
  if (!S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) ThrowErrno("follow link", path, errno);
  std::string out(real);
  std::free(real);
  return out;
}

}  // namespace

Files::AtomicFile::AtomicFile(Files& files, std::string target) : files_(files), target_(std::move(target)) {
  files_.Check(Op::Create, target_);
  // A link at the target stays: the file it names is the one replaced.
  real_ = LinkTarget(target_);
  // A target that can never be replaced is refused before any output is made.
  struct stat st {};
  if (::stat(real_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) ThrowErrno("create", target_, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (IsReadOnly(real_, st)) ThrowErrno("create", target_, EACCES);
  } else if (errno != ENOENT) {
    ThrowErrno("create", target_, errno);
  }
  const std::string dir = DirectoryOf(real_);
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".bw-%08x.tmp", static_cast<unsigned>(NameWord()));
    temp_ = dir + suffix;
    // Private until complete: what is being written is nobody else's to read meanwhile.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EEXIST) ThrowErrno("create", target_, errno);
  }
  if (fd_ < 0) ThrowErrno("create", target_, EEXIST);
}

Files::AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
}

void Files::AtomicFile::Append(const Bytes& bytes) { Append(bytes.data(), bytes.size()); }

void Files::AtomicFile::Append(const uint8_t* data, size_t size) {
  files_.Check(Op::Append, target_);
  WriteFully(fd_, data, size, target_);
}

void Files::AtomicFile::Commit() {
  files_.Check(Op::Rename, target_);
  Fd f{fd_};
  fd_ = -1;
  const Lock lock = files_.LockForWriting({real_});
  struct stat st {};
  const bool replacing = ::stat(real_.c_str(), &st) == 0;
  if (replacing && !S_ISREG(st.st_mode)) ThrowErrno("create", target_, EINVAL);
  if (replacing && IsReadOnly(real_, st)) ThrowErrno("create", target_, EACCES);
  if (expected_ && (!replacing || IdentityOf(st) != *expected_)) throw FileChanged(target_);
  ReadyForRename(f.fd, replacing ? &st : nullptr, real_, target_);
  const int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) ThrowErrno("write", target_, errno);
  if (replacing && st.st_nlink > 1) {
    // Another name shares the file: it is rewritten where it is, from the complete copy.
    WriteInPlace(temp_, real_, target_);
    return;  // the destructor removes the copy
  }
  if (::rename(temp_.c_str(), real_.c_str()) != 0) ThrowErrno("rename", temp_ + " to " + target_, errno);
  committed_ = true;
  if (replacing) SyncDirectory(DirectoryOf(real_));
}

}  // namespace bw::platform

namespace bw::platform {

namespace {

// A fresh ".bw-" name beside target ending in suffix. With fd, the file is created exclusively
// and left open in *fd; without, the name is only one that nothing holds yet.
std::string FreshName(const std::string& target, const char* suffix, int* fd) {
  const std::string dir = DirectoryOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[48];
    std::snprintf(name, sizeof name, ".bw-%08x%s", static_cast<unsigned>(NameWord()), suffix);
    std::string candidate = dir + name;
    if (fd == nullptr) {
      struct stat st {};
      if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT) return candidate;
      continue;
    }
    *fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (*fd >= 0) return candidate;
    if (errno != EEXIST) ThrowErrno("create", target, errno);
  }
  ThrowErrno("create", target, EEXIST);
}

}  // namespace

namespace {

// Puts an exclusive lock on fd within deadline; false when another holds it all that time.
// Where the file system keeps such locks only for files open for writing, fd is reopened so; one
// that keeps no locks at all leaves the file to the check that it is still the one read.
bool LockWithin(int& fd, const std::string& path, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    const int error = errno;
    if (error == EINTR) continue;
    if (error == ENOLCK || error == ENOTSUP || error == EINVAL) return true;
    if (error == EBADF) {
      const int writable = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (writable < 0) ThrowErrno("lock", path, errno);
      ::close(fd);
      fd = writable;
      continue;
    }
    if (error != EWOULDBLOCK) ThrowErrno("lock", path, error);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    const struct timespec pause {0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

Files::Lock::Lock(Lock&& other) noexcept : files_(other.files_), held_(std::move(other.held_)) {
  other.files_ = nullptr;
  other.held_.clear();
}

Files::Lock& Files::Lock::operator=(Lock&& other) noexcept {
  if (this != &other) {
    Release();
    files_ = other.files_;
    held_ = std::move(other.held_);
    other.files_ = nullptr;
    other.held_.clear();
  }
  return *this;
}

Files::Lock::~Lock() { Release(); }

void Files::Lock::Release() {
  if (files_ == nullptr) return;
  for (const auto& key : held_) {
    auto it = files_->locks_.find(key);
    if (it == files_->locks_.end() || --it->second.count > 0) continue;
    ::close(it->second.fd);  // the lock goes with its handle
    files_->locks_.erase(it);
  }
  held_.clear();
  files_ = nullptr;
}

Files::Lock Files::LockForWriting(const std::vector<std::string>& paths) {
  const auto deadline = std::chrono::steady_clock::now() + lockWait;
  for (;;) {
    struct Candidate {
      std::string path;  // as given, for messages
      std::string real;
      std::pair<uint64_t, uint64_t> key;
      int fd = -1;
    };
    std::vector<Candidate> candidates;
    const auto closeAll = [&] {
      for (Candidate& c : candidates)
        if (c.fd >= 0) ::close(std::exchange(c.fd, -1));
    };
    bool moved = false;
    for (const std::string& path : paths) {
      Candidate c{path, {}, {}, -1};
      try {
        c.real = LinkTarget(path);
      } catch (const std::system_error&) {
        continue;  // a link to nowhere: nothing to lock, and the write itself says why
      }
      // Nothing to lock where there is no regular file to open: whatever reads or writes the
      // path says why it cannot.
      struct stat st {};
      if (::stat(c.real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      c.key = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
      const bool twice = std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& o) { return o.key == c.key; });
      if (twice) continue;
      if (locks_.count(c.key) == 0) {
        c.fd = ::open(c.real.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (c.fd < 0 && errno == EACCES) c.fd = ::open(c.real.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (c.fd < 0 && errno != ENOENT) continue;
        struct stat opened {};
        if (c.fd < 0 || ::fstat(c.fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
          if (c.fd >= 0) ::close(c.fd);
          closeAll();
          moved = true;  // replaced between the look and the open
          break;
        }
      }
      candidates.push_back(std::move(c));
    }
    if (!moved) {
      std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
      Lock lock;
      lock.files_ = this;
      for (Candidate& c : candidates) {
        auto held = locks_.find(c.key);
        if (held != locks_.end()) {
          ++held->second.count;
          lock.held_.push_back(c.key);
          continue;
        }
        bool locked = false;
        try {
          locked = LockWithin(c.fd, c.real, deadline);
        } catch (...) {
          closeAll();
          throw;
        }
        if (!locked) {
          closeAll();
          throw FileBusy(c.path, lockWait);
        }
        locks_[c.key] = {std::exchange(c.fd, -1), 1};
        lock.held_.push_back(c.key);
        // The lock is on the file that was open: a writer that held it may have replaced it since.
        struct stat now {};
        if (::stat(c.real.c_str(), &now) != 0 || static_cast<uint64_t>(now.st_dev) != c.key.first ||
            static_cast<uint64_t>(now.st_ino) != c.key.second) {
          moved = true;
          break;
        }
      }
      closeAll();
      if (!moved) return lock;
    }
    if (std::chrono::steady_clock::now() >= deadline) throw FileBusy(paths.empty() ? "" : paths.front(), lockWait);
  }
}

std::string Files::FollowLinks(const std::string& path) {
  Check(Op::Stat, path);
  return LinkTarget(path);
}

bool Files::SameFile(const std::string& a, const std::string& b) {
  Check(Op::Stat, a);
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void Files::PatchInPlace(const std::string& path, const std::vector<std::pair<uint64_t, uint8_t>>& bytes,
                         const std::optional<FileIdentity>& expected) {
  Fd f{OpenRegular(path, O_RDWR)};
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || IsReadOnly(path, st)) ThrowErrno("write", path, EACCES);
  if (expected && IdentityOf(st) != *expected) throw FileChanged(path);
  for (const auto& [offset, value] : bytes) {
    if (offset >= static_cast<uint64_t>(st.st_size)) ThrowErrno("write past end of", path, EINVAL);
  }
  Check(Op::Write, path);
  for (const auto& [offset, value] : bytes) {
    ssize_t n;
    do {
      n = ::pwrite(f.fd, &value, 1, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n != 1) ThrowErrno("write", path, n < 0 ? errno : EIO);
  }
  if (::fsync(f.fd) != 0) ThrowErrno("write", path, errno);
  const int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) ThrowErrno("close", path, errno);
}

std::vector<FileIdentity> Files::WriteAllOrNothing(const std::vector<PendingFile>& pending) {
  struct Staged {
    std::string target;
    std::string temp;
    std::string backup;  // the replaced file under a second name until every rename is done
    bool existed = false;
    bool inPlace = false;       // more than one name: rewritten where it is, not replaced
    bool rewritten = false;     // rewritten in place; old holds what it was
    Bytes old;
    bool backupIsLink = false;  // the backup is a hard link; the target still names the old file
    bool renamed = false;
    struct stat st {};
  };
  std::vector<Staged> staged;
  staged.reserve(pending.size());
  std::vector<std::string> targets;
  for (const PendingFile& p : pending) targets.push_back(FollowLinks(p.target));
  // Held until every file is in place; whoever read a target to change it holds it already.
  const Lock lock = LockForWriting(targets);

  // Every target is looked at before anything is created.
  for (size_t i = 0; i < pending.size(); ++i) {
    const PendingFile& p = pending[i];
    Staged s;
    s.target = targets[i];
    Check(Op::Create, s.target);
    if (::stat(s.target.c_str(), &s.st) == 0) {
      s.existed = true;
      if (!S_ISREG(s.st.st_mode)) throw NotRegularFile("create", p.target);
      if (IsReadOnly(s.target, s.st)) ThrowErrno("create", p.target, EACCES);
      s.inPlace = s.st.st_nlink > 1;
    } else if (errno != ENOENT) {
      ThrowErrno("create", p.target, errno);
    }
    if (p.expected && (!s.existed || IdentityOf(s.st) != *p.expected)) throw FileChanged(p.target);
    for (const Staged& other : staged) {
      const bool same = other.target == s.target || (s.existed && other.existed && other.st.st_dev == s.st.st_dev &&
                                                     other.st.st_ino == s.st.st_ino);
      if (same) ThrowErrno("create", p.target + " (named twice)", EINVAL);
    }
    staged.push_back(std::move(s));
  }

  // Undoes whatever has been done when anything fails: renamed targets get their old file back
  // (or are removed when they are new), and every temporary name goes. A file rewritten in place
  // has had its old content put back already.
  struct Undo {
    std::vector<Staged>& staged;
    bool done = false;
    ~Undo() {
      if (done) return;
      for (auto it = staged.rbegin(); it != staged.rend(); ++it) {
        if (it->rewritten) PutBack(it->target, it->old);
        if (it->renamed) {
          if (it->existed) {
            ::rename(it->backup.c_str(), it->target.c_str());
          } else {
            ::unlink(it->target.c_str());
          }
        } else if (!it->backup.empty() && !it->backupIsLink) {
          ::rename(it->backup.c_str(), it->target.c_str());
        } else if (!it->backup.empty()) {
          ::unlink(it->backup.c_str());
        }
        if (!it->temp.empty() && !it->renamed) ::unlink(it->temp.c_str());
      }
    }
  } undo{staged};

  for (size_t i = 0; i < staged.size(); ++i) {
    Staged& s = staged[i];
    int raw = -1;
    s.temp = FreshName(s.target, ".tmp", &raw);
    Fd f{raw};
    Check(Op::Write, s.target);
    WriteFully(f.fd, pending[i].bytes.data(), pending[i].bytes.size(), s.target);
    ReadyForRename(f.fd, s.existed ? &s.st : nullptr, s.target, s.target);
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) ThrowErrno("write", s.target, errno);
  }

  // Last look: a program that does not lock may have written meanwhile.
  for (size_t i = 0; i < staged.size(); ++i) {
    struct stat now {};
    if (pending[i].expected && (::stat(staged[i].target.c_str(), &now) != 0 || IdentityOf(now) != *pending[i].expected))
      throw FileChanged(pending[i].target);
  }

  for (Staged& s : staged) {
    if (s.inPlace) continue;
    Check(Op::Rename, s.target);
    if (s.existed) {
      // A second name keeps the old file reachable until every part is in place; where hard
      // links are not to be had, the old file steps aside under that name instead.
      int err = EEXIST;
      for (int attempt = 0; attempt < 10 && err == EEXIST; ++attempt) {
        s.backup = FreshName(s.target, ".old", nullptr);
        err = ::link(s.target.c_str(), s.backup.c_str()) == 0 ? 0 : errno;
      }
      if (err == 0) {
        s.backupIsLink = true;
      } else if (::renameat2(AT_FDCWD, s.target.c_str(), AT_FDCWD, s.backup.c_str(), RENAME_NOREPLACE) != 0 &&
                 (errno != EINVAL || ::rename(s.target.c_str(), s.backup.c_str()) != 0)) {
        err = errno;
        s.backup.clear();
        ThrowErrno("rename", s.target, err);
      }
    }
    if (::rename(s.temp.c_str(), s.target.c_str()) != 0) ThrowErrno("rename", s.temp + " to " + s.target, errno);
    s.renamed = true;
  }
  // Files with other names last, each from its complete copy; on a failure the undo puts back
  // what they held.
  for (size_t i = 0; i < staged.size(); ++i) {
    Staged& s = staged[i];
    if (!s.inPlace) continue;
    Check(Op::Rename, s.target);
    s.old = WriteInPlace(s.temp, s.target, pending[i].target);
    s.rewritten = true;
  }
  undo.done = true;
  for (const Staged& s : staged) {
    if (s.inPlace) ::unlink(s.temp.c_str());
  }
  // The new names are made durable before the old files' second names go: a crash in between
  // leaves the old files reachable, never a set of which some parts are lost.
  std::vector<std::string> synced;
  for (const Staged& s : staged) {
    const std::string dir = DirectoryOf(s.target);
    if (s.existed && !s.inPlace && std::find(synced.begin(), synced.end(), dir) == synced.end()) {
      SyncDirectory(dir);
      synced.push_back(dir);
    }
  }
  for (const Staged& s : staged) {
    if (!s.backup.empty()) ::unlink(s.backup.c_str());
  }
  std::vector<FileIdentity> written;
  for (const Staged& s : staged) {
    struct stat now {};
    written.push_back(::stat(s.target.c_str(), &now) == 0 ? IdentityOf(now) : FileIdentity{});
  }
  return written;
}

}  // namespace bw::platform
