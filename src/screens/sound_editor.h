// The sound editor: one sound of a bank file held open, its parameters on pages laid out from the
// parameter table's groups, changed by keys and mouse, written back only on Save.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "banks/params.h"
#include "screens/library_view.h"

namespace bw::screens {

// Edits the chosen sound of doc until the user closes the editor. Unsaved changes are asked about
// (Save / Drop / Cancel); dropped ones leave doc's bytes as they were when the editor opened.
void EditSound(App& app, LibraryDocument& doc, const SoundChoice& sound);

namespace editor {

// One parameter's place on a page: a mark column, a label (none in tables), the value.
struct Cell {
  std::string name;   // the parameter's name
  std::string label;  // shown before the value; empty in tables
  int row = 0;        // screen row; in the steps table the step's index
  int column = 0;     // of the mark
  int labelWidth = 0;
  int valueWidth = 0;
  int ValueColumn() const { return column + 1 + (labelWidth > 0 ? labelWidth + 1 : 0); }
  int LastColumn() const { return ValueColumn() + valueWidth - 1; }
};

// Text a page draws besides its cells: headings, table heads, row labels.
struct Text {
  int row = 0, column = 0;
  std::string text;
  bool heading = false;
};

// A screenful: the title's page word ("Osc B"), cells in moving order.
struct Page {
  std::string title;
  std::vector<Cell> cells;
  std::vector<Text> texts;
  bool steps = false;  // the wave sequence's steps: one row a step, scrolled
};

inline constexpr int kTitleRow = 3;
inline constexpr int kDetailRow = 4;
inline constexpr int kFirstRow = 5;
inline constexpr int kLastRow = 23;
inline constexpr int kStepHeadRow = 5;
inline constexpr int kFirstStepRow = 6;
inline constexpr int kStepRows = kLastRow - kFirstStepRow + 1;
inline constexpr int kHelpRow = 25;

// The pages of a sound as it stands: a patch's Mix page and one page (or more, when one does not
// fit) per oscillator its structure plays; a performance's effects and parts; a wave sequence's
// header and steps. The first page holds the name.
std::vector<Page> BuildPages(const banks::SoundData& sound, const std::vector<banks::Param>& params);

}  // namespace editor

}  // namespace bw::screens
