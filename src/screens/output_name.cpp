// The output name box, and the question before a file is replaced.
#include "screens/output_name.h"

#include "platform/cp437.h"
#include "screens/library_view.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

constexpr int kNameLength = 25;
constexpr size_t kQuestionWidth = 70;  // the widest box that fits inside the frame

std::string Shown(const std::string& path) { return platform::Utf8ToCp437(path); }

}  // namespace

// Two snapshots do the work: before is put back after every refusal, and typedIn brings the filled
// box back once the name is accepted.
std::optional<OutputChoice> AskOutputName(App& app, const std::string& source,
                                          const std::function<std::string(const std::string& typed)>& named,
                                          int row) {
  auto& s = app.screen;
  const ui::ScreenSnapshot before(s);
  for (;;) {
    const std::string typed = ui::AskLine(
        s, app.input, {"Insert file name to generate          :                          ", row, 5, 46, kNameLength});
    if (typed.empty()) return std::nullopt;
    OutputChoice out;
    out.shown = named(typed);
    // The path is made from the shown name, not from the typed text, so the file gets the name the
    // user sees.
    out.path = platform::Cp437ToUtf8(out.shown);
    // A name taken stays in its box, as the screen goes on under it.
    const ui::ScreenSnapshot typedIn(s);
    before.Restore(s);
    // This test has to come before MayReplace, which skips a path that is the source and would
    // answer true for it.
    if (app.platform.files.SameFile(out.path, source)) {
      ShowLines(app, {"The output would replace the bank file itself; type another name"});
      before.Restore(s);
      continue;
    }
    if (MayReplace(app, {out.path}, source)) {
      typedIn.Restore(s);
      return out;
    }
  }
}

bool MayReplace(App& app, const std::vector<std::string>& paths, const std::string& source) {
  std::vector<std::string> existing;
  for (const std::string& p : paths)
    if (app.platform.files.Exists(p) && !app.platform.files.SameFile(p, source)) existing.push_back(p);
  // No box is drawn when there is nothing to ask about.
  if (existing.empty()) return true;
  auto& s = app.screen;
  const ui::ScreenSnapshot before(s);
  // Three existing files name the first and say "and 2 more".
  const std::string tail = existing.size() == 1
                               ? " exists: replace it?"
                               : " and " + std::to_string(existing.size() - 1) + " more exist: replace them?";
  std::string name = Shown(existing.front());
  // The tail for one file has 20 characters, so a long name keeps 70 - 20 - 3 = 47 and gets three
  // dots, which makes 70 in all.
  if (name.size() + tail.size() > kQuestionWidth) name = name.substr(0, kQuestionWidth - tail.size() - 3) + "...";
  const std::string text = name + tail;
  // Centres the box by its text: 70 characters start at column 3, 30 characters at column 23.
  ui::MessageBox(s, text, 11, (80 - static_cast<int>(text.size()) - 5) / 2 + 1, ui::palette::kEntryBox);
  app.input.ShowPointer();
  const bool replace = ui::Confirm(s, app.input, true);
  app.input.HidePointer();
  before.Restore(s);
  return replace;
}

}  // namespace bw::screens
