// Compare: two bank files chosen one after the other, the sounds that differ listed as the
// command line tells them, a page at a time.
#include "banks/compare.h"
#include "screens/commands.h"
#include "screens/library_view.h"
#include "screens/paged_lines.h"

namespace bw::screens {

void LibraryCompare(App& app) {
  std::optional<LibraryDocument> a = ChooseLibraryFile(app, "Select the first file to compare");
  if (!a) return;
  std::optional<LibraryDocument> b = ChooseLibraryFile(app, "Select the second file to compare");
  if (!b) return;
  std::vector<std::string> lines;
  int sounds = 0;
  for (const banks::SoundComparison& c : banks::CompareLibraries(a->library, b->library)) {
    ++sounds;
    if (c.verdict != banks::Verdict::Same) lines.push_back(banks::ComparisonLine(c, ScreenName, kPagedLineWidth));
  }
  const std::string title = "Compare  A: " + a->shown + "   B: " + b->shown;
  const std::string summary = lines.empty() ? "All " + std::to_string(sounds) + " sounds are the same"
                                            : std::to_string(lines.size()) + " of " + std::to_string(sounds) +
                                                  " sounds differ";
  PagedLines(app, title, summary, lines);
}

}  // namespace bw::screens
