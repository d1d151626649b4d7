// Two libraries compared sound by sound: each verdict from one change to a copy of a bank.
#include <gtest/gtest.h>

#include <functional>

#include "banks/compare.h"
#include "banks/library.h"
#include "banks/records.h"
#include "banks/references.h"
#include "fixtures/wavestation.h"

namespace bw::banks {
namespace {

using fixtures::Bytes;

// Patch 4 of the library's patch bank, decoded.
std::span<uint8_t> PatchData(Library& library) {
  for (HeldBank& bank : library.banks)
    if (bank.kind == SoundKind::Patch) return bank.message.data;
  return {};
}

TEST(CompareLibraries, EachChangeGivesItsVerdictAndNoOther) {
  struct Case {
    const char* what;
    std::function<void(Library& b)> change;
    Verdict patch4;
  };
  const Case cases[] = {
      {"nothing changed", [](Library&) {}, Verdict::Same},
      {"a new name", [](Library& b) { WriteName(PatchData(b).subspan(NameOffset(SoundKind::Patch, 4), NameWidth(SoundKind::Patch)), "OTHER"); },
       Verdict::Renamed},
      {"a parameter byte", [](Library& b) { PatchData(b)[RecordOffset(SoundKind::Patch, 4) + 40] ^= 0x01; }, Verdict::Changed},
  };
  const Bytes bytes = fixtures::LibraryCombined();
  const Library a = ReadLibrary(bytes, 0);
  for (const Case& c : cases) {
    Library b = ReadLibrary(bytes, 0);
    c.change(b);
    const std::vector<SoundComparison> got = CompareLibraries(a, b);
    ASSERT_EQ(got.size(), 35u + 50u + 32u) << c.what;
    for (const SoundComparison& s : got) {
      const bool changed = s.kind == SoundKind::Patch && s.number == 4;
      EXPECT_EQ(s.verdict, changed ? c.patch4 : Verdict::Same) << c.what << ": " << VerdictText(s.verdict) << " "
                                                               << s.number;
    }
  }
}

// A kind held once on each side pairs whatever its memory bank; a kind on one side only is
// only in that side.
TEST(CompareLibraries, BanksPairByKindAcrossMemoryBanksAndOneSidedKindsAreTold) {
  fixtures::DumpOptions ram2;
  ram2.memoryBank = kRam2;
  const Bytes ram1Bytes = fixtures::LibraryCombined();
  const Bytes ram2Bytes = fixtures::LibraryCombined(ram2);
  const Library a = ReadLibrary(ram1Bytes, 0);
  const Library b = ReadLibrary(ram2Bytes, 0);
  for (const SoundComparison& s : CompareLibraries(a, b)) EXPECT_EQ(s.verdict, Verdict::Same) << s.number;

  const Bytes patches = fixtures::SyxFile(BankType::Patch);
  const Library onlyPatches = ReadLibrary(patches, 0);
  size_t onlyInA = 0;
  for (const SoundComparison& s : CompareLibraries(a, onlyPatches)) {
    EXPECT_EQ(s.verdict == Verdict::OnlyInA, s.kind != SoundKind::Patch) << s.number;
    onlyInA += s.verdict == Verdict::OnlyInA;
  }
  EXPECT_EQ(onlyInA, 50u + 32u);
}

}  // namespace
}  // namespace bw::banks
