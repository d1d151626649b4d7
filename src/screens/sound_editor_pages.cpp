// The sound editor's pages: parameters flowed down three columns under their groups' headings, a
// performance's parts side by side, a wave sequence's steps one row each.
#include <algorithm>
#include <map>

#include "screens/sound_editor.h"

namespace bw::screens::editor {

namespace {

using banks::Param;
using banks::SoundKind;

// Each flow cell is 26 wide: one for the mark, 15 of label, a space and 9 of value. Cells marked
// at 2, 28 and 54 therefore end at 27, 53 and 79, with no gap between them, so widening the label
// or value means moving these columns too.
constexpr int kFlowColumns[] = {2, 28, 54};
constexpr int kFlowLabel = 15;
constexpr int kFlowValue = 9;

// The search resumes past the inserted text, so a replacement containing the searched text isn't
// replaced again. The searched text must not be empty.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

// The name without the page's prefix, shortened to the label's room; the detail row gives it whole.
std::string Label(std::string name, std::string_view prefix) {
  // The prefix goes only when it starts the name. "osc.A.pitch.mod.1.source" with prefix "osc.A."
  // becomes "pitch.mod.1.source", then "pitch.mod1.src", 14 characters and within the room of 15.
  if (!prefix.empty() && name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
  ReplaceAll(name, ".mod.1.", ".mod1.");
  ReplaceAll(name, ".mod.2.", ".mod2.");
  ReplaceAll(name, "source", "src");
  ReplaceAll(name, "amount", "amt");
  ReplaceAll(name, "velocity", "vel");
  ReplaceAll(name, "keyboard", "key");
  ReplaceAll(name, ".point.", ".pt.");
  // Two long names may be cut to the same label; cells stay distinct because they carry the full
  // name as well.
  if (name.size() > static_cast<size_t>(kFlowLabel)) name.resize(kFlowLabel);
  return name;
}

// A null param marks a heading. Otherwise param points into the caller's parameter list, which
// must outlive the item and stay unmoved until Flow has run.
struct Item {
  std::string heading;  // a group's heading, or
  const Param* param = nullptr;
  std::string prefix;
};

// Items down the three columns; a page that fills starts another under the same title, its
// group's heading repeated.
void Flow(std::vector<Page>& pages, const std::string& title, const std::vector<Item>& items) {
  Page page{title, {}, {}, false};
  int column = 0, row = kFirstRow;
  std::string group;
  bool any = false;
  // Makes room before an item is placed: next column when this one is full, next page after the
  // third. With 19 rows a column, a heading and 60 parameters put 56 cells on the first page, then
  // the repeated heading and 4 cells on the second.
  const auto next = [&](bool heading) {
    // A heading never ends a column.
    if (row <= kLastRow - (heading ? 1 : 0)) return;
    row = kFirstRow;
    if (++column < 3) return;
    pages.push_back(std::move(page));
    page = Page{title, {}, {}, false};
    column = 0;
    // Only a parameter carried over to a new page needs its group's heading again; a heading item
    // is about to write its own.
    if (!heading && !group.empty()) page.texts.push_back({row++, kFlowColumns[0] + 1, group, true});
  };
  for (const Item& item : items) {
    if (item.param == nullptr) {
      next(true);
      group = item.heading;
      page.texts.push_back({row++, kFlowColumns[column] + 1, group, true});
      continue;
    }
    next(false);
    page.cells.push_back({item.param->name, Label(item.param->name, item.prefix), row++, kFlowColumns[column], kFlowLabel,
                          kFlowValue});
    any = true;
  }
  // An empty list still yields a page when it is the first, so the result has at least one page to
  // show.
  if (any || pages.empty()) pages.push_back(std::move(page));
}

// The items of the parameters whose group passes keep, a heading where the group changes.
std::vector<Item> Items(const std::vector<Param>& params, const auto& keep, const auto& prefixOf) {
  std::vector<Item> out;
  std::string group;
  for (const Param& p : params) {
    // Skipped parameters leave the current group alone, so a group interrupted only by them keeps
    // one heading. One that returns after another kept group gets its heading again.
    if (!keep(p)) continue;
    if (p.group != group) {
      group = p.group;
      out.push_back({group, nullptr, {}});
    }
    out.push_back({{}, &p, prefixOf(p)});
  }
  return out;
}

void PatchPages(std::vector<Page>& pages, const banks::SoundData& sound, const std::vector<Param>& params) {
  Flow(pages, "Mix",
       Items(
           params, [](const Param& p) { return p.group == "Patch" || p.group == "Mix and vector"; },
           [](const Param& p) { return p.group == "Patch" ? "" : "mix."; }));
  for (int k = 0; k < 4; ++k) {
    const std::string letter(1, static_cast<char>('A' + k));
    const std::string title = "Oscillator " + letter;
    const auto wave = std::find_if(params.begin(), params.end(), [&](const Param& p) { return p.name == "osc." + letter + ".wave"; });
    // The end test must come first, as IsUsed needs a real parameter. An oscillator without a wave
    // parameter, or whose wave is unused in this sound, gets no page.
    if (wave == params.end() || !banks::IsUsed(*wave, sound)) continue;
    Flow(pages, "Osc " + letter,
         Items(
             params, [&](const Param& p) { return p.group.rfind(title, 0) == 0; },
             [&](const Param&) { return "osc." + letter + "."; }));
  }
}

void PerformancePages(std::vector<Page>& pages, const std::vector<Param>& params) {
  Flow(pages, "Effects",
       Items(
           params, [](const Param& p) { return p.group.rfind("Part ", 0) != 0; },
           [](const Param& p) {
             // An effect's prefix is the first five characters of its own name, so Label always
             // strips them, whatever the effect's number.
             return p.group.rfind("Effect ", 0) == 0 ? p.name.substr(0, 5) : std::string();
           }));
  // The parts side by side: a row a setting, a column a part, moving down a part's column.
  static constexpr std::pair<const char*, const char*> kRows[] = {
      {"patch", "patch"},        {"level", "level"},           {"bus", "output"},         {"play", "play"},
      {"voice", "voice"},        {"priority", "priority"},     {"key.low", "key low"},    {"key.high", "key high"},
      {"velocity.low", "vel low"}, {"velocity.high", "vel high"}, {"transpose", "transpose"}, {"detune", "detune"},
      {"tuning.table", "tuning"}, {"tuning.key", "tuning key"}, {"midi.channel", "MIDI ch"}, {"midi.program", "program"},
      {"sustain", "sustain"},    {"delay", "delay ms"},
  };
  // Part 8's mark falls at 15 + 8 * 7 = 71 and its value at 72 to 78. The 18 settings fill rows 6
  // to 23 exactly, so one more would run past kLastRow.
  constexpr int kLabelColumn = 3, kFirstPart = 15, kPartWidth = 8;
  Page page{"Parts", {}, {}, false};
  for (int part = 0; part < 8; ++part)
    page.texts.push_back({kStepHeadRow, kFirstPart + kPartWidth * part + 1, "Part " + std::to_string(part + 1), true});
  int row = kFirstStepRow;
  for (const auto& [word, label] : kRows) page.texts.push_back({row++, kLabelColumn, label, false});
  // Parts are the outer loop because the order of cells is the order of moving: down one part,
  // then on to the next.
  for (int part = 0; part < 8; ++part) {
    row = kFirstStepRow;
    for (const auto& [word, label] : kRows) {
      const std::string name = "part." + std::to_string(part + 1) + "." + word;
      if (std::any_of(params.begin(), params.end(), [&](const Param& p) { return p.name == name; }))
        page.cells.push_back({name, "", row, kFirstPart + kPartWidth * part, 0, kPartWidth - 1});
      // The row advances even when the parameter is absent, keeping later values level with their
      // labels.
      ++row;
    }
  }
  pages.push_back(std::move(page));
}

void SequencePages(std::vector<Page>& pages, const std::vector<Param>& params) {
  Flow(pages, "Sequence",
       Items(
           params, [](const Param& p) { return p.group.rfind("Step ", 0) != 0; },
           [](const Param&) { return std::string(); }));
  // Here column is where the mark goes and width counts the mark, so the value gets width - 1.
  // Wave, marked at 8, has its value at 9 to 29, leaving 30 blank before Coarse's mark at 31.
  struct Column {
    const char* word;
    const char* head;
    int column, width;
  };
  static constexpr Column kColumns[] = {{"wave", "Wave", 8, 22},    {"coarse", "Coarse", 31, 7}, {"fine", "Fine", 39, 6},
                                        {"level", "Level", 46, 6},  {"duration", "Dur", 53, 6},  {"crossfade", "Xfade", 60, 6},
                                        {"mod_index", "Mod", 67, 5}};
  Page page{"Steps", {}, {}, true};
  page.texts.push_back({kStepHeadRow, 3, "Step", true});
  for (const Column& c : kColumns) page.texts.push_back({kStepHeadRow, c.column + 1, c.head, true});
  // The number of steps comes from the parameter names: counting stops at the first number with
  // none. The prefix's closing dot keeps "step.1." from matching "step.10.".
  for (int k = 0;; ++k) {
    const std::string prefix = "step." + std::to_string(k + 1) + ".";
    if (std::none_of(params.begin(), params.end(), [&](const Param& p) { return p.name.rfind(prefix, 0) == 0; })) break;
    // Every step gets all seven cells without a check that each parameter exists, and k is stored
    // as the step's index from 0, not as a screen row.
    for (const Column& c : kColumns) page.cells.push_back({prefix + c.word, "", k, c.column, 0, c.width - 1});
  }
  pages.push_back(std::move(page));
}

}  // namespace

// Pages hold copies of the names and no pointers into params, so they may outlive it. Which
// oscillators appear is settled here from the sound's current values, so a change to those needs a
// new call.
std::vector<Page> BuildPages(const banks::SoundData& sound, const std::vector<Param>& params) {
  std::vector<Page> pages;
  switch (sound.kind) {
    case SoundKind::Patch: PatchPages(pages, sound, params); break;
    case SoundKind::Performance: PerformancePages(pages, params); break;
    case SoundKind::WaveSequence: SequencePages(pages, params); break;
  }
  return pages;
}

}  // namespace bw::screens::editor
