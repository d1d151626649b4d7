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

// Splits sound n into name and rest, so that Compare can tell a renamed sound from a changed one.
Content ContentOf(const HeldBank& bank, int n) {
  Content c;
  const auto data = bank.Data();
  const size_t nameAt = NameOffset(bank.kind, n, data.size()), width = NameWidth(bank.kind);
  c.name.assign(data.begin() + static_cast<std::ptrdiff_t>(nameAt), data.begin() + static_cast<std::ptrdiff_t>(nameAt + width));
  if (bank.kind == SoundKind::WaveSequence) {
    LooseSequence seq = TakeSequence(data, n);
    // An empty sequence's links and its start and total times are derived, and are stored
    // differently by different writers: they take no part.
    if (seq.steps.empty()) {
      // Of an empty sequence's header only bytes 4 to 11 still count.
      std::fill(seq.header.begin(), seq.header.begin() + 4, 0);
      std::fill(seq.header.begin() + 12, seq.header.end(), 0);
    }
    c.rest.assign(seq.header.begin(), seq.header.end());
    for (const Step& s : seq.steps) c.rest.insert(c.rest.end(), s.begin(), s.end());
    return c;
  }
  const size_t length = bank.kind == SoundKind::Patch ? kPatchRecordLength : kPerformanceRecordLength;
  // The rest runs from the end of the name to the end of record n, so a new name alone leaves it
  // equal.
  c.rest.assign(data.begin() + static_cast<std::ptrdiff_t>(nameAt + width),
                data.begin() + static_cast<std::ptrdiff_t>(RecordOffset(bank.kind, n) + length));
  return c;
}

// A wave sequence as stored: its header and the raw steps its links reach.
Content RawSequence(const HeldBank& bank, int n) {
  Content c;
  const auto data = bank.Data();
  const size_t nameAt = NameOffset(bank.kind, n, data.size());
  c.name.assign(data.begin() + static_cast<std::ptrdiff_t>(nameAt), data.begin() + static_cast<std::ptrdiff_t>(nameAt + 8));
  const auto header = data.subspan(kSequenceHeaderLength * static_cast<size_t>(n), kSequenceHeaderLength);
  // The header is kept whole, links included, so equal steps kept in other pool slots count as a
  // change in this reading.
  c.rest.assign(header.begin(), header.end());
  for (uint16_t slot : WalkChain(data, n)) {
    const auto step = data.subspan(kStepPoolOffset + kStepLength * slot, kStepLength);
    c.rest.insert(c.rest.end(), step.begin(), step.end());
  }
  return c;
}

Verdict Compare(const HeldBank& a, const HeldBank& b, int n, bool raw) {
  // Both sides are read the same way, even when only one chain is broken; a raw reading set
  // against a mended one would differ by form alone.
  const Content x = raw ? RawSequence(a, n) : ContentOf(a, n), y = raw ? RawSequence(b, n) : ContentOf(b, n);
  // The rest is compared first, so a sound with both a new name and new content is Changed, not
  // Renamed.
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
    case Verdict::OnlyInB: return "only in B";
    case Verdict::NotCompared: break;
  }
  return "not compared";
}

namespace {

// One side of a pair: a bank held, or one damaged past reading.
struct Side {
  // At most one of the two pointers is set, and neither when the other file has no partner. Both
  // point into a Library that the caller keeps.
  const HeldBank* held = nullptr;
  const DamagedMessage* damaged = nullptr;
  uint8_t bank = 0;
  explicit operator bool() const { return held || damaged; }
};

std::vector<Side> SidesOf(const Library& library, SoundKind kind) {
  std::vector<Side> out;
  for (const HeldBank* b : library.OfKind(kind)) out.push_back({b, nullptr, b->bank});
  // Damage marked as held is passed over, since its bank already came from OfKind. A damaged
  // message with no known bank is filed under 0xFF.
  for (const DamagedMessage& d : library.damaged)
    if (!d.held && d.kind == kind) out.push_back({nullptr, &d, d.bank.value_or(0xFF)});
  return out;
}

// Gives the first side on that bank, or an empty Side, which tests false.
Side FindSide(const std::vector<Side>& sides, uint8_t bank) {
  for (const Side& s : sides)
    if (s.bank == bank) return s;
  return {};
}

}  // namespace

std::vector<SoundComparison> CompareLibraries(const Library& a, const Library& b) {
  std::vector<std::pair<Side, Side>> pairs;
  for (SoundKind kind : {SoundKind::Patch, SoundKind::Performance, SoundKind::WaveSequence}) {
    const std::vector<Side> x = SidesOf(a, kind), y = SidesOf(b, kind);
    if (x.size() == 1 && y.size() == 1) {
      pairs.emplace_back(x[0], y[0]);
      continue;
    }
    // With RAM 1 and RAM 2 in A but only RAM 1 in B, A's RAM 2 is paired with an empty side and
    // its sounds become OnlyInA.
    for (const Side& s : x) pairs.emplace_back(s, FindSide(y, s.bank));
    // B's sides are added only where A has none on that bank; the others were paired in the loop
    // above.
    for (const Side& s : y)
      if (!FindSide(x, s.bank)) pairs.emplace_back(Side{}, s);
  }
  std::vector<SoundComparison> out;
  // The results keep pointers to the banks of a and b, so both libraries must outlive the returned
  // list.
  for (const auto& [x, y] : pairs) {
    // A bank damaged past reading has no sounds to tell; the damage is told apart.
    if (!x.held && !y.held) continue;
    const HeldBank* ha = x.held;
    const HeldBank* hb = y.held;
    // At least one pointer is set here, because pairs with no held bank were skipped above.
    const SoundKind kind = (ha ? ha : hb)->kind;
    const std::vector<std::string> brokenA = ha ? BrokenChains(*ha) : std::vector<std::string>{};
    const std::vector<std::string> brokenB = hb ? BrokenChains(*hb) : std::vector<std::string>{};
    for (int n = 0; n < SoundCount(kind); ++n) {
      SoundComparison c{kind, n, ha, hb, Verdict::Same, {}, {}};
      const size_t i = static_cast<size_t>(n);
      // The list is empty for a bank that is not held, so the index is checked before it is used.
      if (i < brokenA.size()) c.brokenA = brokenA[i];
      if (i < brokenB.size()) c.brokenB = brokenB[i];
      // Damage is tested first: a damaged side has no held bank either, and would otherwise be
      // told as OnlyInA or OnlyInB.
      if (x.damaged || y.damaged) c.verdict = Verdict::NotCompared;
      else if (!ha) c.verdict = Verdict::OnlyInB;
      else if (!hb) c.verdict = Verdict::OnlyInA;
      else c.verdict = Compare(*ha, *hb, n, !c.brokenA.empty() || !c.brokenB.empty());
      out.push_back(std::move(c));
    }
  }
  return out;
}

}  // namespace bw::banks
