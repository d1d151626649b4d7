// The Library screens' shared parts: files read into their sound banks, the sounds screen, the
// report and confirm boxes.
#include "screens/library_view.h"

#include <algorithm>

#include "app/reference_names.h"
#include "banks/sound_refs.h"
#include "banks/step_pool.h"
#include "banks/sysex.h"
#include "platform/cp437.h"
#include "screens/commands.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

using banks::SoundKind;
namespace keys = platform::keys;

constexpr int kTitleRow = 3;
constexpr int kBankRow = 4;
constexpr int kFirstNameRow = 5;
// Four columns of 13 give 52 cells on rows 5 to 17, just above the summary on row 18. More rows
// here would run into the summary and the references.
constexpr int kNameRows = 13;  // 50 performances in four columns
// Each column starts 19 after the one before while a cell is 18 wide. The spare column in front of
// each cell (2, 21, 40, 59) holds the mark.
constexpr int kNameColumns[] = {3, 22, 41, 60};
constexpr int kCellWidth = 18;  // "NN " and the 15-character name
constexpr int kSummaryRow = 18;
constexpr int kFirstRefRow = 19;
constexpr int kRefRows = 5;
constexpr int kRefColumns[] = {3, 41};
constexpr int kRefWidth = 37;
constexpr int kHelpRow = 25;
constexpr std::string_view kShadow = "\xDB";
constexpr std::string_view kMark = "\xFB";  // the check mark of the Select menu
constexpr int kInnerFirst = 2;
constexpr int kInnerWidth = 78;
constexpr int kBoxTextWidth = 72;  // the report box's text, columns 5 to 76

