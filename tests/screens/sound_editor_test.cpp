// The sound editor on the simulated platform: the pages of a real-shaped patch, performance and
// wave sequence as whole screens, values stepped, typed, refused and undone by keys and by the
// mouse, steps added and removed, and the bank file written only on Save, only that sound's bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "banks/library.h"
#include "banks/params.h"
#include "banks/sound_edit.h"
#include "banks/step_pool.h"
#include "fixtures/wavestation.h"
#include "midi/sim_synth.h"
#include "support/borrowed_input.h"
#include "support/library_sim.h"
#include "support/screen_expect.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using banks::SoundKind;
using fixtures::Bytes;
using test::SimApp;
namespace keys = platform::keys;

// Stores the high byte first. Negative values come out in two's complement, and both bytes must
// lie inside the buffer, as nothing checks the index.
void Put16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// Patch A/4C #0 "Easy Riser" (double, A and C), as the fixture builder makes it, into slot 0.
void PutEasyRiser(Bytes& patches) {
  // The record overwrites slot 0 of the decoded bank in place, so the bank keeps its size and the
  // other patches keep their bytes.
  const Bytes r = fixtures::EasyRiserRecord();
  std::copy(r.begin(), r.end(), patches.begin() + static_cast<std::ptrdiff_t>(banks::RecordOffset(SoundKind::Patch, 0)));
}

// Performance B/first 4D #0 "Ski Jam": its effects block and first two parts as dumped.
void PutSkiJam(Bytes& perfs) {
  Bytes r(banks::kPerformanceRecordLength);
  // The record starts as zeros, so the seven letters need no padding of their own, and whatever is
  // not set below reads as 0 on the Parts page.
  const std::string name = "Ski Jam";
  std::copy(name.begin(), name.end(), r.begin());
  // These 21 bytes fill offsets 16 to 36, which puts the first part at 37. Each of the eight parts
  // then takes 18 bytes.
  const Bytes fx = fixtures::Hex("98 0C BB 00 00 | 0A 05 16 1C 2C 75 0B 09 | 08 01 02 C8 09 1D 09 00");
  std::copy(fx.begin(), fx.end(), r.begin() + 16);
  // Byte 1 of a part is its patch number, and 0xFF is shown as "none". All eight parts are emptied
  // first; the copies below then overwrite parts 1 and 2, so parts 3 to 8 stay unused.
  for (int p = 0; p < 8; ++p) r[37 + 18 * static_cast<size_t>(p) + 1] = 0xFF;
  const Bytes part0 = fixtures::Hex("00 00 50 68 34 07 3C 01 7F 00 00 00 00 00 00 00 00 00");
  // The signed bytes 0xF4 and 0xFB are the transpose of -12 and the detune of -5 on the Parts
  // page, and 0x32 is the level of 50.
  const Bytes part1 = fixtures::Hex("02 16 32 00 3E 3D 7F 01 7F F4 FB 00 00 01 FF 01 00 00");
  std::copy(part0.begin(), part0.end(), r.begin() + 37);
  std::copy(part1.begin(), part1.end(), r.begin() + 55);
  // Offset 73 is 37 + 2 * 18, the third part, and its last two bytes hold the delay. The part has
  // no patch but a delay of 42, so the Parts page shows that the settings of an unused part still
  // appear.
  Put16(r, 73 + 16, 42);
  std::copy(r.begin(), r.end(), perfs.begin() + static_cast<std::ptrdiff_t>(banks::RecordOffset(SoundKind::Performance, 0)));
}

// Wave sequence B/54 #15 "TineVel" as sequence 1: eight steps of 32 with crossfade 31 and level
// 99, loop 1-8 repeated infinitely, start step 6, start moved by velocity -70.
void PutTineVel(Bytes& seqs) {
  constexpr int kSeq = 1;
  while (banks::WalkChain(seqs, kSeq).size() < 8) banks::InsertStep(seqs, kSeq, 1);
  // A sequence's steps are linked through a pool shared by all sequences, so they need not lie
  // side by side. The chain gives each step's pool index in playing order, and the loop has to
  // address the steps through it.
  const std::vector<uint16_t> chain = banks::WalkChain(seqs, kSeq);
  for (size_t k = 0; k < chain.size(); ++k) {
    const size_t at = banks::kStepPoolOffset + banks::kStepLength * chain[k];
    // The low byte counts from 34 to 41, which the Steps page shows as waves 2 to 9: the stored
    // number is 32 above the one displayed.
    seqs[at + 6] = 0x80, seqs[at + 7] = static_cast<uint8_t>(34 + k);
    Put16(seqs, at + 12, 32);
    Put16(seqs, at + 10, 31);
    seqs[at + 14] = 99;
  }
  const size_t h = banks::kSequenceHeaderLength * kSeq;
  // Loop bounds and start step are stored counting from 0: 0, 7 and 5 appear as 1, 8 and 6. 0xFF
  // repeats is shown as infinite, and 0xBA is -70 as a signed byte.
  seqs[h + 4] = 0, seqs[h + 5] = 7, seqs[h + 6] = 0xFF, seqs[h + 7] = 5, seqs[h + 8] = 0x83, seqs[h + 9] = 0xBA;
  const std::string name = "TineVel";
  // Each sequence has eight bytes in the names table, so the seven letters of this name stay
  // inside its own entry.
  std::copy(name.begin(), name.end(), seqs.begin() + banks::kSequenceNamesOffset + 8 * kSeq);
  // This comes last, because the times are worked out from the steps written above.
  banks::RecomputeSequenceTimes(seqs, kSeq);
}

// A combined bank: the fixture's banks with Easy Riser as patch 0, Ski Jam as performance 0 and
// TineVel as wave sequence 1.
Bytes EditorBank() {
  // The three banks are edited in decoded form. Only Message turns them into the file's form,
  // where each byte takes two nibbles and a checksum follows, so the edits have to come before it.
  Bytes patches = fixtures::LibraryDecoded(banks::BankType::Patch);
  Bytes perfs = fixtures::LibraryDecoded(banks::BankType::Performance);
  Bytes seqs = fixtures::LibraryDecoded(banks::BankType::WaveSequence);
  PutEasyRiser(patches);
  PutSkiJam(perfs);
  PutTineVel(seqs);
  // The order matters to the tests: the patch message comes first and the wave sequences last, and
  // InsertAndDeleteSteps finds the unchanged front of the file by cutting off the length of the
  // last message.
  Bytes out = fixtures::Message(0x4C, patches, 1, true, 0);
  for (const Bytes& m : {fixtures::Message(0x4D, perfs, 1, true, 0), fixtures::Message(0x54, seqs, 1, true, 0)})
    out.insert(out.end(), m.begin(), m.end());
  return out;
}

