// The built program in a pseudo-terminal: a patch opened in Edit Sound, its cutoff stepped by a
// key and by the right button, a step inserted into a wave sequence with the Insert key, both
// saved; the file compared byte for byte with what should have changed.
#include <gtest/gtest.h>

#include "banks/library.h"
#include "banks/params.h"
#include "banks/sound_edit.h"
#include "banks/step_pool.h"
#include "fixtures/wavestation.h"
#include "screens/shell.h"
#include "support/library_sim.h"
#include "support/pty_terminal.h"
#include "support/sim_app.h"

namespace bw::test {
namespace {

using banks::SoundKind;

constexpr const char* kDownKey = "\x1b[B";

bool Has(const VtermScreen& v, int row, const std::string& text) { return v.RowText(row).find(text) != std::string::npos; }

// The fixture's combined bank with patch 0's oscillator A cutoff at 30 (the filler's is out of range).
fixtures::Bytes Bank() {
  fixtures::Bytes patches = fixtures::LibraryDecoded(banks::BankType::Patch);
  patches[banks::RecordOffset(SoundKind::Patch, 0) + 156] = 30;
  fixtures::Bytes out = fixtures::Message(0x4C, patches, 1, true, 0);
  for (const fixtures::Bytes& m : {fixtures::LibraryBank(banks::BankType::Performance), fixtures::LibraryBank(banks::BankType::WaveSequence)})
    out.insert(out.end(), m.begin(), m.end());
  return out;
}

struct Editing {
  TempDir home;
  std::string path = home / "BANK.SYX";
  fixtures::Bytes before = Bank();
  std::unique_ptr<PtyTerminal> pty;

  Editing() {
    WriteHomeConfiguration(home.Path().string());
    fixtures::WriteBytes(path, before);
    PtyTerminal::Options o;
    o.program = BANKWRIGHT_BINARY;
    o.directory = home.Path().string();
    pty = std::make_unique<PtyTerminal>(o);
  }
  // One key a write, each given its time, so that no key is taken for part of another.
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
      pty->Send(k);
      pty->Settle(30);
    }
  }
  bool WaitRow(int row, const std::string& text) {
    return pty->WaitFor([&](const VtermScreen& v) { return Has(v, row, text); });
  }
  // Library, Edit Sound, the file, then the sounds screen's bank turned `banks` times and Enter.
  void Open(int banks) {
    ASSERT_TRUE(pty->WaitFor(MainScreenShown)) << pty->Screen().Dump();
    pty->Settle();
    std::vector<std::string> keys = {"\x1bl"};
    for (int r = 3; r < *screens::MenuItemRow("Library", "Edit Sound"); ++r) keys.push_back(kDownKey);
    keys.insert(keys.end(), {"\r", kDownKey, "\r"});
    for (int b = 0; b < banks; ++b) keys.push_back("\x1b[6~");
    keys.push_back("\r");
    Keys(keys);
    ASSERT_TRUE(WaitRow(3, "Edit RAM1:")) << pty->Screen().Dump();
  }
};

banks::Library Read(const std::string& path) { return banks::ReadLibrary(fixtures::ReadBytes(path), 0); }

TEST(SoundEditorInPty, AKeyAndTheRightButtonStepACutoffAndSaveWritesOnlyThatPatch) {
  Editing e;
  e.Open(0);
  std::vector<std::string> keys = {"\x1b[6~"};  // oscillator A's page
  for (int i = 0; i < 14; ++i) keys.push_back(kDownKey);
  keys.push_back("+");
  keys.push_back("\x1b[<2;19;22M");  // the right button on the selected value: one more
  keys.push_back("\x1b[<2;19;22m");
  e.Keys(keys);
  ASSERT_TRUE(e.WaitRow(4, "osc.A.filter.cutoff")) << e.pty->Screen().Dump();
  banks::Library library = Read(e.path);
  banks::HeldBank& bank = *library.Find(SoundKind::Patch, 0);
  banks::SoundData sound{SoundKind::Patch, banks::RecordSpan(bank, 0), 0};
  const banks::Param cutoff = *banks::FindParameter(sound, "osc.A.filter.cutoff");
  const int64_t was = banks::Decode(cutoff, sound).number;
  ASSERT_TRUE(e.WaitRow(4, "cutoff = " + std::to_string(was + 2))) << e.pty->Screen().Dump();
  e.Keys({"s"});
  ASSERT_TRUE(e.pty->WaitFor([](const VtermScreen& v) { return v.Dump().find("  OK  ") != std::string::npos; }))
      << e.pty->Screen().Dump();
  e.Keys({"\r"});
  ASSERT_TRUE(e.WaitRow(25, "BANK.SYX written")) << e.pty->Screen().Dump();
  const fixtures::Bytes after = fixtures::ReadBytes(e.path);
  ExpectOnlyChanged(e.before, after, PatchNibbles(0), 2 * banks::kPatchRecordLength, PatchChecksum());
  banks::Library saved = Read(e.path);
  banks::SoundData now{SoundKind::Patch, banks::RecordSpan(*saved.Find(SoundKind::Patch, 0), 0), 0};
  EXPECT_EQ(banks::Decode(cutoff, now).number, was + 2);
}

TEST(SoundEditorInPty, InsertAddsAStepAndSaveWritesIt) {
  Editing e;
  e.Open(2);
  e.Keys({"\x1b[6~", "\x1b[2~"});  // the Steps page, Insert
  ASSERT_TRUE(e.WaitRow(8, "3 ")) << e.pty->Screen().Dump();
  e.Keys({"s"});
  ASSERT_TRUE(e.pty->WaitFor([](const VtermScreen& v) { return v.Dump().find("  OK  ") != std::string::npos; }))
      << e.pty->Screen().Dump();
  e.Keys({"\r"});
  ASSERT_TRUE(e.WaitRow(25, "BANK.SYX written")) << e.pty->Screen().Dump();
  const fixtures::Bytes after = fixtures::ReadBytes(e.path);
  EXPECT_TRUE(fixtures::MessagesValid(after));
  const banks::Library saved = Read(e.path);
  EXPECT_EQ(banks::WalkChain(saved.Find(SoundKind::WaveSequence, 0)->Data(), 0).size(), 3u);
  // The patch and performance messages are as they were.
  const size_t sequences = e.before.size() - fixtures::LibraryBank(banks::BankType::WaveSequence).size();
  EXPECT_EQ(Range(after, 0, sequences), Range(e.before, 0, sequences));
}

}  // namespace
}  // namespace bw::test