// Pads with blanks or cuts to exactly width. The fixed width matters when a row is written again:
// a shorter text then wipes the end of the longer one before it.
std::string Fit(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// Sounds run down a column before the next one starts: sound 15 stands on row 5 + 15 % 13 = 7, in
// column 15 / 13 = 1, which begins at screen column 22.
int CellRow(int n) { return kFirstNameRow + n % kNameRows; }
int CellColumn(int n) { return kNameColumns[n / kNameRows]; }

// The reverse of CellRow and CellColumn: row 7, column 25 falls in the second column and gives 13
// + 2 = 15. The count check refuses the cells left over at the end, so with 50 sounds the cells of
// 50 and 51 give nothing.
std::optional<int> SoundAt(int row, int column, int count) {
  if (row < kFirstNameRow || row >= kFirstNameRow + kNameRows) return std::nullopt;
  for (int c = 0; c < 4; ++c) {
    if (column < kNameColumns[c] || column >= kNameColumns[c] + kCellWidth) continue;
    const int n = c * kNameRows + (row - kFirstNameRow);
    if (n < count) return n;
  }
  return std::nullopt;
}

// The column just before a sound's number, where its mark stands.
std::optional<int> MarkAt(int row, int column, int count) {
  // Same rows and count check as SoundAt, but only the one column before a cell counts. That
  // column belongs to no cell, so a click can never match both functions.
  if (row < kFirstNameRow || row >= kFirstNameRow + kNameRows) return std::nullopt;
  for (int c = 0; c < 4; ++c) {
    if (column != kNameColumns[c] - 1) continue;
    const int n = c * kNameRows + (row - kFirstNameRow);
    if (n < count) return n;
  }
  return std::nullopt;
}

std::string KindTitle(SoundKind kind) {
  switch (kind) {
    case SoundKind::Patch: return "Patch bank";
    case SoundKind::Performance: return "Performance bank";
    case SoundKind::WaveSequence: return "Wave sequence bank";
  }
  return "";
}

struct RefCell {
  std::string text;
  bool marked = false;
};
// A piece of reference text with its final screen position. Text shorter than width is padded when
// drawn.
struct PlacedRef {
  int row, column, width;
  std::string text;
  bool marked;
};

// 41 + 37 - 3 = 75 columns, from the left edge of the first half to the right edge of the second.
constexpr int kWideRefWidth = kRefColumns[1] + kRefWidth - kRefColumns[0];  // one cell across both

// Long text broken at blanks into rows of at most width, the rest indented.
std::vector<std::string> Wrapped(std::string line, size_t width) {
  std::vector<std::string> out;
  while (line.size() > width) {
    // A blank at index width itself still counts, since the piece before it is then exactly width
    // long and the blank is dropped.
    size_t cut = line.rfind(' ', width);
    // The limit of 20 keeps the loop moving. Without it the last blank of the indent, at index 3,
    // could be chosen for a long word: four characters would go, four blanks would come back, and
    // the line would never get shorter.
    const bool atBlank = cut != std::string::npos && cut >= 20;
    if (!atBlank) cut = width;
    out.push_back(line.substr(0, cut));
    line = "    " + line.substr(atBlank ? cut + 1 : cut);
  }
  // What is left always makes a row, so an empty line gives one empty piece rather than none.
  out.push_back(line);
  return out;
}

// Reading order: a reference that fits half a row takes the next free half, a longer one whole
// rows across the width (wrapped where needed). Nothing when the cells do not fit.
std::optional<std::vector<PlacedRef>> FlowReferences(const std::vector<RefCell>& cells) {
  std::vector<PlacedRef> out;
  // The next row not yet started, counted from kFirstRefRow. With a short, a short, a two-row and
  // a short reference, the first two share row 19, the long one takes 20 and 21, and the last
  // begins row 22.
  int row = 0;
  bool rightHalfFree = false;
  for (const RefCell& c : cells) {
    if (c.text.size() <= static_cast<size_t>(kRefWidth)) {
      if (rightHalfFree) {
        // The left half has already moved row on, so its right half is at row - 1. No room check
        // is needed, as that row was counted when it was started.
        out.push_back({kFirstRefRow + row - 1, kRefColumns[1], kRefWidth, c.text, c.marked});
        rightHalfFree = false;
        continue;
      }
      if (row >= kRefRows) return std::nullopt;
      out.push_back({kFirstRefRow + row++, kRefColumns[0], kRefWidth, c.text, c.marked});
      rightHalfFree = true;
      continue;
    }
    const std::vector<std::string> pieces = Wrapped(c.text, kWideRefWidth);
    // All pieces must fit or the whole layout is given up; a reference is never shown in part. The
    // caller then tries again with fewer cells.
    if (row + static_cast<int>(pieces.size()) > kRefRows) return std::nullopt;
    for (const std::string& piece : pieces) out.push_back({kFirstRefRow + row++, kRefColumns[0], kWideRefWidth, piece, c.marked});
    // A half left free above a wide reference is not filled later, as that would put a later
    // reference before an earlier one.
    rightHalfFree = false;
  }
  return out;
}

// Where the references below the sounds go. When every one fits half a row, in two columns of
// five as the synth's lists read; otherwise in reading order across the width, so that no mark
// is cut. What finds no room is told as "and N more".
std::vector<PlacedRef> LayOutReferences(const std::vector<RefCell>& cells) {
  const size_t room = static_cast<size_t>(kRefRows) * 2;
  const bool allShort = std::all_of(cells.begin(), cells.end(),
                                    [](const RefCell& c) { return c.text.size() <= static_cast<size_t>(kRefWidth); });
  if (allShort) {
    std::vector<RefCell> shown = cells;
    if (shown.size() > room) {
      // The last of the ten places goes to the notice, so nine references stay: of 14, nine are
      // shown and the tenth place reads "and 5 more".
      const size_t more = shown.size() - (room - 1);
      shown.resize(room - 1);
      shown.push_back({"and " + std::to_string(more) + " more"});
    }
    std::vector<PlacedRef> out;
    // Down the left column first, then the right: index 7 lands on row 19 + 7 % 5 = 21 at column
    // 41.
    for (size_t i = 0; i < shown.size(); ++i)
      out.push_back({kFirstRefRow + static_cast<int>(i) % kRefRows, kRefColumns[i / kRefRows], kRefWidth, shown[i].text,
                     shown[i].marked});
    return out;
  }
  // Drops references from the end, one at a time, until the rest and the notice fit. It ends at
  // the latest with kept at 0, where the short notice stands alone and always fits, so kept never
  // wraps below zero.
  for (size_t kept = cells.size();; --kept) {
    std::vector<RefCell> shown(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(kept));
    if (kept < cells.size()) shown.push_back({"and " + std::to_string(cells.size() - kept) + " more"});
    if (std::optional<std::vector<PlacedRef>> placed = FlowReferences(shown)) return *placed;
  }
}

// The sounds screen while it is open: what is highlighted, how it is drawn, and how keys and
// clicks change it. It owns neither the document nor the extra keys, so both must outlive it, and
// it needs at least one bank, since Bank() indexes the list unchecked.
class SoundsView {
 public:
  SoundsView(App& app, LibraryDocument& doc, std::vector<banks::HeldBank*> banks, std::string_view title,
             bool choosing, const SoundKeys* extraKeys)
      : app_(app), s_(app.screen), doc_(doc), banks_(std::move(banks)), title_(title), choosing_(choosing),
        extraKeys_(extraKeys) {}

  // Rows 3 to 23 are blanked first, because a bank of another kind may have fewer sounds and would
  // leave old cells standing.
  void DrawAll() {
    for (int row = kTitleRow; row <= 23; ++row) ui::WriteAt(s_, row, kInnerFirst, ui::palette::kScreenText, std::string(kInnerWidth, ' '));
    ui::WriteAt(s_, kTitleRow, 3, ui::palette::kTitle, title_);
    const std::string help = extraKeys_  ? extraKeys_->help
                             : choosing_ ? " Arrows: sound   PgDn/PgUp: bank   Enter: choose   ESC: leave"
                                         : " Arrows: sound   PgDn/PgUp: bank   ESC: close";
    ui::WriteAt(s_, kHelpRow, 1, ui::palette::kHelpLine, Fit(help, 80));
    const banks::HeldBank& b = Bank();
    std::string line = KindTitle(b.kind) + " " + std::string(banks::BankWord(b.bank));
    if (banks_.size() > 1) line += "   bank " + std::to_string(bank_ + 1) + " of " + std::to_string(banks_.size());
    line += "   " + doc_.shown;
    // An empty std::function throws when called, so note is tested before use. It comes last on a
    // line cut to 76 columns, so a long file name can push it off.
    if (extraKeys_ && extraKeys_->note) {
      const std::string note = extraKeys_->note();
      if (!note.empty()) line += "   " + note;
    }
    ui::WriteAt(s_, kBankRow, 3, ui::palette::kValue, Fit(line, 76));
    for (int n = 0; n < Count(); ++n) DrawCell(n, n == sound_);
    DrawDetails();
  }

  // The bank is matched by address, so the choice must come from this same document with its banks
  // unmoved. A bank not in the list, for instance one left out by kind, leaves the first bank and
  // sound highlighted.
  void StartAt(const SoundChoice& at) {
    const auto it = std::find(banks_.begin(), banks_.end(), at.bank);
    if (it == banks_.end()) return;
    bank_ = static_cast<size_t>(it - banks_.begin());
    sound_ = std::clamp(at.number, 0, Count() - 1);
  }

  std::optional<SoundChoice> Run() {
    DrawAll();
    app_.input.ShowPointer();
    bool leftHeld = false;
    // The handler's answer is an optional within an optional. A plain nullopt means carry on; a
    // filled outer one ends the loop, holding either the chosen sound or, when the user leaves, an
    // empty choice.
    const auto answer = ui::RunEvents(app_.input, [&](const ui::Tick& t) -> std::optional<std::optional<SoundChoice>> {
      // Only the change from up to down counts as a press. Otherwise a button held over several
      // ticks would turn bank after bank, or highlight a sound and choose it at once.
      const bool press = t.Left() && !leftHeld;
      leftHeld = t.Left();
      if (press) {
        if (t.mouse.row == kBankRow) {
          TurnBank(1);
          return std::nullopt;
        }
        if (auto n = MarkAt(t.mouse.row, t.mouse.column, Count()); n && extraKeys_ && extraKeys_->marked) {
          // The highlight moves first, so the sound passed with Space is also the one whose
          // details are shown.
          Move(*n);
          if (extraKeys_->onKey(' ', SoundChoice{&Bank(), *n})) Redraw();
          return std::nullopt;
        }
        if (auto n = SoundAt(t.mouse.row, t.mouse.column, Count())) {
          // The first click on a sound highlights it and a second one chooses it. Without
          // choosing, the second click reaches Move, which ignores the sound already highlighted.
          if (*n == sound_ && choosing_) return Chosen();
          Move(*n);
          return std::nullopt;
        }
      }
      // Leaving, Ctrl-C and Enter while choosing are tested before the extra keys, so a screen's
      // own onKey cannot take them over.
      if (t.Cancelled()) return std::optional<SoundChoice>();
      if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
      if (t.IsKey(keys::kEnter) && choosing_) return Chosen();
      // A character key ends here whether or not onKey took it; the answer only decides if the
      // screen is drawn again. Keys without a character go on to the arrows below.
      if (extraKeys_ && t.Char() != 0) {
        const SoundChoice chosen{&Bank(), sound_};
        if (extraKeys_->onKey(t.Char(), chosen)) Redraw();
        return std::nullopt;
      }
      if (t.IsExtended(keys::kUp)) Move(sound_ - 1);
      if (t.IsExtended(keys::kDown)) Move(sound_ + 1);
      // A step of 13 is one column sideways on the same row. Move ignores a target outside the
      // bank, so left from sound 5 (to -8) does nothing rather than wrapping.
      if (t.IsExtended(keys::kLeft)) Move(sound_ - kNameRows);
      if (t.IsExtended(keys::kRight)) Move(sound_ + kNameRows);
      if (t.IsExtended(keys::kHome)) Move(0);
      if (t.IsExtended(keys::kEnd)) Move(Count() - 1);
      if (t.IsExtended(keys::kPgDn)) TurnBank(1);
      if (t.IsExtended(keys::kPgUp)) TurnBank(-1);
      return std::nullopt;
    });
    app_.input.HidePointer();
    return answer;
  }

 private:
  banks::HeldBank& Bank() { return *banks_[bank_]; }
  // Depends on the kind of the current bank, so it can change whenever bank_ does.
  int Count() { return banks::SoundCount(Bank().kind); }
  std::optional<SoundChoice> Chosen() { return SoundChoice{&Bank(), sound_}; }

  void Redraw() {
    app_.input.HidePointer();
    DrawAll();
    app_.input.ShowPointer();
  }

  void Move(int n) {
    if (n < 0 || n >= Count() || n == sound_) return;
    // The old cell is drawn plain and the new one lit, which spares a full redraw. DrawDetails
    // reads sound_, so it must come after the change.
    DrawCell(sound_, false);
    sound_ = n;
    DrawCell(sound_, true);
    DrawDetails();
  }

  void TurnBank(int step) {
    if (banks_.size() < 2) return;
    const int count = static_cast<int>(banks_.size());
    // Adding count keeps the sum from going negative: from the first of three banks, a step of -1
    // gives (0 - 1 + 3) % 3 = 2, the last bank.
    bank_ = static_cast<size_t>((static_cast<int>(bank_) + step + count) % count);
    // The new bank may hold fewer sounds. Coming from sound 60 to a bank of 50, the highlight goes
    // to 49; this must happen before DrawAll reads the sound.
    sound_ = std::min(sound_, Count() - 1);
    app_.input.HidePointer();
    DrawAll();
    app_.input.ShowPointer();
  }

  void DrawCell(int n, bool highlighted) {
    if (extraKeys_ && extraKeys_->marked) {
      const bool marked = extraKeys_->marked(SoundChoice{&Bank(), n});
      // An unmarked sound gets a blank, not nothing, so that a mark just taken away disappears.
      ui::WriteAt(s_, CellRow(n), CellColumn(n) - 1, marked ? ui::palette::kTitle : ui::palette::kScreenText, marked ? kMark : " ");
    }
    const ui::Colours name = highlighted ? ui::palette::kLit : ui::palette::kScreenText;
    // Two places and a blank, so the name always starts three columns in: " 7 " and "12 ".
    const std::string number = (n < 10 ? " " : "") + std::to_string(n) + " ";
    ui::WriteAt(s_, CellRow(n), CellColumn(n), highlighted ? ui::palette::kLit : ui::palette::kValue, number);
    ui::WriteAt(s_, CellRow(n), CellColumn(n) + 3, name,
                Fit(banks::SoundName(Bank().Data(), Bank().kind, n), kCellWidth - 3));
  }

  void DrawDetails() {
    const banks::HeldBank& b = Bank();
    const std::string summary = banks::SlotText(b.kind, b.bank, sound_) + "  \"" +
                                banks::SoundName(b.Data(), b.kind, sound_) + "\"  " + banks::SoundSummary(b, sound_);
    ui::WriteAt(s_, kSummaryRow, 3, ui::palette::kTitle, Fit(summary, 76));
    // As the command line lists them: a reference the original model cannot play as stored is
    // marked with what it needs, and in light red.
    std::vector<RefCell> cells;
    for (const banks::ReferenceEntry& r : banks::SoundReferences(b, sound_, doc_.library, app::SharedReferenceNames()))
      cells.push_back({r.role + ": " + r.text + (r.needs.empty() ? "" : " [" + r.needs + "]"), !r.needs.empty()});
    for (int i = 0; i < kRefRows * 2; ++i)
      ui::WriteAt(s_, kFirstRefRow + i % kRefRows, kRefColumns[i / kRefRows], ui::palette::kDetail, Fit("", kRefWidth));
    for (const PlacedRef& p : LayOutReferences(cells))
      ui::WriteAt(s_, p.row, p.column, p.marked ? ui::palette::kWarning : ui::palette::kDetail, Fit(p.text, p.width));
  }

  App& app_;
  platform::TextScreen& s_;
  LibraryDocument& doc_;
  std::vector<banks::HeldBank*> banks_;
  std::string title_;
  bool choosing_;
  const SoundKeys* extraKeys_;
  // An index into banks_, not into the document's library; the two differ when only one kind is
  // shown.
  size_t bank_ = 0;
  // Kept within 0 to Count() - 1 by StartAt, Move and TurnBank, the methods that change it.
  int sound_ = 0;
};

// Rows of a framed box from row 4, text black on light grey, with the message boxes' shadow.
void DrawLinesBox(platform::TextScreen& s, const std::vector<std::string>& lines, int lastRow) {
  constexpr int kFirst = 4, kLeft = 3, kWidth = kBoxTextWidth;
  // Lines that fit between the top frame row and lastRow: with 17 there are 12, on rows 5 to 16. A
  // list that has to be shortened needs a room of at least 1.
  const int room = lastRow - kFirst - 1;
  std::vector<std::string> shown = lines;
  if (static_cast<int>(shown.size()) > room) {
    // One line of the room goes to the notice: of 15 lines with room for 12, 11 stay and the last
    // reads "and 4 more".
    const size_t more = shown.size() - static_cast<size_t>(room - 1);
    shown.resize(static_cast<size_t>(room - 1));
    shown.push_back("and " + std::to_string(more) + " more");
  }
  const int bottom = kFirst + static_cast<int>(shown.size()) + 1;
  // Draws one whole row of the box: an edge at column 3, 74 fill characters, and an edge at column
  // 78. Text rows are filled with blanks first, so the text at columns 5 to 76 keeps a blank on
  // either side.
  const auto frameRow = [&](int row, uint8_t left, uint8_t fill, uint8_t right) {
    ui::SetColours(s, ui::palette::kField);
    s.Locate(row, kLeft);
    s.WriteChar(left);
    s.WriteChar(fill, kWidth + 2);
    s.WriteChar(right);
  };
  frameRow(kFirst, 218, 196, 191);
  for (size_t i = 0; i < shown.size(); ++i) {
    const int row = kFirst + 1 + static_cast<int>(i);
    frameRow(row, 179, ' ', 179);
    ui::WriteAt(s, row, kLeft + 2, ui::palette::kField, Fit(shown[i], kWidth));
    ui::WriteAt(s, row, kLeft + kWidth + 4, ui::palette::kField, kShadow);
  }
  frameRow(bottom, 192, 196, 217);
  ui::WriteAt(s, bottom, kLeft + kWidth + 4, ui::palette::kField, kShadow);
  // The shadow lies one row below the box and one column to the right, columns 4 to 79, meeting
  // the side shadow at column 79. A box ending on row 17 thus uses row 18 too.
  s.Locate(bottom + 1, kLeft + 1);
  s.WriteChar(219, kWidth + 4);
}

// Long lines broken at blanks to the box's width, the rest indented.
std::vector<std::string> Wrapped(const std::vector<std::string>& lines) {
  // Each line is broken by itself and never joined to the next, so an empty line stays as a blank
  // row in the box.
  std::vector<std::string> out;
  for (const std::string& line : lines)
    for (std::string& piece : Wrapped(line, kBoxTextWidth)) out.push_back(std::move(piece));
  return out;
}

}  // namespace

