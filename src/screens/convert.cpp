// Convert: copies a bank from the selected container into another one under a typed name.
#include "banks/bank_copy.h"
#include "screens/commands.h"
#include "banks/conversion.h"
#include "screens/commands.h"
#include "platform/cp437.h"
#include "ui/dialog.h"
#include "ui/draw.h"

namespace bw::screens {

using namespace bw::banks;

namespace {

// The typed name runs from column 47 to the last text column of its box.
constexpr int kNameLength = 25;

}  // namespace

void ConvertBankFile(App& app) {
  auto& s = app.screen;
  const std::optional<ConversionDirection> direction = DirectionFor(app.state.selectedFormat);
  if (!direction) {
    ui::MessageBox(s, "You can't convert selected file format            ", 9, 13, 3, 14);
    ui::MessageBox(s, "Hit a key to continue", 16, 26, 7, 1);
    ui::WaitKey(app.input);
    s.RestorePage();
    return;
  }
  const DirectionInfo& d = Describe(*direction);
  app.state.fileFilter = std::string(d.fileFilter);
  ui::WriteAt(s, 3, 5, 15, 1, d.title);
  ui::WriteAt(s, 5, 25, 7, 1, "Select file to convert      ");
  const std::string source = screens::FileSelector(app, app.state.fileFilter);
  if (source.empty()) {
    s.RestorePage();
    return;
  }
  ui::MessageBox(s, "Insert file name to generate          :                          ", 13, 5, 1, 7);
  ui::WriteAt(s, 14, 46, 14, 1, " ");
  const std::string typed = ui::LineEntry(s, app.input, kNameLength);
  if (typed.empty()) {
    s.RestorePage();
    return;
  }
  ui::WriteAt(s, 5, 24, 7, 1, "           Wait........       ");
  // The source is recognised before anything is created: a refused source leaves every
  // file as it was.
  const std::optional<ConversionPlan> plan = PlanConversion(*direction, app.platform.files.Length(source));
  if (!plan) {
    ReportNotRecognised(app);
    return;
  }
  ui::WriteAt(s, 4, 26, 7, 1, FileTypeLine(plan->type));
  ui::WriteAt(s, 5, 26, 7, 1, "Wait...........................");
  const std::string outputPath = OutputName(platform::Cp437ToUtf8(typed), *direction);
  WriteConversion(app.platform.files, *plan, source, TemplatePath(app.state.config.defaultPath, plan->templateName),
                  outputPath);
  ui::WriteAt(s, 5, 26, 14, 1, "Generated file: " + OutputName(typed, *direction) + std::string(10, ' '));
  ReportDone(app);
}

}  // namespace bw::screens
