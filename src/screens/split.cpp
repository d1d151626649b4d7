// Split: writes the Patch, Performance and Wave Sequence parts of a combined raw bank to files.
#include "screens/commands.h"
#include "banks/bank_copy.h"
#include "banks/split_plan.h"
#include "screens/commands.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::banks;

void SplitCombinedBank(App& app) {
  auto& s = app.screen;
  auto& files = app.platform.files;
  if (!Format(app.state.selectedFormat).split) {
    ui::ShowNotice(s, app.input,
                   {{"You can't split selected file format ", 9, 18, ui::colour::kCyan, ui::colour::kYellow},
                    {"Hit a key to continue ", 16, 26, ui::colour::kLightGrey, ui::colour::kBlue}});
    return;
  }
  app.state.fileFilter = std::string(FileFilterFor(ContainerFormat::SYX));
  ui::WriteAt(s, 5, 25, 7, 1, "      Select file to split        ");
  const std::string name = screens::FileSelector(app, app.state.fileFilter);
  if (name.empty()) {
    s.RestorePage();
    return;
  }
  if (files.Length(name) != kCombinedLength) {
    s.RestorePage();
    ui::ShowNotice(s, app.input,
                   {{"You can't split selected file", 9, 22, ui::colour::kCyan, ui::colour::kYellow},
                    {"Hit a key to continue", 16, 26, ui::colour::kLightGrey, ui::colour::kBlue}});
    return;
  }
  // One read of the whole bank; a file that shrank since its length was taken fails here,
  // before any output exists.
  const platform::Bytes bank = files.ReadAt(name, 0, kCombinedLength);
  const int order = PartOrder([&](uint32_t offset) { return bank[offset]; });
  s.RestorePage();
  ui::WriteAt(s, 4, 25, 15, 1, FileTypeText(order));
  // All three parts or none: on a failure every target stays as it was.
  WriteOutputs(files, name, SplitOutputs(bank, order, ""));
  for (SplitPart part : PartsInOrder(order)) {
    const SplitPartInfo& info = Describe(part);
    ui::WriteAt(s, info.row, 25, 7, 1, "Generated file: " + std::string(info.outputFile) + std::string(10, ' '));
  }
  ui::ShowNotice(s, app.input, {{}, {"Hit a key to continue", 17, 26, ui::colour::kCyan, ui::colour::kBlue}});
}

}  // namespace bw::screens
