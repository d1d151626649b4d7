// bankwright index: bring the collection index up to date with the bank files under folders.
#include "platform/cli11.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "app/collection.h"
#include "app/collection_update.h"
#include "cli/collection_cli.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

// The Indexer keeps a reference to this, so it must stay in place for the whole run.
struct IndexOptions {
  std::vector<std::string> dirs;
  std::vector<std::string> forget;
  std::string db;
  bool json = false;
  bool verbose = false;
  bool rebuild = false;
};

// The figures of a run, and the files worth naming.
struct Tally {
  // Added up by RunIndex from its --forget folders; the lists below are filled by the Indexer's
  // callbacks.
  uint64_t forgotten = 0;
  Json damaged = Json::array();
  Json unreadable = Json::array();
  Json notBankFiles = Json::array();
  Json skipped = Json::array();
};

// One element of the lists in Tally. The key says what the text is: problem for a damaged bank,
// reason for a file that is no bank, error for one skipped or unreadable.
Json Entry(const std::string& path, const std::string& key, const std::string& text) {
  Json o = Json::object();
  AddName(o, "file", path);
  o[key] = JsonText(text);
  return o;
}

// The update of the index told as it goes: damaged banks and (verbose) non-banks listed, every
// skip reported, a progress line on a terminal.
class Indexer {
 public:
  // The callbacks hold this, so an Indexer must not be copied or moved. They also use shown_ and
  // the times, which are set up after update_, so they may run only once construction is over, as
  // they do from Walk.
  Indexer(const IndexOptions& opt, Report& report, app::Collection& db)
      : opt_(opt), report_(report), update_(db, {[this](const app::IndexedFile& f) { Tell(f); },
                                                 [this](const std::string& p, const std::string& m) { Skip(p, m); },
                                                 [this](const app::UpdateFigures& f) { Progress(f); }}) {}

  // Starts at success and can only turn into failure; a later good file does not set it back.
  int status = kExitOk;
  Tally tally;

  void Walk(const std::string& dir) { update_.Walk(dir); }
  const app::UpdateFigures& Figures() const { return update_.Figures(); }

  // Goes back to the start of the line and erases it, so that the summary does not run on from the
  // last progress text. Nothing is sent when no progress was shown.
  void EndProgress() {
    if (shown_) report_.context.err << "\r\x1b[K" << std::flush;
  }

 private:
  // The kind of skip is told by the end of its message alone: one ending in "not followed" is
  // reported and listed but leaves the status as it was. Rewording these messages where they are
  // made would turn such skips into failures.
  void Skip(const std::string& path, const std::string& message) {
    report_.Error(message);
    tally.skipped.push_back(Entry(path, "error", message));
    // Links to folders and special files are left by design; a folder that cannot be read is a failure.
    const bool deliberate = message.ends_with("not followed") || message.ends_with("not a regular file");
    if (!deliberate) status = kExitFailure;
  }

  // Counts are not kept here, they come from the figures of the update. With --json the lists are
  // still filled but no line is printed, so that the output stays one object.
  void Tell(const app::IndexedFile& f) {
    Context& c = report_.context;
    switch (f.state) {
      case app::FileState::Bank: break;
      // Listed but not counted as a failure: a run that meets only damaged banks still ends with
      // 0.
      case app::FileState::Damaged:
        tally.damaged.push_back(Entry(f.path, "problem", f.problem));
        if (!opt_.json) c.out << Escaped(f.path) << ": damaged, indexed what can be read: " << Escaped(f.problem) << "\n";
        break;
      case app::FileState::NotBank:
        // Without --verbose these files are not even gathered, and RunIndex then leaves the field
        // out of the JSON.
        if (opt_.verbose) {
          tally.notBankFiles.push_back(Entry(f.path, "reason", f.problem));
          if (!opt_.json) c.out << Escaped(f.path) << ": not a bank: " << Escaped(f.problem) << "\n";
        }
        break;
      case app::FileState::Unreadable:
        tally.unreadable.push_back(Entry(f.path, "error", f.problem));
        report_.Error(f.problem);
        status = kExitFailure;
        break;
    }
  }

  void Progress(const app::UpdateFigures& f) {
    if (!report_.context.errIsTerminal) return;
    const auto now = std::chrono::steady_clock::now();
    // At most ten updates a second. The first call passes because shown_ is false, and lastShown_
    // is not read until it has been set.
    if (shown_ && now - lastShown_ < std::chrono::milliseconds(100)) return;
    lastShown_ = now;
    shown_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // Unchanged files count as done, so they raise the rate: 300 read and 700 unchanged after 2
    // seconds show 500 files/s.
    const uint64_t done = f.read + f.unchanged;
    // The return to the line's start overwrites the previous text, and the erase at the end
    // removes what is left of a longer one.
    report_.context.err << "\rindex: " << done << " of " << f.found << " files, " << f.sounds << " sounds read, "
                        << static_cast<uint64_t>(seconds > 0 ? static_cast<double>(done) / seconds : 0) << " files/s\x1b[K"
                        << std::flush;
  }

  const IndexOptions& opt_;
  Report& report_;
  app::CollectionUpdate update_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastShown_;
};

