// Every sqlite3_* function the program calls, as a forwarder to the SQLite library, which is
// loaded (once, for the whole run, thread-safe) by the first call. The program is not linked
// against the library, so a call without its forwarder here fails the link. Without the
// library a collection command refuses as for any index it cannot open; nothing crashes.
#include "app/sqlite_library.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdarg>

#include "app/collection.h"

namespace bw::app {

namespace {

#define BW_SQLITE_FUNCTIONS(X)                                                                                  \
  X(bind_blob) X(bind_int64) X(bind_null) X(bind_text) X(busy_timeout) X(changes) X(clear_bindings) X(close) \
  X(close_v2) X(column_blob) X(column_bytes) X(column_int) X(column_int64) X(column_text) X(config)          \
  X(errmsg) X(exec) X(extended_errcode) X(extended_result_codes) X(finalize) X(last_insert_rowid) X(open)    \
  X(open_v2) X(prepare_v2) X(reset) X(step)

struct Functions {
#define BW_SQLITE_POINTER(name) decltype(&::sqlite3_##name) name = nullptr;
  BW_SQLITE_FUNCTIONS(BW_SQLITE_POINTER)
#undef BW_SQLITE_POINTER
  std::string problem;  // empty when every pointer is set
};

Functions Load(const char* soname) {
  Functions f;
  const std::string refusal = std::string("the collection needs the SQLite library (") + soname +
                              ", of the package libsqlite3-0): ";
  // Local: its symbols stay out of the program's way; never closed, the pointers last the run.
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    f.problem = refusal + (why ? why : "cannot load it");
    return f;
  }
#define BW_SQLITE_RESOLVE(name)                                                                  \
  f.name = reinterpret_cast<decltype(f.name)>(::dlsym(library, "sqlite3_" #name));               \
  if (f.name == nullptr && f.problem.empty()) f.problem = refusal + "it has no sqlite3_" #name;
  BW_SQLITE_FUNCTIONS(BW_SQLITE_RESOLVE)
#undef BW_SQLITE_RESOLVE
  return f;
}

// The loaded functions; throws the refusal when the library or one of them is missing.
const Functions& Sqlite() {
  static const Functions f = Load(kSqliteLibrary);
  if (!f.problem.empty()) throw CollectionFault(CollectionFault::Kind::Other, f.problem);
  return f;
}

}  // namespace

std::string SqliteLibraryProblem(const char* soname) { return Load(soname).problem; }

}  // namespace bw::app

using bw::app::Sqlite;

// Closing or finalising nothing is a no-op, as in SQLite itself, and loads nothing: the
// destructors of objects that never opened anything call these.
int sqlite3_close(sqlite3* db) { return db ? Sqlite().close(db) : SQLITE_OK; }
int sqlite3_close_v2(sqlite3* db) { return db ? Sqlite().close_v2(db) : SQLITE_OK; }
int sqlite3_finalize(sqlite3_stmt* s) { return s ? Sqlite().finalize(s) : SQLITE_OK; }

// Of the global options, those of no argument or one int (the only ones used).
int sqlite3_config(int op, ...) {
  switch (op) {
    case SQLITE_CONFIG_SINGLETHREAD:
    case SQLITE_CONFIG_MULTITHREAD:
    case SQLITE_CONFIG_SERIALIZED:
      return Sqlite().config(op);
    case SQLITE_CONFIG_MEMSTATUS:
    case SQLITE_CONFIG_URI:
    case SQLITE_CONFIG_COVERING_INDEX_SCAN:
    case SQLITE_CONFIG_STMTJRNL_SPILL:
    case SQLITE_CONFIG_SMALL_MALLOC: {
      va_list args;
      va_start(args, op);
      const int value = va_arg(args, int);
      va_end(args);
      return Sqlite().config(op, value);
    }
    default:
      return SQLITE_MISUSE;
  }
}

int sqlite3_open(const char* name, sqlite3** db) { return Sqlite().open(name, db); }
int sqlite3_open_v2(const char* name, sqlite3** db, int flags, const char* vfs) {
  return Sqlite().open_v2(name, db, flags, vfs);
}
int sqlite3_extended_result_codes(sqlite3* db, int on) { return Sqlite().extended_result_codes(db, on); }
int sqlite3_busy_timeout(sqlite3* db, int ms) { return Sqlite().busy_timeout(db, ms); }
int sqlite3_extended_errcode(sqlite3* db) { return Sqlite().extended_errcode(db); }
const char* sqlite3_errmsg(sqlite3* db) { return Sqlite().errmsg(db); }
int sqlite3_changes(sqlite3* db) { return Sqlite().changes(db); }
sqlite3_int64 sqlite3_last_insert_rowid(sqlite3* db) { return Sqlite().last_insert_rowid(db); }
int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**), void* arg, char** error) {
  return Sqlite().exec(db, sql, callback, arg, error);
}

int sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** s, const char** tail) {
  return Sqlite().prepare_v2(db, sql, bytes, s, tail);
}
int sqlite3_step(sqlite3_stmt* s) { return Sqlite().step(s); }
int sqlite3_reset(sqlite3_stmt* s) { return Sqlite().reset(s); }
int sqlite3_clear_bindings(sqlite3_stmt* s) { return Sqlite().clear_bindings(s); }
int sqlite3_bind_blob(sqlite3_stmt* s, int i, const void* data, int bytes, void (*keep)(void*)) {
  return Sqlite().bind_blob(s, i, data, bytes, keep);
}
int sqlite3_bind_text(sqlite3_stmt* s, int i, const char* text, int bytes, void (*keep)(void*)) {
  return Sqlite().bind_text(s, i, text, bytes, keep);
}
int sqlite3_bind_int64(sqlite3_stmt* s, int i, sqlite3_int64 v) { return Sqlite().bind_int64(s, i, v); }
int sqlite3_bind_null(sqlite3_stmt* s, int i) { return Sqlite().bind_null(s, i); }
const void* sqlite3_column_blob(sqlite3_stmt* s, int col) { return Sqlite().column_blob(s, col); }
int sqlite3_column_bytes(sqlite3_stmt* s, int col) { return Sqlite().column_bytes(s, col); }
int sqlite3_column_int(sqlite3_stmt* s, int col) { return Sqlite().column_int(s, col); }
sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* s, int col) { return Sqlite().column_int64(s, col); }
const unsigned char* sqlite3_column_text(sqlite3_stmt* s, int col) { return Sqlite().column_text(s, col); }
