// The Library menu: the sounds inside bank files, shown one bank at a time with what each one
// plays, renamed, taken out as single dumps, put back, and two files compared.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "app/reference_names.h"
#include "banks/compare.h"
#include "banks/library.h"
#include "banks/sound_refs.h"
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

// The commands share one course: ChooseBankFile reads and parses a file into a BankFile, Contents
// shows it and may hand back a Picked slot, and the command then edits, exports or compares. An
// edit goes into the data of the picked bank, which is marked changed before Save puts the banks
// into the file's bytes and writes them out. Picked points into the BankFile's library, so the
// BankFile must outlive it. An empty optional or an empty typed name ends a command before it
// writes.
constexpr int kFirstRow = 3;
// The list takes rows 3 to 20, which leaves row 21 for the rule above the details. Three columns
// of 26 cells from column 2 end at column 79, inside the 80 of the screen.
constexpr int kRowsPerColumn = 18;
constexpr int kColumnWidth = 26;
constexpr int kDetailRow = 22;
constexpr int kHelpRow = 25;

// The bytes must stay the buffer the library was read from, because Save puts the banks back into
// them before writing the whole file.
struct BankFile {
  std::string name;
  platform::Bytes bytes;
  banks::Library library;
};

// Asks for a file with the selector; nothing when the user left it or the file holds no sound
// bank (then "Not recognizabled file!" has been shown).
std::optional<BankFile> ChooseBankFile(App& app, std::string_view prompt) {
  auto& s = app.screen;
  std::string line(prompt);
  line.resize(34, ' ');
  ui::WriteAt(s, 5, 25, 7, 1, line);
  const std::string name = FileSelector(app, app.state.fileFilter);
  // Restored before the name is tested, so leaving the selector and choosing a file both clear the
  // prompt and the list.
  s.RestorePage();
  if (name.empty()) return std::nullopt;
  BankFile f;
  f.name = name;
  f.bytes = app.platform.files.ReadAll(name);
  // The start comes from the format selected in the app, not from the file, so a short file could
  // end before it. With a start of 100 and a file of 40 bytes the reading begins at 40, the end,
  // and finds nothing.
  const size_t start = std::min(banks::SysexStart(app.state.selectedFormat), f.bytes.size());
  f.library = banks::ReadLibrary(f.bytes, start);
  if (f.library.banks.empty()) {
    ReportNotRecognised(app);
    return std::nullopt;
  }
  return f;
}

// Links followed, owner and mode kept, a read-only file refused; complete or not at all.
void Save(App& app, BankFile& f) {
  // Edits live in the held banks, so the file's bytes are out of date until this loop has run;
  // writing first would lose them.
  for (const banks::HeldBank& b : f.library.banks) banks::WriteBack(f.bytes, b);
  app.platform.files.WriteAllOrNothing({{f.name, f.bytes}});
}

