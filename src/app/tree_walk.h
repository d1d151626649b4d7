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

// As WalkTree, each file handed with a descriptor of its directory, open for the call only, to
// look at it by its name there (-1 when none is open: the path is used then).
using VisitAt = std::function<void(const std::string& path, int dirFd)>;
void WalkTreeAt(const std::string& dir, const VisitAt& visit,
                const std::function<void(const std::string& path, const std::string& message)>& skip);

}  // namespace bw::app
