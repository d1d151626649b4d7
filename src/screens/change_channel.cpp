// Change MIDI channel: rewrites the channel bytes of a raw bank file, combined bank or backup in place.
#include "banks/backup.h"
#include "banks/channel_entry.h"
#include "platform/cp437.h"
#include "screens/commands.h"
#include "screens/destination_choice.h"
#include "screens/library_view.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::banks;

namespace {

void Refuse(App& app, std::string_view text, int hitRow) {
  ui::ShowNotice(app.screen, app.input,
                 {{text, 9, 13, ui::palette::kNoticeBox},
                  {ui::kHitAKey, hitRow, 26, ui::palette::kPlainPromptBox}});
}

}  // namespace

void ChangeChannelCommand(App& app) {
  auto& s = app.screen;
  auto& files = app.platform.files;
  if (!Format(app.state.selectedFormat).channel) {
    Refuse(app, "You can't change MIDI Channel to selected file format    ", 16);
    return;
  }
  app.state.fileFilter = std::string(FileFilterFor(ContainerFormat::SYX));
  ui::WriteAt(s, 3, 5, ui::palette::kTitle, "                         Change MIDI Channel");
  ui::WriteAt(s, 5, 25, ui::palette::kScreenText, "Select file to change channel:");
  const std::string name = screens::FileSelector(app, app.state.fileFilter);
  if (name.empty()) {
    s.RestorePage();
    return;
  }
  const std::optional<ChannelEntry> entry = AskMidiChannel(app);
  if (!entry) {
    s.RestorePage();
    return;
  }
  ui::WriteAt(s, 5, 24, ui::palette::kScreenText, std::string(32, ' '));
  // Locked from the read to the write, as every writer of a bank file does; a file another
  // program holds too long, or changes meanwhile without a lock, is left as it is and said so.
  std::optional<platform::Files::Lock> lock;
  try {
    lock.emplace(files.LockForWriting({name}));
  } catch (const platform::FileBusy& e) {
    ShowLines(app, {platform::Utf8ToCp437(e.what())});
    return;
  }
  const platform::FileIdentity identity = files.Identify(name);
  const uint64_t length = files.Length(name);
  const BankType type = RecogniseBank(ContainerFormat::SYX, name, length);
  // A file of no known length is read only as far as a full backup can be long.
  platform::Bytes bank;
  std::optional<ChannelRewrite> plan;
  if (type != BankType::NotRecognised || length <= kBackupReadLimit) {
    bank = files.ReadAt(name, 0, length);
    plan = PlanChannelRewrite(type, bank);
  }
  if (!plan) {
    ReportNotRecognised(app);
    return;
  }
  ui::WriteAt(s, 4, 26, ui::palette::kScreenText, "File type : " + plan->fileType);
  // Rewritten in place: the file keeps its owner, mode and links, and only channel bytes change.
  const uint8_t oldByte = bank.at(plan->offsets.front());
  std::vector<std::pair<uint64_t, uint8_t>> patch;
  for (uint64_t offset : plan->offsets) patch.emplace_back(offset, ChannelByteFor(entry->channel));
  try {
    files.PatchInPlace(name, patch, identity);
  } catch (const platform::FileChanged& e) {
    ShowLines(app, {platform::Utf8ToCp437(e.what())});
    return;
  }
  const std::string tail(10, ' ');
  ui::WriteAt(s, 5, 26, ui::palette::kValue, "Current MIDI Channel: " + ChannelText(oldByte).value_or("N/A") + tail);
  ui::WriteAt(s, 6, 26, ui::palette::kValue, "New MIDI Channel    : " + entry->typed + tail);
  ReportDone(app);
}

}  // namespace bw::screens