std::string ScreenName(const std::string& name) { return name; }

bool FitsInMemory(App& app, const std::string& path, const std::string& shown) {
  // The length is asked for before anything is read, so an oversized file is never loaded. The
  // limit itself, 16 x 1,048,576 = 16,777,216 bytes, is still accepted.
  const uint64_t length = app.platform.files.Length(path);
  if (length <= kLargestLibraryFile) return true;
  ShowLines(app, {shown + ": too large for the Library (" + std::to_string(length) + " bytes; at most " +
                  std::to_string(kLargestLibraryFile) + ")"});
  return false;
}

std::optional<LibraryDocument> ChooseLibraryFile(App& app, std::string_view prompt, LibraryUse use) {
  auto& s = app.screen;
  app.state.fileFilter = std::string(banks::FileFilterFor(app.state.selectedFormat));
  ui::WriteAt(s, 5, 25, ui::palette::kScreenText, Fit(std::string(prompt), 34));
  const std::string path = FileSelector(app, app.state.fileFilter);
  s.RestorePage();
  if (path.empty()) return std::nullopt;
  // The name after the last slash, or the whole path when it has none.
  const size_t slash = path.rfind('/');
  const std::string shown = platform::Utf8ToCp437(slash == std::string::npos ? path : path.substr(slash + 1));
  if (!FitsInMemory(app, path, shown)) return std::nullopt;
  LibraryDocument doc;
  try {
    // Assigns only the BankDocument part of doc; shown is not part of it and is set separately
    // below.
    static_cast<app::BankDocument&>(doc) =
        app::ReadBankDocument(app.platform.files, path, app.state.selectedFormat, kLargestLibraryFile);
  } catch (const banks::BankFault& e) {
    // A software RAM file that cannot be read says why; anything else is not a bank file.
    if (app.state.selectedFormat == banks::ContainerFormat::WSRAM) ShowLines(app, {shown + ": " + e.what()});
    else ReportNotRecognised(app);
    return std::nullopt;
  }
  doc.shown = shown;
  // Damage is looked at before the check for no banks, so a damaged file in which no bank could be
  // read gets its damage listed instead of the plain "not recognised" box.
  if (const std::vector<std::string> damage = banks::DamageLines(doc.library); !damage.empty()) {
    std::vector<std::string> lines = {shown + " is damaged:"};
    for (const std::string& d : damage) lines.push_back("  " + d);
    // Any damage refuses a file opened to edit. One opened to view is refused only when no bank is
    // left to show.
    const bool refused = use == LibraryUse::Edit || doc.library.banks.empty();
    lines.push_back(use == LibraryUse::Edit ? "Nothing is changed in a damaged file, nor a sound taken from it."
                                            : refused ? "No sound of it can be read." : "Its sounds are shown as stored.");
    ShowLines(app, lines);
    if (refused) return std::nullopt;
  }
  if (doc.library.banks.empty()) {
    ReportNotRecognised(app);
    return std::nullopt;
  }
  return doc;
}

