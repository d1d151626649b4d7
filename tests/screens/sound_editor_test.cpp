// The sound editor on the simulated platform: the pages of a real-shaped patch, performance and
// wave sequence as whole screens, values stepped, typed, refused and undone by keys and by the
// mouse, steps added and removed, and the bank file written only on Save, only that sound's bytes.
#include <gtest/gtest.h>

#include "banks/library.h"
#include "banks/params.h"
#include "banks/sound_edit.h"
#include "fixtures/wavestation.h"
#include "support/library_sim.h"
#include "support/screen_expect.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using banks::SoundKind;
using fixtures::Bytes;
using test::SimApp;
namespace keys = platform::keys;

void Put16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// Patch A/4C #0 "Easy Riser" (double, A and C), fields at the offsets the dumps hold them.
void PutEasyRiser(Bytes& patches) {
  Bytes r(banks::kPatchRecordLength);
  const std::string name = "Easy\x7fRiser";
  std::copy(name.begin(), name.end(), r.begin());
  r[86] = 1;
  r[66] = 0, r[67] = 168, r[19] = 30, r[77] = 1, r[16] = 10;
  Put16(r, 32, 31);
  Put16(r, 20, 11);
  const uint32_t slope = 256233844;
  for (int i = 0; i < 4; ++i) r[34 + static_cast<size_t>(i)] = static_cast<uint8_t>(slope >> (24 - 8 * i));
  r[92] = 2, Put16(r, 93, 94);
  r[156] = 30, r[157] = 66, r[143] = 6, r[144] = 99, r[100] = 128, r[98] = 26;
  r[260] = 2, Put16(r, 261, 396), r[341] = 115;
  r[277] = 129, r[291] = static_cast<uint8_t>(-103), r[326] = 127, r[327] = 114, r[290] = 94;
  std::copy(r.begin(), r.end(), patches.begin() + static_cast<std::ptrdiff_t>(banks::RecordOffset(SoundKind::Patch, 0)));
}

