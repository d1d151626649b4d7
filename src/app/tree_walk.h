// A folder walked for the files under it, for every command that takes a tree.
#pragma once

#include <functional>
#include <string>

namespace bw::app {

// Every regular file under dir (links to files followed), one directory at a time in name order,
// handed to visit. Entries that cannot be used (an unreadable directory, a FIFO, a device, a link
// to a directory, which is never followed) go to skip with the message that says why.
void WalkTree(const std::string& dir, const std::function<void(const std::string& path)>& visit,
              const std::function<void(const std::string& path, const std::string& message)>& skip);

}  // namespace bw::app