// Members are initialised in the order they are declared: path asks sim for its home directory, so
// sim has to come first. The constructor then writes the bank and queues the input that leads to
// the chosen sound. Tests add their own input after that, and Run plays all of it at once.
struct Rig {
  SimApp sim;
  Bytes before = EditorBank();
  std::string path = sim.Home("BANK.SYX");
  // Opens Edit Sound on sound n of the file's bank (0 patches, 1 performances, 2 wave sequences).
  explicit Rig(int bank = 0, int n = 0, bool byMouse = false) {
    // The bank written here is the same copy that stays in before, so a test can compare the file
    // with it afterwards.
    fixtures::WriteBytes(path, before);
    if (byMouse) {
      test::LibraryItemByMouse(sim, "Edit Sound");
      test::FileByMouse(sim, 0);
      for (int b = 0; b < bank; ++b) sim.input.Click(4, 10);  // the bank line turns the bank
      test::SoundByMouse(sim, n);
      // Without this return the keyboard route below would be queued as well, and its keys would
      // land in the opened editor.
      return;
    }
    test::LibraryItemByKeys(sim, "Edit Sound");
    test::FileByKeys(sim, 0);
    for (int b = 0; b < bank; ++b) sim.input.Extended(keys::kPgDn);
    test::SoundByKeys(sim, n);
  }
  // Only queues the characters, one key each. It returns the rig so that a call can go on with
  // sim.input for keys that have no character.
  Rig& Keys(std::string_view text) {
    for (char c : text) sim.input.Key(static_cast<uint8_t>(c));
    return *this;
  }
  // The editor never ends by itself, so every script runs out while it is waiting and the
  // simulator reports false. The returned rows count from 0, whereas RowText counts from 1:
  // rows[2] is the title on screen row 3, rows[3] the selected parameter and rows[24] the help or
  // status row.
  std::vector<std::string> Run() {
    EXPECT_FALSE(sim.Run());
    return test::TextRows(sim.screen);
  }
};


