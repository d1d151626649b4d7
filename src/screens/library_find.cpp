// Library Find Sound: sounds of the collection index by name, in a paged list; Enter opens the
// file's Contents screen on the sound.
#include <algorithm>

#include "app/bank_document.h"
#include "app/collection.h"
#include "banks/library.h"
#include "platform/cp437.h"
#include "screens/commands.h"
#include "screens/library_view.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

namespace keys = platform::keys;

constexpr int kTitleRow = 3;
constexpr int kPatternRow = 4;
constexpr int kFirstRow = 5;
constexpr int kRows = 17;  // rows 5 to 21
constexpr int kPathRow = 23;
constexpr int kHelpRow = 25;
constexpr int kPatternLength = 30;
constexpr int kNameColumn = 3, kKindColumn = 20, kSlotColumn = 26, kFileColumn = 41;
constexpr size_t kFileWidth = 37;

std::string Fit(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// The end of a long name, which tells files apart better than its start.
std::string Tail(const std::string& text, size_t width) {
  if (text.size() <= width) return Fit(text, width);
  return "\xAF" + text.substr(text.size() - (width - 1));
}

void Blank(platform::TextScreen& s, int first, int last) {
  for (int row = first; row <= last; ++row) ui::WriteAt(s, row, 2, ui::palette::kScreenText, std::string(78, ' '));
}

class FoundList {
 public:
  FoundList(App& app, std::string pattern, std::vector<app::FoundSound> found, bool cut)
      : app_(app), s_(app.screen), pattern_(std::move(pattern)), found_(std::move(found)), cut_(cut) {}

  void Run() {
    DrawAll();
    app_.input.ShowPointer();
    bool leftHeld = false;
    ui::RunEvents(app_.input, [&](const ui::Tick& t) -> std::optional<bool> {
      const bool press = t.Left() && !leftHeld;
      leftHeld = t.Left();
      if (press && t.mouse.row >= kFirstRow && t.mouse.row < kFirstRow + kRows) {
        const int at = top_ + t.mouse.row - kFirstRow;
        if (at < Count()) {
          if (at == current_) Open();
          else Move(at);
        }
        return std::nullopt;
      }
      if (t.Cancelled()) return true;
      if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
      if (t.IsKey(keys::kEnter) && Count() > 0) Open();
      if (t.IsExtended(keys::kUp)) Move(current_ - 1);
      if (t.IsExtended(keys::kDown)) Move(current_ + 1);
      if (t.IsExtended(keys::kPgDn)) Move(std::min(current_ + kRows, Count() - 1));
      if (t.IsExtended(keys::kPgUp)) Move(std::max(current_ - kRows, 0));
      if (t.IsExtended(keys::kHome)) Move(0);
      if (t.IsExtended(keys::kEnd)) Move(Count() - 1);
      return std::nullopt;
    });
    app_.input.HidePointer();
  }

 private:
  int Count() const { return static_cast<int>(found_.size()); }

  void DrawAll() {
    Blank(s_, kTitleRow, 23);
    ui::WriteAt(s_, kTitleRow, 3, ui::palette::kTitle, "Find Sound");
    std::string line = "Name holds \"" + pattern_ + "\": ";
    if (found_.empty()) line += "no sound";
    else line += std::to_string(found_.size()) + (found_.size() == 1 ? " sound" : " sounds") + (cut_ ? " (the first ones)" : "");
    ui::WriteAt(s_, kPatternRow, 3, ui::palette::kValue, Fit(line, 76));
    ui::WriteAt(s_, kHelpRow, 1, ui::palette::kHelpLine,
                Fit(found_.empty() ? " ESC: leave" : " Arrows: sound   PgDn/PgUp: page   Enter: open in Contents   ESC: leave", 80));
    DrawPage();
  }

  void DrawPage() {
    for (int r = 0; r < kRows; ++r) DrawRow(top_ + r);
    std::string path = found_.empty() ? std::string() : platform::Utf8ToCp437(found_[static_cast<size_t>(current_)].paths.front());
    ui::WriteAt(s_, kPathRow, 3, ui::palette::kDetail, Tail(path, 76));
  }

  void DrawRow(int at) {
    const int row = kFirstRow + at - top_;
    if (at >= Count()) {
      ui::WriteAt(s_, row, 2, ui::palette::kScreenText, std::string(78, ' '));
      return;
    }
    const app::FoundSound& f = found_[static_cast<size_t>(at)];
    const bool lit = at == current_;
    const std::string& path = f.paths.front();
    const std::string file = platform::Utf8ToCp437(path.substr(path.rfind('/') + 1));
    ui::WriteAt(s_, row, 2, lit ? ui::palette::kLit : ui::palette::kScreenText, " " + Fit(f.name, 16) + " " + Fit(f.kind, 5) + " " + Fit(f.slot, 14) + " " + Tail(file, kFileWidth) + " ");
  }

  void Move(int at) {
    if (at < 0 || at >= Count() || at == current_) return;
    current_ = at;
    if (current_ < top_ || current_ >= top_ + kRows) top_ = current_ / kRows * kRows;
    DrawPage();
  }

  // The file read again and shown on its Contents screen at the sound; back to the list after.
  void Open() {
    const app::FoundSound& f = found_[static_cast<size_t>(current_)];
    const std::string& path = f.paths.front();
    const std::string shown = platform::Utf8ToCp437(path.substr(path.rfind('/') + 1));
    app_.input.HidePointer();
    std::string error;
    const std::optional<banks::Slot> slot = banks::ParseSlot(f.slot, error);
    std::optional<LibraryDocument> doc;
    try {
      if (FitsInMemory(app_, path, shown)) {
        doc.emplace();
        static_cast<app::BankDocument&>(*doc) = app::ReadBankDocument(
            app_.platform.files, path, banks::FormatFromExtension(path).value_or(banks::ContainerFormat::SYX), kLargestLibraryFile);
        doc->shown = shown;
      }
    } catch (const std::exception& e) {
      doc.reset();
      error = e.what();
    }
    banks::HeldBank* bank = doc && slot ? banks::ResolveSlot(doc->library, *slot, error) : nullptr;
    if (bank != nullptr) {
      SoundsScreen(app_, *doc, "Contents", false, std::nullopt, SoundChoice{bank, slot->number});
    } else if (!error.empty()) {
      ShowLines(app_, {shown + ": " + error, "The index may be older than the file: Library > Index Folder brings it up to date."});
    }
    // Both boxes leave the main screen as the menu saved it: the list is drawn again over it.
    DrawAll();
    app_.input.ShowPointer();
  }

  App& app_;
  platform::TextScreen& s_;
  std::string pattern_;
  std::vector<app::FoundSound> found_;
  bool cut_;
  int current_ = 0;
  int top_ = 0;
};

}  // namespace

