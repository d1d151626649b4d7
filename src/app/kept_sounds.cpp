// Kept files: a few header lines ("key: value"), a blank line, then the dump's bytes.
#include "app/kept_sounds.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace bw::app {

namespace {

// First line of each kept file and the test ReadKept applies, so a changed text shuts out the
// files already written.
constexpr const char* kMagic = "bankwright kept sound";
// ListKept compares the last five characters of a name with this, so a suffix of another length
// needs the 5 there changed too.
constexpr const char* kSuffix = ".kept";
// Added after kSuffix, so a mark no longer ends in .kept and ListKept does not take it for a kept
// file.
constexpr const char* kRestoredSuffix = ".restored";
// The largest dump kept is a patch bank (29828 bytes); a file far larger is not one of ours.
constexpr off_t kLongestFile = 256 * 1024;

// The default reads errno at the moment of the call; where something like close comes in between,
// the saved value has to be passed.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error = errno) {
  throw std::system_error(error, std::generic_category(), what + " " + path);
}

// Makes each missing part in turn: /a/b tries /a, then /a/b. EEXIST passes for a plain file too,
// hence the stat at the end; an empty dir makes nothing and fails there.
void MakeDirectories(const std::string& dir) {
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) Fail("create folder", part);
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) Fail("open folder", dir);
  if (!S_ISDIR(st.st_mode)) Fail("open folder", dir, ENOTDIR);
}

// A line break in a value would start a new header line, or end the header early if two came
// together.
std::string OneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// A variable that is unset, empty or relative is passed over. An empty result makes WriteKept
// throw.
std::string KeptDirectory() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/bankwright/kept";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/bankwright/kept";
  return {};
}

// The UTC time comes first so that names sort by age; the process id keeps apart runs begun in the
// same second.
std::string NewSession() {
  const std::time_t now = std::time(nullptr);
  std::tm tm {};
  ::gmtime_r(&now, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return std::string(text) + "-" + std::to_string(::getpid());
}

std::string WriteKept(const std::string& dir, KeptSound& sound) {
  if (dir.empty()) throw std::system_error(ENOENT, std::generic_category(), "find the kept-files folder (no HOME)");
  MakeDirectories(dir);
  const std::time_t now = std::time(nullptr);
  std::tm tm {};
  ::gmtime_r(&now, &tm);
  char date[64];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", &tm);
  sound.date = date;
  // Makes the slot fit for a file name: A:3 b becomes A-3b. The colon is replaced first, or the
  // erase would drop it.
  std::string slotWord = sound.slot;
  std::replace(slotWord.begin(), slotWord.end(), ':', '-');
  std::erase_if(slotWord, [](char c) { return !(std::isalnum(static_cast<unsigned char>(c)) || c == '-'); });
  const std::string header = std::string(kMagic) + "\ndate: " + sound.date + "\nport: " + OneLine(sound.port) +
                             "\nslot: " + OneLine(sound.slot) + "\nsession: " + OneLine(sound.session) + "\n\n";
  // O_EXCL makes a taken name fail with EEXIST, and the next number is tried: 001, 002 and so on.
  // An existing kept file is therefore never overwritten.
  for (int seq = 1;; ++seq) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", seq);
    const std::string path = dir + "/" + sound.session + "-" + number + "-" + slotWord + kSuffix;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) Fail("create", path);
    std::string bytes = header;
    bytes.append(sound.dump.begin(), sound.dump.end());
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error = errno;
        ::close(fd);
        Fail("write", path, error);
      }
      done += static_cast<size_t>(n);
    }
    // The kept sound must be on disk before anything is written over the slot it came from.
    if (::fsync(fd) != 0 || ::close(fd) != 0) Fail("write", path);
    sound.path = path;
    return path;
  }
}

std::optional<KeptSound> ReadKept(const std::string& path, std::string& error) {
  // O_NONBLOCK keeps a named pipe at this path from blocking the open; the check for a regular
  // file then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = std::error_code(errno, std::generic_category()).message();
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLongestFile) {
    ::close(fd);
    error = S_ISREG(st.st_mode) ? "too large for a kept file" : "not a regular file";
    return std::nullopt;
  }
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  // The first blank line ends the header. The dump may hold the same two bytes, as the search
  // stops before reaching it.
  const size_t end = bytes.find("\n\n");
  if (bytes.rfind(std::string(kMagic) + "\n", 0) != 0 || end == std::string::npos) {
    error = "not a kept file of this program";
    return std::nullopt;
  }
  KeptSound sound;
  sound.path = path;
  size_t at = std::string(kMagic).size() + 1;
  // The newline at end closes the last header line, so each find in the loop succeeds. With no
  // lines after the magic, at already equals end + 1 and the loop is skipped.
  while (at < end + 1) {
    const size_t lineEnd = bytes.find('\n', at);
    const std::string line = bytes.substr(at, lineEnd - at);
    at = lineEnd + 1;
    // Split at the first colon and blank, so "port: USB: out" gives the value "USB: out". Lines
    // without one and unknown keys are ignored.
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    const std::string value = line.substr(colon + 2);
    if (key == "date") sound.date = value;
    if (key == "port") sound.port = value;
    if (key == "slot") sound.slot = value;
    if (key == "session") sound.session = value;
  }
  if (sound.slot.empty()) {
    error = "a kept file that names no slot";
    return std::nullopt;
  }
  // Skips both newlines. The bytes are not checked here; WriteBackKept does that before sending.
  sound.dump.assign(bytes.begin() + static_cast<std::ptrdiff_t>(end + 2), bytes.end());
  sound.restored = Exists(path + kRestoredSuffix);
  return sound;
}

// Sorted by name, which puts older sessions first. A folder that cannot be opened gives an empty
// list, and a file ReadKept refuses is left out without a word.
std::vector<KeptSound> ListKept(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 5 && name.compare(name.size() - 5, 5, kSuffix) == 0) names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::vector<KeptSound> kept;
  for (const std::string& name : names) {
    std::string error;
    if (std::optional<KeptSound> sound = ReadKept(dir + "/" + name, error)) kept.push_back(std::move(*sound));
  }
  return kept;
}

// The mark is an empty file beside the kept one, which stays unchanged. Marking twice is no error.
void MarkRestored(const std::string& path) {
  const std::string mark = path + kRestoredSuffix;
  const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 && errno == EEXIST) return;
  if (fd < 0) Fail("create", mark);
  ::close(fd);
}

// Closing the descriptor releases the flock, as does the end of the process, so the lock file left
// on disk holds nobody up.
SynthLock::~SynthLock() { ::close(fd_); }

std::unique_ptr<SynthLock> SynthLock::Take(const std::string& dir, std::string& error) {
  try {
    MakeDirectories(dir);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  const std::string path = dir + "/synth.lock";
  // O_CLOEXEC keeps a program started from here from carrying the descriptor on, which would hold
  // the lock beyond this object's life.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "open " + path + ": " + std::error_code(errno, std::generic_category()).message();
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    error = e == EWOULDBLOCK ? "another run of bankwright is writing into the synth (an audition, a store, a restore or a "
                               "send); try again when it has ended"
                             : "lock " + path + ": " + std::error_code(e, std::generic_category()).message();
    return nullptr;
  }
  return std::unique_ptr<SynthLock>(new SynthLock(fd));
}

}  // namespace bw::app