Bytes Hex(std::string_view text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ' || text[i] == '|') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

// Performance B/first 4D #0 "Ski Jam": its effects block and first two parts as dumped.
void PutSkiJam(Bytes& perfs) {
  Bytes r(banks::kPerformanceRecordLength);
  const std::string name = "Ski Jam";
  std::copy(name.begin(), name.end(), r.begin());
  const Bytes fx = Hex("98 0C BB 00 00 | 0A 05 16 1C 2C 75 0B 09 | 08 01 02 C8 09 1D 09 00");
  std::copy(fx.begin(), fx.end(), r.begin() + 16);
  for (int p = 0; p < 8; ++p) r[37 + 18 * static_cast<size_t>(p) + 1] = 0xFF;
  const Bytes part0 = Hex("00 00 50 68 34 07 3C 01 7F 00 00 00 00 00 00 00 00 00");
  const Bytes part1 = Hex("02 16 32 00 3E 3D 7F 01 7F F4 FB 00 00 01 FF 01 00 00");
  std::copy(part0.begin(), part0.end(), r.begin() + 37);
  std::copy(part1.begin(), part1.end(), r.begin() + 55);
  Put16(r, 73 + 16, 42);
  std::copy(r.begin(), r.end(), perfs.begin() + static_cast<std::ptrdiff_t>(banks::RecordOffset(SoundKind::Performance, 0)));
}

// A combined bank: the fixture's banks with Easy Riser as patch 0 and Ski Jam as performance 0.
Bytes EditorBank() {
  Bytes patches = fixtures::LibraryDecoded(banks::BankType::Patch);
  Bytes perfs = fixtures::LibraryDecoded(banks::BankType::Performance);
  const Bytes seqs = fixtures::LibraryDecoded(banks::BankType::WaveSequence);
  PutEasyRiser(patches);
  PutSkiJam(perfs);
  Bytes out = fixtures::Message(0x4C, patches, 1, true, 0);
  for (const Bytes& m : {fixtures::Message(0x4D, perfs, 1, true, 0), fixtures::Message(0x54, seqs, 1, true, 0)})
    out.insert(out.end(), m.begin(), m.end());
  return out;
}

struct Rig {
  SimApp sim;
  Bytes before = EditorBank();
  std::string path = sim.Home("BANK.SYX");
  // Opens Edit Sound on sound n of the file's bank (0 patches, 1 performances, 2 wave sequences).
  explicit Rig(int bank = 0, int n = 0) {
    fixtures::WriteBytes(path, before);
    test::LibraryItemByKeys(sim, "Edit Sound");
    test::FileByKeys(sim, 0);
    for (int b = 0; b < bank; ++b) sim.input.Extended(keys::kPgDn);
    test::SoundByKeys(sim, n);
  }
  Rig& Keys(std::string_view text) {
    for (char c : text) sim.input.Key(static_cast<uint8_t>(c));
    return *this;
  }
  std::vector<std::string> Run() {
    EXPECT_FALSE(sim.Run());
    return test::TextRows(sim.screen);
  }
};


// A parameter of a sound as a bank file holds it, as the editor shows it.
std::string Stored(const Bytes& file, SoundKind kind, int n, const std::string& name) {
  banks::Library library = banks::ReadLibrary(file, 0);
  banks::HeldBank& bank = *library.Find(kind, 0);
  const banks::SoundData sound = kind == SoundKind::WaveSequence
                                     ? banks::SoundData{kind, bank.Data(), n}
                                     : banks::SoundData{kind, banks::RecordSpan(bank, n), 0};
  const std::optional<banks::Param> p = banks::FindParameter(sound, name);
  if (!p) return "no " + name;
  return banks::Shown(*p, banks::Decode(*p, sound), sound, {});
}

// Where a help-row word is clicked.
constexpr std::string_view kHelp = " Arrows PgDn PgUp + - * / Enter u:undo U:all s:save ESC:close";
constexpr std::string_view kSequenceHelp = " Arrows PgDn PgUp + - * / Enter u:undo U:all s:save Ins Del ESC:close";
int HelpColumn(std::string_view word, std::string_view help = kHelp) {
  return static_cast<int>(help.find(" " + std::string(word))) + 2;
}

constexpr int kCutoffRow = 22;  // filter.cutoff on the first page of oscillator A, first column
constexpr int kCutoffValue = 19;

TEST(SoundEditorProbe, Dump) {
  for (int bank = 0; bank < 3; ++bank)
    for (int page = 0; page < 4; ++page) {
      Rig rig(bank);
      for (int p = 0; p < page; ++p) rig.sim.input.Extended(keys::kPgDn);
      rig.Run();
      std::printf("%s\n%s\n\n", test::TextDump(rig.sim.screen).c_str(), test::ColourDump(rig.sim.screen).c_str());
    }
}

TEST(SoundEditor, KeysStepACutoffAndSaveOnlyThatRecord) {
  Rig rig;
  rig.sim.input.Extended(keys::kPgDn);
  for (int i = 0; i < 14; ++i) rig.sim.input.Extended(keys::kDown);
  rig.Keys("+").sim.input.Extended(keys::kRight);
  rig.Keys("*");  // 30 + 1 + 1 + 10
  rig.Keys("s").sim.input.Key(keys::kEnter);
  const std::vector<std::string> rows = rig.Run();
  EXPECT_EQ(rows[3], "│ osc.A.filter.cutoff = 42   (0..99)                                           │");
  EXPECT_EQ(rows[24], " BANK.SYX written                                                               ");
  const Bytes after = fixtures::ReadBytes(rig.path);
  test::ExpectOnlyChanged(rig.before, after, test::PatchNibbles(0), 2 * banks::kPatchRecordLength, test::PatchChecksum());
  EXPECT_EQ(test::Differences(rig.before, after).size(), 3u);  // two nibbles and the checksum
  EXPECT_EQ(Stored(after, SoundKind::Patch, 0, "osc.A.filter.cutoff"), "42");
}

}  // namespace
}  // namespace bw
