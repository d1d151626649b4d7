// MIDI Ports: the output and the input the program uses, chosen from the MIDI layer's lists and
// kept in ports.cfg in the default path.
#include <algorithm>
#include <functional>

#include "app/ports_config.h"
#include "platform/cp437.h"
#include "screens/commands.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/palette.h"

namespace bw::screens {

namespace {

namespace keys = platform::keys;

constexpr int kHeadingRow = 7;
constexpr int kFirstListRow = 9;
constexpr int kListRows = 11;  // rows 9 to 19
constexpr int kMarkColumn = 4;
constexpr int kTextColumn = 6;
constexpr int kTextWidth = 72;  // to column 77, inside the frame
constexpr int kHintRow = 21;
constexpr int kSlotsRow = 22;

// One row of a list: the port's number as the MIDI layer gives it and its name; row 0 is "no
// choice".
std::string RowText(const std::vector<std::string>& names, size_t index, const char* none) {
  std::string text;
  if (index == 0) {
    text = std::string("    ") + none;
  } else {
    const std::string number = std::to_string(index);
    text = std::string(index < 10 ? "  " : " ") + number + "  " + platform::Utf8ToCp437(names[index - 1], 64);
  }
  text.resize(kTextWidth, ' ');
  return text;
}

void ClearList(platform::TextScreen& s) {
  for (int r = kHeadingRow; r <= kSlotsRow; ++r) ui::WriteAt(s, r, kMarkColumn, ui::palette::kScreenText, std::string(74, ' '));
}

// Lets the user pick one row of the list: Up/Down (wrapping), Home/End, PgUp/PgDn, Enter or a
// left click chooses, ESC or the right button gives nothing. The highlight starts on the
// stored choice.
// A: the audition slots line below the list is edited (slots drawn there, edit changing them).
struct SlotsLine {
  std::function<std::string()> text;
  std::function<void()> edit;
};

std::optional<size_t> PickRow(App& app, const std::string& heading, const std::vector<std::string>& names,
                              const char* none, size_t stored, const SlotsLine& slots, const std::string& hint) {
  auto& s = app.screen;
  const size_t count = names.size() + 1;
  size_t focus = stored;
  size_t top = 0;
  const auto draw = [&] {
    ClearList(s);
    ui::WriteAt(s, kHeadingRow, kTextColumn, ui::palette::kTitle, heading);
    if (names.empty())
      ui::WriteAt(s, kHeadingRow + 1, kTextColumn, ui::palette::kScreenText, hint.substr(0, kTextWidth));
    for (size_t k = top; k < count && k < top + kListRows; ++k) {
      const int row = kFirstListRow + static_cast<int>(k - top);
      if (k == stored) ui::WriteAt(s, row, kMarkColumn, ui::palette::kValue, std::string(1, static_cast<char>(251)));
      const bool lit = k == focus;
      ui::WriteAt(s, row, kTextColumn, lit ? ui::palette::kLit : k == stored ? ui::palette::kValue : ui::palette::kScreenText,
                  RowText(names, k, none));
    }
    if (top > 0) ui::WriteAt(s, kFirstListRow - 1, kTextColumn, ui::palette::kScreenText, "  (more above: PgUp)");
    if (top + kListRows < count) ui::WriteAt(s, kFirstListRow + kListRows, kTextColumn, ui::palette::kScreenText,
                                             "  (more below: PgDn)");
    ui::WriteAt(s, kHintRow, kTextColumn, ui::palette::kScreenText, "Up/Down: move   Enter or click: choose   ESC: no change");
    std::string line = "Audition slots: " + slots.text() + "   (A: change)";
    line.resize(kTextWidth, ' ');
    ui::WriteAt(s, kSlotsRow, kTextColumn, ui::palette::kScreenText, line);
  };
  const auto moveTo = [&](size_t to) {
    focus = to;
    if (focus < top) top = focus;
    if (focus >= top + kListRows) top = focus + 1 - kListRows;
  };
  moveTo(focus);
  draw();
  app.input.ShowPointer();
  // A press counts only once the button has been let go since the screen came up, so the click
  // that opened it, or chose on the list before, chooses nothing here.
  bool leftHeld = true;
  const std::optional<size_t> answer = ui::RunEvents(app.input, [&](const ui::Tick& t) -> std::optional<std::optional<size_t>> {
    const bool pressed = t.Left() && !leftHeld;
    leftHeld = t.Left();
    if (pressed && t.mouse.row >= kFirstListRow && t.mouse.row < kFirstListRow + kListRows &&
        t.mouse.column >= kTextColumn && t.mouse.column < kTextColumn + kTextWidth) {
      const size_t k = top + static_cast<size_t>(t.mouse.row - kFirstListRow);
      if (k < count) return std::optional<size_t>(k);
    }
    if (t.Cancelled()) return std::optional<size_t>();
    if (t.IsKey(ui::kCtrlC)) throw ui::QuitRequested{};
    if (t.IsKey(keys::kEnter)) return std::optional<size_t>(focus);
    if (t.IsKey('a') || t.IsKey('A')) {
      slots.edit();
      draw();
      return std::nullopt;
    }
    size_t to = focus;
    if (t.IsExtended(keys::kUp)) to = (focus + count - 1) % count;
    else if (t.IsExtended(keys::kDown)) to = (focus + 1) % count;
    else if (t.IsExtended(keys::kHome)) to = 0;
    else if (t.IsExtended(keys::kEnd)) to = count - 1;
    else if (t.IsExtended(keys::kPgUp)) to = focus > kListRows ? focus - kListRows : 0;
    else if (t.IsExtended(keys::kPgDn)) to = std::min(count - 1, focus + kListRows);
    else return std::nullopt;
    moveTo(to);
    draw();
    return std::nullopt;
  });
  app.input.HidePointer();
  return answer;
}

// Row of a stored name in the list: 0 when none is stored or the port is not present.
size_t RowOf(const std::vector<std::string>& names, const std::string& name) {
  if (name.empty()) return 0;
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? 0 : static_cast<size_t>(it - names.begin()) + 1;
}

}  // namespace

void MidiPortsCommand(App& app) {
  auto& s = app.screen;
  const auto list = [&](bool inputs) {
    return app.midiPortNames ? app.midiPortNames(inputs) : std::vector<std::string>{};
  };
  const std::vector<std::string> outputs = list(false);
  const std::vector<std::string> inputs = list(true);
  ui::MessageBox(s, "  MIDI Ports  ", 3, 32, ui::palette::kNoticeBox);
  app::PortChoice choice = app.state.ports;
  // The slots an audition borrows: typed on the line below the lists, kept in ports.cfg at once.
  const SlotsLine slots{
      [&] {
        std::string error;
        const std::optional<app::AuditionSlots> parsed = app::ParseAuditionSlots(app.state.ports.audition, error);
        return parsed ? parsed->Text() : app.state.ports.audition + " (" + error + ")";
      },
      [&] {
        ui::WriteAt(s, kSlotsRow, kTextColumn, ui::palette::kScreenText, std::string(kTextWidth, ' '));
        ui::WriteAt(s, kSlotsRow, kTextColumn, ui::palette::kTitle, "Audition slots (performance, first patch): ");
        const std::string typed = ui::LineEntry(s, app.input, 28);
        if (typed.empty()) return;
        std::string error;
        const std::optional<app::AuditionSlots> parsed = app::ParseAuditionSlots(typed, error);
        if (!parsed) {
          ui::ShowNotice(s, app.input, {{error.substr(0, 70), 12, 4, ui::palette::kFailureBox}, {ui::kHitAKey, 16, 29, ui::palette::kPromptBox}});
          return;
        }
        app::PortChoice stored = app.state.ports;
        stored.audition = parsed->Text();
        app::WritePortChoice(app.platform.files, app.state.config.defaultPath, stored);
        app.state.ports.audition = choice.audition = stored.audition;
        app.state.portsStored = true;
      }};
  // Which MIDI systems are running, for a list that is empty.
  const std::string hint = !outputs.empty() && !inputs.empty() ? std::string()
                           : app.midiNoPortsHint ? app.midiNoPortsHint()
                                                 : "No MIDI ports found (is an ALSA sequencer or a JACK server running?)";
  const auto output = PickRow(app, "MIDI output for sending:", outputs, "(the first output)",
                              RowOf(outputs, choice.output), slots, hint);
  if (!output) {
    s.RestorePage();
    return;
  }
  const auto input = PickRow(app, "MIDI input for receiving and the synth's answers:", inputs, "(none)",
                             RowOf(inputs, choice.input), slots, hint);
  if (!input) {
    s.RestorePage();
    return;
  }
  choice.output = *output == 0 ? std::string() : outputs[*output - 1];
  choice.input = *input == 0 ? std::string() : inputs[*input - 1];
  app::WritePortChoice(app.platform.files, app.state.config.defaultPath, choice);
  app.state.ports = choice;
  app.state.portsStored = true;
  ClearList(s);
  ui::ShowNotice(s, app.input,
                 {{"Ports saved in ports.cfg", 12, 28, ui::palette::kNoticeBox}, {ui::kHitAKey, 16, 29, ui::palette::kPromptBox}});
}

}  // namespace bw::screens
