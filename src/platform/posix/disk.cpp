// Drive letters mapped onto native directories, listings by direct enumeration, and file dates by handle.
#include "platform/disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/text.h"

namespace bw::platform {

namespace {

constexpr int kMaxHandle = 32767;

using FailHook = std::function<bool(std::string_view)>;

bool Fails(const FailHook& hook, std::string_view op) { return hook && hook(op); }

// Absolute, lexically normal, no trailing slash except for the file system root.
std::string NormalRoot(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  std::string p = (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool IsUnder(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

std::string Child(const std::string& dir, const std::string& name) { return dir == "/" ? "/" + name : dir + "/" + name; }

std::string Parent(const std::string& dir) {
  const size_t slash = dir.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
}

std::optional<std::string> WorkingDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return std::nullopt;
  return std::string(buffer);
}

bool SameDirectoryAsCurrent(const std::string& path) {
  struct stat a{}, b{};
  return ::stat(path.c_str(), &a) == 0 && ::stat(".", &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The same directory seen from a drive's mapped root, when the root (as written, or with its
// symbolic links resolved) is a prefix of the absolute path; with the length of that prefix.
std::optional<std::pair<std::string, size_t>> SeenFrom(const std::string& root, const std::string& path) {
  std::vector<std::string> forms{root};
  std::error_code ec;
  const auto real = std::filesystem::canonical(root, ec);
  if (!ec && real.string() != root) forms.push_back(real.string());
  std::optional<std::pair<std::string, size_t>> best;
  for (const std::string& form : forms) {
    if (!IsUnder(path, form)) continue;
    const size_t length = form == "/" ? 0 : form.size();
    if (best && length <= best->second) continue;
    const std::string rest = path.substr(length);
    best = {{root == "/" ? (rest.empty() ? "/" : rest) : root + rest, length}};
  }
  return best;
}

struct Located {
  char drive;
  std::string path;
};

// The drive whose mapped root is the longest prefix of an absolute path (C: holds every path).
Located Locate(const DriveMap& drives, const std::string& path) {
  Located best{'C', path};
  std::optional<size_t> bestLength;
  for (const auto& [letter, root] : drives) {
    const auto seen = SeenFrom(root, path);
    if (!seen || (bestLength && seen->second <= *bestLength)) continue;
    bestLength = seen->second;
    best = {letter, seen->first};
  }
  return best;
}

// Brings the current drive's remembered directory in line with the process's directory, which
// start-up or a test harness may have changed behind the drive map's back. The drive stays
// current while the directory lies within its root.
bool Resync(const DriveMap& drives, std::map<char, std::string>& current, char& drive) {
  if (SameDirectoryAsCurrent(current[drive])) return true;
  const auto cwd = WorkingDirectory();
  if (!cwd) return false;
  if (const auto seen = SeenFrom(drives.at(drive), *cwd)) {
    current[drive] = seen->first;
  } else {
    const Located located = Locate(drives, *cwd);
    drive = located.drive;
    current[drive] = located.path;
  }
  return true;
}

bool ChangeDirectory(const FailHook& hook, const std::string& path) {
  if (Fails(hook, "chdir")) return false;
  return ::chdir(path.c_str()) == 0;
}

// DOS wildcards, case-insensitive for ASCII letters: '*' any run, '?' any one character.
bool Matches(std::string_view text, std::string_view pattern) {
  size_t t = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || AsciiUpper(pattern[p]) == AsciiUpper(text[t]))) {
      ++t;
      ++p;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A filter that begins with a dot is an extension pattern (".syx" means *.syx); the extension
// is what follows the last dot, and a name without a dot has none.
bool MatchesFilter(std::string_view name, std::string_view filter) {
  if (filter.empty() || filter[0] != '.') return Matches(name, filter);
  const size_t dot = name.rfind('.');
  return Matches(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1), filter.substr(1));
}

enum class Kind { Regular, Directory, Other };

// Symbolic links count as what they point at; a dangling link is neither file nor directory.
Kind KindOf(int dirFd, const dirent& e) {
  if (e.d_type == DT_REG) return Kind::Regular;
  if (e.d_type == DT_DIR) return Kind::Directory;
  if (e.d_type != DT_LNK && e.d_type != DT_UNKNOWN) return Kind::Other;
  struct stat st{};
  if (::fstatat(dirFd, e.d_name, &st, 0) != 0) return Kind::Other;
  if (S_ISREG(st.st_mode)) return Kind::Regular;
  if (S_ISDIR(st.st_mode)) return Kind::Directory;
  return Kind::Other;
}

// The entries of the current directory that pass keep, in the order the directory gives them,
// at most limit of them.
template <typename Keep>
std::vector<ListedName> Enumerate(const FailHook& hook, const std::string& shownPath, size_t limit, Keep keep) {
  if (Fails(hook, "list")) ThrowErrno("list", shownPath, EIO);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("."), ::closedir);
  if (!dir) ThrowErrno("list", shownPath, errno);
  std::vector<ListedName> names;
  while (names.size() < limit) {
    errno = 0;
    const dirent* e = ::readdir(dir.get());
    if (e == nullptr) {
      if (errno != 0) ThrowErrno("list", shownPath, errno);
      break;
    }
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!keep(name, KindOf(::dirfd(dir.get()), *e))) continue;
    names.push_back({name, Utf8ToCp437(name, Disk::kNameWidth)});
  }
  return names;
}

}  // namespace

DriveMap ParseDriveMap(std::string_view text) {
  DriveMap drives{{'C', "/"}};
  while (!text.empty()) {
    const size_t colon = text.find(':');
    const std::string_view entry = text.substr(0, colon);
    text = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    if (entry.empty()) continue;
    const std::string where = "BANKWRIGHT_DRIVES entry \"" + std::string(entry) + "\": ";
    if (entry.size() < 3 || entry[1] != '=') throw std::invalid_argument(where + "expected LETTER=/absolute/path");
    const char letter = AsciiUpper(entry[0]);
    if (letter < 'A' || letter > 'Z') throw std::invalid_argument(where + "the drive must be a letter");
    if (letter == 'A' || letter == 'B') throw std::invalid_argument(where + "drives A and B cannot be chosen");
    if (letter == 'C') throw std::invalid_argument(where + "drive C is always the root of the file system");
    if (drives.contains(letter)) throw std::invalid_argument(where + "drive mapped twice");
    const std::string path(entry.substr(2));
    if (path[0] != '/') throw std::invalid_argument(where + "the path must be absolute");
    drives[letter] = path;
  }
  return drives;
}

Disk::Disk(DriveMap drives) {
  drives.emplace('C', "/");
  for (auto& [letter, root] : drives) {
    drives_[AsciiUpper(letter)] = NormalRoot(root);
    current_[AsciiUpper(letter)] = NormalRoot(root);
  }
  drive_ = 'C';
  if (const auto cwd = WorkingDirectory()) {
    const Located located = Locate(drives_, *cwd);
    drive_ = located.drive;
    current_[drive_] = located.path;
  }
}

char Disk::CurrentDriveLetter() const { return drive_; }

bool Disk::SelectDrive(std::string_view text) {
  if (text.size() != 1) return false;
  const int number = (AsciiUpper(text[0]) - 'A') & 0xFF;
  if (number > 25) return false;
  const char letter = static_cast<char>('A' + number);
  Resync(drives_, current_, drive_);
  if (letter == drive_) return true;
  const auto root = drives_.find(letter);
  if (root == drives_.end()) return false;
  std::string& remembered = current_[letter];
  if (ChangeDirectory(failHook, remembered)) {
    drive_ = letter;
  } else if (ChangeDirectory(failHook, root->second)) {
    // The remembered directory has gone; the drive opens at its root.
    remembered = root->second;
    drive_ = letter;
  }
  return drive_ == letter;
}

void Disk::ChangeToRoot() {
  Resync(drives_, current_, drive_);
  const std::string& root = drives_.at(drive_);
  if (ChangeDirectory(failHook, root)) current_[drive_] = root;
}

void Disk::ChangeToParent() {
  if (!Resync(drives_, current_, drive_)) return;
  const std::string& here = current_[drive_];
  if (here == drives_.at(drive_)) return;
  const std::string parent = Parent(here);
  if (ChangeDirectory(failHook, parent)) current_[drive_] = parent;
}

void Disk::ChangeInto(const std::string& name) {
  if (name == "..") return ChangeToParent();
  if (name.empty() || name == "." || name.find('/') != std::string::npos) return;
  if (!Resync(drives_, current_, drive_)) return;
  if (ChangeDirectory(failHook, name)) current_[drive_] = Child(current_[drive_], name);
}

bool Disk::ChangeToPath(const std::string& path) {
  if (path.empty() || !ChangeDirectory(failHook, path)) return false;
  // An absolute path is kept as written (symbolic links and all) when it names where we are.
  std::string where;
  if (path[0] == '/' && SameDirectoryAsCurrent(path)) {
    where = NormalRoot(path);
  } else if (const auto cwd = WorkingDirectory()) {
    where = *cwd;
  } else {
    return false;
  }
  const Located located = Locate(drives_, where);
  drive_ = located.drive;
  current_[drive_] = located.path;
  return true;
}

std::vector<ListedName> Disk::ListFiles(std::string_view filter, size_t limit) {
  Resync(drives_, current_, drive_);
  return Enumerate(failHook, current_[drive_], limit, [filter](const std::string& name, Kind kind) {
    // Every entry that is not a directory, as a DOS listing gives them; opening one that is
    // not a regular file fails cleanly later without blocking.
    return kind != Kind::Directory && MatchesFilter(name, filter);
  });
}

std::vector<ListedName> Disk::ListSubdirectories(size_t limit) {
  Resync(drives_, current_, drive_);
  return Enumerate(failHook, current_[drive_], limit, [](const std::string&, Kind kind) { return kind == Kind::Directory; });
}

CurrentDirectory Disk::QueryCurrentDirectory() {
  if (Fails(failHook, "cwd")) ThrowErrno("query current directory", current_[drive_], EIO);
  if (!Resync(drives_, current_, drive_)) ThrowErrno("query current directory", current_[drive_], errno);
  const std::string& path = current_[drive_];
  return {path, path == drives_.at(drive_)};
}

std::string Disk::KnownCurrentPath() {
  Resync(drives_, current_, drive_);
  return current_[drive_];
}

int Disk::OpenFileHandle(const std::string& name, bool readOnly) {
  // Only regular files: a FIFO or a device is never opened, so nothing can block here.
  struct stat st{};
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const int fd = ::open(name.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  int fileHandle = nextHandle_;
  while (handles_.contains(fileHandle)) ++fileHandle;
  if (fileHandle > kMaxHandle) {
    ::close(fd);
    return -1;
  }
  handles_[fileHandle] = fd;
  return fileHandle;
}

void Disk::GetFileDate(int fileHandle, int& year, int& month, int& day) {
  year = 0;
  const auto it = handles_.find(fileHandle);
  if (it == handles_.end()) return;
  struct stat st{};
  if (::fstat(it->second, &st) != 0) return;
  std::tm local{};
  if (::localtime_r(&st.st_mtime, &local) == nullptr) return;
  day = local.tm_mday;
  month = local.tm_mon + 1;
  year = local.tm_year;
}

int Disk::CloseFileHandle(int fileHandle) {
  const auto it = handles_.find(fileHandle);
  if (it == handles_.end()) return -1;
  const int fd = it->second;
  handles_.erase(it);
  return ::close(fd) == 0 ? 0 : -1;
}

}  // namespace bw::platform
