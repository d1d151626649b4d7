// The value tables of the parameters: modulation sources, shapes, modes, effect displays. All
// are constants of the program image: nothing is built at start-up.
#include <array>
#include <string_view>

#include "banks/params_tables.h"

namespace bw::banks::tables {

namespace {

// Words numbered in order from first.
template <size_t N>
constexpr std::array<ValueNames::Entry, N> Numbered(int first, const std::string_view (&words)[N]) {
  // The array length N is deduced from the word list, so the table grows and shrinks with the
  // words handed in.
  std::array<ValueNames::Entry, N> out{};
  // The cast keeps the sum an int: with a size_t in it, the braces would refuse the narrowing.
  // With first = -1, word 0 gets -1 and word 1 gets 0.
  for (size_t i = 0; i < N; ++i) out[i] = {first + static_cast<int>(i), words[i]};
  return out;
}

// The LFO rates from 1, shown as "0.03 Hz": words made by the compiler from the rates in
// hundredths of a hertz.
constexpr int kCentiHz[] = {
    3,    6,    9,    12,   15,   18,   21,   24,   27,   30,   33,   36,   39,   42,   45,   48,   51,   54,   57,   60,
    63,   66,   69,   73,   76,   80,   84,   88,   93,   97,   100,  107,  113,  118,  124,  131,  137,  144,  151,  159,
    167,  175,  184,  193,  200,  213,  224,  235,  247,  259,  272,  286,  300,  315,  331,  348,  365,  383,  400,  423,
    444,  466,  490,  514,  540,  567,  600,  626,  657,  690,  725,  761,  800,  839,  882,  926,  972,  1021, 1072, 1126,
    1183, 1242, 1300, 1370, 1439, 1511, 1587, 1667, 1700, 1838, 1930, 2027, 2129, 2236, 2348, 2466, 2600, 2700, 2857, 3000};
// Taken from the rate list itself, so a rate added at the end gets the next value without another
// edit.
constexpr size_t kRateCount = std::size(kCentiHz);

// Holds the finished rate entries, so that MakeRates can fill them in a loop and hand them back as
// one constant.
struct Rates {
  std::array<ValueNames::Entry, kRateCount> entries{};
};
// Formats the rates digit by digit with integer arithmetic, which can run at compile time. 1021
// becomes whole 10 and cents 21, so "10.21 Hz".
constexpr Rates MakeRates() {
  Rates r;
  for (size_t i = 0; i < kRateCount; ++i) {
    char text[12] = {};  // "30.00 Hz"
    size_t n = 0;
    const int whole = kCentiHz[i] / 100, cents = kCentiHz[i] % 100;
    // The tens digit is written from 10 Hz up, so there is no leading zero. There is no hundreds
    // digit: a rate has to stay below 10000 hundredths, or the character written here would not be
    // a digit.
    if (whole >= 10) text[n++] = static_cast<char>('0' + whole / 10);
    text[n++] = static_cast<char>('0' + whole % 10);
    text[n++] = '.';
    // Both decimals are written even when the first is zero: 3 gives whole 0 and cents 3, hence
    // "0.03 Hz" and not "0.3 Hz".
    text[n++] = static_cast<char>('0' + cents / 10);
    text[n++] = static_cast<char>('0' + cents % 10);
    for (const char c : {' ', 'H', 'z'}) text[n++] = c;
    // Values start at 1, one above the index: index 0 is value 1, "0.03 Hz", and index 99 is value
    // 100, "30.00 Hz". Value 0 gets no word.
    r.entries[i] = {static_cast<int>(i) + 1, std::string_view(text, n)};
  }
  return r;
}
// Being constexpr, the whole table is worked out during compilation; a step in MakeRates that
// cannot run there stops the build.
constexpr Rates kRates = MakeRates();

}  // namespace

// A word's place in the list is its number, so inserting or moving one renumbers those after it.
// Here "wheel" is 9, while the effect sources further down have it as 1: the two lists are not
// interchangeable.
constexpr auto kModSourcesList = Numbered(0, {"keyboard_linear", "keyboard_centred", "velocity_linear",
                                            "velocity_exponential", "lfo1", "lfo2", "env1", "aftertouch",
                                            "aftertouch_wheel", "wheel", "midi_1", "midi_2", "midi_pedal"});
// constinit makes the build fail if the table would need code at start-up. The extern declaration
// in the header gives this const object external linkage; without it the name would be local to
// this file.
constinit const ValueNames kModSources{kModSourcesList};
constexpr auto kLfoShapesList = Numbered(0, {"triangle", "square", "sawtooth", "ramp", "random"});
constinit const ValueNames kLfoShapes{kLfoShapesList};
constexpr auto kOffOnList = Numbered(0, {"off", "on"});
constinit const ValueNames kOffOn{kOffOnList};
// The same numbers that DecodePatch reads from a patch record: 0 single, 1 double, 2 quad.
constexpr auto kStructuresList = Numbered(0, {"single", "double", "quad"});
constinit const ValueNames kStructures{kStructuresList};
// Just the two ends have words; the counts 1 to 126 have no entry. 127 is also the largest count
// DecodeSequence can get from its seven bits.
constexpr ValueNames::Entry kRepeatsList[] = {{0, "off"}, {127, "infinite"}};
constinit const ValueNames kRepeats{kRepeatsList};
// Values 4 to 6 repeat the ranges of 1 to 3 with "<>" in place of "-": 1 is "0-3" and 4 is "0<>3".
constexpr auto kMixLoopsList = Numbered(0, {"off", "0-3", "1-3", "2-3", "0<>3", "1<>3", "2<>3"});
constinit const ValueNames kMixLoops{kMixLoopsList};
constexpr ValueNames::Entry kBendRangeList[] = {{-1, "global"}, {0, "off"}};
constinit const ValueNames kBendRange{kBendRangeList};
constexpr ValueNames::Entry kRampTimeList[] = {{100, "on"}};
constinit const ValueNames kRampTime{kRampTimeList};
// -1 and the value one past the table: no preset shape applied, or one changed since.
constexpr auto kPitchMacrosList = Numbered(-1, {"none", "default", "env1_bend", "descending", "ascending",
                                              "aftertouch_bend", "midi_bend", "aftertouch_midi_bend", "user"});
constinit const ValueNames kPitchMacros{kPitchMacrosList};
constexpr auto kFilterMacrosList = Numbered(-1, {"none", "bypass", "low_pass", "low_pass_lfo", "aftertouch_sweep", "user"});
constinit const ValueNames kFilterMacros{kFilterMacrosList};
// "none" is -1, "default" 0 and "user" 11; "on" and "off" are presets 9 and 10 here, not the 0 and
// 1 of kOffOn.
constexpr auto kEnvelopeMacrosList = Numbered(-1, {"none", "default", "piano", "organ", "organ_release", "brass",
                                                 "string", "clav", "drum", "ramp", "on", "off", "user"});
constinit const ValueNames kEnvelopeMacros{kEnvelopeMacrosList};
constexpr auto kPanMacrosList = Numbered(-1, {"none", "keyboard", "velocity", "keyboard_velocity", "off", "user"});
constinit const ValueNames kPanMacros{kPanMacrosList};
// Written out as pairs because the values jump from 0 to 100; 1 to 99 have no word.
constexpr ValueNames::Entry kPartBusesList[] = {{0, "A"}, {100, "B"}, {101, "C"}, {102, "C+D"}, {103, "D"}, {104, "all"}, {105, "patch"}};
constinit const ValueNames kPartBuses{kPartBusesList};
// Numbered from 1, so 0 has no word: "local" is 1, "midi" 2 and "both" 3. The voice modes below
// start at 1 as well.
constexpr auto kPlayModesList = Numbered(1, {"local", "midi", "both"});
constinit const ValueNames kPlayModes{kPlayModesList};
constexpr auto kVoiceModesList = Numbered(1, {"poly", "unison_retrigger", "unison_legato"});
constinit const ValueNames kVoiceModes{kVoiceModesList};
constexpr auto kPrioritiesList = Numbered(0, {"low", "high", "last"});
constinit const ValueNames kPriorities{kPrioritiesList};
// The four fixed tunings take 0 to 3, so user table n has the value n + 3: "user_1" is 4 and
// "user_12" is 15.
constexpr auto kTuningTablesList = Numbered(0, {"equal_1", "equal_2", "pure_major", "pure_minor", "user_1", "user_2", "user_3",
                                                "user_4", "user_5", "user_6", "user_7", "user_8", "user_9", "user_10",
                                                "user_11", "user_12"});
constinit const ValueNames kTuningTables{kTuningTablesList};
constexpr auto kKeysList = Numbered(0, {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"});
constinit const ValueNames kKeys{kKeysList};
constexpr ValueNames::Entry kProgramOffList[] = {{-1, "off"}};
constinit const ValueNames kProgramOff{kProgramOffList};
constexpr auto kRoutingsList = Numbered(0, {"parallel", "series"});
constinit const ValueNames kRoutings{kRoutingsList};
// From 2 to 10 the first figure is 11 minus the value: 2 is "9/1", 6 is "5/5" and 10 is "1/9".
// "off" at 0 is a separate setting from "dry" at 1.
constexpr auto kMix11List = Numbered(0, {"off", "dry", "9/1", "8/2", "7/3", "6/4", "5/5", "4/6", "3/7", "2/8", "1/9", "wet"});
constinit const ValueNames kMix11{kMix11List};
constexpr auto kEffectSourcesList = Numbered(0, {"none", "wheel", "aftertouch", "velocity", "high_key_velocity",
                                               "amp_envelopes", "key_gate", "footswitch", "footswitch_toggle",
                                               "midi_pedal", "midi_1", "midi_2", "aftertouch_wheel", "joystick_x",
                                               "joystick_y"});
constinit const ValueNames kEffectSources{kEffectSourcesList};
constinit const ValueNames kLfoRates{kRates.entries};
// Ratios in lowest terms. From 22 on they are the inverses of 1 to 21 in the same order, so adding
// 21 turns a ratio round: 8 is "2:3" and 29 is "3:2". An insertion in one half needs its partner
// in the other.
constexpr auto kDelayFactorsList = Numbered(0, {"1:1", "1:2", "1:3", "1:4", "1:5", "1:6", "1:7", "1:8", "2:3", "2:5", "2:7",
                                              "3:4", "3:5", "3:7", "3:8", "4:5", "4:7", "5:6", "5:7", "5:8", "6:7", "7:8",
                                              "2:1", "3:1", "4:1", "5:1", "6:1", "7:1", "8:1", "3:2", "5:2", "7:2",
                                              "4:3", "5:3", "7:3", "8:3", "5:4", "7:4", "6:5", "7:5", "8:5", "7:6",
                                              "8:7"});
constinit const ValueNames kDelayFactors{kDelayFactorsList};
constexpr auto kSplitPointsList = Numbered(0, {"160 Hz", "200 Hz", "250 Hz", "320 Hz", "400 Hz", "500 Hz", "640 Hz",
                                             "800 Hz", "1 kHz", "1.25 kHz", "1.6 kHz", "2 kHz", "2.5 kHz", "3.2 kHz",
                                             "4 kHz", "5 kHz", "6.4 kHz", "8 kHz", "10 kHz"});
constinit const ValueNames kSplitPoints{kSplitPointsList};
// Values 9 to 27 show the same frequencies as split points 0 to 18, so the two scales are 9 apart:
// "1 kHz" is 17 here and 8 there.
constexpr auto kEqFrequenciesList = Numbered(0, {"20 Hz",  "25 Hz",  "32 Hz",   "40 Hz",   "50 Hz",    "64 Hz",  "80 Hz",   "100 Hz", "125 Hz", "160 Hz",
        "200 Hz", "250 Hz", "320 Hz",  "400 Hz",  "500 Hz",   "640 Hz", "800 Hz",  "1 kHz",  "1.25 kHz", "1.6 kHz",
        "2 kHz",  "2.5 kHz", "3.2 kHz", "4 kHz",  "5 kHz",    "6.4 kHz", "8 kHz",  "10 kHz", "12.5 kHz", "15 kHz"});
constinit const ValueNames kEqFrequencies{kEqFrequenciesList};
constexpr ValueNames::Entry kManualList[] = {{0, "manual"}};
constinit const ValueNames kManual{kManualList};
// Sources agree on the first three; from 3 on they differ, so those are shown as numbers.
constexpr auto kCompressorControlsList = Numbered(0, {"normal", "bus_a_b", "bus_c_d"});
constinit const ValueNames kCompressorControls{kCompressorControlsList};
constexpr auto kBusLettersList = Numbered(0, {"A", "B", "C", "D"});
constinit const ValueNames kBusLetters{kBusLettersList};
constexpr auto kDirectionsList = Numbered(0, {"forward", "back_and_forth"});
constinit const ValueNames kDirections{kDirectionsList};

}  // namespace bw::banks::tables
