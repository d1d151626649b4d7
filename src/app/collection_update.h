// A folder's tree brought into the collection index: files of the same size and time kept,
// changed and new ones read (on a few threads, while the batch before is stored), gone ones
// dropped. The command line and the Index Folder screen both run it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/collection.h"

namespace bw::app {

struct UpdateFigures {
  uint64_t found = 0, read = 0, unchanged = 0, dropped = 0, banks = 0, damaged = 0, sounds = 0, notBanks = 0,
           unreadable = 0, skipped = 0;
};

class CollectionUpdate {
 public:
  struct Observer {
    std::function<void(const IndexedFile&)> read;                                  // each file read, in walk order
    std::function<void(const std::string& path, const std::string& message)> skip;  // as the walk tells it
    std::function<void(const UpdateFigures&)> progress;                            // now and then
  };
  CollectionUpdate(Collection& db, Observer observer) : db_(db), observer_(std::move(observer)) {}
  ~CollectionUpdate();

  // Walks dir (absolute) and brings its files up to date, the batches stored as they are read.
  void Walk(const std::string& dir);
  const UpdateFigures& Figures() const { return figures_; }

 private:
  struct Pending {
    std::string path;
    uint64_t size = 0;
    int64_t mtime = 0;
  };
  void Visit(const std::string& path, int dirFd);
  bool Stat(const std::string& path, size_t slash, bool sameFolder, int dirFd, struct stat& st);
  void CloseFolder();
  const KnownFile* Known(std::string_view folder, std::string_view name, bool sameFolder);
  void Flush();
  void Finish();
  void Store(const std::vector<IndexedFile>& scanned);
  static std::vector<IndexedFile> Scan(const std::vector<Pending>& pending);

  Collection& db_;
  Observer observer_;
  UpdateFigures figures_;
  std::vector<int64_t> keep_;
  std::vector<Pending> pending_;
  std::deque<std::future<std::vector<IndexedFile>>> inFlight_;  // batches being read, in walk order
  std::string folderPath_;  // the folder of the file looked at last, open as folderFd_
  int folderFd_ = -1;
  // By folder, outermost first: each folder's files by name in byte order.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, KnownFile>>>> known_;
  size_t knownNext_ = 0;        // in the innermost folder's files: past the one found last
  bool knownCurrent_ = false;  // the innermost folder is folderPath_
  bool bulk_ = false;  // the collection's secondary indexes are dropped until the walk ends
};

}  // namespace bw::app
