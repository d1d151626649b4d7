// Convert: copies a bank from the selected container into another one under a typed name.
#include "banks/bank_copy.h"
#include "screens/commands.h"
#include "banks/conversion.h"
#include "screens/commands.h"
#include "platform/cp437.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::ui::colour;

using namespace bw::banks;

namespace {

// The typed name runs from column 47 to the last text column of its box.
constexpr int kNameLength = 25;

}  // namespace

void ConvertBankFile(App& app) {
  auto& s = app.screen;
  const std::optional<ConversionDirection> direction = DirectionFor(app.state.selectedFormat);
  if (!direction) {
    ui::ShowNotice(s, app.input,
                   {{"You can't convert selected file format            ", 9, 13, ui::colour::kCyan, ui::colour::kYellow},
                    {"Hit a key to continue", 16, 26, ui::colour::kLightGrey, ui::colour::kBlue}});
    return;
  }
  const DirectionInfo& d = Describe(*direction);
  app.state.fileFilter = std::string(d.fileFilter);
  ui::WriteAt(s, 3, 5, kWhite, kBlue, d.title);
  ui::WriteAt(s, 5, 25, kLightGrey, kBlue, "Select file to convert      ");
  const std::string source = screens::FileSelector(app, app.state.fileFilter);
  if (source.empty()) {
    s.RestorePage();
    return;
  }
  ui::MessageBox(s, "Insert file name to generate          :                          ", 13, 5, kBlue, kLightGrey);
  ui::WriteAt(s, 14, 46, kYellow, kBlue, " ");
  const std::string typed = ui::LineEntry(s, app.input, kNameLength);
  if (typed.empty()) {
    s.RestorePage();
    return;
  }
  ui::WriteAt(s, 5, 24, kLightGrey, kBlue, "           Wait........       ");
  // The source is recognised before anything is created: a refused source leaves every
  // file as it was.
  const std::optional<ConversionPlan> plan = PlanConversion(*direction, app.platform.files.Length(source));
  if (!plan) {
    ReportNotRecognised(app);
    return;
  }
  ui::WriteAt(s, 4, 26, kLightGrey, kBlue, FileTypeLine(plan->type));
  ui::WriteAt(s, 5, 26, kLightGrey, kBlue, "Wait...........................");
  const std::string outputPath = OutputName(platform::Cp437ToUtf8(typed), *direction);
  WriteConversion(app.platform.files, *plan, source, TemplatePath(app.state.config.defaultPath, plan->templateName),
                  outputPath);
  ui::WriteAt(s, 5, 26, kYellow, kBlue, "Generated file: " + OutputName(typed, *direction) + std::string(10, ' '));
  ReportDone(app);
}

}  // namespace bw::screens
