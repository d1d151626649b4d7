// The collection brought up to date with a tree: the walk, the batches, the drops.
#include "app/collection_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "app/collection_scan.h"
#include "app/tree_walk.h"

namespace bw::app {

namespace {

constexpr size_t kBatch = 128;
constexpr size_t kAhead = 2;  // batches read while one is stored

}  // namespace

CollectionUpdate::~CollectionUpdate() {
  // A walk left by a throw: the batches being read are waited for, never stored.
  for (auto& batch : inFlight_) batch.wait();
  CloseFolder();
  if (bulk_) {
    try {
      db_.EndBulk();
    } catch (const std::exception&) {
      // Made by the next Open for writing.
    }
  }
}

// By the name within its folder: in the directory the walk has open, else in the folder kept open
// while its files come one after another; the whole path is not looked up again for every file.
bool CollectionUpdate::Stat(const std::string& path, size_t slash, bool sameFolder, int dirFd, struct stat& st) {
  constexpr int kNotOpened = -2;
  if (slash == std::string::npos) return ::stat(path.c_str(), &st) == 0;
  if (!sameFolder) {
    const std::string_view folder(path.data(), slash == 0 ? 1 : slash);
    CloseFolder();
    folderPath_ = std::string(folder);
    folderFd_ = kNotOpened;
    knownCurrent_ = false;  // the index's files of this folder are found on its first file
  }
  const char* name = path.c_str() + slash + 1;
  if (dirFd >= 0) return ::fstatat(dirFd, name, &st, 0) == 0;
  if (folderFd_ == kNotOpened) folderFd_ = ::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd_ < 0) return ::stat(path.c_str(), &st) == 0;
  return ::fstatat(folderFd_, name, &st, 0) == 0;
}

// The folder's files as the index knows them, asked once a folder: kept for the folders the walk
// is inside, as it comes back to a folder's files after each of its subfolders. A folder's files
// come in name order, as the index lists them: each is looked for from past the one before.
const KnownFile* CollectionUpdate::Known(std::string_view folder, std::string_view name, bool sameFolder) {
  using Entry = std::pair<std::string, KnownFile>;
  // Still the folder of the file before (the one Stat keeps): its files are the innermost.
  if (!sameFolder || !knownCurrent_) {
    auto inside = [&](const std::string& outer) {
      return folder.size() > outer.size() && folder.starts_with(outer) && (outer == "/" || folder[outer.size()] == '/');
    };
    while (!known_.empty() && known_.back().first != folder && !inside(known_.back().first)) known_.pop_back();
    if (known_.empty() || known_.back().first != folder) known_.emplace_back(std::string(folder), db_.FilesIn(std::string(folder)));
    knownNext_ = 0;
    knownCurrent_ = true;
  }
  const auto& files = known_.back().second;
  const auto byName = [](const Entry& f, std::string_view n) { return f.first < n; };
  const auto from = files.begin() + static_cast<std::ptrdiff_t>(std::min(knownNext_, files.size()));
  auto it = from != files.end() && from->first == name ? from : std::lower_bound(from, files.end(), name, byName);
  if (it == files.end() || it->first != name) {
    it = std::lower_bound(files.begin(), from, name, byName);
    if (it == from || it->first != name) return nullptr;
  }
  knownNext_ = static_cast<size_t>(it - files.begin()) + 1;
  return &it->second;
}

void CollectionUpdate::CloseFolder() {
  if (folderFd_ >= 0) ::close(folderFd_);
  folderFd_ = -1;
  folderPath_.clear();
}

void CollectionUpdate::Walk(const std::string& dir) {
  keep_.clear();
  bulk_ = db_.BeginBulk();
  WalkTreeAt(
      dir, [&](const std::string& path, int dirFd) { Visit(path, dirFd); },
      [&](const std::string& path, const std::string& message) {
        ++figures_.skipped;
        if (observer_.skip) observer_.skip(path, message);
      });
  CloseFolder();
  known_.clear();
  knownCurrent_ = false;
  Finish();
  if (bulk_) {
    bulk_ = false;
    db_.EndBulk();
  }
  std::sort(keep_.begin(), keep_.end());
  figures_.dropped += db_.DropUnder(dir, keep_);
  keep_.clear();
}

void CollectionUpdate::Visit(const std::string& path, int dirFd) {
  struct stat st {};
  const size_t slash = path.rfind('/');
  const std::string_view folder(path.data(), slash == std::string::npos ? 0 : slash == 0 ? 1 : slash);
  const bool sameFolder = slash != std::string::npos && folder == folderPath_;
  const bool statted = Stat(path, slash, sameFolder, dirFd, st);
  if (!statted || !S_ISREG(st.st_mode)) {
    ++figures_.skipped;
    if (observer_.skip) observer_.skip(path, path + ": skipped: " + (statted ? "not a regular file" : std::strerror(errno)));
    return;
  }
  ++figures_.found;
  const int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  const KnownFile* known =
      slash == std::string::npos ? nullptr : Known(folder, std::string_view(path).substr(slash + 1), sameFolder);
  if (known && known->size == size && known->mtime == mtime) {
    keep_.push_back(known->id);
    ++figures_.unchanged;
    if (observer_.progress && figures_.unchanged % 256 == 0) observer_.progress(figures_);
    return;
  }
  pending_.push_back({path, size, mtime});
  if (pending_.size() >= kBatch) Flush();
}

// The database is used on this thread only; the reading runs beside it, a few batches ahead so
// that the readers are not kept waiting while a batch is stored.
void CollectionUpdate::Flush() {
  if (pending_.empty()) return;
  inFlight_.push_back(std::async(std::launch::async, [files = std::move(pending_)] { return Scan(files); }));
  pending_.clear();
  if (inFlight_.size() > kAhead) {
    std::vector<IndexedFile> scanned = inFlight_.front().get();
    inFlight_.pop_front();
    Store(scanned);
  }
}

void CollectionUpdate::Finish() {
  Flush();
  while (!inFlight_.empty()) {
    std::vector<IndexedFile> scanned = inFlight_.front().get();
    inFlight_.pop_front();
    Store(scanned);
  }
}

std::vector<IndexedFile> CollectionUpdate::Scan(const std::vector<Pending>& pending) {
  std::vector<IndexedFile> scanned(pending.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    platform::Files files;
    for (size_t i = next++; i < pending.size(); i = next++) {
      scanned[i] = ScanFile(files, pending[i].path, pending[i].size, pending[i].mtime);
      PrepareSounds(scanned[i]);
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < std::min<size_t>(threads, pending.size()); ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return scanned;
}

void CollectionUpdate::Store(const std::vector<IndexedFile>& scanned) {
  const std::vector<int64_t> ids = db_.Store(scanned);
  keep_.insert(keep_.end(), ids.begin(), ids.end());
  for (const IndexedFile& f : scanned) {
    ++figures_.read;
    switch (f.state) {
      case FileState::Bank: ++figures_.banks; break;
      case FileState::Damaged:
        ++figures_.banks;
        ++figures_.damaged;
        break;
      case FileState::NotBank: ++figures_.notBanks; break;
      case FileState::Unreadable: ++figures_.unreadable; break;
    }
    figures_.sounds += f.SoundCount();
    if (observer_.read) observer_.read(f);
  }
  if (observer_.progress) observer_.progress(figures_);
}

}  // namespace bw::app
