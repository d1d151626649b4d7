// Convert: copies a bank from the selected container into another one under a typed name, or
// moves one between a software RAM file and a combined SysEx bank.
#include "app/bank_copy.h"
#include "banks/wsram.h"
#include "screens/commands.h"
#include "screens/destination_choice.h"
#include "screens/paged_lines.h"
#include "banks/conversion.h"
#include "banks/references.h"
#include "platform/cp437.h"
#include "platform/disk.h"
#include "screens/output_name.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

using namespace bw::banks;

namespace {

// A move that cannot be made as the file stands: why, in a yellow box, the bell, a key.
void ReportRefused(App& app, const std::string& why) {
  // The box with its frame and shadow is five columns wider than the text; it stays on the screen.
  const std::string text = why.substr(0, 72);
  ui::MessageBox(app.screen, text, 11, (80 - static_cast<int>(text.size()) - 5) / 2 + 1, ui::palette::kResultBox);
  app.screen.Bell();
  ui::HitAKey(app.screen, app.input, {ui::kHitAKey, 19, 26, ui::palette::kPromptBox});
  app.screen.RestorePage();
}

// Where a software RAM file goes as SysEx: the memory bank on buttons, then the MIDI channel
// typed as Change MIDI CH takes it (asked again until it is 1 to 16). Nothing when ESC or an
// empty entry leaves.
struct Destination {
  uint8_t bank = kRam1;
  int channel = 1;
};

std::optional<Destination> ChooseDestination(App& app) {
  constexpr uint8_t kBanks[] = {kRam1, kRam2, kRam3, kCard};
  const std::optional<uint8_t> bank = ChooseMemoryBank(app, "Put the banks on memory bank:", kBanks);
  if (!bank) return std::nullopt;
  const std::optional<ChannelEntry> channel = AskMidiChannel(app);
  app.screen.RestorePage();
  if (!channel) return std::nullopt;
  return Destination{*bank, channel->channel};
}

// Asks whether to list what the text counts: List or Go on (the focus, as Enter and ESC answer).
// The main screen is back afterwards.
bool ListAsked(App& app, const std::string& text) {
  ui::MessageBox(app.screen, text + "; list them?", 11, 13, ui::palette::kNoticeBox);
  ui::ButtonBox buttons;
  buttons.buttons = {{{" List ", 19, 26, ui::palette::kButton}, 20, 27, 34, 1},
                     {{"Go on", 19, 43, ui::palette::kButton}, 20, 44, 52, 0}};
  buttons.focus = 1;
  buttons.escape = 0;
  ui::DrawButtons(app.screen, buttons);
  app.input.ShowPointer();
  const bool list = ui::RunButtons(app.screen, app.input, buttons) == 1;
  app.input.HidePointer();
  app.screen.RestorePage();
  return list;
}

// Reads the source, moves it to the other side and writes it. A software RAM file is checked
// before its destination is asked for, so a file that cannot move asks nothing.
void Transcode(App& app, ConversionDirection direction, const std::string& source, const OutputChoice& output) {
  auto& s = app.screen;
  auto& files = app.platform.files;
  BankMove move;
  try {
    const platform::Bytes bytes = files.ReadAll(source);
    if (direction == ConversionDirection::WsramToSyx) {
      // Moved once as it stands, so that a file that cannot move is refused before anything is
      // asked; moved again only when another destination is asked for.
      move = SyxFromWsram(bytes, kRam1, 1);
      // The destination is asked on the main screen, the file list and the name gone; the
      // title is written again over each restored page.
      s.RestorePage();
      ui::WriteAt(s, 3, 5, ui::palette::kTitle, Describe(direction).title);
      const std::optional<Destination> to = ChooseDestination(app);
      if (!to) return;
      ui::WriteAt(s, 3, 5, ui::palette::kTitle, Describe(direction).title);
      if (to->bank != kRam1 || to->channel != 1) move = SyxFromWsram(bytes, to->bank, to->channel);
    } else {
      const MessageSource all{bytes, platform::Utf8ToCp437(source, platform::Disk::kNameWidth)};
      move = WsramFromSyx(all, all, all, std::nullopt);
    }
  } catch (const BankFault& e) {
    ReportRefused(app, e.what());
    return;
  }
  // The selector and the name box are gone before the result, as after asking the destination.
  s.RestorePage();
  ui::WriteAt(s, 3, 5, ui::palette::kTitle, Describe(direction).title);
  ui::WriteAt(s, 4, 26, ui::palette::kScreenText, FileTypeLine(BankType::Combined));
  ui::WriteAt(s, 5, 26, ui::palette::kScreenText, "Wait...........................");
  app::WriteOutputs(files, source, {{output.path, move.bytes}});
  // References into banks the file does not stand for are kept as they are: their count, and
  // their list when asked for.
  const std::string others = move.outside.empty() ? std::string() : OtherBankReferencesText(move.outside.size());
  if (!others.empty() && ListAsked(app, others)) {
    PagedLines(app, "References to other banks in " + output.shown, others, OtherBankReferenceTexts(move));
  }
  if (!others.empty()) {
    ui::WriteAt(s, 3, 5, ui::palette::kTitle, Describe(direction).title);
    ui::WriteAt(s, 4, 26, ui::palette::kScreenText, FileTypeLine(BankType::Combined));
    ui::WriteAt(s, 6, 26, ui::palette::kScreenText, others);
  }
  ui::WriteAt(s, 5, 26, ui::palette::kValue, "Generated file: " + output.shown + std::string(10, ' '));
  ReportDone(app);
}

}  // namespace

