#include "screens/destination_choice.h"

#include <string>
#include <vector>

#include "banks/channel_entry.h"
#include "banks/references.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

std::optional<uint8_t> ChooseMemoryBank(App& app, std::string_view title, std::span<const uint8_t> banks) {
  auto& s = app.screen;
  std::string text(title);
  text.resize(47, ' ');
  ui::MessageBox(s, text, 9, 14, ui::palette::kEntryBox);
  // Four buttons stand 14 columns apart, five 12.
  const int step = banks.size() <= 4 ? 14 : 12;
  // The buttons hold views of their words, which live here until the choice is made.
  std::vector<std::string> words;
  for (uint8_t bank : banks) {
    words.push_back(" " + std::string(banks::BankWord(bank)) + " ");
    words.back().resize(6, ' ');
  }
  ui::ButtonBox buttons;
  for (size_t i = 0; i < banks.size(); ++i) {
    const int column = step + step * static_cast<int>(i);
    buttons.buttons.push_back({{words[i], 13, column, ui::palette::kButton}, 14, column + 1, column + 8, banks[i]});
  }
  buttons.escape = -1;
  ui::DrawButtons(s, buttons);
  app.input.ShowPointer();
  const int answer = ui::RunButtons(s, app.input, buttons);
  app.input.HidePointer();
  s.RestorePage();
  if (answer < 0) return std::nullopt;
  return static_cast<uint8_t>(answer);
}

std::optional<ChannelEntry> AskMidiChannel(App& app) {
  auto& s = app.screen;
  const ui::ScreenSnapshot before(s);
  for (;;) {
    // The entry is typed inside its box, from column 51 to the box's last text column.
    std::string typed = ui::AskLine(s, app.input, {"Insert new MIDI Channel :     ", 13, 22, 50, 3});
    if (typed.empty()) return std::nullopt;
    if (const std::optional<int> channel = banks::ParseChannelEntry(typed))
      return ChannelEntry{*channel, std::move(typed)};
    // Said, then asked again over the screen as it was.
    ui::ShowNotice(s, app.input,
                   {{"You must insert a 1 to 16 MIDI Channel number", 9, 13, ui::palette::kNoticeBox},
                    {ui::kHitAKey, 14, 26, ui::palette::kPlainPromptBox}, false, false});
    before.Restore(s);
  }
}

}  // namespace bw::screens
