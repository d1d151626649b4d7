// The value tables of the parameters: modulation sources, shapes, modes, effect displays.
#include <deque>
#include <string>

#include "banks/params_tables.h"

namespace bw::banks::tables {

namespace {

// Words kept for the program's life: tables made from lists are built once.
ValueNames FromList(int first, std::initializer_list<std::string_view> words) {
  ValueNames names;
  int v = first;
  for (std::string_view w : words) names.entries.push_back({v++, w});
  return names;
}

// Words made at start-up live in one store for the program's life (a deque never moves them).
ValueNames Owned(int first, const std::vector<std::string>& words) {
  static std::deque<std::string> store;
  ValueNames names;
  for (size_t i = 0; i < words.size(); ++i) {
    store.push_back(words[i]);
    names.entries.push_back({first + static_cast<int>(i), store.back()});
  }
  return names;
}

std::vector<std::string> Rates() {
  static constexpr double kHz[] = {
      0.03,  0.06,  0.09,  0.12,  0.15,  0.18,  0.21,  0.24,  0.27,  0.30,  0.33,  0.36,  0.39,  0.42,  0.45,
      0.48,  0.51,  0.54,  0.57,  0.60,  0.63,  0.66,  0.69,  0.73,  0.76,  0.80,  0.84,  0.88,  0.93,  0.97,
      1.00,  1.07,  1.13,  1.18,  1.24,  1.31,  1.37,  1.44,  1.51,  1.59,  1.67,  1.75,  1.84,  1.93,  2.00,
      2.13,  2.24,  2.35,  2.47,  2.59,  2.72,  2.86,  3.00,  3.15,  3.31,  3.48,  3.65,  3.83,  4.00,  4.23,
      4.44,  4.66,  4.90,  5.14,  5.40,  5.67,  6.00,  6.26,  6.57,  6.90,  7.25,  7.61,  8.00,  8.39,  8.82,
      9.26,  9.72,  10.21, 10.72, 11.26, 11.83, 12.42, 13.00, 13.70, 14.39, 15.11, 15.87, 16.67, 17.00, 18.38,
      19.30, 20.27, 21.29, 22.36, 23.48, 24.66, 26.00, 27.00, 28.57, 30.00};
  std::vector<std::string> out;
  char text[16];
  for (double hz : kHz) {
    std::snprintf(text, sizeof text, "%.2f Hz", hz);
    out.emplace_back(text);
  }
  return out;
}

std::vector<std::string> TuningTables() {
  std::vector<std::string> out = {"equal_1", "equal_2", "pure_major", "pure_minor"};
  for (int u = 1; u <= 12; ++u) out.push_back("user_" + std::to_string(u));
  return out;
}

}  // namespace

const ValueNames kModSources = FromList(0, {"keyboard_linear", "keyboard_centred", "velocity_linear",
                                            "velocity_exponential", "lfo1", "lfo2", "env1", "aftertouch",
                                            "aftertouch_wheel", "wheel", "midi_1", "midi_2", "midi_pedal"});
const ValueNames kLfoShapes = FromList(0, {"triangle", "square", "sawtooth", "ramp", "random"});
const ValueNames kOffOn = FromList(0, {"off", "on"});
const ValueNames kStructures = FromList(0, {"single", "double", "quad"});
const ValueNames kRepeats{{{0, "off"}, {127, "infinite"}}};
const ValueNames kMixLoops = FromList(0, {"off", "0-3", "1-3", "2-3", "0<>3", "1<>3", "2<>3"});
const ValueNames kBendRange{{{-1, "global"}, {0, "off"}}};
const ValueNames kRampTime{{{100, "on"}}};
// -1 and the value one past the table: no preset shape applied, or one changed since.
const ValueNames kPitchMacros = FromList(-1, {"none", "default", "env1_bend", "descending", "ascending",
                                              "aftertouch_bend", "midi_bend", "aftertouch_midi_bend", "user"});
const ValueNames kFilterMacros = FromList(-1, {"none", "bypass", "low_pass", "low_pass_lfo", "aftertouch_sweep", "user"});
const ValueNames kEnvelopeMacros = FromList(-1, {"none", "default", "piano", "organ", "organ_release", "brass",
                                                 "string", "clav", "drum", "ramp", "on", "off", "user"});
const ValueNames kPanMacros = FromList(-1, {"none", "keyboard", "velocity", "keyboard_velocity", "off", "user"});
const ValueNames kPartBuses{{{0, "A"}, {100, "B"}, {101, "C"}, {102, "C+D"}, {103, "D"}, {104, "all"}, {105, "patch"}}};
const ValueNames kPlayModes = FromList(1, {"local", "midi", "both"});
const ValueNames kVoiceModes = FromList(1, {"poly", "unison_retrigger", "unison_legato"});
const ValueNames kPriorities = FromList(0, {"low", "high", "last"});
const ValueNames kTuningTables = Owned(0, TuningTables());
const ValueNames kKeys = FromList(0, {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"});
const ValueNames kProgramOff{{{-1, "off"}}};
const ValueNames kRoutings = FromList(0, {"parallel", "series"});
const ValueNames kMix11 = FromList(0, {"off", "dry", "9/1", "8/2", "7/3", "6/4", "5/5", "4/6", "3/7", "2/8", "1/9", "wet"});
const ValueNames kEffectSources = FromList(0, {"none", "wheel", "aftertouch", "velocity", "high_key_velocity",
                                               "amp_envelopes", "key_gate", "footswitch", "footswitch_toggle",
                                               "midi_pedal", "midi_1", "midi_2", "aftertouch_wheel", "joystick_x",
                                               "joystick_y"});
const ValueNames kLfoRates = Owned(1, Rates());
const ValueNames kDelayFactors = FromList(0, {"1:1", "1:2", "1:3", "1:4", "1:5", "1:6", "1:7", "1:8", "2:3", "2:5", "2:7",
                                              "3:4", "3:5", "3:7", "3:8", "4:5", "4:7", "5:6", "5:7", "5:8", "6:7", "7:8",
                                              "2:1", "3:1", "4:1", "5:1", "6:1", "7:1", "8:1", "3:2", "5:2", "7:2",
                                              "4:3", "5:3", "7:3", "8:3", "5:4", "7:4", "6:5", "7:5", "8:5", "7:6",
                                              "8:7"});
const ValueNames kSplitPoints = FromList(0, {"160 Hz", "200 Hz", "250 Hz", "320 Hz", "400 Hz", "500 Hz", "640 Hz",
                                             "800 Hz", "1 kHz", "1.25 kHz", "1.6 kHz", "2 kHz", "2.5 kHz", "3.2 kHz",
                                             "4 kHz", "5 kHz", "6.4 kHz", "8 kHz", "10 kHz"});
const ValueNames kEqFrequencies = FromList(
    0, {"20 Hz",  "25 Hz",  "32 Hz",   "40 Hz",   "50 Hz",    "64 Hz",  "80 Hz",   "100 Hz", "125 Hz", "160 Hz",
        "200 Hz", "250 Hz", "320 Hz",  "400 Hz",  "500 Hz",   "640 Hz", "800 Hz",  "1 kHz",  "1.25 kHz", "1.6 kHz",
        "2 kHz",  "2.5 kHz", "3.2 kHz", "4 kHz",  "5 kHz",    "6.4 kHz", "8 kHz",  "10 kHz", "12.5 kHz", "15 kHz"});
const ValueNames kManual{{{0, "manual"}}};
// Sources agree on the first three; from 3 on they differ, so those are shown as numbers.
const ValueNames kCompressorControls = FromList(0, {"normal", "bus_a_b", "bus_c_d"});
const ValueNames kBusLetters = FromList(0, {"A", "B", "C", "D"});
const ValueNames kDirections = FromList(0, {"forward", "back_and_forth"});

}  // namespace bw::banks::tables