void LibraryFindSound(App& app) {
  auto& s = app.screen;
  const std::string dbPath = app::DefaultCollectionPath();
  std::optional<app::Collection> db;
  try {
    db.emplace(app::Collection::Open(dbPath, app::Collection::Mode::Read));
  } catch (const app::CollectionFault& e) {
    if (e.kind == app::CollectionFault::Kind::Missing)
      ShowLines(app, {"No collection index yet: " + platform::Utf8ToCp437(dbPath),
                      "Library > Index Folder indexes every bank file under a folder;",
                      "from the command line: bankwright index DIR"});
    else
      ShowLines(app, {platform::Utf8ToCp437(e.what())});
    return;
  }
  Blank(s, kTitleRow, 23);
  ui::WriteAt(s, kTitleRow, 3, ui::palette::kTitle, "Find Sound");
  ui::WriteAt(s, kFirstRow + 1, 3, ui::palette::kScreenText, "Part of the name, any case; * and ? as in the shell; none: every sound.");
  ui::WriteAt(s, kHelpRow, 1, ui::palette::kHelpLine, Fit(" Type the name, Enter: find", 80));
  ui::WriteAt(s, kPatternRow, 3, ui::palette::kValue, "Name holds: ");
  ui::SetColours(s, ui::palette::kTitle);
  s.Locate(kPatternRow, 15);
  const std::string pattern = ui::LineEntry(s, app.input, kPatternLength);
  std::vector<app::FoundSound> found;
  bool cut = false;
  try {
    db->FindSounds(pattern, "", "", "", [&](const app::FoundSound& f) {
      if (found.size() >= kListedNamesLimit) {
        cut = true;
        return;
      }
      found.push_back(f);
    });
  } catch (const app::CollectionFault& e) {
    s.RestorePage();
    ShowLines(app, {platform::Utf8ToCp437(e.what())});
    return;
  }
  FoundList(app, pattern, std::move(found), cut).Run();
  s.RestorePage();
}

}  // namespace bw::screens
