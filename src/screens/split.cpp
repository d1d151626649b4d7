// Split: writes the Patch, Performance and Wave Sequence parts of a combined raw bank to files,
// and each bank of a full backup to its own file.
#include "screens/commands.h"
#include "banks/backup.h"
#include "app/bank_copy.h"
#include "platform/cp437.h"
#include "banks/split_plan.h"
#include "screens/output_name.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::banks;

namespace {

// Largest file looked into for a full backup, as the command line's analyse has it.
constexpr uint64_t kBackupReadLimit = 16u << 20;
constexpr int kFirstListRow = 6;
constexpr int kLastListRow = 15;

std::vector<std::string> Targets(const std::vector<platform::Files::PendingFile>& outputs) {
  std::vector<std::string> targets;
  for (const platform::Files::PendingFile& out : outputs) targets.push_back(out.target);
  return targets;
}

// Writes every bank of the backup to its own file (all or none) and lists them from row 6, the
// ones past the room told as "and N more".
void SplitBackup(App& app, const std::string& name, const platform::Bytes& bytes, const Backup& backup) {
  auto& s = app.screen;
  const std::vector<platform::Files::PendingFile> outputs = BackupSplitOutputs(bytes, backup, "");
  s.RestorePage();
  if (!MayReplace(app, Targets(outputs), name)) return;
  ui::WriteAt(s, 4, 25, ui::palette::kTitle, "Filetype: " + BackupText(backup));
  app.platform.files.WriteAllOrNothing(outputs);
  const size_t room = static_cast<size_t>(kLastListRow - kFirstListRow + 1);
  for (size_t i = 0; i < outputs.size() && i < room; ++i) {
    std::string line = "Generated file: " + platform::Utf8ToCp437(outputs[i].target) + std::string(10, ' ');
    if (i + 1 == room && outputs.size() > room) line = "and " + std::to_string(outputs.size() - i) + " more";
    ui::WriteAt(s, kFirstListRow + static_cast<int>(i), 25, ui::palette::kScreenText, line);
  }
  ui::HitAKey(s, app.input, {ui::kHitAKey, 17, 26, ui::palette::kPromptBox});
  s.RestorePage();
}

}  // namespace

void SplitCombinedBank(App& app) {
  auto& s = app.screen;
  auto& files = app.platform.files;
  if (!Format(app.state.selectedFormat).split) {
    ui::ShowNotice(s, app.input,
                   {{"You can't split selected file format ", 9, 18, ui::palette::kNoticeBox},
                    {ui::kHitAKeyWide, 16, 26, ui::palette::kPlainPromptBox}});
    return;
  }
  app.state.fileFilter = std::string(FileFilterFor(ContainerFormat::SYX));
  ui::WriteAt(s, 5, 25, ui::palette::kScreenText, "      Select file to split        ");
  const std::string name = screens::FileSelector(app, app.state.fileFilter);
  if (name.empty()) {
    s.RestorePage();
    return;
  }
  const uint64_t length = files.Length(name);
  if (length != kCombinedLength && length <= kBackupReadLimit) {
    // A synth's full backup splits into one file per bank.
    const platform::Bytes bytes = files.ReadAll(name);
    if (const std::optional<Backup> backup = RecogniseBackup(bytes)) {
      SplitBackup(app, name, bytes, *backup);
      return;
    }
  }
  if (length != kCombinedLength) {
    s.RestorePage();
    ui::ShowNotice(s, app.input,
                   {{"You can't split selected file", 9, 22, ui::palette::kNoticeBox},
                    {ui::kHitAKey, 16, 26, ui::palette::kPlainPromptBox}});
    return;
  }
  // One read of the whole bank; a file that shrank since its length was taken fails here,
  // before any output exists.
  const platform::Bytes bank = files.ReadAt(name, 0, kCombinedLength);
  const int order = PartOrder([&](uint32_t offset) { return bank[offset]; });
  s.RestorePage();
  const std::vector<platform::Files::PendingFile> outputs = SplitOutputs(bank, order, "");
  if (!MayReplace(app, Targets(outputs), name)) {
    s.RestorePage();
    return;
  }
  ui::WriteAt(s, 4, 25, ui::palette::kTitle, FileTypeText(order));
  // All three parts or none: on a failure every target stays as it was.
  app::WriteOutputs(files, name, outputs);
  for (SplitPart part : PartsInOrder(order)) {
    const SplitPartInfo& info = Describe(part);
    ui::WriteAt(s, info.row, 25, ui::palette::kScreenText, "Generated file: " + std::string(info.outputFile) + std::string(10, ' '));
  }
  ui::ShowNotice(s, app.input, {{}, {ui::kHitAKey, 17, 26, ui::palette::kPromptBox}});
}

}  // namespace bw::screens
