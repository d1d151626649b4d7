// Library Index Folder: a folder chosen with the directory picker, then every bank file under it
// brought into the collection index with a progress line; ESC stops and keeps what is done.
#include <chrono>

#include "app/collection.h"
#include "app/collection_update.h"
#include "platform/cp437.h"
#include "screens/commands.h"
#include "screens/library_view.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

namespace keys = platform::keys;

// Thrown by the progress callback when a key asks to stop, it unwinds through the folder walk to
// the inner catch in LibraryIndexFolder. It carries nothing, because the figures stay readable in
// the CollectionUpdate declared outside that try.
struct Stopped {};

// Files read now and files found unchanged both count as done, so a second run over an indexed
// folder still advances: 3 read and 7 unchanged out of 12 give "10 of 12 files".
std::string Figures(const app::UpdateFigures& f) {
  return std::to_string(f.read + f.unchanged) + " of " + std::to_string(f.found) + " files, " + std::to_string(f.sounds) +
         " sounds read";
}

}  // namespace

void LibraryIndexFolder(App& app) {
  int16_t keepPicking = 1;
  bool moved = false;
  bool movedByKeys = false;
  // The picker is called again for as long as it leaves keepPicking at 1; moved is false for the
  // first call alone.
  while (keepPicking == 1) {
    ui::WriteAt(app.screen, 4, 22, ui::palette::kScreenText, "Select folder to index            ");
    keepPicking = 1;
    DirectoryPicker(app, keepPicking, moved, &movedByKeys);
    moved = true;
  }
  app.screen.RestorePage();
  // The picker's choice is read back as the current directory. The walk gets this path as it is,
  // while the screen gets the CP437 form.
  const std::string dir = app.platform.disk.QueryCurrentDirectory().currentPath;
  const std::string shownDir = platform::Utf8ToCp437(dir);
  if (!ConfirmLines(app, "Index every bank file under this folder?", {shownDir})) return;
  const std::string dbPath = app::DefaultCollectionPath();
  const auto start = std::chrono::steady_clock::now();
  try {
    // The lock is taken before the collection is opened and, being declared first, is released
    // after db is closed, on the early return and on a fault too.
    const app::CollectionLock lock = app::CollectionLock::Take(dbPath);
    app::Collection db = app::Collection::Open(dbPath, app::Collection::Mode::Write);
    const auto progress = [&](const app::UpdateFigures& f) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // No time may have passed at the first call, so the division is guarded; 500 files done in
      // 2.5 seconds show as 200 files/s.
      const uint64_t rate = seconds > 0 ? static_cast<uint64_t>(static_cast<double>(f.read + f.unchanged) / seconds) : 0;
      ShowReport(app, {"Indexing " + shownDir, Figures(f) + ", " + std::to_string(rate) + " files/s",
                       "ESC stops; what is indexed so far is kept"},
                 9);
      // Looking at the keyboard also shows the screen as it is now.
      const std::optional<platform::KeyPress> key = app.input.TakeKeyWhileBusy();
      // Extended keys are ruled out first, as their codes are a separate set. Ctrl-C here stops
      // the indexing just as ESC does.
      if (key && !key->Extended() && (key->code == keys::kEsc || key->code == ui::kCtrlC)) throw Stopped{};
    };
    app::CollectionUpdate update(db, {nullptr, nullptr, progress});
    try {
      // Shows the report before the walk begins; it stands inside the try because this call can
      // already throw Stopped.
      progress(update.Figures());
      update.Walk(dir);
    } catch (const Stopped&) {
      app.screen.RestorePage();
      ShowLines(app, {"Stopped: " + Figures(update.Figures()) + "; those are in the index.",
                      "Index the folder again to go on: files already read are not read again."});
      return;
    }
    const app::UpdateFigures& f = update.Figures();
    // These totals cover the whole collection, whereas the figures above them cover this run.
    const app::Collection::Totals totals = db.Count();
    app.screen.RestorePage();
    std::vector<std::string> lines = {
        "Indexed " + shownDir,
        std::to_string(f.found) + " files found: " + std::to_string(f.read) + " read, " + std::to_string(f.unchanged) +
            " unchanged; " + std::to_string(f.banks) + " banks (" + std::to_string(f.damaged) + " damaged), " +
            std::to_string(f.sounds) + " sounds, " + std::to_string(f.notBanks) + " not banks"};
    if (f.skipped || f.unreadable)
      lines.push_back(std::to_string(f.skipped) + " entries skipped (links to folders, special files) and " +
                      std::to_string(f.unreadable) + " files unreadable; the command line 'bankwright index' lists them");
    if (f.dropped) lines.push_back(std::to_string(f.dropped) + " files gone since the last time dropped");
    lines.push_back("The index holds " + std::to_string(totals.files) + " files, " + std::to_string(totals.sounds) +
                    " sounds: Library > Find Sound looks them up.");
    ShowLines(app, lines);
  } catch (const app::CollectionFault& e) {
    app.screen.RestorePage();
    ShowLines(app, {platform::Utf8ToCp437(e.what())});
  }
}

}  // namespace bw::screens
