// POSIX file operations; non-regular files are refused without ever blocking on them.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>

namespace bw::platform {

namespace {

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

// Readies a written temporary file to be renamed over target. A replacement (replaced, the old
// file's stat) keeps the old file's mode and, where allowed, its owner, and is flushed to disk
// first, so a crash never leaves the user with neither the old file nor the new one; a new file
// gets the usual defaults under the umask and can only be lost in favour of nothing.
void ReadyForRename(int fd, const struct stat* replaced, const std::string& target) {
  if (replaced != nullptr) {
    // The owner first: changing it may clear set-id bits that the mode then puts back.
    (void)!::fchown(fd, replaced->st_uid, replaced->st_gid);
    if (::fchmod(fd, replaced->st_mode & 07777) != 0) ThrowErrno("create", target, errno);
    if (::fsync(fd) != 0) ThrowErrno("write", target, errno);
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) ThrowErrno("create", target, errno);
}

}  // namespace

void ThrowErrno(const std::string& what, const std::string& path, int error) {
  throw std::system_error(error, std::generic_category(), what + " " + path);
}

void Files::Check(Op op, const std::string& path) {
  if (failHook && failHook(op, path)) ThrowErrno(OpName(op), path, EIO);
}

int Files::OpenRegular(const std::string& path, int flags) {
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
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

Files::Reader::Reader(Files& files, std::string path) : files_(files), path_(std::move(path)) {
  fd_ = files_.OpenRegular(path_, O_RDONLY);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int error = errno;
    ::close(fd_);
    ThrowErrno("length", path_, error);
  }
  length_ = static_cast<uint64_t>(st.st_size);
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

uint64_t Files::Length(const std::string& path) {
  Check(Op::Length, path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowErrno("length", path, errno);
  if (!S_ISREG(st.st_mode)) throw NotRegularFile("length", path);
  return static_cast<uint64_t>(st.st_size);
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

Bytes Files::ReadPrefix(const std::string& path, size_t limit) {
  Fd f{OpenRegular(path, O_RDONLY)};
  Check(Op::Read, path);
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) ThrowErrno("stat", path, errno);
  // One read straight into a buffer of the file's size, as it was when opened. A file that
  // reports no size (some kernel files) is read in pieces to its end instead.
  Bytes out;
  size_t want = static_cast<size_t>(std::min<uint64_t>(limit, static_cast<uint64_t>(st.st_size)));
  const bool sized = st.st_size > 0;
  if (!sized) want = std::min<size_t>(limit, 65536);
  size_t got = 0;
  out.resize(want);
  while (got < out.size()) {
    ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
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
  const std::string dir = DirectoryOf(real_);
  std::random_device rd;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".bw-%08x.tmp", static_cast<unsigned>(rd()));
    temp_ = dir + suffix;
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
  struct stat st {};
  const bool replacing = ::stat(real_.c_str(), &st) == 0;
  if (replacing && !S_ISREG(st.st_mode)) ThrowErrno("create", target_, EINVAL);
  if (replacing && IsReadOnly(real_, st)) ThrowErrno("create", target_, EACCES);
  ReadyForRename(f.fd, replacing ? &st : nullptr, target_);
  const int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) ThrowErrno("write", target_, errno);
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
  std::random_device rd;
  const std::string dir = DirectoryOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[48];
    std::snprintf(name, sizeof name, ".bw-%08x%s", static_cast<unsigned>(rd()), suffix);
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

void Files::PatchInPlace(const std::string& path, const std::vector<std::pair<uint64_t, uint8_t>>& bytes) {
  Fd f{OpenRegular(path, O_RDWR)};
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || IsReadOnly(path, st)) ThrowErrno("write", path, EACCES);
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

void Files::WriteAllOrNothing(const std::vector<PendingFile>& pending) {
  struct Staged {
    std::string target;
    std::string temp;
    std::string backup;  // the replaced file under a second name until every rename is done
    bool existed = false;
    bool backupIsLink = false;  // the backup is a hard link; the target still names the old file
    bool renamed = false;
    struct stat st {};
  };
  std::vector<Staged> staged;
  staged.reserve(pending.size());

  // Every target is looked at before anything is created.
  for (const PendingFile& p : pending) {
    Staged s;
    s.target = FollowLinks(p.target);
    Check(Op::Create, s.target);
    if (::stat(s.target.c_str(), &s.st) == 0) {
      s.existed = true;
      if (!S_ISREG(s.st.st_mode)) throw NotRegularFile("create", p.target);
      if (IsReadOnly(s.target, s.st)) ThrowErrno("create", p.target, EACCES);
    } else if (errno != ENOENT) {
      ThrowErrno("create", p.target, errno);
    }
    for (const Staged& other : staged) {
      const bool same = other.target == s.target || (s.existed && other.existed && other.st.st_dev == s.st.st_dev &&
                                                     other.st.st_ino == s.st.st_ino);
      if (same) ThrowErrno("create", p.target + " (named twice)", EINVAL);
    }
    staged.push_back(std::move(s));
  }

  // Undoes whatever has been done when anything fails: renamed targets get their old file back
  // (or are removed when they are new), and every temporary name goes.
  struct Undo {
    std::vector<Staged>& staged;
    bool done = false;
    ~Undo() {
      if (done) return;
      for (auto it = staged.rbegin(); it != staged.rend(); ++it) {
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
    ReadyForRename(f.fd, s.existed ? &s.st : nullptr, s.target);
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) ThrowErrno("write", s.target, errno);
  }

  for (Staged& s : staged) {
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
  undo.done = true;
  // The new names are made durable before the old files' second names go: a crash in between
  // leaves the old files reachable, never a set of which some parts are lost.
  std::vector<std::string> synced;
  for (const Staged& s : staged) {
    const std::string dir = DirectoryOf(s.target);
    if (s.existed && std::find(synced.begin(), synced.end(), dir) == synced.end()) {
      SyncDirectory(dir);
      synced.push_back(dir);
    }
  }
  for (const Staged& s : staged) {
    if (!s.backup.empty()) ::unlink(s.backup.c_str());
  }
}

}  // namespace bw::platform