bool SaveLibraryDocuments(App& app, const std::vector<LibraryDocument*>& docs) {
  // Pointers to the base part of each document, so the writer works on the callers' own documents
  // and not on copies. The list must not be empty, as the first document's name is used when the
  // banks cannot be encoded.
  std::vector<app::BankDocument*> files(docs.begin(), docs.end());
  try {
    app::WriteBankDocuments(app.platform.files, files);
  } catch (const banks::BankFault& e) {
    // The banks could not be made into their file again (a software RAM file's limits); nothing
    // has been written.
    ShowLines(app, {docs.front()->shown + ": " + e.what() + "; nothing written"});
    return false;
  } catch (const platform::FileBusy& e) {
    ShowLines(app, {platform::Utf8ToCp437(e.what())});
    return false;
  } catch (const platform::FileChanged& e) {
    // Another program wrote the file while it was open here: its change is kept, this one is not.
    ShowLines(app, {platform::Utf8ToCp437(e.what())});
    return false;
  }
  return true;
}

bool SaveLibraryDocument(App& app, LibraryDocument& doc) { return SaveLibraryDocuments(app, {&doc}); }

std::optional<SoundChoice> SoundsScreen(App& app, LibraryDocument& doc, std::string_view title, bool choosing,
                                        std::optional<SoundKind> only, std::optional<SoundChoice> start,
                                        const SoundKeys* extraKeys) {
  // Pointers into the document's own list. The choice handed back holds one of them, so it is good
  // only while the document lives and its banks are neither added to nor removed.
  std::vector<banks::HeldBank*> banks;
  for (banks::HeldBank& b : doc.library.banks)
    if (!only || b.kind == *only) banks.push_back(&b);
  if (banks.empty()) {
    // The message needs only to be set. Without it the list is empty only for a document with no
    // banks at all, which ChooseLibraryFile does not return.
    ShowLines(app, {doc.shown + " holds no " + std::string(banks::SoundKindWord(*only)) + " bank"});
    return std::nullopt;
  }
  app.input.HidePointer();
  SoundsView view(app, doc, std::move(banks), title, choosing, extraKeys);
  if (start) view.StartAt(*start);
  const std::optional<SoundChoice> choice = view.Run();
  app.screen.RestorePage();
  return choice;
}

