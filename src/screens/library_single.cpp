// Extract Single and Insert Single: one patch or performance written as a single dump under a
// typed name, and a single dump's record put into a slot of a bank file.
#include <filesystem>

#include "banks/records.h"
#include "platform/cp437.h"
#include "screens/commands.h"
#include "screens/library_view.h"
#include "screens/output_name.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

// The patch or performance chosen on the sounds screen; a wave sequence is refused, said, and
// the screen shown again where it was. Nothing when the user left.
std::optional<SoundChoice> ChooseSingleSound(App& app, LibraryDocument& doc, std::string_view title) {
  std::optional<SoundChoice> choice;
  for (;;) {
    choice = SoundsScreen(app, doc, title, true, std::nullopt, choice);
    if (!choice || choice->bank->kind != banks::SoundKind::WaveSequence) return choice;
    ShowLines(app, {"A wave sequence has no single dump; only patches and performances do"});
  }
}

// A typed name without an extension is given .syx, as the bank files around it have.
std::string OutputPath(const std::string& typed) {
  return std::filesystem::path(typed).has_extension() ? typed : typed + banks::DotExtension(banks::ContainerFormat::SYX);
}

}  // namespace

void LibraryExtractSingle(App& app) {
  auto& s = app.screen;
  std::optional<LibraryDocument> doc = ChooseLibraryFile(app, "Select file to extract a sound from", LibraryUse::Edit);
  if (!doc) return;
  const std::optional<SoundChoice> choice =
      ChooseSingleSound(app, *doc, "Extract Single: choose the patch or performance");
  if (!choice) return;
  const std::optional<OutputChoice> output = AskOutputName(app, doc->path, OutputPath);
  s.RestorePage();
  if (!output) return;
  banks::HeldBank& bank = *choice->bank;
  const uint8_t channelByte = bank.message.header[2];
  const std::vector<uint8_t> single =
      banks::BuildSingle(bank.kind, banks::RecordSpan(bank, choice->number), (channelByte & 0x0F) + 1, bank.bank,
                         static_cast<uint8_t>(choice->number));
  platform::Files::AtomicFile out(app.platform.files, output->path);
  out.Append(single);
  out.Commit();
  ui::WriteAt(s, 5, 26, ui::palette::kValue, "Generated file: " + output->shown + std::string(10, ' '));
  ReportDone(app);
}

void LibraryInsertSingle(App& app) {
  auto& s = app.screen;
  std::optional<LibraryDocument> doc = ChooseLibraryFile(app, "Select bank file to insert into", LibraryUse::Edit);
  if (!doc) return;
  const std::optional<SoundChoice> choice = ChooseSingleSound(app, *doc, "Insert Single: choose the slot to replace");
  if (!choice) return;
  banks::HeldBank& bank = *choice->bank;
  app.state.fileFilter = std::string(banks::FileFilterFor(banks::ContainerFormat::SYX));
  ui::WriteAt(s, 5, 25, ui::palette::kScreenText, "Select single dump to insert      ");
  const std::string singlePath = FileSelector(app, app.state.fileFilter);
  s.RestorePage();
  if (singlePath.empty()) return;
  const std::string shownSingle = platform::Utf8ToCp437(std::filesystem::path(singlePath).filename().string());
  if (!FitsInMemory(app, singlePath, shownSingle)) return;
  const banks::SingleRecord single = banks::ReadSingleRecord(app.platform.files.ReadAll(singlePath), bank.kind);
  if (!single.error.empty()) {
    ShowLines(app, {shownSingle + ": " + single.error});
    return;
  }
  // The incoming name, read from the record placed into a copy of the bank's data.
  std::vector<uint8_t> data(bank.Data().begin(), bank.Data().end());
  std::copy(single.record.begin(), single.record.end(),
            data.begin() + static_cast<std::ptrdiff_t>(banks::RecordOffset(bank.kind, choice->number)));
  const std::string slot = banks::SlotText(bank.kind, bank.bank, choice->number);
  const std::string line = slot + ": \"" + banks::SoundName(bank.Data(), bank.kind, choice->number) +
                           "\" is replaced by \"" + banks::SoundName(data, bank.kind, choice->number) + "\" from " +
                           shownSingle;
  if (!ConfirmLines(app, "Insert Single into " + doc->shown, {line})) return;
  std::copy(data.begin(), data.end(), bank.Data().begin());
  bank.changed = true;
  if (SaveLibraryDocument(app, *doc)) ReportDone(app);
}

}  // namespace bw::screens