void ConvertBankFile(App& app) {
  auto& s = app.screen;
  const std::optional<ConversionDirection> direction = DirectionFor(app.state.selectedFormat);
  if (!direction) {
    ui::ShowNotice(s, app.input,
                   {{"You can't convert selected file format            ", 9, 13, ui::palette::kNoticeBox},
                    {ui::kHitAKey, 16, 26, ui::palette::kPlainPromptBox}});
    return;
  }
  const DirectionInfo& d = Describe(*direction);
  app.state.fileFilter = std::string(d.FileFilter());
  ui::WriteAt(s, 3, 5, ui::palette::kTitle, d.title);
  ui::WriteAt(s, 5, 25, ui::palette::kScreenText, "Select file to convert      ");
  const std::string source = screens::FileSelector(app, app.state.fileFilter);
  if (source.empty()) {
    s.RestorePage();
    return;
  }
  // The source is recognised before the name is asked, so that the title names the real target
  // and the name takes its extension; a refused source leaves every file as it was.
  const uint64_t length = app.platform.files.Length(source);
  // From SYX a combined bank goes to a software RAM file, every other kind to SX.
  const std::optional<ConversionDirection> taken =
      DirectionFor(app.state.selectedFormat, RecogniseBank(d.source, source, length));
  const bool transcodes = taken && Describe(*taken).transcodes;
  const std::optional<ConversionPlan> plan = PlanConversion(*direction, length);
  if (!transcodes && !plan) {
    ReportNotRecognised(app);
    return;
  }
  const ConversionDirection target = transcodes ? *taken : *direction;
  if (target != *direction) ui::WriteAt(s, 3, 5, ui::palette::kTitle, Describe(target).title);
  const std::optional<OutputChoice> output =
      AskOutputName(app, source, [&](const std::string& typed) { return OutputName(typed, target); });
  if (!output) {
    s.RestorePage();
    return;
  }
  ui::WriteAt(s, 5, 24, ui::palette::kScreenText, "           Wait........       ");
  if (transcodes) {
    Transcode(app, target, source, *output);
    return;
  }
  ui::WriteAt(s, 4, 26, ui::palette::kScreenText, FileTypeLine(plan->type));
  ui::WriteAt(s, 5, 26, ui::palette::kScreenText, "Wait...........................");
  app::WriteConversion(app.platform.files, *plan, source, TemplatePath(app.state.config.defaultPath, plan->templateName),
                  output->path);
  ui::WriteAt(s, 5, 26, ui::palette::kValue, "Generated file: " + output->shown + std::string(10, ' '));
  ReportDone(app);
}

}  // namespace bw::screens