bool ConfirmLines(App& app, std::string_view heading, const std::vector<std::string>& lines, bool abortFirst) {
  // The heading wraps as the lines do, so a long one keeps its end (the target file's name).
  std::vector<std::string> all = Wrapped({std::string(heading)});
  for (const std::string& l : Wrapped(lines)) all.push_back(l);
  DrawLinesBox(app.screen, all, 17);
  const ui::ButtonBox buttons = ui::OkAbort(abortFirst);
  ui::DrawButtons(app.screen, buttons);
  app.input.ShowPointer();
  // Only OK gives true; every other way out of the buttons counts as a refusal.
  const bool ok = ui::RunButtons(app.screen, app.input, buttons) == ui::kOk;
  app.input.HidePointer();
  app.screen.RestorePage();
  return ok;
}

// Unlike ShowLines, this leaves the box standing: the caller restores the page once it has its
// answer.
void ShowReport(App& app, const std::vector<std::string>& lines, int lastRow) {
  DrawLinesBox(app.screen, Wrapped(lines), lastRow);
}

void ShowLines(App& app, const std::vector<std::string>& lines) {
  // Ending the box by row 17 keeps its shadow on row 18 at the lowest, clear of the prompt below.
  DrawLinesBox(app.screen, Wrapped(lines), 17);
  ui::HitAKey(app.screen, app.input, {ui::kHitAKey, 19, 26, ui::palette::kPromptBox});
  app.screen.RestorePage();
}

}  // namespace bw::screens
