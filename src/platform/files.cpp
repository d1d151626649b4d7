// POSIX file operations; non-regular files are refused without ever blocking on them.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
  if (!S_ISREG(before.st_mode)) ThrowErrno("open", path, S_ISDIR(before.st_mode) ? EISDIR : EINVAL);
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) ThrowErrno("open", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    ThrowErrno("open", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

uint64_t Files::Length(const std::string& path) {
  Check(Op::Length, path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowErrno("length", path, errno);
  if (!S_ISREG(st.st_mode)) ThrowErrno("length", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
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
  Bytes out;
  uint8_t buf[65536];
  while (out.size() < limit) {
    size_t want = std::min(sizeof buf, limit - out.size());
    ssize_t n = ::read(f.fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("read", path, errno);
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

Bytes Files::ReadUpTo(const std::string& path, uint64_t offset, size_t count) {
  Fd f{OpenRegular(path, O_RDONLY)};
  Check(Op::Read, path);
  Bytes out(count);
  size_t got = 0;
  while (got < count) {
    ssize_t n = ::pread(f.fd, out.data() + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("read", path, errno);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return out;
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

Files::AtomicFile::AtomicFile(Files& files, std::string target) : files_(files), target_(std::move(target)) {
  files_.Check(Op::Create, target_);
  auto slash = target_.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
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
  int fd = fd_;
  fd_ = -1;
  struct stat st {};
  const bool replacing = ::stat(target_.c_str(), &st) == 0;
  // Flushed to disk before it replaces a file, so a crash can never leave the user with
  // neither the old file nor the new one; a new file is only ever lost in favour of nothing.
  if (replacing && ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ThrowErrno("write", target_, err);
  }
  if (::close(fd) != 0) ThrowErrno("write", target_, errno);
  // Keep the permissions a replaced file had; a new file gets the usual umask defaults.
  if (replacing) {
    if (!S_ISREG(st.st_mode)) ThrowErrno("create", target_, EINVAL);
    if (IsReadOnly(target_, st)) ThrowErrno("create", target_, EACCES);
    ::chmod(temp_.c_str(), st.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temp_.c_str(), 0666 & ~mask);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) ThrowErrno("rename", temp_ + " to " + target_, errno);
  committed_ = true;
}

}  // namespace bw::platform
