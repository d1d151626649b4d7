// Helpers for the file tests: directory trees, the platform's entry order, menu scripts.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sim/sim.h"
#include "screens/shell.h"
#include "support/sim_app.h"

namespace bw::test {

// Makes a directory current for the life of the value.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

inline void Touch(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  for (const auto& n : names) WriteFile((dir / n).string(), "x");
}

// The names readdir gives for a directory, in its order, without "." and "..".
inline std::vector<std::string> ReaddirOrder(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  while (const dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  return names;
}

// Opens the File menu and chooses the item on the given row (rows 3 to 12), by dragging.
inline void ChooseFileItem(platform::sim::SimInput& input, int itemRow) {
  input.Press(1, 1).Mouse(itemRow, 5, 1).Release(itemRow, 5);
}
// The same for the item whose text holds the name ("Analyse").
inline void ChooseFileItem(platform::sim::SimInput& input, std::string_view item) {
  const auto row = screens::MenuItemRow("File", item);
  ASSERT_TRUE(row) << item;
  ChooseFileItem(input, *row);
}

}  // namespace bw::test
