// The sound editor screen: pages of one sound's parameters, values stepped, typed or clicked, every
// change undoable, the bank file written only when the user saves.
#include "screens/sound_editor.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "app/reference_names.h"
#include "banks/records.h"
#include "banks/sound_edit.h"
#include "banks/step_pool.h"
#include "platform/cp437.h"
#include "screens/audition.h"
#include "screens/commands.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/events.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

using banks::Param;
using banks::ParamValue;
using banks::SoundKind;
using namespace editor;
namespace keys = platform::keys;

// The scan code of the Insert key, compared with the scan of an extended key.
constexpr uint8_t kInsert = 82;
// The 78 columns from 2 to 79 are cleared and redrawn; columns 1 and 80 are left alone.
constexpr int kInnerFirst = 2;
constexpr int kInnerWidth = 78;

std::string Fit(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// The return after the switch serves only a value outside the three kinds.
std::string KindWord(SoundKind kind) {
  switch (kind) {
    case SoundKind::Patch: return "patch";
    case SoundKind::Performance: return "performance";
    case SoundKind::WaveSequence: return "wave sequence";
  }
  return "";
}

// What a click on the help row does: the key it stands for.
struct HelpKey {
  std::string text;
  // Held as code and scan: an extended key has code 0 and its scan, a character has its code and
  // scan 0.
  platform::KeyPress key;
};

// Edits the bank's bytes in place. Keys and clicks end in Key or Click; every edit of a value or
// step goes through Change, which keeps an undo copy and calls Refresh to rebuild the parameters
// and pages from the bytes. saved_ is the state that Dirty, UndoAll and Drop go back to. Pointers
// from Selected and ParamOf last only until the next Refresh.
class Editor {
 public:
  // Keeps references to the app, the document and the bank, so all three must outlive the editor,
  // and sound.bank must not be null. The whole bank is copied, not only the chosen sound.
  Editor(App& app, LibraryDocument& doc, const SoundChoice& sound)
      : app_(app), s_(app.screen), doc_(doc), bank_(*sound.bank), number_(sound.number),
        saved_(bank_.Data().begin(), bank_.Data().end()), wasChanged_(bank_.changed),
        names_{&app::SharedReferenceNames(), &doc.library} {
    RememberSaved();
    Refresh();
  }

  void Run() {
    DrawAll();
    app_.input.ShowPointer();
    int held = 0;
    ui::RunEvents(app_.input, [&](const ui::Tick& t) -> std::optional<bool> {
      // Only buttons that went down since the last tick count: with 1 held and 3 now, the press is
      // 2. Holding a button does not repeat the click.
      const int press = t.mouse.buttons & ~held;
      held = t.mouse.buttons;
      if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
      if (audition_ && LiveAudition::Signalled()) EndAudition();
      // The pointer first, as every dialog takes it; a click that closes leaves the key alone.
      if (press != 0)
        if (std::optional<bool> closed = Click(t.mouse.row, t.mouse.column, press)) return closed;
      // Sending waits for a tick without a key, so a run of quick changes is sent once.
      if (!t.key) {
        // Changes made while a sound was being sent go after it, together: the last one wins.
        if (audition_ && resend_) Resend();
        return std::nullopt;
      }
      return Key(*t.key);
    });
    app_.input.HidePointer();
  }

 private:
  // ---- the sound and its parameters ----
  banks::SoundData SoundOver(std::span<uint8_t> data) const {
    // A wave sequence gets the whole bank and its own number, as its steps are reached through the
    // bank's data. A patch or performance gets only its own record, where its number is 0.
    if (bank_.kind == SoundKind::WaveSequence) return {bank_.kind, data, number_};
    const size_t length = bank_.kind == SoundKind::Patch ? banks::kPatchRecordLength : banks::kPerformanceRecordLength;
    return {bank_.kind, data.subspan(banks::RecordOffset(bank_.kind, number_), length), 0};
  }
  // A view of the bank's bytes and not a copy: what Encode writes through it is at once in the
  // bank.
  banks::SoundData Sound() { return SoundOver(bank_.Data()); }

  // Decodes the saved bytes once, so that Changed can compare by name. Must run again whenever
  // saved_ is replaced.
  void RememberSaved() {
    savedValues_.clear();
    const banks::SoundData saved = SoundOver(saved_);
    for (const Param& p : banks::Parameters(saved)) savedValues_[p.name] = banks::Decode(p, saved);
  }

  // Parameters and pages again after a change (an effect's type brings its own parameters, a
  // step its row); the selection stays on the same parameter where it still is.
  void Refresh() {
    // The name is copied first, because Selected points into pages_, which is rebuilt below.
    const std::string selected = Selected() ? Selected()->name : std::string();
    const banks::SoundData sound = Sound();
    params_ = banks::Parameters(sound);
    byName_.clear();
    for (size_t i = 0; i < params_.size(); ++i) byName_[params_[i].name] = i;
    pages_ = BuildPages(sound, params_);
    // The number of pages can shrink with the change. BuildPages must give at least one page, or
    // size() - 1 would wrap round.
    page_ = std::min(page_, pages_.size() - 1);
    const std::vector<Cell>& cells = pages_[page_].cells;
    const auto it = std::find_if(cells.begin(), cells.end(), [&](const Cell& c) { return c.name == selected; });
    if (it != cells.end()) cell_ = static_cast<size_t>(it - cells.begin());
    else cell_ = cells.empty() ? 0 : std::min(cell_, cells.size() - 1);
    Scroll();
  }

  // Null before the first Refresh and on a page without cells, such as the steps page of an empty
  // sequence.
  const Cell* Selected() const {
    if (pages_.empty() || pages_[page_].cells.empty()) return nullptr;
    return &pages_[page_].cells[cell_];
  }
  // Null when no current parameter has the cell's name. The map holds indexes into params_, so
  // both are rebuilt together.
  const Param* ParamOf(const Cell& c) const {
    const auto it = byName_.find(c.name);
    return it == byName_.end() ? nullptr : &params_[it->second];
  }
  // Compares bytes rather than counting edits, so a value stepped up and back down again leaves
  // the sound clean.
  bool Dirty() const { return !std::equal(saved_.begin(), saved_.end(), bank_.Data().begin()); }
  // A parameter that the saved sound did not have, such as one of a newly chosen effect type,
  // counts as changed.
  bool Changed(const Param& p) {
    const auto it = savedValues_.find(p.name);
    return it == savedValues_.end() || it->second != banks::Decode(p, Sound());
  }
  std::string ShownValue(const Param& p) {
    const banks::SoundData sound = Sound();
    return platform::Utf8ToCp437(banks::Shown(p, banks::Decode(p, sound), sound, names_));
  }

  // ---- drawing ----
  int DrawRow(const Cell& c) const { return pages_[page_].steps ? kFirstStepRow + c.row - top_ : c.row; }
  bool Visible(const Cell& c) const {
    const int row = DrawRow(c);
    return row >= kFirstRow && row <= kLastRow;
  }

  std::string Title() const {
    const std::string name = banks::SoundName(bank_.Data(), bank_.kind, number_);
    return "Edit " + banks::SlotText(bank_.kind, bank_.bank, number_) + " \"" + name + "\"" + (Dirty() ? " *" : "");
  }

  void DrawAll() {
    for (int row = kTitleRow; row <= kLastRow; ++row)
      ui::WriteAt(s_, row, kInnerFirst, ui::palette::kScreenText, std::string(kInnerWidth, ' '));
    const Page& page = pages_[page_];
    const std::string where = page.title + " " + std::to_string(page_ + 1) + "/" + std::to_string(pages_.size());
    // The title gives way to the page name, which ends at column 78. If that has 10 characters,
    // the title fills columns 3 to 67 and the page name 69 to 78.
    ui::WriteAt(s_, kTitleRow, 3, ui::palette::kTitle, Fit(Title(), 76 - where.size() - 1));
    ui::WriteAt(s_, kTitleRow, 79 - static_cast<int>(where.size()), ui::palette::kValue, where);
    for (const Text& t : page.texts) ui::WriteAt(s_, t.row, t.column, t.heading ? ui::palette::kValue : ui::palette::kDetail, t.text);
    if (page.steps) {
      for (const Cell& c : page.cells) {
        // A step has several cells in one row; only the one in the first column brings the step's
        // number, which is shown from 1.
        if (c.column != pages_[page_].cells.front().column || !Visible(c)) continue;
        ui::WriteAt(s_, DrawRow(c), 3, ui::palette::kDetail, Fit(std::to_string(c.row + 1), 4));
      }
      if (page.cells.empty()) ui::WriteAt(s_, kFirstStepRow, 3, ui::palette::kScreenText, "No steps: Insert adds one");
    }
    for (size_t i = 0; i < page.cells.size(); ++i) DrawCell(i);
    DrawDetail();
    DrawHelp();
  }

  // Draws the change mark, the label and the value of one cell. Called alone when only this cell
  // looks different, so it must overwrite all it drew before; Fit sees to that.
  void DrawCell(size_t i) {
    const Cell& c = pages_[page_].cells[i];
    if (!Visible(c)) return;
    const Param* p = ParamOf(c);
    if (p == nullptr) return;
    const int row = DrawRow(c);
    const bool used = banks::IsUsed(*p, Sound());
    const bool changed = Changed(*p);
    const bool selected = i == cell_;
    ui::WriteAt(s_, row, c.column, ui::palette::kWarning, changed ? "*" : " ");
    if (c.labelWidth > 0)
      ui::WriteAt(s_, row, c.column + 1, used ? ui::palette::kScreenText : ui::palette::kUnused, Fit(c.label, static_cast<size_t>(c.labelWidth) + 1));
    // The first that holds decides: selected, then changed, then used.
    const ui::Colours shown = selected  ? ui::palette::kField
                              : changed ? ui::palette::kValue
                              : used    ? ui::palette::kTitle
                                        : ui::palette::kUnused;
    std::string value = selected && entry_ ? *entry_ + "_" : ShownValue(*p);
    // A long entry shows its end, where the typing goes on: in a width of 6, "1234567_" becomes
    // "34567_".
    if (value.size() > static_cast<size_t>(c.valueWidth) && selected && entry_) value.erase(0, value.size() - c.valueWidth);
    ui::WriteAt(s_, row, c.ValueColumn(), shown, Fit(value, static_cast<size_t>(c.valueWidth)));
  }

  // The selected parameter whole: its name, value and range; on the steps page the pool's room.
  void DrawDetail() {
    std::string line;
    if (const Cell* c = Selected())
      if (const Param* p = ParamOf(*c)) {
        line = p->name + " = " + ShownValue(*p);
        // The limits mean nothing for a name, so they are left out.
        if (p->codec != banks::ParamCodec::Name) line += "   (" + std::to_string(p->lo) + ".." + std::to_string(p->hi) + ")";
      }
    if (bank_.kind == SoundKind::WaveSequence && pages_[page_].steps) {
      const std::string room = std::to_string(banks::FreeSteps(bank_.Data())) + " steps free";
      // The parameter's text is cut to leave the count of free steps whole at the right end of the
      // row.
      line = Fit(line, 75 - room.size()) + room;
    }
    ui::WriteAt(s_, kDetailRow, 3, ui::palette::kDetail, Fit(line, 76));
  }

  // The order here is the order on the row. HelpLine both draws from this list and finds clicks
  // with it, so a key added here can be clicked without further work.
  std::vector<HelpKey> HelpKeys() const {
    std::vector<HelpKey> keys = {{"PgDn", {0, keys::kPgDn}}, {"PgUp", {0, keys::kPgUp}}, {"+", {'+', 0}},
                                 {"-", {'-', 0}},            {"*", {'*', 0}},            {"/", {'/', 0}},
                                 {"Enter", {keys::kEnter, 0}}, {"u:undo", {'u', 0}},       {"U:all", {'U', 0}},        {"s:save", {'s', 0}}};
    if (bank_.kind == SoundKind::WaveSequence) {
      keys.push_back({"Ins", {0, kInsert}});
      keys.push_back({"Del", {0, keys::kDel}});
    }
    keys.push_back({"a:hear", {'a', 0}});
    keys.push_back({"ESC:close", {keys::kEsc, 0}});
    return keys;
  }

  // " Arrows PgDn PgUp + - ...": each word after the first a key to click.
  std::string HelpLine(int column, std::optional<platform::KeyPress>* hit) const {
    std::string line = " Arrows";
    for (const HelpKey& k : HelpKeys()) {
      // Columns count from 1 and a space comes before the word: after " Arrows", 7 characters,
      // "PgDn" takes columns 9 to 12.
      const int first = static_cast<int>(line.size()) + 2;
      line += " " + k.text;
      if (hit && column >= first && column < first + static_cast<int>(k.text.size())) *hit = k.key;
    }
    return line;
  }

  // One row serves three uses: a message comes first, then the audition's status, then the keys.
  // HelpKeyAt tests the same conditions, so a click can only hit what is shown.
  void DrawHelp() {
    if (!status_.empty()) ui::WriteAt(s_, kHelpRow, 1, ui::palette::kHelpNote, Fit(" " + status_, 80));
    else if (audition_) ui::WriteAt(s_, kHelpRow, 1, ui::palette::kHelpLine, Fit(" " + audition_->StatusText(), 80));
    else ui::WriteAt(s_, kHelpRow, 1, ui::palette::kHelpLine, Fit(HelpLine(0, nullptr), 80));
  }

  std::optional<platform::KeyPress> HelpKeyAt(int column) const {
    std::optional<platform::KeyPress> hit;
    if (status_.empty() && !audition_) HelpLine(column, &hit);
    // While a sound is heard, a click on its status row ends the audition as ESC does.
    if (status_.empty() && audition_) hit = platform::KeyPress{keys::kEsc, 0};
    return hit;
  }

  void Say(std::string text) {
    // A refusal too long for the row loses its "NAME: " head; the detail row names the parameter.
    if (const Cell* c = Selected(); c && text.size() > 79 && text.rfind(c->name + ": ", 0) == 0)
      text.erase(0, c->name.size() + 2);
    // The message stays until ClearStatus, which the next key or a click on a cell calls, or until
    // a click on the row itself.
    status_ = std::move(text);
    DrawHelp();
  }

  // ---- changing ----
  // Runs change on the bank's bytes; a refusal leaves them as they were and is said. A change
  // that changed something can be undone.
  template <typename F>
  void Change(F&& change) {
    // The whole bank is copied before the change, since it may have written some bytes by the time
    // it throws.
    std::vector<uint8_t> before(bank_.Data().begin(), bank_.Data().end());
    try {
      // Only a ParamError is caught; any other exception leaves the bank as the change left it and
      // goes on to the caller.
      change();
    } catch (const banks::ParamError& e) {
      std::copy(before.begin(), before.end(), bank_.Data().begin());
      Say(platform::Utf8ToCp437(e.what()));
      DrawSelected();
      return;
    }
    // An edit that gives the same bytes makes no undo entry, but the cell is drawn again to remove
    // a typed entry.
    if (std::equal(before.begin(), before.end(), bank_.Data().begin())) {
      DrawSelected();
      return;
    }
    undo_.push_back(std::move(before));
    // Refresh has to come before DrawAll, which draws from the rebuilt pages.
    Refresh();
    DrawAll();
    // Only marks the change; Run sends it on a tick without a key.
    resend_ = audition_ != nullptr;
  }

  void DrawSelected() {
    if (Selected()) DrawCell(cell_);
    DrawDetail();
  }

  void Step(int delta) {
    const Cell* c = Selected();
    const Param* p = c ? ParamOf(*c) : nullptr;
    if (p == nullptr) return;
    if (p->codec == banks::ParamCodec::Name) {
      Say("Type the new name, then Enter");
      return;
    }
    // A copy, so that the lambda does not hang on params_, which Refresh replaces inside Change.
    const Param param = *p;
    Change([&] {
      banks::SoundData sound = Sound();
      ParamValue v = banks::Decode(param, sound);
      // No limit is applied here: if Encode refuses the number with a ParamError, Change puts the
      // bytes back and shows the reason.
      v.number += delta;
      banks::Encode(param, sound, v);
    });
  }

  // The typed text as the command line reads a value; for a named value, else the first of its
  // words that the text begins.
  void Enter(const std::string& typed) {
    const Cell* c = Selected();
    const Param* p = c ? ParamOf(*c) : nullptr;
    if (p == nullptr || typed.empty()) return;
    const Param param = *p;
    // The entry holds screen characters of code page 437, while Parse is given UTF-8.
    const std::string text = platform::Cp437ToUtf8(typed);
    Change([&] {
      banks::SoundData sound = Sound();
      ParamValue v;
      try {
        v = banks::Parse(param, text, sound, names_);
      } catch (const banks::ParamError&) {
        const std::optional<int> named = NamedPrefix(param, text);
        // Throws the error of Parse again, so the user reads why the text itself was refused.
        if (!named) throw;
        // Starts from the present value, so that only its number is replaced.
        v = banks::Decode(param, sound);
        v.number = *named;
      }
      banks::Encode(param, sound, v);
    });
  }

  // Ignores case and takes the first match in the list's order, passing over entries outside the
  // parameter's range. With the words Off and On in that order, "o" gives Off and "on" gives On.
  static std::optional<int> NamedPrefix(const Param& p, const std::string& text) {
    if (p.names == nullptr || text.empty()) return std::nullopt;
    const auto lower = [](std::string s) {
      // The cast to unsigned char is needed because tolower is undefined for negative values,
      // which a char above 127 may be.
      for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return s;
    };
    const std::string typed = lower(text);
    for (const banks::ValueNames::Entry& e : p.names->entries)
      if (e.value >= p.lo && e.value <= p.hi && lower(std::string(e.word())).rfind(typed, 0) == 0) return e.value;
    return std::nullopt;
  }

  // Puts back the newest copy. There is no redo: the state left behind is not kept.
  void Undo() {
    if (undo_.empty()) {
      Say("Nothing to undo");
      return;
    }
    std::copy(undo_.back().begin(), undo_.back().end(), bank_.Data().begin());
    undo_.pop_back();
    Refresh();
    DrawAll();
    resend_ = audition_ != nullptr;
  }

  void UndoAll() {
    if (!Dirty()) {
      Say("Nothing to undo");
      return;
    }
    // The present state goes on the undo list first, so a single Undo brings all the dropped edits
    // back.
    undo_.push_back(std::vector<uint8_t>(bank_.Data().begin(), bank_.Data().end()));
    std::copy(saved_.begin(), saved_.end(), bank_.Data().begin());
    Refresh();
    DrawAll();
    resend_ = audition_ != nullptr;
  }

  // Insert adds a step after the selected one (the first when there are none), Delete removes it.
  void Steps(bool insert) {
    if (bank_.kind != SoundKind::WaveSequence) return;
    const Cell* c = Selected();
    // -1 stands for no step: another page is shown, or the steps page has no cells.
    const int step = c && pages_[page_].steps ? c->row : -1;
    if (!insert && step < 0) {
      Say("Choose a step on the Steps page to delete");
      return;
    }
    const int count = static_cast<int>(banks::WalkChain(bank_.Data(), number_).size());
    // With 3 steps and step 0 selected, Insert adds at 1; with no step selected it adds at 3, the
    // end.
    const int at = insert ? (step < 0 ? count : step + 1) : step;
    Change([&] {
      if (insert) banks::InsertStep(bank_.Data(), number_, at);
      else banks::RemoveStep(bank_.Data(), number_, at);
    });
    if (insert && pages_[page_].steps) SelectStep(at);
  }

  // Selects the first cell of the step's row; when no cell has that row, the selection stays.
  void SelectStep(int step) {
    const std::vector<Cell>& cells = pages_[page_].cells;
    for (size_t i = 0; i < cells.size(); ++i)
      if (cells[i].row == step) {
        cell_ = i;
        break;
      }
    Scroll();
    DrawAll();
  }

  // ---- saving ----
  // Asks OK/Abort first unless the user has just chosen Save on closing.
  bool Save(bool ask = true) {
    if (!Dirty()) {
      Say("Nothing changed since the file was read");
      return true;
    }
    size_t changed = 0;
    // Counts the current parameters that differ from the saved ones, for the question only;
    // whether there is anything to save was decided on the bytes.
    for (const Param& p : params_) changed += Changed(p) ? 1 : 0;
    const std::string slot = banks::SlotText(bank_.kind, bank_.bank, number_);
    const bool ok = !ask || ConfirmLines(app_, "Save " + slot + " \"" + banks::SoundName(bank_.Data(), bank_.kind, number_) + "\" into " + doc_.shown + "?",
                                 {std::to_string(changed) + (changed == 1 ? " parameter" : " parameters") +
                                  " changed; only this " + KindWord(bank_.kind) + " is written."});
    if (!ok) {
      DrawAll();
      return false;
    }
    // Set before the document is saved and not taken back here on failure; Drop restores it if the
    // user then gives the changes up.
    bank_.changed = true;
    const bool written = SaveLibraryDocument(app_, doc_);
    if (written) {
      // The written bytes become the new state to go back to. The undo list is emptied, so Undo
      // does not reach behind a save, and RememberSaved comes after the copy it decodes.
      saved_.assign(bank_.Data().begin(), bank_.Data().end());
      wasChanged_ = false;
      undo_.clear();
      RememberSaved();
      status_ = doc_.shown + " written";
    }
    DrawAll();
    return written;
  }

  // Puts the bytes back as they were when the editor opened or last saved.
  void Drop() {
    // Copies into the bank's own storage, as every restore here does, so views of it stay valid.
    std::copy(saved_.begin(), saved_.end(), bank_.Data().begin());
    bank_.changed = wasChanged_;
  }

  enum { kSave = 1, kDrop = 2, kCancel = 0 };
  // True when the editor may close.
  bool Close() {
    if (!Dirty()) return true;
    // Leaves only by one of three answers: Drop puts the bytes back, Save closes if the file was
    // written, and Cancel or ESC goes on editing.
    ShowReport(app_, {"The " + KindWord(bank_.kind) + " has unsaved changes.", "Save them into " + doc_.shown + ", drop them, or go on editing?"}, 17);
    ui::ButtonBox box;
    box.buttons = {{{" Save ", 19, 20, ui::palette::kButton}, 20, 21, 28, kSave},
                   {{" Drop ", 19, 35, ui::palette::kButton}, 20, 36, 43, kDrop},
                   {{"Cancel", 19, 50, ui::palette::kButton}, 20, 51, 58, kCancel}};
    box.escape = kCancel;
    ui::DrawButtons(s_, box);
    const int answer = ui::RunButtons(s_, app_.input, box);
    app_.input.HidePointer();
    s_.RestorePage();
    app_.input.ShowPointer();
    if (answer == kDrop) {
      Drop();
      return true;
    }
    if (answer == kSave) {
      app_.input.HidePointer();
      // The choice of Save was the confirmation, so no second question is asked. When writing
      // fails, false keeps the editor open with the changes.
      const bool saved = Save(false);
      app_.input.ShowPointer();
      return saved;
    }
    DrawAll();
    return false;
  }

  // ---- hearing ----
  void StartAudition() {
    // Only one audition runs at a time.
    if (audition_) return;
    app_.input.HidePointer();
    audition_ = LiveAudition::Start(app_, doc_, SoundChoice{&bank_, number_});
    // Start is given the bank with its present edits, so no earlier change is left waiting.
    resend_ = false;
    DrawAll();
    app_.input.ShowPointer();
  }

  // Needs a running audition. The mark is cleared before sending, and a failure ends the audition.
  void Resend() {
    resend_ = false;
    if (audition_->Resend()) {
      DrawHelp();
      return;
    }
    EndAudition();
  }

  void EndAudition() {
    app_.input.HidePointer();
    // Moved out of the member first, so that DrawAll finds no audition and shows the keys on the
    // help row again.
    std::unique_ptr<LiveAudition> ending = std::move(audition_);
    resend_ = false;
    ending->End();
    DrawAll();
    app_.input.ShowPointer();
  }

  // ---- moving ----
  void Scroll() {
    // Only the steps page scrolls; any other page is drawn from top_ 0.
    if (pages_.empty() || !pages_[page_].steps || !Selected()) {
      top_ = 0;
      return;
    }
    const int step = Selected()->row;
    // Moves by as little as brings the step into view: if kStepRows were 10, going to step 12 from
    // top_ 0 would give 3 and show steps 3 to 12.
    if (step < top_) top_ = step;
    if (step >= top_ + kStepRows) top_ = step - kStepRows + 1;
  }

  void MoveTo(size_t i) {
    const std::vector<Cell>& cells = pages_[page_].cells;
    // An index past the end is ignored, which is why Down on the last cell can simply ask for the
    // next one.
    if (cells.empty() || i >= cells.size() || i == cell_) return;
    const int oldTop = top_;
    const size_t old = cell_;
    cell_ = i;
    Scroll();
    // After a scroll every step has a new row, so all is drawn again; otherwise the two cells and
    // the detail row are enough.
    if (top_ != oldTop) {
      DrawAll();
      return;
    }
    DrawCell(old);
    DrawCell(cell_);
    DrawDetail();
  }

  void TurnPage(int step) {
    const int count = static_cast<int>(pages_.size());
    // Adding count keeps the remainder from going negative: page 0 with step -1 and 5 pages gives
    // 4.
    page_ = static_cast<size_t>((static_cast<int>(page_) + step + count) % count);
    cell_ = 0;
    top_ = 0;
    DrawAll();
  }

  std::optional<bool> Click(int row, int column, int buttons) {
    if (row == kHelpRow) {
      // A click on a help word runs through Key as if it had been typed, so it can also close the
      // editor.
      if (std::optional<platform::KeyPress> key = HelpKeyAt(column)) return Key(*key);
      if (!status_.empty()) {
        status_.clear();
        DrawHelp();
      }
      return std::nullopt;
    }
    const std::vector<Cell>& cells = pages_[page_].cells;
    for (size_t i = 0; i < cells.size(); ++i) {
      const Cell& c = cells[i];
      if (!Visible(c) || DrawRow(c) != row || column < c.column || column > c.LastColumn()) continue;
      ClearStatus();
      // The first click on a cell selects it. A click on the selected cell steps its value, up by
      // one if button bit 2 is in the press, otherwise down by one.
      if (i != cell_) MoveTo(i);
      else Step((buttons & 2) != 0 ? 1 : -1);
      return std::nullopt;
    }
    return std::nullopt;
  }

  void ClearStatus() {
    if (status_.empty()) return;
    status_.clear();
    DrawHelp();
  }

  std::optional<bool> Key(const platform::KeyPress& key) {
    ClearStatus();
    // An extended key becomes 0, which no branch of the entry below accepts, so arrows and the
    // like do nothing while a value is typed.
    const uint8_t ch = key.Extended() ? 0 : key.code;
    // An open entry takes every key first, so letters such as s or u are text here and not
    // commands.
    if (entry_) {
      if (ch == keys::kEnter) {
        const std::string typed = *entry_;
        // Closed before Enter runs, because DrawCell shows the typed text as long as entry_ is
        // set.
        entry_.reset();
        Enter(typed);
        DrawSelected();
      } else if (ch == keys::kEsc) {
        entry_.reset();
        DrawSelected();
      } else if (ch == keys::kBackspace) {
        if (!entry_->empty()) entry_->pop_back();
        DrawSelected();
      } else if (ch >= 0x20 && entry_->size() < 40) {
        *entry_ += static_cast<char>(ch);
        DrawSelected();
      }
      return std::nullopt;
    }
    if (key.Extended()) {
      const size_t count = pages_[page_].cells.size();
      switch (key.scan) {
        case keys::kUp: if (cell_ > 0) MoveTo(cell_ - 1); break;
        case keys::kDown: MoveTo(cell_ + 1); break;
        case keys::kHome: MoveTo(0); break;
        case keys::kEnd: if (count > 0) MoveTo(count - 1); break;
        case keys::kRight: Step(1); break;
        case keys::kLeft: Step(-1); break;
        case keys::kPgDn: TurnPage(1); break;
        case ui::kShiftTab: case keys::kPgUp: TurnPage(-1); break;
        case kInsert: Steps(true); break;
        case keys::kDel: Steps(false); break;
        default: break;
      }
      return std::nullopt;
    }
    switch (ch) {
      case keys::kEsc:
        // The first ESC only ends the sound being heard; another one closes the editor.
        if (audition_) {
          EndAudition();
          return std::nullopt;
        }
        if (Close()) return true;
        return std::nullopt;
      case 'a': case 'A': StartAudition(); return std::nullopt;
      case ui::kTab: TurnPage(1); return std::nullopt;
      case '+': Step(1); return std::nullopt;
      case '-': Step(-1); return std::nullopt;
      case '*': Step(10); return std::nullopt;
      case '/': Step(-10); return std::nullopt;
      case 'u': Undo(); return std::nullopt;
      case 'U': UndoAll(); return std::nullopt;
      case 's': case 'S': {
        app_.input.HidePointer();
        Save();
        app_.input.ShowPointer();
        return std::nullopt;
      }
      case keys::kEnter:
        if (Selected()) {
          // Starts empty rather than with the present value; confirming it empty changes nothing.
          entry_ = std::string();
          DrawSelected();
        }
        return std::nullopt;
      default: break;
    }
    // Digits, a sign or letters begin a typed value.
    if (Selected() && ch > 0x20 && ch < 0x7F) {
      // Characters that are commands above, such as + - a s u, do not get this far; a value that
      // begins with one needs Enter first.
      entry_ = std::string(1, static_cast<char>(ch));
      DrawSelected();
    }
    return std::nullopt;
  }

  App& app_;
  platform::TextScreen& s_;
  LibraryDocument& doc_;
  // Must stay declared before saved_ and wasChanged_, which are initialised from it; members are
  // initialised in the order of declaration.
  banks::HeldBank& bank_;
  int number_;
  std::vector<uint8_t> saved_;  // the bank's bytes as read or last written
  // The bank's changed mark as found on opening, false after a save; Drop puts it back.
  bool wasChanged_;
  banks::NameSource names_;
  std::map<std::string, ParamValue> savedValues_;
  // Whole copies of the bank, the newest last.
  std::vector<std::vector<uint8_t>> undo_;
  std::vector<Param> params_;
  std::map<std::string, size_t> byName_;
  std::vector<Page> pages_;
  size_t page_ = 0;
  size_t cell_ = 0;
  // The first step shown on a steps page, kept by Scroll.
  int top_ = 0;
  // Without a value nothing is being typed; an empty string is an entry just opened.
  std::optional<std::string> entry_;
  std::string status_;
  std::unique_ptr<LiveAudition> audition_;
  bool resend_ = false;  // a change made while auditioning waits to be sent
};

}  // namespace

void EditSound(App& app, LibraryDocument& doc, const SoundChoice& sound) {
  // The whole library is checked, not only the chosen bank, and the editor is not opened if any
  // damage is listed.
  if (const std::vector<std::string> damage = banks::DamageLines(doc.library); !damage.empty()) {
    ShowLines(app, {doc.shown + " is damaged: nothing is changed in a damaged file."});
    return;
  }
  app.input.HidePointer();
  Editor editor(app, doc, sound);
  editor.Run();
  app.screen.RestorePage();
}

void LibraryEditSound(App& app) {
  std::optional<LibraryDocument> doc = ChooseLibraryFile(app, "Select bank file to edit", LibraryUse::Edit);
  if (!doc) return;
  std::optional<SoundChoice> start;
  // Back on the sounds screen after each sound, until the user leaves it.
  while (std::optional<SoundChoice> choice = SoundsScreen(app, *doc, "Edit Sound: choose the sound", true, std::nullopt, start)) {
    // Edits the same document each time round, so a sound chosen later is shown with the saves
    // made before it.
    EditSound(app, *doc, *choice);
    // Handed to the next SoundsScreen as its start. The choice points into the document, which
    // lives until the loop ends.
    start = choice;
  }
}

}  // namespace bw::screens
