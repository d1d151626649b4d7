// What index, find and dupes share: where the index is, and folders named as the index keeps them.
#pragma once

#include <string>

namespace bw::cli {

// The --db option when given, else the default index (BANKWRIGHT_DB, then the user's data folder).
std::string CollectionPath(const std::string& option);
// An absolute folder path, links in it resolved when it exists, without a trailing '/'.
std::string AbsoluteFolder(const std::string& dir);

}  // namespace bw::cli
