// The SQLite library is loaded the first time a sqlite3_* function is called, not at start-up:
// sqlite_library.cpp defines every one the program calls as a forwarder to the library found
// then, so that a run that never opens the collection maps none of it.
#pragma once

#include <string>

namespace bw::app {

// The library the forwarders load.
inline constexpr const char* kSqliteLibrary = "libsqlite3.so.0";

// Loads the library soname and looks up every function the forwarders need: empty when all are
// there, else the text a collection command refuses with. The forwarders throw it as a
// CollectionFault (Other), as any index that cannot be opened.
std::string SqliteLibraryProblem(const char* soname);

}  // namespace bw::app