// Pads with blanks or cuts to exactly width bytes. The padding also wipes what an earlier, longer
// text left in the same cells.
std::string Fit(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// Borrows the bank from the BankFile's vector: adding or removing banks there would leave the
// pointer dangling. The number counts from 0 within the bank.
struct Picked {
  banks::HeldBank* bank = nullptr;
  int number = 0;
};

// The Contents screen of one file: the sounds of one bank in columns as the synth numbers them,
// the references of the one under the cursor below. Arrows or a click move; PgDn, PgUp or a
// click on the bank line change banks; Enter (or a click on the chosen sound) picks when
// picking; ESC or the right button closes.
class Contents {
 public:
  Contents(App& app, BankFile& file, bool picking, std::string_view title)
      : app_(app), file_(file), picking_(picking), title_(title) {}

  std::optional<Picked> Run() {
    auto& s = app_.screen;
    app_.input.HidePointer();
    Draw();
    app_.input.ShowPointer();
    // A press counts once the button has been let go, so the press that chose the file in the
    // selector never also chooses a sound.
    int lastButtons = 1;
    // Two optionals are nested: an empty outer one keeps the loop running, while an outer one
    // holding an empty inner one ends it with nothing picked.
    const std::optional<Picked> result = ui::RunEvents(app_.input, [&](const ui::Tick& t) -> std::optional<std::optional<Picked>> {
      // Only the change from up to down counts, so a button held over several ticks acts once.
      // Button states 1, 1, 0, 1 from the start give a single press, on the last tick.
      const bool pressed = t.mouse.buttons != 0 && lastButtons == 0;
      lastButtons = t.mouse.buttons;
      if (t.IsKey(keys::kEsc) || t.Right()) return std::optional<Picked>();
      if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
      if (picking_ && t.IsKey(keys::kEnter)) return std::optional<Picked>(Picked{Bank(), current_});
      int next = current_;
      const int count = banks::SoundCount(Bank()->kind);
      if (t.IsExtended(keys::kUp)) next = current_ - 1;
      if (t.IsExtended(keys::kDown)) next = current_ + 1;
      // One column sideways is 18 sounds on the same row: Left from 20 goes to 2. From 5 it would
      // give -13, which the range test below drops, so the cursor stays put.
      if (t.IsExtended(keys::kLeft)) next = current_ - kRowsPerColumn;
      if (t.IsExtended(keys::kRight)) next = current_ + kRowsPerColumn;
      if (t.IsExtended(keys::kHome)) next = 0;
      if (t.IsExtended(keys::kEnd)) next = count - 1;
      if (t.IsExtended(keys::kPgDn) || (pressed && t.Left() && t.mouse.row == 1)) return Turn(+1);
      if (t.IsExtended(keys::kPgUp)) return Turn(-1);
      if (pressed && t.Left()) {
        const std::optional<int> hit = HitSound(t.mouse.row, t.mouse.column);
        // The first click on a sound only moves the cursor to it; a click on the sound already
        // under the cursor picks it.
        if (hit && *hit == current_ && picking_) return std::optional<Picked>(Picked{Bank(), current_});
        if (hit) next = *hit;
      }
      if (next != current_ && next >= 0 && next < count) Move(next);
      return std::nullopt;
    });
    app_.input.HidePointer();
    s.RestorePage();
    app_.input.ShowPointer();
    return result;
  }

 private:
  // Looked up anew at each call, so it follows bank_. It needs at least one bank, which
  // ChooseBankFile has made sure of.
  banks::HeldBank* Bank() { return &file_.library.banks[bank_]; }

  // Adding the bank count before the remainder keeps a step back from going negative: with 3
  // banks, from 0 by -1 gives (0 - 1 + 3) % 3 = 2. The cursor returns to 0 because the next bank
  // may hold fewer sounds. The empty result lets Run's loop go on.
  std::optional<std::optional<Picked>> Turn(int step) {
    const int n = static_cast<int>(file_.library.banks.size());
    bank_ = static_cast<size_t>((static_cast<int>(bank_) + step + n) % n);
    current_ = 0;
    app_.input.HidePointer();
    Draw();
    app_.input.ShowPointer();
    return std::nullopt;
  }

  // DrawSound picks its colours by comparing with current_, so that must change before either
  // call; the first then clears the old highlight and the second sets the new one.
  void Move(int next) {
    app_.input.HidePointer();
    const int old = current_;
    current_ = next;
    DrawSound(old);
    DrawSound(current_);
    DrawDetails();
    app_.input.ShowPointer();
  }

  // The reverse of the placing in DrawSound. Row 5, column 30 gives column index 28 / 26 = 1 and
  // sound 18 + 2 = 20. The last two cells of each column are the gap between columns and hit
  // nothing, nor does a place past the bank's last sound.
  std::optional<int> HitSound(int row, int column) {
    if (row < kFirstRow || row >= kFirstRow + kRowsPerColumn || column < 2) return std::nullopt;
    const int c = (column - 2) / kColumnWidth;
    if ((column - 2) % kColumnWidth >= kColumnWidth - 2) return std::nullopt;
    const int n = c * kRowsPerColumn + (row - kFirstRow);
    return n < banks::SoundCount(Bank()->kind) ? std::optional<int>(n) : std::nullopt;
  }

  void Draw() {
    auto& s = app_.screen;
    s.SetColours(7, 1);
    s.Clear();
    const banks::HeldBank& b = *Bank();
    const std::string bankLine = " " + std::string(banks::BankWord(b.bank)) + " " +
                                 std::string(banks::SoundKindWord(b.kind)) + " bank " +
                                 std::to_string(bank_ + 1) + "/" + std::to_string(file_.library.banks.size()) + "  " +
                                 platform::Utf8ToCp437(file_.name, 40);
    ui::WriteAt(s, 1, 1, 0, 7, Fit(" " + title_ + " " + bankLine, 80));
    for (int n = 0; n < banks::SoundCount(b.kind); ++n) DrawSound(n);
    ui::WriteAt(s, kDetailRow - 1, 1, 7, 1, std::string(80, static_cast<char>(196)));
    DrawDetails();
    ui::WriteAt(s, kHelpRow, 1, 0, 7,
                Fit(picking_ ? " Arrows/click: sound   Enter/click again: choose   PgDn/PgUp/row 1: bank   ESC: abort"
                             : " Arrows/click: sound   PgDn/PgUp or a click on row 1: next bank   ESC: close",
                    80));
  }

  void DrawSound(int n) {
    const banks::HeldBank& b = *Bank();
    // Room for two digits and the terminator, as the numbers are expected to stay below 100.
    char number[4];
    std::snprintf(number, sizeof number, "%2d", n);
    const std::string text = Fit(std::string(number) + " " + banks::SoundName(b.Data(), b.kind, n), kColumnWidth - 2);
    const bool on = n == current_;
    // Sounds run down a column before the next one starts: number 20 lands on row 3 + 2 and column
    // 2 + 26.
    ui::WriteAt(app_.screen, kFirstRow + n % kRowsPerColumn, 2 + kColumnWidth * (n / kRowsPerColumn), on ? 1 : 15,
                on ? 7 : 1, text);
  }

  void DrawDetails() {
    const banks::HeldBank& b = *Bank();
    // The whole library is passed along with the bank, so the lookup has the file's other banks at
    // hand.
    const std::vector<banks::ReferenceEntry> refs =
        banks::SoundReferences(b, current_, file_.library, app::SharedReferenceNames());
    std::string text = banks::SlotText(b.kind, b.bank, current_) + "  " + banks::SoundName(b.Data(), b.kind, current_) +
                       "  " + banks::SoundSummary(b, current_);
    for (size_t i = 0; i < refs.size(); ++i) {
      text += (i ? "; " : "  ") + refs[i].role + ": " + refs[i].text;
      if (!refs[i].needs.empty()) text += " [" + refs[i].needs + "]";
    }
    // Wrapped at blanks over the rows left above the help line.
    for (int r = 0; r < kHelpRow - kDetailRow; ++r) {
      size_t take = std::min<size_t>(text.size(), 78);
      // A blank at index 78 is accepted too, since exactly 78 characters then stand before it. If
      // the last blank is at 75, the row takes 75 characters and the erase below removes that
      // blank as well.
      if (take < text.size()) {
        const size_t blank = text.rfind(' ', take);
        if (blank != std::string::npos && blank > 0) take = blank;
      }
      // Rows are written even when the text has run out, which clears the details of the sound
      // shown before. Text beyond the three rows is not shown.
      ui::WriteAt(app_.screen, kDetailRow + r, 2, 14, 1, Fit(text.substr(0, take), 78));
      text.erase(0, std::min(text.size(), take + 1));
    }
  }

  App& app_;
  BankFile& file_;
  bool picking_;
  std::string title_;
  size_t bank_ = 0;
  int current_ = 0;
};

// A confirm box of message lines with OK and Abort under them: true for OK.
bool ConfirmLines(App& app, const std::vector<std::string>& lines) {
  // Shows up to 12 lines from row 4 and puts the count of the rest under them: 15 lines give 12
  // and "and 3 more". The page is left as it is, so the caller restores it after either answer.
  auto& s = app.screen;
  const int shown = std::min<int>(static_cast<int>(lines.size()), 12);
  for (int i = 0; i < shown; ++i) ui::WriteAt(s, 4 + i, 5, 15, 1, Fit(lines[static_cast<size_t>(i)], 70));
  if (static_cast<int>(lines.size()) > shown)
    ui::WriteAt(s, 4 + shown, 5, 15, 1, Fit("and " + std::to_string(lines.size() - static_cast<size_t>(shown)) + " more", 70));
  return ui::Confirm(s, app.input, true);
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// A line typed on row 17 after a prompt, at most maxLength characters.
std::string Typed(App& app, std::string_view prompt, int maxLength) {
  // The entry begins right behind the prompt: "New name: " has 10 characters, so typing starts at
  // column 22. The caller restores the page afterwards.
  auto& s = app.screen;
  ui::MessageBox(s, Fit(std::string(prompt), static_cast<size_t>(prompt.size()) + static_cast<size_t>(maxLength) + 1), 16,
                 10, 1, 7);
  s.SetColours(14, 1);
  s.Locate(17, 12 + static_cast<int>(prompt.size()));
  return ui::LineEntry(s, app.input, maxLength);
}

void Refuse(App& app, std::string_view text) {
  using namespace ui::colour;
  ui::ShowNotice(app.screen, app.input,
                 {{text, 9, 18, kCyan, kYellow}, {"Hit a key to continue ", 16, 26, kLightGrey, kBlue}});
}

}  // namespace

// With picking off, Run can only come back empty, so its result is dropped.
void LibraryContents(App& app) {
  std::optional<BankFile> f = ChooseBankFile(app, "    Select a bank file");
  if (!f) return;
  Contents(app, *f, false, "Contents").Run();
}

void LibraryRenameSound(App& app) {
  std::optional<BankFile> f = ChooseBankFile(app, "    Select file: sound to rename");
  if (!f) return;
  std::optional<Picked> p = Contents(app, *f, true, "Rename Sound").Run();
  if (!p) return;
  const size_t width = banks::NameWidth(p->bank->kind);
  const std::string old = banks::SoundName(p->bank->Data(), p->bank->kind, p->number);
  // One character fewer than the name field is wide can be typed.
  const std::string name = Typed(app, "New name: ", static_cast<int>(width - 1));
  app.screen.RestorePage();
  if (name.empty()) return;
  if (!banks::ValidName(name, width)) return Refuse(app, "Only printable ASCII in a name   ");
  if (!ConfirmLines(app, {"Rename " + banks::SlotText(p->bank->kind, p->bank->bank, p->number) + " " + Quoted(old) +
                              " to " + Quoted(name)})) {
    app.screen.RestorePage();
    return;
  }
  app.screen.RestorePage();
  // The span covers just this sound's name field, so the write is confined to it. It changes the
  // held bank; the file follows in Save.
  banks::WriteName(p->bank->Data().subspan(banks::NameOffset(p->bank->kind, p->number), width), name);
  p->bank->changed = true;
  Save(app, *f);
  ReportDone(app);
}

void LibraryExtractSingle(App& app) {
  std::optional<BankFile> f = ChooseBankFile(app, "    Select file: sound to extract");
  if (!f) return;
  std::optional<Picked> p = Contents(app, *f, true, "Extract Single").Run();
  if (!p) return;
  // Contents lists banks of every kind, so the kind can only be tested after the pick. Past this
  // point it is a patch or a performance, which the two-way choice of length below relies on.
  if (p->bank->kind == SoundKind::WaveSequence) return Refuse(app, "A wave sequence has no single dump");
  const std::string out = Typed(app, "Output file: ", 40);
  app.screen.RestorePage();
  if (out.empty()) return;
  // The plain comparison catches the same spelling, SameFile another path to the same file.
  // Without them the single dump would replace the whole bank file.
  if (out == f->name || app.platform.files.SameFile(out, f->name)) return Refuse(app, "That is the bank file itself");
  const size_t length = p->bank->kind == SoundKind::Patch ? banks::kPatchRecordLength : banks::kPerformanceRecordLength;
  const auto record = p->bank->Data().subspan(banks::RecordOffset(p->bank->kind, p->number), length);
  // The low four bits hold the channel from 0 and BuildSingle is given it from 1: 0x32 gives 3.
  const uint8_t channelByte = p->bank->message.header[2];
  app.platform.files.WriteAllOrNothing({{out, banks::BuildSingle(p->bank->kind, record, (channelByte & 0x0F) + 1,
                                                                 p->bank->bank, static_cast<uint8_t>(p->number))}});
  ReportDone(app);
}

void LibraryInsertSingle(App& app) {
  std::optional<BankFile> f = ChooseBankFile(app, "    Select file: slot to replace");
  if (!f) return;
  std::optional<Picked> p = Contents(app, *f, true, "Insert Single").Run();
  if (!p) return;
  if (p->bank->kind == SoundKind::WaveSequence) return Refuse(app, "A wave sequence has no single dump");
  ui::WriteAt(app.screen, 5, 25, 7, 1, Fit("    Select the single dump", 34));
  const std::string single = FileSelector(app, app.state.fileFilter);
  app.screen.RestorePage();
  if (single.empty()) return;
  const platform::Bytes bytes = app.platform.files.ReadAll(single);
  const banks::SysexWalk walk = banks::WalkSysex(bytes, 0);
  const uint8_t type = p->bank->kind == SoundKind::Patch ? banks::kSinglePatchType : banks::kSinglePerformanceType;
  // The file must be one sound message of the picked kind with no other bytes around it. The
  // decoding below is dereferenced without a test and rests on this check.
  if (walk.messages.size() != 1 || walk.skippedBytes != 0 || walk.messages[0].type != type || !walk.messages[0].Sound())
    return ReportNotRecognised(app);
  const std::vector<uint8_t> record = banks::DecodeMessage(bytes)->data;
  const std::string old = banks::SoundName(p->bank->Data(), p->bank->kind, p->number);
  if (!ConfirmLines(app, {"Replace " + banks::SlotText(p->bank->kind, p->bank->bank, p->number) + " " + Quoted(old) +
                              " with " + Quoted(banks::DisplayName(std::span(record).subspan(0, 16)))})) {
    app.screen.RestorePage();
    return;
  }
  app.screen.RestorePage();
  // Copies as many bytes as the record has, so it must be as long as the slot, or the next sound
  // would be touched.
  std::copy(record.begin(), record.end(),
            p->bank->Data().begin() + static_cast<std::ptrdiff_t>(banks::RecordOffset(p->bank->kind, p->number)));
  p->bank->changed = true;
  Save(app, *f);
  ReportDone(app);
}

void LibraryCompare(App& app) {
  std::optional<BankFile> a = ChooseBankFile(app, "    Select the first file (A)");
  if (!a) return;
  std::optional<BankFile> b = ChooseBankFile(app, "    Select the second file (B)");
  if (!b) return;
  std::vector<std::string> lines;
  for (const banks::SoundComparison& c : banks::CompareLibraries(a->library, b->library)) {
    if (c.verdict == banks::Verdict::Same) continue;
    // A sound found in one file only has a null pointer on the other side, so name and slot come
    // from whichever side exists.
    const banks::HeldBank* any = c.a ? c.a : c.b;
    std::string line = banks::SlotText(c.kind, any->bank, c.number);
    // The second slot is added only when the sound sits in different memory banks in A and B; the
    // number is common to both.
    if (c.a && c.b && c.a->bank != c.b->bank) line += " / " + banks::SlotText(c.kind, c.b->bank, c.number);
    line += "  " + std::string(banks::VerdictText(c.verdict)) + ": " +
            Quoted(banks::SoundName(any->Data(), c.kind, c.number));
    if (c.verdict == banks::Verdict::Renamed) line += " -> " + Quoted(banks::SoundName(c.b->Data(), c.kind, c.number));
    lines.push_back(line);
  }
  auto& s = app.screen;
  app.input.HidePointer();
  s.SetColours(7, 1);
  s.Clear();
  ui::WriteAt(s, 1, 1, 0, 7, Fit(" Compare  A: " + platform::Utf8ToCp437(a->name, 30) + "  B: " + platform::Utf8ToCp437(b->name, 30), 80));
  if (lines.empty()) ui::WriteAt(s, 3, 3, 15, 1, "Every sound is the same");
  // Twenty lines fill rows 3 to 22 and the remainder is told on row 23: 25 differences end with
  // "and 5 more".
  const size_t rows = 20;
  for (size_t i = 0; i < std::min(lines.size(), rows); ++i) ui::WriteAt(s, 3 + static_cast<int>(i), 3, 15, 1, Fit(lines[i], 76));
  if (lines.size() > rows) ui::WriteAt(s, 3 + static_cast<int>(rows), 3, 14, 1, "and " + std::to_string(lines.size() - rows) + " more");
  ui::WriteAt(s, kHelpRow, 1, 0, 7, Fit(" ESC or the right button: close", 80));
  app.input.ShowPointer();
  ui::RunEvents(app.input, [&](const ui::Tick& t) -> std::optional<bool> {
    if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
    if (t.IsKey(keys::kEsc) || t.Right()) return true;
    return std::nullopt;
  });
  app.input.HidePointer();
  s.RestorePage();
  app.input.ShowPointer();
}

}  // namespace bw::screens