// Cuts as well as pads, and counts bytes. Text passed in should be plain ASCII; frame characters
// take several bytes each and are added outside the call.
std::string Fit(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// A parameter of a sound as a bank file holds it, as the editor shows it.
std::string Stored(const Bytes& file, SoundKind kind, int n, const std::string& name) {
  // Reading the saved bytes back through the library checks the file itself, not what the editor
  // still holds in memory. The bank of the wanted kind must be in the file, as the result of Find
  // is used unchecked.
  banks::Library library = banks::ReadLibrary(file, 0);
  banks::HeldBank& bank = *library.Find(kind, 0);
  // A wave sequence needs the whole bank, because its header, name and steps lie in separate areas
  // of it, and n picks the sequence. A patch or performance is one closed record, so its span is
  // passed with index 0.
  const banks::SoundData sound = kind == SoundKind::WaveSequence
                                     ? banks::SoundData{kind, bank.Data(), n}
                                     : banks::SoundData{kind, banks::RecordSpan(bank, n), 0};
  const std::optional<banks::Param> p = banks::FindParameter(sound, name);
  // A misspelt name returns readable text, so the comparison in the test fails and says which
  // parameter was not found.
  if (!p) return "no " + name;
  // No wave names are passed in, so a wave comes back as "wave 1", where the screen shows "wave 1
  // Hard EP".
  return banks::Shown(*p, banks::Decode(*p, sound), sound, {});
}

// Where a help-row word is clicked.
constexpr std::string_view kHelp = " Arrows PgDn PgUp + - * / Enter u:undo U:all s:save a:hear ESC:close";
// Ins and Del stand before a:hear and ESC:close, so those two words sit further right than in the
// other help row. Their columns have to be looked up in the text that is really on the screen.
constexpr std::string_view kSequenceHelp = " Arrows PgDn PgUp + - * / Enter u:undo U:all s:save Ins Del a:hear ESC:close";
int HelpColumn(std::string_view word, std::string_view help = kHelp) {
  // The search includes the blank before the word, so one is added to get past it and one more
  // because screen columns count from 1. " PgDn" is found at index 7, which makes column 9. A word
  // that is not there gives column 1, not an error.
  return static_cast<int>(help.find(" " + std::string(word))) + 2;
}

// Row 22 is the twentieth line of the page, whose first line is screen row 3. In the first column
// the names start at column 3 and take 15 characters and a blank, so the values start at 19.
constexpr int kCutoffRow = 22;  // filter.cutoff on the first page of oscillator A, first column
constexpr int kCutoffValue = 19;

// Every page of Easy Riser (oscillators A and C), Ski Jam and TineVel as the editor opens them,
// rows 3 to 23; the help row is the editor's keys.
TEST(SoundEditor, EachPageOfAPatchPerformanceAndWaveSequence) {
  struct Page {
    int bank, sound, page;  // page turned to with PgDn
    std::vector<std::string> rows;
  };
  // The table cells cut names to 15 characters and values to 9, as in "lfo1.rate_mod.s" and
  // "keyboard_"; the second line shows the selected parameter's full name, its whole value and
  // often its range. A double patch has five pages: one for the mix and two for each of its
  // oscillators A and C.
  const std::vector<Page> pages = {
      {0, 0, 0, {
           "│ Edit RAM1:patch:0 \"Easy Riser\"                                       Mix 1/5 │",
           "│ name = Easy Riser                                                            │",
           "│ Patch                     repeats         off                                │",
           "│ name            Easy Rise loop            0-3                                │",
           "│ structure       double    x.mod1.src      keyboard_                          │",
           "│ hard_sync       off       x.mod1.amt      0                                  │",
           "│ Mix and vector            x.mod2.src      keyboard_                          │",
           "│ time.1          10        x.mod2.amt      0                                  │",
           "│ time.2          0         y.mod1.src      keyboard_                          │",
           "│ time.3          0         y.mod1.amt      0                                  │",
           "│ time.4          30        y.mod2.src      keyboard_                          │",
           "│ point.0.x       0         y.mod2.amt      0                                  │",
           "│ point.1.x       168                                                          │",
           "│ point.2.x       0                                                            │",
           "│ point.3.x       0                                                            │",
           "│ point.4.x       0                                                            │",
           "│ point.0.y       0                                                            │",
           "│ point.1.y       0                                                            │",
           "│ point.2.y       0                                                            │",
           "│ point.3.y       0                                                            │",
           "│ point.4.y       0                                                            │",
       }},
      {0, 0, 1, {
           "│ Edit RAM1:patch:0 \"Easy Riser\"                                     Osc A 2/5 │",
           "│ osc.A.wave = wave 62 Glass Vox   (0..517)                                    │",
           "│ Oscillator A              filter.exciter  66        Oscillator A amplifier   │",
           "│ wave            wave 62 G filter.mod1.src env1      amp.time.1      0        │",
           "│ coarse          0         filter.mod1.amt +99       amp.time.2      0        │",
           "│ fine            0         filter.mod2.src keyboard_ amp.time.3      0        │",
           "│ slope           0.00      filter.mod2.amt 0         amp.time.4      0        │",
           "│ level           0         Oscillator A envelope 1   amp.level.0     0        │",
           "│ bus             -         env1.time.1     0         amp.level.1     0        │",
           "│ Oscillator A pitch        env1.time.2     0         amp.level.2     0        │",
           "│ pitch.bend      off       env1.time.3     0         amp.level.3     0        │",
           "│ pitch.mod1.src  keyboard_ env1.time.4     0         amp.vel         0        │",
           "│ pitch.mod1.amt  0         env1.level.0    0         amp.vel_attack  0        │",
           "│ pitch.mod2.src  keyboard_ env1.level.1    0         amp.key_decay   0        │",
           "│ pitch.mod2.amt  0         env1.level.2    0         amp.mod1.src    keyboard_│",
           "│ pitch.ramp.amt  0         env1.level.3    0         amp.mod1.amt    0        │",
           "│ pitch.ramp.time 0         env1.level.4    0         amp.mod2.src    keyboard_│",
           "│ pitch.ramp.vel  0         env1.vel        0         amp.mod2.amt    0        │",
           "│ Oscillator A filter       env1.vel_attack 0         pan.key         0        │",
           "│ filter.cutoff   30        env1.key_time   0         pan.vel         0        │",
           "│ filter.tracking 0                                                            │",
       }},
      {0, 0, 2, {
           "│ Edit RAM1:patch:0 \"Easy Riser\"                                     Osc A 3/5 │",
           "│ osc.A.lfo1.rate = 0   (0..99)                                                │",
           "│ Oscillator A LFOs         lfo2.depth_mod. keyboard_                          │",
           "│ lfo1.rate       0         lfo2.depth_mod. 0                                  │",
           "│ lfo1.amt        0         Oscillator A macros                                │",
           "│ lfo1.delay      26        macro.pitch     default                            │",
           "│ lfo1.fade       0         macro.filter    bypass                             │",
           "│ lfo1.shape      triangle  macro.amp       default                            │",
           "│ lfo1.sync       on        macro.pan       keyboard                           │",
           "│ lfo1.rate_mod.s keyboard_ macro.env1      default                            │",
           "│ lfo1.rate_mod.a 0                                                            │",
           "│ lfo1.depth_mod. keyboard_                                                    │",
           "│ lfo1.depth_mod. 0                                                            │",
           "│ lfo2.rate       0                                                            │",
           "│ lfo2.amt        0                                                            │",
           "│ lfo2.delay      0                                                            │",
           "│ lfo2.fade       0                                                            │",
           "│ lfo2.shape      triangle                                                     │",
           "│ lfo2.sync       off                                                          │",
           "│ lfo2.rate_mod.s keyboard_                                                    │",
           "│ lfo2.rate_mod.a 0                                                            │",
       }},
      {0, 0, 3, {
           "│ Edit RAM1:patch:0 \"Easy Riser\"                                     Osc C 4/5 │",
           "│ osc.C.wave = expansion wave 479 VS 151   (0..517)                            │",
           "│ Oscillator C              filter.exciter  0         Oscillator C amplifier   │",
           "│ wave            expansion filter.mod1.src keyboard_ amp.time.1      0        │",
           "│ coarse          0         filter.mod1.amt 0         amp.time.2      0        │",
           "│ fine            0         filter.mod2.src keyboard_ amp.time.3      0        │",
           "│ slope           0.00      filter.mod2.amt 0         amp.time.4      0        │",
           "│ level           0         Oscillator C envelope 1   amp.level.0     0        │",
           "│ bus             -         env1.time.1     0         amp.level.1     0        │",
           "│ Oscillator C pitch        env1.time.2     0         amp.level.2     0        │",
           "│ pitch.bend      off       env1.time.3     0         amp.level.3     0        │",
           "│ pitch.mod1.src  keyboard_ env1.time.4     0         amp.vel         0        │",
           "│ pitch.mod1.amt  0         env1.level.0    0         amp.vel_attack  0        │",
           "│ pitch.mod2.src  keyboard_ env1.level.1    0         amp.key_decay   0        │",
           "│ pitch.mod2.amt  0         env1.level.2    0         amp.mod1.src    keyboard_│",
           "│ pitch.ramp.amt  0         env1.level.3    0         amp.mod1.amt    0        │",
           "│ pitch.ramp.time 0         env1.level.4    94        amp.mod2.src    keyboard_│",
           "│ pitch.ramp.vel  0         env1.vel        -103      amp.mod2.amt    0        │",
           "│ Oscillator C filter       env1.vel_attack +127      pan.key         0        │",
           "│ filter.cutoff   0         env1.key_time   +114      pan.vel         0        │",
           "│ filter.tracking 0                                                            │",
       }},
      {0, 0, 4, {
           "│ Edit RAM1:patch:0 \"Easy Riser\"                                     Osc C 5/5 │",
           "│ osc.C.lfo1.rate = 0   (0..99)                                                │",
           "│ Oscillator C LFOs         lfo2.depth_mod. keyboard_                          │",
           "│ lfo1.rate       0         lfo2.depth_mod. 0                                  │",
           "│ lfo1.amt        0         Oscillator C macros                                │",
           "│ lfo1.delay      0         macro.pitch     default                            │",
           "│ lfo1.fade       0         macro.filter    bypass                             │",
           "│ lfo1.shape      triangle  macro.amp       default                            │",
           "│ lfo1.sync       off       macro.pan       keyboard                           │",
           "│ lfo1.rate_mod.s keyboard_ macro.env1      default                            │",
           "│ lfo1.rate_mod.a 0                                                            │",
           "│ lfo1.depth_mod. keyboard_                                                    │",
           "│ lfo1.depth_mod. 0                                                            │",
           "│ lfo2.rate       0                                                            │",
           "│ lfo2.amt        0                                                            │",
           "│ lfo2.delay      0                                                            │",
           "│ lfo2.fade       0                                                            │",
           "│ lfo2.shape      square                                                       │",
           "│ lfo2.sync       on                                                           │",
           "│ lfo2.rate_mod.s keyboard_                                                    │",
           "│ lfo2.rate_mod.a 0                                                            │",
       }},
      {1, 0, 0, {
           "│ Edit RAM1:perf:0 \"Ski Jam\"                                       Effects 1/2 │",
           "│ name = Ski Jam                                                               │",
           "│ Performance               lfo_depth       44                                 │",
           "│ name            Ski Jam   lfo_shape       -11                                │",
           "│ Effects                   eq_low          +11                                │",
           "│ fx.routing      series    eq_high         +9                                 │",
           "│ fx.1.type       Quadratur Effect 2 Early Reflections 1                       │",
           "│ fx.2.type       Early Ref dry_wet         92/8                               │",
           "│ mix3.level      wet       dry_wet_mod_src wheel                              │",
           "│ mix3.mod.src    none      dry_wet_mod_amt +2                                 │",
           "│ mix3.mod.amt    0         pre_delay       200                                │",
           "│ mix4.level      wet       decay_time      9                                  │",
           "│ mix4.mod.src    none      eq_low          -3                                 │",
           "│ mix4.mod.amt    0         eq_high         +9                                 │",
           "│ Effect 1 Quadrature Chorus                                                   │",
           "│ footswitch_enab off                                                          │",
           "│ delay_left      10                                                           │",
           "│ delay_right     5                                                            │",
           "│ lfo_rate        0.66 Hz                                                      │",
           "│ lfo_rate_mod_sr aftertouc                                                    │",
           "│ lfo_rate_mod_am +1                                                           │",
       }},
      {1, 0, 1, {
           "│ Edit RAM1:perf:0 \"Ski Jam\"                                         Parts 2/2 │",
           "│ part.1.patch = RAM1 0 Easy Riser   (-1..34)                                  │",
           "│              Part 1  Part 2  Part 3  Part 4  Part 5  Part 6  Part 7  Part 8  │",
           "│ patch        RAM1 0  ROM 22  none    none    none    none    none    none    │",
           "│ level        80      50      0       0       0       0       0       0       │",
           "│ output       all     A       A       A       A       A       A       A       │",
           "│ play         both    both    0       0       0       0       0       0       │",
           "│ voice        poly    unison_ 0       0       0       0       0       0       │",
           "│ priority     low     last    low     low     low     low     low     low     │",
           "│ key low      G-1     C#4     C-1     C-1     C-1     C-1     C-1     C-1     │",
           "│ key high     C4      G9      C-1     C-1     C-1     C-1     C-1     C-1     │",
           "│ vel low      1       1       0       0       0       0       0       0       │",
           "│ vel high     127     127     0       0       0       0       0       0       │",
           "│ transpose    0       -12     0       0       0       0       0       0       │",
           "│ detune       0       -5      0       0       0       0       0       0       │",
           "│ tuning       equal_1 equal_1 equal_1 equal_1 equal_1 equal_1 equal_1 equal_1 │",
           "│ tuning key   C       C       C       C       C       C       C       C       │",
           "│ MIDI ch      1       2       1       1       1       1       1       1       │",
           "│ program      0       off     0       0       0       0       0       0       │",
           "│ sustain      off     on      off     off     off     off     off     off     │",
           "│ delay ms     0       0       42      0       0       0       0       0       │",
       }},
      {2, 1, 0, {
           "│ Edit RAM1:seq:1 \"TineVel\"                                       Sequence 1/2 │",
           "│ name = TineVel                                                               │",
           "│ Wave sequence                                                                │",
           "│ name            TineVel                                                      │",
           "│ loop.start      1                                                            │",
           "│ loop.end        8                                                            │",
           "│ loop.repeats    infinite                                                     │",
           "│ loop.direction  back_and_                                                    │",
           "│ start.step      6                                                            │",
           "│ start.mod.src   velocity_                                                    │",
           "│ start.mod.amt   -70                                                          │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
       }},
      {2, 1, 1, {
           "│ Edit RAM1:seq:1 \"TineVel\"                                          Steps 2/2 │",
           "│ step.1.wave = wave 2 EP Tine   (32..517)                     451 steps free  │",
           "│ Step  Wave                   Coarse  Fine   Level  Dur    Xfade  Mod         │",
           "│ 1     wave 2 EP Tine         0       0      99     32     31     0           │",
           "│ 2     wave 3 EP Body1        0       0      99     32     31     0           │",
           "│ 3     wave 4 EP Body2        0       0      99     32     31     0           │",
           "│ 4     wave 5 EP Body3        0       0      99     32     31     0           │",
           "│ 5     wave 6 Digi EP         0       0      99     32     31     0           │",
           "│ 6     wave 7 E_PIAN03        0       0      99     32     31     0           │",
           "│ 7     wave 8 CLAV_DSM        0       0      99     32     31     0           │",
           "│ 8     wave 9 Organ 1         0       0      99     32     31     0           │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
           "│                                                                              │",
       }},
  };
  for (const Page& p : pages) {
    Rig rig(p.bank, p.sound);
    for (int i = 0; i < p.page; ++i) rig.sim.input.Extended(keys::kPgDn);
    const std::vector<std::string> rows = rig.Run();
    // The expected screen starts as a copy of the actual one, so rows the table does not cover
    // compare equal to themselves. The table's 21 lines then replace indexes 2 to 22 and the help
    // row is set at 24, which limits the comparison to what this test is about.
    std::vector<std::string> want = rows;
    std::copy(p.rows.begin(), p.rows.end(), want.begin() + 2);
    want[24] = Fit(std::string(p.bank == 2 ? kSequenceHelp : kHelp), 80);
    EXPECT_TRUE(test::ScreenIs(rows, want)) << p.bank << " " << p.page;
    // The frame's bottom line is not in the table and was copied from the screen above, so it
    // needs a check of its own.
    EXPECT_EQ(rows[23], test::FrameBottom(test::kSimHome));
  }
}

// Colours: the selected value reversed, unused parts' settings dark grey, row labels light cyan,
// headings yellow; a changed value yellow with a light red mark.
TEST(SoundEditor, ColoursOfThePartsAndOfAChangedStep) {
  Rig parts(1);
  parts.sim.input.Extended(keys::kPgDn);
  parts.Run();
  std::vector<std::string> want = test::ColourRows(parts.sim.screen);
  // Each entry is a colour and the number of cells it runs for, adding up to 80 in a row. The
  // first digit is the text colour and the second the background: 07 is the selected value, 81 an
  // unused part. The patch row stays F1 for all eight parts, and the C1 cell before each value is
  // where a change is marked. Part 3's delay is grey although it is not 0, because the part has no
  // patch.
  const std::vector<std::string> partRows = {
      "71*2 F1*66 71 E1*9 71*2",
      "71*2 B1*76 71*2",
      "71*15 E1*6 71*2 E1*6 71*2 E1*6 71*2 E1*6 71*2 E1*6 71*2 E1*6 71*2 E1*6 71*2 E1*6 71*3",
      "71*2 B1*5 71*7 C1 07*7 C1 F1*7 C1 F1*7 C1 F1*7 C1 F1*7 C1 F1*7 C1 F1*7 C1 F1*7 71*2",
      "71*2 B1*5 71*7 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*6 71*6 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*4 71*8 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*5 71*7 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*8 71*4 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*7 71*5 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*8 71*4 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*7 71*5 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*8 71*4 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*9 71*3 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*6 71*6 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*6 71*6 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*10 71*2 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*7 71*5 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*7 71*5 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*7 71*5 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
      "71*2 B1*8 71*4 C1 F1*7 C1 F1*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 C1 81*7 71*2",
  };
  const std::vector<std::string> partColours = test::RunRows(partRows);
  std::copy(partColours.begin(), partColours.end(), want.begin() + 2);
  EXPECT_TRUE(test::ScreenIs(test::ColourRows(parts.sim.screen), want));

  Rig steps(2, 1);
  // In the steps table Down goes through the fields of one step before it reaches the next. From
  // the wave it moves to Coarse, which "+" changes, and then on to Fine, so the changed value is
  // not hidden by the selection.
  steps.sim.input.Extended(keys::kPgDn).Extended(keys::kDown).Key('+').Extended(keys::kDown);
  steps.Run();
  // Columns 30 to 44 of step 1's row: the mark and the six cells of Coarse, now yellow, then the
  // mark and the five reversed cells of Fine.
  EXPECT_EQ(test::RowColours(steps.sim.screen, 6, 30, 44), test::Runs("71 C1 E1*6 71 C1 07*5"));
}

TEST(SoundEditor, KeysStepACutoffAndSaveOnlyThatRecord) {
  Rig rig;
  rig.sim.input.Extended(keys::kPgDn);
  for (int i = 0; i < 14; ++i) rig.sim.input.Extended(keys::kDown);
  // Right steps a value up by one just as "+" does, and "*" steps it by ten.
  rig.Keys("+").sim.input.Extended(keys::kRight);
  rig.Keys("*");  // 30 + 1 + 1 + 10
  // "s" only opens a confirmation; Enter accepts it, and the file is written then.
  rig.Keys("s").sim.input.Key(keys::kEnter);
  const std::vector<std::string> rows = rig.Run();
  EXPECT_EQ(rows[3], "│ osc.A.filter.cutoff = 42   (0..99)                                           │");
  EXPECT_EQ(rows[24], " BANK.SYX written                                                               ");
  const Bytes after = fixtures::ReadBytes(rig.path);
  // A record takes twice its length in the file, as each byte is stored as two nibbles. Outside
  // that stretch and the patch message's checksum, every byte has to be as it was.
  test::ExpectOnlyChanged(rig.before, after, test::PatchNibbles(0), 2 * banks::kPatchRecordLength, test::PatchChecksum());
  // The cutoff goes from 30 to 42, hex 1E to 2A, so both of its nibbles change. With values that
  // share a nibble the count would be lower.
  EXPECT_EQ(test::Differences(rig.before, after).size(), 3u);  // two nibbles and the checksum
  EXPECT_EQ(Stored(after, SoundKind::Patch, 0, "osc.A.filter.cutoff"), "42");
}

// Oscillator A's first page with the cutoff selected.
void ToCutoff(Rig& rig) {
  rig.sim.input.Extended(keys::kPgDn);
  // The 14 steps lead from the wave, which is selected when the page opens, to the cutoff, one
  // parameter per step; the headings between them are skipped. A parameter added before the cutoff
  // would shift this and the row constant above.
  for (int i = 0; i < 14; ++i) rig.sim.input.Extended(keys::kDown);
}

TEST(SoundEditor, TypedValuesSetANamedValueByItsFirstLettersAndRefuseOutOfRange) {
  struct Case {
    int down;  // cells below the cutoff
    const char* typed;
    const char* detail;
    const char* status;
  };
  // Three cells below the cutoff is the first filter modulation source: tracking, then exciter at
  // the top of the second column, then the source. "lf" settles on lfo1, the first word that fits.
  // "AFTER" matches without regard to case and needs Enter first, because its first letter is also
  // the key for hearing the sound. A refused entry leaves the old value, 30 or env1.
  const Case cases[] = {
      {0, "45", "osc.A.filter.cutoff = 45   (0..99)", ""},
      {0, "150", "osc.A.filter.cutoff = 30   (0..99)", " osc.A.filter.cutoff: 150 is outside 0..99"},
      {3, "lf", "osc.A.filter.mod.1.source = lfo1   (0..12)", ""},
      {3, "\rAFTER", "osc.A.filter.mod.1.source = aftertouch   (0..12)", ""},
      {3, "velocity_exponential", "osc.A.filter.mod.1.source = velocity_exponential   (0..12)", ""},
      {3, "xyz", "osc.A.filter.mod.1.source = env1   (0..12)", " osc.A.filter.mod.1.source: "},
  };
  for (const Case& c : cases) {
    Rig rig;
    ToCutoff(rig);
    for (int i = 0; i < c.down; ++i) rig.sim.input.Extended(keys::kDown);
    // Line types the text and ends the entry, so the value has been taken or refused before the
    // screen is read.
    rig.sim.input.Line(c.typed);
    const std::vector<std::string> rows = rig.Run();
    EXPECT_EQ(rows[3], "│ " + Fit(c.detail, 76) + " │") << c.typed;
    // Only the beginning is compared, so the refusal of "xyz" is pinned down to the parameter's
    // name, and an empty expected status matches whatever the row holds.
    EXPECT_EQ(rows[24].rfind(c.status, 0), 0u) << c.typed << ": " << rows[24];
    EXPECT_EQ(fixtures::ReadBytes(rig.path), rig.before) << "nothing written before Save";
  }
  // The name is the first page's first parameter; Enter first, as it begins with a key's letter.
  for (const bool fits : {true, false}) {
    // "sea Riser" begins with the letter that saves, so without the Enter in front it would open
    // the save dialog. The other name is 19 characters long, over the limit of 15.
    Rig rig;
    rig.sim.input.Line(fits ? "\rsea Riser" : "\rA name far too long");
    const std::vector<std::string> rows = rig.Run();
    // The star after the name in the title says that there are unsaved changes. A refused name
    // leaves the old title.
    EXPECT_EQ(rows[2].find(fits ? "\"sea Riser\" *" : "\"Easy Riser\"") != std::string::npos, true) << rows[2];
    EXPECT_EQ(rows[24], Fit(fits ? std::string(kHelp)
                                 : " 'A name far too long' is not a name: at most 15 printable ASCII characters",
                            80));
  }
  // Stepping past the end is refused the same way, never clamped.
  Rig rig;
  ToCutoff(rig);
  // 93 + 10 is 103. The refusal keeps 93 and does not stop at 99, so a large step near the end of
  // the range changes nothing.
  rig.sim.input.Line("93");
  rig.Keys("*");
  const std::vector<std::string> rows = rig.Run();
  EXPECT_EQ(rows[3], "│ osc.A.filter.cutoff = 93   (0..99)                                           │");
  EXPECT_EQ(rows[24], Fit(" osc.A.filter.cutoff: 103 is outside 0..99", 80));
}

TEST(SoundEditor, UndoTakesBackTheLastChangesOneByOneOrAll) {
  Rig one;
  ToCutoff(one);
  // Two steps take 30 to 32, and one undo returns to 31, not to 30. The value still differs from
  // the file, so both its mark and the star in the title stay.
  one.Keys("++u");
  std::vector<std::string> rows = one.Run();
  EXPECT_EQ(rows[3], "│ osc.A.filter.cutoff = 31   (0..99)                                           │");
  EXPECT_EQ(test::RowText(one.sim.screen, kCutoffRow, 2, 27), "*filter.cutoff   31       ");
  EXPECT_NE(rows[2].find("\"Easy Riser\" *"), std::string::npos) << rows[2];

  const auto undoAll = [](Rig& rig) {
    ToCutoff(rig);
    // The selection moves on before "U" is pressed, so the test also shows that undoing everything
    // reaches the cutoff while another parameter is selected.
    rig.Keys("++").sim.input.Extended(keys::kDown);
    rig.Keys("-U");
  };
  Rig all;
  undoAll(all);
  rows = all.Run();
  // Back at the stored value, the mark in column 2 goes, and the title loses its star with it.
  EXPECT_EQ(test::RowText(all.sim.screen, kCutoffRow, 2, 27), " filter.cutoff   30       ");
  EXPECT_EQ(rows[2].find(" *"), std::string::npos) << rows[2];
  // Nothing left to save: ESC closes without asking, back on the sounds screen.
  Rig closed;
  undoAll(closed);
  closed.sim.input.Key(keys::kEsc);
  rows = closed.Run();
  EXPECT_NE(rows[2].find("Edit Sound: choose the sound"), std::string::npos) << rows[2];
  EXPECT_EQ(fixtures::ReadBytes(closed.path), closed.before);
}

TEST(SoundEditor, EscWithChangesAsksSaveDropOrCancel) {
  struct Case {
    // The dialog opens with Save selected, so no step to the right saves, one drops the changes
    // and two go back to editing.
    int rights;  // from Save
    bool written, stillEditing;
  };
  {
    Rig rig;
    ToCutoff(rig);
    rig.Keys("+").sim.input.Key(keys::kEsc);
    // The rows are joined so that the search does not depend on which row of the dialog holds the
    // text.
    const std::string asked = test::Joined(rig.Run());
    EXPECT_NE(asked.find("The patch has unsaved changes."), std::string::npos) << asked;
    EXPECT_NE(asked.find("Save them into BANK.SYX, drop them, or go on editing?"), std::string::npos) << asked;
    EXPECT_NE(asked.find(" Save "), std::string::npos) << asked;
  }
  for (bool reopen : {false, true})
    for (const Case c : {Case{0, true, false}, Case{1, false, false}, Case{2, false, true}}) {
      // After Cancel the editor is still open, so there is no sound to open again.
      if (reopen && c.stillEditing) continue;
      Rig rig;
      ToCutoff(rig);
      rig.Keys("+").sim.input.Key(keys::kEsc);
      for (int i = 0; i < c.rights; ++i) rig.sim.input.Extended(keys::kRight);
      rig.sim.input.Key(keys::kEnter);
      // Opened again: the sound as the file holds it, a dropped change gone from memory too.
      if (reopen) rig.sim.input.Key(keys::kEnter).Extended(keys::kPgDn);
      const std::vector<std::string> rows = rig.Run();
      // Only Save brings 31 into the file; after Drop and after Cancel it still holds 30.
      EXPECT_EQ(Stored(fixtures::ReadBytes(rig.path), SoundKind::Patch, 0, "osc.A.filter.cutoff"), c.written ? "31" : "30");
      // A change mark would show up here as a star in column 2. The blank expected after reopening
      // says that 31 now counts as the stored value, or that the 30 was read afresh.
      if (!reopen) EXPECT_EQ(rows[2].find("Edit RAM1:patch:0") != std::string::npos, c.stillEditing) << rows[2];
      else EXPECT_EQ(test::RowText(rig.sim.screen, kCutoffRow, 2, 21), c.written ? " filter.cutoff   31 " : " filter.cutoff   30 ");
    }
}

TEST(SoundEditor, TheMouseAloneSelectsStepsSavesAndDrops) {
  for (bool save : {true, false}) {
    SimApp sim;
    const Bytes before = EditorBank();
    fixtures::WriteBytes(sim.Home("BANK.SYX"), before);
    test::LibraryItemByMouse(sim, "Edit Sound");
    test::FileByMouse(sim, 0);
    test::SoundByMouse(sim, 0);
    sim.input.Click(25, HelpColumn("PgDn"));
    // A click on a value that is not selected only selects it. Once it is selected, a left click
    // steps it down and a right press steps it up, so the cutoff goes 30, 31, 32 and back to 31.
    sim.input.Click(kCutoffRow, kCutoffValue);  // selects
    sim.input.RightPress(kCutoffRow, kCutoffValue).Release(kCutoffRow, kCutoffValue);  // up
    sim.input.RightPress(kCutoffRow, kCutoffValue).Release(kCutoffRow, kCutoffValue);
    sim.input.Click(kCutoffRow, kCutoffValue);  // down
    // Both ways out go through a dialog, so a second click is needed to answer it. The help words
    // have to be looked up, but the buttons are at fixed places.
    if (save) sim.input.Click(25, HelpColumn("s:save")).Click(20, 28);  // OK
    else sim.input.Click(25, HelpColumn("ESC:close")).Click(20, 38);    // Drop
    EXPECT_FALSE(sim.Run());
    const std::vector<std::string> rows = test::TextRows(sim.screen);
    const Bytes after = fixtures::ReadBytes(sim.Home("BANK.SYX"));
    if (save) {
      EXPECT_EQ(rows[3], "│ osc.A.filter.cutoff = 31   (0..99)                                           │");
      test::ExpectOnlyChanged(before, after, test::PatchNibbles(0), 2 * banks::kPatchRecordLength, test::PatchChecksum());
      EXPECT_EQ(Stored(after, SoundKind::Patch, 0, "osc.A.filter.cutoff"), "31");
    } else {
      EXPECT_NE(rows[2].find("Edit Sound: choose the sound"), std::string::npos) << rows[2];
      // Dropping leaves the whole file identical, checksum included, because no writing takes
      // place.
      EXPECT_EQ(after, before);
    }
  }
}

// By the mouse: a named value stepped through its words, a step past the range refused, the
// refusal's row cleared by a click and undo clicked; steps inserted and deleted from the help row.
TEST(SoundEditor, TheMouseAloneStepsNamedValuesUndoesAndEditsSteps) {
  // Leaves one accepted change and one refused step behind. The refusal is the last thing that
  // happened, so its message stands in the bottom row.
  const auto refused = [](Rig& rig) {
    rig.sim.input.Click(25, HelpColumn("PgDn"));
    rig.sim.input.Click(6, 45).RightPress(6, 45).Release(6, 45);  // filter.mod.1.source: env1, one up
    // The first click selects and the second steps down. The source is at the first word, number
    // 0, so the step asks for -1 and is refused; named values do not wrap round to the last word.
    rig.sim.input.Click(14, 19).Click(14, 19);  // pitch.mod.1.source: the first word, one down
  };
  Rig rig(0, 0, true);
  refused(rig);
  std::vector<std::string> rows = rig.Run();
  EXPECT_EQ(rows[24], Fit(" osc.A.pitch.mod.1.source: -1 is outside 0..12", 80));
  EXPECT_EQ(test::RowText(rig.sim.screen, 6, 28, 53), "*filter.mod1.src aftertouc");
  Rig undone(0, 0, true);
  refused(undone);
  // While the refusal is shown, the help words are not there to be clicked. The first click brings
  // them back and the second hits undo. That takes back the change to aftertouch, as the refused
  // step was never recorded as one.
  undone.sim.input.Click(25, 2).Click(25, HelpColumn("u:undo"));
  rows = undone.Run();
  EXPECT_EQ(test::RowText(undone.sim.screen, 6, 28, 53), " filter.mod1.src env1     ");
  EXPECT_EQ(rows[24], Fit(std::string(kHelp), 80));

  const auto inserted = [](Rig& steps) {
    // Both columns are looked up in the sequence help row, because "Ins" does not occur in the
    // other one.
    steps.sim.input.Click(25, HelpColumn("PgDn", kSequenceHelp)).Click(25, HelpColumn("Ins", kSequenceHelp));
  };
  Rig steps(2, 1, true);
  inserted(steps);
  steps.Run();
  EXPECT_NE(test::RowText(steps.sim.screen, 4).find("450 steps free"), std::string::npos);
  // Step 1 stands on row 6, so a ninth step appears on row 14.
  EXPECT_EQ(test::RowText(steps.sim.screen, 14, 3, 4), "9 ");
  Rig deleted(2, 1, true);
  inserted(deleted);
  // One insertion and two deletions turn eight steps into seven. The pool goes from 451 free steps
  // to 450 and then to 452, and row 13, where step 8 stood, is empty.
  deleted.sim.input.Click(25, HelpColumn("Del", kSequenceHelp)).Click(25, HelpColumn("Del", kSequenceHelp));
  deleted.Run();
  EXPECT_NE(test::RowText(deleted.sim.screen, 4).find("452 steps free"), std::string::npos);
  EXPECT_EQ(test::RowText(deleted.sim.screen, 13, 3, 4), "  ");
}

TEST(SoundEditor, InsertAndDeleteSteps) {
  Rig rig(2);
  // 82 is the PC scan code of the Insert key. As on a real keyboard it comes in as an extended
  // key, without a character.
  rig.sim.input.Extended(keys::kPgDn).Extended(82);  // Insert after step 1
  std::vector<std::string> rows = rig.Run();
  EXPECT_NE(rows[3].find("450 steps free"), std::string::npos) << rows[3];
  // The new step takes second place, and the old step 2 with wave 1 moves down to third. Both rows
  // carry the change mark, since each differs from what the file holds at that position.
  EXPECT_EQ(test::RowText(rig.sim.screen, 7, 3, 30), Fit("2    *wave 0 Soft EP", 28));
  EXPECT_EQ(test::RowText(rig.sim.screen, 8, 3, 30), Fit("3    *wave 1 Hard EP", 28));

  Rig saving(2);
  saving.sim.input.Extended(keys::kPgDn).Extended(82);
  saving.Keys("s").sim.input.Key(keys::kEnter);
  saving.Run();
  const Bytes saved = fixtures::ReadBytes(saving.path);
  EXPECT_EQ(Stored(saved, SoundKind::WaveSequence, 0, "step.3.wave"), "wave 1");
  // Inserting changes more than one record, so the saved file is also checked for well-formed
  // messages.
  EXPECT_TRUE(fixtures::MessagesValid(saved));
  // The patch and performance messages stay as they were.
  const size_t sequences = saving.before.size() - fixtures::Message(0x54, fixtures::LibraryDecoded(banks::BankType::WaveSequence), 1, true, 0).size();
  EXPECT_EQ(test::Range(saved, 0, sequences), test::Range(saving.before, 0, sequences));

  // Delete takes the selected step; the last one stays, refused and said.
  Rig deleting(2);
  // The sequence has two steps. The first Delete removes step 1, so wave 1 moves up to its place;
  // the second would empty the sequence and is refused.
  deleting.sim.input.Extended(keys::kPgDn).Extended(keys::kDel).Extended(keys::kDel);
  rows = deleting.Run();
  EXPECT_EQ(test::RowText(deleting.sim.screen, 6, 3, 30), Fit("1    *wave 1 Hard EP", 28));
  EXPECT_EQ(test::RowText(deleting.sim.screen, 7, 3, 30), Fit("", 28));
  EXPECT_NE(rows[24].find("last step"), std::string::npos) << rows[24];
}

TEST(SoundEditor, TheStepsTableScrollsWithTheSelectedStep) {
  const auto script = [](Rig& rig, int deletes) {
    rig.sim.input.Extended(keys::kPgDn).Extended(keys::kEnd);
    for (int i = 0; i < 12; ++i) rig.sim.input.Extended(82);  // 20 steps, the last selected
    for (int i = 0; i < deletes; ++i) rig.sim.input.Extended(keys::kDel);
  };
  Rig rig(2, 1);
  script(rig, 0);
  rig.Run();
  // Rows 6 to 23 have room for 18 steps. With 20 steps and the last one selected, the table starts
  // at 20 - 18 + 1 = 3.
  EXPECT_EQ(test::RowText(rig.sim.screen, 6, 3, 5), "3  ");
  EXPECT_EQ(test::RowText(rig.sim.screen, 23, 3, 5), "20 ");
  // Home goes back to the top.
  Rig home(2, 1);
  script(home, 0);
  // Home moves the selection to the first step, and the table has to scroll back with it.
  home.sim.input.Extended(keys::kHome);
  home.Run();
  EXPECT_EQ(test::RowText(home.sim.screen, 6, 3, 5), "1  ");
}

TEST(SoundEditor, AnEmptySequenceGetsItsFirstStepFromInsert) {
  Rig rig(2, 10);
  rig.sim.input.Extended(keys::kPgDn);
  std::vector<std::string> rows = rig.Run();
  // With no steps there is nothing to select, so the table says how to begin where the first step
  // would stand.
  EXPECT_EQ(test::RowText(rig.sim.screen, 6, 3, 30), Fit("No steps: Insert adds one", 28));
  Rig inserted(2, 10);
  inserted.sim.input.Extended(keys::kPgDn).Extended(82);
  rows = inserted.Run();
  // The inserted step becomes step 1 with wave 0 and takes one place from the pool, as in any
  // other sequence.
  EXPECT_EQ(test::RowText(inserted.sim.screen, 6, 3, 30), Fit("1    *wave 0 Soft EP", 28));
  EXPECT_NE(rows[3].find("450 steps free"), std::string::npos) << rows[3];
}

TEST(SoundEditor, AFullStepPoolIsSaid) {
  Rig rig(2);
  rig.sim.input.Extended(keys::kPgDn);
  // The count runs from 0 to 451, which makes 452 insertions. The first 451 use up the pool and
  // the last one is refused, so the message is there when the script ends.
  for (int i = 0; i <= 451; ++i) rig.sim.input.Extended(82);
  const std::vector<std::string> rows = rig.Run();
  // The blank before the 0 matters: without it "450 steps free" would match as well.
  EXPECT_NE(rows[3].find(" 0 steps free"), std::string::npos) << rows[3];
  EXPECT_NE(rows[24].find("full"), std::string::npos) << rows[24];
}

TEST(SoundEditor, EnterOnTheContentsScreenOpensTheSound) {
  SimApp sim;
  fixtures::WriteBytes(sim.Home("BANK.SYX"), EditorBank());
  test::LibraryItemByKeys(sim, "Contents");
  test::FileByKeys(sim, 0);
  // PgDn turns from the patches to the performances, and Enter opens the first of them.
  sim.input.Extended(keys::kPgDn).Key(keys::kEnter);
  EXPECT_FALSE(sim.Run());
  EXPECT_EQ(test::RowText(sim.screen, 3), "│ Edit RAM1:perf:0 \"Ski Jam\"                                       Effects 1/2 │");
  SimApp back;
  fixtures::WriteBytes(back.Home("BANK.SYX"), EditorBank());
  test::LibraryItemByKeys(back, "Contents");
  test::FileByKeys(back, 0);
  // A second run is needed because only the last screen of a script can be read. ESC goes back to
  // Contents, where the sound was opened, and not to the Edit Sound list.
  back.input.Extended(keys::kPgDn).Key(keys::kEnter).Key(keys::kEsc);
  EXPECT_FALSE(back.Run());
  EXPECT_EQ(test::RowText(back.screen, 3, 1, 12), "│ Contents  ");
}

using test::Borrowed;

TEST(SoundEditor, AuditionSendsEachChangeAgainTheLastOneWinsAndEscGivesTheSynthBack) {
  midi::SimSynth synth;
  synth.FillDistinct(5);
  // A snapshot taken before the audition, to be compared once it has ended. The contents are
  // distinct, so a sound put back into the wrong slot would show.
  const std::vector<uint8_t> memory = synth.Memory();
  std::vector<int> heardCutoffs;  // the scratch patch's cutoff at each note played
  std::vector<std::string> statusRows;
  Rig rig;
  const std::string kept = rig.sim.Home("data");
  // Points the data directory into the simulated home before the run starts, so what the audition
  // keeps there stays within the test.
  setenv("XDG_DATA_HOME", kept.c_str(), 1);
  test::WriteFile(rig.sim.Home("ports.cfg"), "Synth Out\r\nSynth In\r\n");
  // The app receives a wrapper of its own, while the synth stays a local of the test and can still
  // be inspected after the app has dropped its input.
  rig.sim.app->openMidiInput = [&](const std::string&) { return std::make_unique<Borrowed>(synth.Output()); };
  // Stands in for the MIDI output. Every byte goes to the synth first, so that when a note-on
  // arrives the synth already holds the sound it is about to play. Messages other than note-on end
  // there; for a note-on the cutoff and the status row are recorded.
  rig.sim.app->sendMidi = [&](std::span<const uint8_t> m) {
    for (uint8_t b : m) synth.Send(b);
    if ((m[0] & 0xF0) != 0x90) return;
    // The audition plays from patch slot 34, the last one in the bank, so the edited value is read
    // from there and not from slot 0.
    heardCutoffs.push_back(synth.Record(SoundKind::Patch, 0, 34)[90 + 66]);
    statusRows.push_back(test::RowText(rig.sim.screen, 25));
    // Only the first note queues more input. Without this, each note would type new changes, which
    // would cause new notes, and the script would not come to an end.
    if (heardCutoffs.size() > 1) return;
    // Three changes typed while the first sound plays go as one, after it; then one more. (A
    // turn with a key reads the pointer too: the moves after a key's move are turns without one.)
    rig.Keys("+++").sim.input.Mouse(12, 40, 0).Mouse(12, 41, 0).Mouse(12, 40, 0).Mouse(12, 41, 0);
    rig.Keys("-").sim.input.Mouse(12, 40, 0).Mouse(12, 41, 0).Mouse(12, 40, 0).Mouse(12, 41, 0);
    // ESC is queued behind the changes and the pointer moves, so both changed sounds have been
    // played when the audition ends.
    rig.sim.input.Key(keys::kEsc);
  };
  ToCutoff(rig);
  rig.Keys("a");
  const std::vector<std::string> rows = rig.Run();
  unsetenv("XDG_DATA_HOME");
  // 30 is the sound as opened. The three steps up are heard once, as 33, with 31 and 32 never
  // played, and the single step down gives 32.
  EXPECT_EQ(heardCutoffs, (std::vector<int>{30, 33, 32}));
  ASSERT_FALSE(statusRows.empty());
  EXPECT_EQ(statusRows[0], Fit(" Auditioning RAM1:patch:0 Easy Riser - changes are heard, ESC ends", 80));
  // ESC ends the audition, not the editor: the synth has its sounds back, the file is untouched.
  EXPECT_EQ(synth.Memory(), memory);
  EXPECT_EQ(rows[24], Fit(std::string(kHelp), 80));
  // The editor is still open and keeps the last value heard, as an unsaved change.
  EXPECT_EQ(rows[3], "│ osc.A.filter.cutoff = 32   (0..99)                                           │");
  EXPECT_EQ(fixtures::ReadBytes(rig.path), rig.before);
}

}  // namespace
}  // namespace bw
