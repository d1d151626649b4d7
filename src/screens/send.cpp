// The Send SYSEX command: choose a SYX file, confirm it, hand it to a transmitter.
#include <string>
#include <vector>

#include "screens/audition.h"
#include "screens/commands.h"
#include "platform/cp437.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

// The external transmitter, with the terminal handed to it while it runs. A transmitter that
// cannot be started or ends in failure is reported, so a bank that did not go out never looks sent.
void RunExternalTransmitter(App& app, const std::string& fileName) {
  const AppConfig& c = app.state.config;
  const std::string program = c.defaultPath + "/sxout";
  // A file named like an option is passed as a path, so that it is taken as the file to send.
  const std::string fileArgument = fileName.starts_with('-') ? "./" + fileName : fileName;
  const std::vector<std::string> args{
      "-s", "-sd", c.sysexDelay, "-kd", c.kilobyteDelay, "-p", c.midiPortNumber, fileArgument};
  const int status = app.platform.launcher.Run(program, args);
  if (status == 0) return;
  auto& s = app.screen;
  const std::string text = status < 0 ? "The external transmitter sxout cannot be started"
                                      : "The external transmitter failed (exit status " + std::to_string(status) + ")";
  ui::ShowNotice(s, app.input,
                 {{text, 15, (80 - static_cast<int>(text.size()) - 5) / 2 + 1, ui::palette::kErrorBox},
                  {ui::kHitAKeyWide, 19, 26, ui::palette::kPlainPromptBox}, true, false});
}

// "to MIDI output NAME" for the internal transmitter, the port number for sxout.
std::string OutputLine(App& app) {
  if (app.state.config.useInternalTransmitter != 1)
    return "to sxout, MIDI output " + app.state.config.midiPortNumber;
  const std::string name = app.midiOutputName ? app.midiOutputName() : std::string();
  return name.empty() ? std::string("to MIDI output: none found") : "to MIDI output " + name;
}

}  // namespace

void SendBankFile(App& app) {
  auto& s = app.screen;
  if (!banks::Format(app.state.selectedFormat).send) {
    ui::ShowNotice(s, app.input,
                   {{"You can't send  to selected file format ", 9, 17, ui::palette::kNoticeBox},
                    {ui::kHitAKeyWide, 16, 26, ui::palette::kPlainPromptBox}});
    return;
  }
  app.state.fileFilter = std::string(banks::FileFilterFor(banks::ContainerFormat::SYX));

  ui::WriteAt(s, 4, 25, ui::palette::kScreenText, "    Select file to send             ");
  const std::string chosen = screens::FileSelector(app, app.state.fileFilter);
  if (chosen.empty()) {
    s.RestorePage();
    return;
  }

  ui::MessageBox(s, "File to send:                     ", 11, 20, ui::palette::kEntryBox);
  ui::WriteAt(s, 12, 43, ui::palette::kTitle, platform::Utf8ToCp437(chosen, 12));
  ui::WriteAt(s, 16, 20, ui::palette::kTitle, platform::Utf8ToCp437(OutputLine(app), 58));
  app.input.ShowPointer();
  if (ui::Confirm(s, app.input, false, &app.state.mouse) && KeepBeforeSend(app, chosen)) {
    // The internal transmitter shows its own result and goes back to the menu loop itself.
    if (app.state.config.useInternalTransmitter == 1) InternalTransmitter(app, chosen);
    RunExternalTransmitter(app, chosen);
  }
  app.input.HidePointer();
  s.RestorePage();
}

}  // namespace bw::screens
