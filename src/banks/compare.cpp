// Comparing the sounds of two files.
#include "banks/compare.h"

#include <algorithm>

#include "banks/step_pool.h"

namespace bw::banks {

namespace {

// A sound's content apart from where its bank keeps it, the name part given apart.
struct Content {
  std::vector<uint8_t> name;
  std::vector<uint8_t> rest;
};

// Splits a sound into its name and everything else that counts, so that Compare can tell a new
// name from new content. The number n must be a slot of the bank's kind.
Content ContentOf(const HeldBank& bank, int n) {
  Content c;
  const auto data = bank.Data();
  const size_t nameAt = NameOffset(bank.kind, n), width = NameWidth(bank.kind);
  c.name.assign(data.begin() + static_cast<std::ptrdiff_t>(nameAt), data.begin() + static_cast<std::ptrdiff_t>(nameAt + width));
  if (bank.kind == SoundKind::WaveSequence) {
    LooseSequence seq = TakeSequence(data, n);
    // An empty sequence's links and its start and total times are derived, and are stored
    // differently by different writers: they take no part.
    if (seq.steps.empty()) {
      // Header bytes 4 to 11 are left as they are and still count, even for an empty sequence.
      std::fill(seq.header.begin(), seq.header.begin() + 4, 0);
      std::fill(seq.header.begin() + 12, seq.header.end(), 0);
    }
    c.rest.assign(seq.header.begin(), seq.header.end());
    for (const Step& s : seq.steps) c.rest.insert(c.rest.end(), s.begin(), s.end());
    return c;
  }
  const size_t length = bank.kind == SoundKind::Patch ? kPatchRecordLength : kPerformanceRecordLength;
  c.rest.assign(data.begin() + static_cast<std::ptrdiff_t>(nameAt + width),
                data.begin() + static_cast<std::ptrdiff_t>(RecordOffset(bank.kind, n) + length));
  return c;
}

// The rest is compared first, so a sound with both a new name and new content is Changed; Renamed
// means that the name alone differs.
Verdict Compare(const HeldBank& a, const HeldBank& b, int n) {
  const Content x = ContentOf(a, n), y = ContentOf(b, n);
  if (x.rest != y.rest) return Verdict::Changed;
  return x.name == y.name ? Verdict::Same : Verdict::Renamed;
}

}  // namespace

std::string_view VerdictText(Verdict v) {
  switch (v) {
    case Verdict::Same: return "same";
    case Verdict::Renamed: return "renamed";
    case Verdict::Changed: return "changed";
    case Verdict::OnlyInA: return "only in A";
    case Verdict::OnlyInB: break;
  }
  return "only in B";
}

// Pairs the banks first, then gives one row for each slot of each pair. The rows point into a and
// b, so both libraries must outlive the result.
std::vector<SoundComparison> CompareLibraries(const Library& a, const Library& b) {
  std::vector<std::pair<const HeldBank*, const HeldBank*>> pairs;
  for (SoundKind kind : {SoundKind::Patch, SoundKind::Performance, SoundKind::WaveSequence}) {
    std::vector<const HeldBank*> x = a.OfKind(kind), y = b.OfKind(kind);
    // This shortcut needs exactly one bank on each side. With RAM 1 and RAM 2 in a and only RAM 1
    // in b, the RAM 1 banks pair by number and the sounds of RAM 2 are OnlyInA.
    if (x.size() == 1 && y.size() == 1) {
      pairs.emplace_back(x[0], y[0]);
      continue;
    }
    for (const HeldBank* s : x) pairs.emplace_back(s, b.Find(kind, s->bank));
    // Banks of b with a partner in a were paired by the loop above; adding them again would list
    // their sounds twice.
    for (const HeldBank* s : y)
      if (!a.Find(kind, s->bank)) pairs.emplace_back(nullptr, s);
  }
  std::vector<SoundComparison> out;
  for (const auto& [x, y] : pairs) {
    // Each pair has at least one side set, so the kind can be taken from whichever is there.
    const SoundKind kind = (x ? x : y)->kind;
    for (int n = 0; n < SoundCount(kind); ++n)
      out.push_back({kind, n, x, y, !x ? Verdict::OnlyInB : !y ? Verdict::OnlyInA : Compare(*x, *y, n)});
  }
  return out;
}

}  // namespace bw::banks
