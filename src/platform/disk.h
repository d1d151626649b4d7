// Drives, directories, listings and file dates, on a drive map over the native file system.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bw::platform {

// One listed entry: the full name the commands open, and what the dialogs show
// (its first 12 characters converted to code page 437).
struct ListedName {
  std::string name;
  std::string shown;
  bool operator==(const ListedName&) const = default;
};

struct CurrentDirectory {
  std::string currentPath;  // native absolute path
  bool atRoot = false;
};

// Drive letter -> mapped root directory. C: is always the root of the file system.
using DriveMap = std::map<char, std::string>;

// Parses "D=/media/usb:E=/home/me/banks" (the BANKWRIGHT_DRIVES form) and adds C=/.
DriveMap ParseDriveMap(std::string_view text);

class Disk {
 public:
  static constexpr size_t kListCapacity = 50;
  static constexpr size_t kNameWidth = 12;

  // Starts on the drive that holds the process's current directory.
  explicit Disk(DriveMap drives);

  char CurrentDriveLetter() const;
  // One letter; true when that drive is current afterwards.
  bool SelectDrive(std::string_view text);

  // Directory changes; a change that fails leaves everything as it was.
  void ChangeToRoot();
  void ChangeToParent();
  void ChangeInto(const std::string& name);
  // Makes path current (on the drive that holds it); false when it cannot be entered.
  bool ChangeToPath(const std::string& path);

  // Entries of the current directory in the platform's order, at most limit (50 unless told).
  std::vector<ListedName> ListFiles(std::string_view filter, size_t limit = kListCapacity);
  std::vector<ListedName> ListSubdirectories(size_t limit = kListCapacity);
  CurrentDirectory QueryCurrentDirectory();
  // The current directory as the last look found it, brought up to date where the system can
  // tell: for showing and returning to, so it never fails.
  std::string KnownCurrentPath();

  // File date through a handle: -1 when the file cannot be opened for reading and writing.
  int OpenFileHandle(const std::string& name, bool readOnly = false);
  // year counts from 1900; on failure year = 0 and month and day are left alone.
  void GetFileDate(int fileHandle, int& year, int& month, int& day);
  int CloseFileHandle(int fileHandle);

  // Test hook: consulted with the operation's name ("list", "cwd", "chdir"); true makes it fail.
  std::function<bool(std::string_view op)> failHook;

  const DriveMap& Drives() const { return drives_; }

 private:
  DriveMap drives_;
  std::map<char, std::string> current_;  // each drive's current directory
  char drive_ = 'C';
  std::map<int, int> handles_;  // handle -> fd
  int nextHandle_ = 5;
};

}  // namespace bw::platform