// The order matters: arguments checked, lock taken, old index set aside, index opened, folders
// forgotten, folders walked, totals counted.
int RunIndex(const IndexOptions& opt, Report& report) {
  Context& context = report.context;
  if (opt.dirs.empty() && opt.forget.empty() && !opt.rebuild)
    return report.Refuse(kExitUsage, "name a folder to index (or --forget DIR, --rebuild)");
  std::vector<std::string> dirs;
  // Every folder is checked before the lock is taken or the index touched, so one bad name refuses
  // the run with nothing changed. stat follows links, so a link to a folder may be named here.
  for (const std::string& d : opt.dirs) {
    struct stat st {};
    if (::stat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return report.Refuse(kExitUsage, d + ": not a folder");
    dirs.push_back(AbsoluteFolder(d));
  }
  const std::string dbPath = CollectionPath(opt.db);
  report.fields["index"] = JsonText(dbPath);
  // Said before any file is read: a place that cannot be written, a busy or unusable index.
  const app::CollectionLock lock = app::CollectionLock::Take(dbPath);
  std::optional<std::string> aside;
  // Must come before Open, or db would be working on the file that is being set aside. The lock
  // taken above is held until the function returns and covers both.
  if (opt.rebuild) {
    aside = app::Collection::Rebuild(dbPath);
    // An empty path means there is no old file to tell of: the message is left out and the field
    // rebuilt is null.
    if (aside->empty()) aside.reset();
    else if (!opt.json) context.out << "Old index kept as " << Escaped(*aside) << "\n";
  }
  app::Collection db = app::Collection::Open(dbPath, app::Collection::Mode::Write);
  Indexer indexer(opt, report, db);
  // Forgotten first, so a folder named both here and as DIR is dropped and then indexed anew.
  // These folders are not checked with stat, so one that is gone from the disk can still be
  // forgotten.
  for (const std::string& f : opt.forget) indexer.tally.forgotten += db.Forget(AbsoluteFolder(f));
  for (const std::string& d : dirs) indexer.Walk(d);
  indexer.EndProgress();
  const Tally& t = indexer.tally;
  const app::UpdateFigures& f = indexer.Figures();
  // The totals of the whole index after this run, while the figures in f cover just the files this
  // run met.
  const app::Collection::Totals totals = db.Count();
  if (!opt.json) {
    context.out << f.found << " files found: " << f.read << " read, " << f.unchanged << " unchanged; " << f.banks
                << " banks read (" << f.damaged << " damaged), " << f.sounds << " sounds, " << f.notBanks
                << " not banks";
    if (!t.skipped.empty()) context.out << ", " << t.skipped.size() << " skipped";
    if (f.dropped) context.out << "; " << f.dropped << " gone dropped";
    if (t.forgotten) context.out << "; " << t.forgotten << " forgotten";
    context.out << ".\nThe index holds " << totals.files << " files, " << totals.banks << " banks, " << totals.sounds
                << " sounds.\n";
  }
  // Filled with or without --json. An exception before this point leaves the report with the index
  // path alone.
  Json& j = report.fields;
  j["rebuilt"] = aside ? JsonText(*aside) : Json(nullptr);
  j["found"] = f.found;
  j["read"] = f.read;
  j["unchanged"] = f.unchanged;
  j["dropped"] = f.dropped;
  j["forgotten"] = t.forgotten;
  j["banks"] = f.banks;
  j["sounds"] = f.sounds;
  j["notBanks"] = f.notBanks;
  j["damaged"] = t.damaged;
  j["unreadable"] = t.unreadable;
  if (opt.verbose) j["notBankFiles"] = t.notBankFiles;
  j["skipped"] = t.skipped;
  j["total"] = Json{{"files", totals.files}, {"banks", totals.banks}, {"sounds", totals.sounds}};
  return indexer.status;
}

}  // namespace

Registered AddIndex(CLI::App& app, Context& context) {
  auto opt = std::make_shared<IndexOptions>();
  CLI::App* sub = app.add_subcommand("index", "Bring the collection index up to date with every bank file under folders");
  sub->add_option("DIR", opt->dirs, "Folders to walk (links to files followed, links to folders not)");
  sub->add_option("--forget", opt->forget, "Drop a folder's files from the index")->type_name("DIR");
  sub->add_flag("--rebuild", opt->rebuild, "Start a new index, the old file kept beside it as .old");
  sub->add_option("--db", opt->db, "The index file (default: $BANKWRIGHT_DB, else $XDG_DATA_HOME/bankwright/collection.db)");
  AddJsonFlag(sub, opt->json, "One JSON object at the end");
  sub->add_flag("-v,--verbose", opt->verbose, "Also list the files that are not banks");
  sub->footer(
      "Files of the same size and time as when last indexed are not read again; files gone are\n"
      "dropped. Damaged banks are listed and indexed for what can be read. One run at a time\n"
      "writes an index; a second is told it is busy. Readers see the last complete batch.\n"
      "Exit status: 0 done, 1 a file or folder could not be read or the index cannot be used,\n"
      "2 usage error.");
  // The shared options live as long as the returned function, which is called after CLI11 has
  // filled them.
  return {sub, [opt, &context] {
            return RunReported(context, "index", opt->json, ReportShape::OneObject,
                               [&](Report& report) { return RunIndex(*opt, report); }, Json{{"index", nullptr}});
          },
          [] { return Json{{"index", nullptr}}; }};
}

}  // namespace bw::cli
