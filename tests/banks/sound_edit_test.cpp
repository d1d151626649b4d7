// A single dump's record read or refused, and the line a compared sound is told in.
#include <gtest/gtest.h>

#include <algorithm>

#include "banks/compare.h"
#include "banks/library.h"
#include "banks/records.h"
#include "banks/references.h"
#include "banks/sound_edit.h"
#include "fixtures/wavestation.h"

namespace bw::banks {
namespace {

using fixtures::BankType;
using fixtures::Bytes;

// Only the one message of the kind asked for, whole and sound, gives its record; anything else
// says what was expected, and a faulty message says its fault and that it is damaged.
TEST(ReadSingleRecord, TakesExactlyOneSoundMessageOfTheKind) {
  Library lib = ReadLibrary(fixtures::LibraryCombined(), 0);
  const std::span<uint8_t> record = RecordSpan(*lib.Find(SoundKind::Patch, kRam1), 3);
  const Bytes single = BuildSingle(SoundKind::Patch, record, 1, kRam1, 3);
  ASSERT_EQ(single.size(), 861u);
  const SingleRecord good = ReadSingleRecord(single, SoundKind::Patch);
  EXPECT_EQ(good.error, "");
  EXPECT_EQ(good.record, Bytes(record.begin(), record.end()));

  Bytes badSum = single;
  badSum[badSum.size() - 2] ^= 1;
  Bytes trailing = single;
  trailing.push_back(0);
  Bytes twice = single;
  twice.insert(twice.end(), single.begin(), single.end());
  Bytes cut(single.begin(), single.end() - 10);
  cut.push_back(0xF7);
  struct Case {
    const char* name;
    Bytes bytes;
    SoundKind kind;
    std::string error;
    bool damaged;
  };
  const std::string notPatch = "not a single patch dump (type 40, 861 bytes)";
  for (const Case& c : {Case{"PerformanceAsked", single, SoundKind::Performance,
                             "not a single performance dump (type 49, 371 bytes)", false},
                        Case{"PatchBank", fixtures::LibraryBank(BankType::Patch), SoundKind::Patch, notPatch, false},
                        Case{"Nothing", {}, SoundKind::Patch, notPatch, false},
                        Case{"ByteAfterIt", trailing, SoundKind::Patch, notPatch, false},
                        Case{"TwoMessages", twice, SoundKind::Patch, notPatch, false},
                        Case{"BadChecksum", badSum, SoundKind::Patch, "bad checksum", true},
                        Case{"Short", cut, SoundKind::Patch, "length 852, expected 861", true}}) {
    const SingleRecord r = ReadSingleRecord(c.bytes, c.kind);
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(r.damaged, c.damaged) << c.name;
    EXPECT_TRUE(r.record.empty()) << c.name;
  }
}

void Rename(HeldBank& bank, int n, const std::string& name) {
  WriteName(bank.Data().subspan(NameOffset(bank.kind, n), NameWidth(bank.kind)), name);
}

// The slot or slots, the verdict, the names through the given shower (both where they differ),
// the short form of two banks' slots where the width asks for it, and what was not compared.
TEST(ComparisonLine, SlotsVerdictAndNames) {
  Library a = ReadLibrary(fixtures::LibraryCombined(), 0);
  Library b = ReadLibrary(fixtures::LibraryBank(BankType::Patch, {.memoryBank = kRam2}), 0);
  const HeldBank* x = a.Find(SoundKind::Patch, kRam1);
  HeldBank* y = b.Find(SoundKind::Patch, kRam2);
  Rename(*y, 4, "Fifteen chars!!");
  const ShowName plain = [](const std::string& n) { return n; };
  const ShowName marked = [](const std::string& n) { return "<" + n + ">"; };
  const auto line = [&](const HeldBank* p, const HeldBank* q, int n, Verdict v, const ShowName& show,
                        size_t width = std::string::npos, std::string brokenA = "", std::string brokenB = "") {
    return ComparisonLine({SoundKind::Patch, n, p, q, v, brokenA, brokenB}, show, width);
  };
  EXPECT_EQ(line(x, y, 3, Verdict::Same, plain), "RAM1:patch:3 / RAM2:patch:3  same: \"PATCH 04\"");
  EXPECT_EQ(line(x, x, 3, Verdict::Same, plain), "RAM1:patch:3  same: \"PATCH 04\"");
  EXPECT_EQ(line(x, y, 4, Verdict::Renamed, plain),
            "RAM1:patch:4 / RAM2:patch:4  renamed: \"PATCH 05\" -> \"Fifteen chars!!\"");
  // A changed sound whose name changed too shows both names.
  EXPECT_EQ(line(x, y, 4, Verdict::Changed, marked),
            "RAM1:patch:4 / RAM2:patch:4  changed: \"<PATCH 05>\" -> \"<Fifteen chars!!>\"");
  EXPECT_EQ(line(x, y, 4, Verdict::Renamed, plain, 50), "RAM1/RAM2:patch:4  renamed: \"PATCH 05\" -> \"Fifteen chars!!\"");
  EXPECT_EQ(line(nullptr, y, 4, Verdict::OnlyInB, plain), "RAM2:patch:4  only in B: \"Fifteen chars!!\"");
  EXPECT_EQ(line(x, nullptr, 3, Verdict::OnlyInA, plain, 10), "RAM1:patch:3  only in A: \"PATCH 04\"");
  EXPECT_EQ(line(x, y, 3, Verdict::NotCompared, plain),
            "RAM1:patch:3 / RAM2:patch:3  not compared: \"PATCH 04\" (the other file's bank is damaged)");
  EXPECT_EQ(line(x, y, 3, Verdict::Changed, plain, std::string::npos, "loops", "ends early"),
            "RAM1:patch:3 / RAM2:patch:3  changed: \"PATCH 04\"  [broken chain in A: loops]  [broken chain in B: ends early]");
}

}  // namespace
}  // namespace bw::banks
