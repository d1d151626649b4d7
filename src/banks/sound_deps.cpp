// Dependencies of sounds, free slots, and a sound copied with what it plays.
#include "banks/sound_deps.h"

#include <algorithm>
#include <map>
#include <set>

#include "banks/names.h"
#include "banks/step_pool.h"

namespace bw::banks {

namespace {

// Finds what a sound plays in RAM, finds slots that may be filled, and copies a sound together
// with what it plays. DirectRefs gives one level of references, FindDependencies follows them down
// from a root, and PlayersOf searches the other way. CopyWithDependencies first chooses a slot for
// each sound, leaves before their players, and only then writes, so that a record's references can
// be pointed at slots already settled. CopyPicks repeats this for several roots and carries the
// set of used slots from one copy to the next. The constants are byte offsets and lengths within
// patch and performance records.
constexpr size_t kOscillators = 90, kOscillatorLength = 84, kWaveNum = 3, kWaveNumExp = 83;
constexpr size_t kParts = 37, kPartLength = 18;
constexpr int kBlankPerformancePatch = 3;  // a blank performance's part 1 plays RAM1 patch 3

// Wave sequences have no fixed-length record, and one passed here would get the performance
// length. Callers must branch on the kind before using this or Record.
size_t RecordLength(SoundKind kind) {
  return kind == SoundKind::Patch ? kPatchRecordLength : kPerformanceRecordLength;
}

std::span<const uint8_t> Record(const HeldBank& bank, int n) {
  return bank.Data().subspan(RecordOffset(bank.kind, n), RecordLength(bank.kind));
}
std::span<uint8_t> Record(HeldBank& bank, int n) {
  return bank.Data().subspan(RecordOffset(bank.kind, n), RecordLength(bank.kind));
}

// A name ends at its first 00; what follows is stale (real empty sequences keep 00 "inus").
bool BlankName(std::span<const uint8_t> data, SoundKind kind, int n) {
  const auto field = data.subspan(NameOffset(kind, n), NameWidth(kind));
  const auto end = std::find(field.begin(), field.end(), uint8_t{0x00});
  // A field that starts with 00 gives an empty range, for which all_of is true, so it counts as
  // blank.
  return std::all_of(field.begin(), end, [](uint8_t b) { return b == 0x20 || b == 0x7F; });
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string NameOf(const Library& library, const SoundId& id) {
  const HeldBank* bank = library.Find(id.kind, id.bank);
  return bank ? SoundName(bank->Data(), id.kind, id.number) : "";
}

// What sound `id` of a library plays in RAM: (role, what it names).
std::vector<std::pair<std::string, SoundId>> DirectRefs(const HeldBank& bank, int n) {
  std::vector<std::pair<std::string, SoundId>> refs;
  if (bank.kind == SoundKind::Performance) {
    for (const PartRef& p : DecodePerformance(Record(bank, n)).parts)
      if (TravellingBank(p.bank) && p.patch < kPatchCount)
        refs.push_back({"part " + std::to_string(p.part + 1), {SoundKind::Patch, p.bank, p.patch}});
  } else if (bank.kind == SoundKind::Patch) {
    for (const OscillatorRef& o : DecodePatch(Record(bank, n)).oscillators)
      if (o.ref.kind == WaveRef::Kind::Sequence && TravellingBank(o.ref.bank))
        refs.push_back({std::string("oscillator ") + static_cast<char>('A' + o.oscillator),
                        {SoundKind::WaveSequence, o.ref.bank, o.ref.w}});
  }
  return refs;
}

std::string KindNoun(SoundKind kind) {
  return kind == SoundKind::Patch ? "patch" : kind == SoundKind::Performance ? "performance" : "wave sequence";
}
std::string KindNouns(SoundKind kind) {
  return kind == SoundKind::Patch ? "patches" : kind == SoundKind::Performance ? "performances" : "wave sequences";
}

// Every sound of the library that plays target, as "RAM1:perf:3 part 2".
std::vector<std::string> PlayersOf(const Library& library, const SoundId& target, const std::set<SoundId>& replaced) {
  std::vector<std::string> players;
  for (const HeldBank& b : library.banks) {
    for (int n = 0; n < SoundCount(b.kind); ++n) {
      // A sound about to be overwritten is not counted as a player, since its references go with
      // it.
      if (replaced.count({b.kind, b.bank, n})) continue;
      for (const auto& [role, id] : DirectRefs(b, n))
        if (id == target)
          players.push_back(SlotText(b.kind, b.bank, n) + " " + role);
    }
  }
  return players;
}

// "holds 2 RAM1 patch banks" when a library holds more than one bank of (kind, bank), else empty.
std::string HeldTwice(const Library& library, SoundKind kind, uint8_t bank) {
  const auto n = std::count_if(library.banks.begin(), library.banks.end(),
                               [&](const HeldBank& b) { return b.kind == kind && b.bank == bank; });
  if (n < 2) return {};
  return "holds " + std::to_string(n) + " " + std::string(BankWord(bank)) + " " + KindNoun(kind) + " banks";
}

}  // namespace

bool TravellingBank(uint8_t bank) { return bank == kRam1 || bank == kRam2 || bank == kRam3; }

std::vector<SoundId>& TargetSlots::Of(SoundKind kind) {
  return kind == SoundKind::Patch ? patches : kind == SoundKind::Performance ? performances : sequences;
}
const std::vector<SoundId>& TargetSlots::Of(SoundKind kind) const {
  return kind == SoundKind::Patch ? patches : kind == SoundKind::Performance ? performances : sequences;
}

// For oscillator 1 the block starts at 90 + 84 = 174, so the number is written at 177 and byte 257
// is cleared. The number and the bank form one reference and have to change together.
void SetOscillatorSequence(std::span<uint8_t> record, int k, uint8_t bank, int n) {
  const size_t at = kOscillators + kOscillatorLength * static_cast<size_t>(k);
  WriteU16(record, at + kWaveNum, static_cast<uint16_t>(n));
  record[at + kWaveNumExp] = 0;
  SetOscillatorBank(record, k, bank);
}

// For part 1 the patch number is at 37 + 18 + 1 = 56. It is stored in one byte, so patch must be
// below 256.
void SetPartPatch(std::span<uint8_t> record, int part, uint8_t bank, int patch) {
  record[kParts + kPartLength * static_cast<size_t>(part) + 1] = static_cast<uint8_t>(patch);
  SetPartBank(record, part, bank);
}

// The list of sounds doubles as the work queue: newly found sounds are appended and visited later
// in the same loop. The seen set keeps a sound played from several places to one entry, so the
// loop ends.
Dependencies FindDependencies(const Library& library, const SoundId& root) {
  Dependencies deps;
  std::set<SoundId> seen{root};
  deps.sounds.push_back(root);
  for (size_t i = 0; i < deps.sounds.size(); ++i) {
    // Copied, not referenced, because push_back below may move the vector's elements.
    const SoundId at = deps.sounds[i];
    const HeldBank* bank = library.Find(at.kind, at.bank);
    // Only the root can get here without a bank, since other sounds are checked before they are
    // queued. It stays in the list all the same.
    if (bank == nullptr) continue;
    for (const auto& [role, id] : DirectRefs(*bank, at.number)) {
      if (library.Find(id.kind, id.bank) == nullptr) {
        const std::string text = at.Text() + " " + role + ": " + std::string(BankWord(id.bank)) + " " + KindNoun(id.kind) +
                                 " " + std::to_string(id.number) + " (the file holds no " +
                                 std::string(BankWord(id.bank)) + " " + KindNoun(id.kind) + " bank)";
        // The text includes the role, so two parts on the same missing patch give two lines.
        if (std::find(deps.missing.begin(), deps.missing.end(), text) == deps.missing.end()) deps.missing.push_back(text);
        continue;
      }
      if (seen.insert(id).second) deps.sounds.push_back(id);
    }
  }
  return deps;
}

bool BlankSlot(const HeldBank& bank, int n) {
  const auto data = bank.Data();
  switch (bank.kind) {
    case SoundKind::Performance: {
      const auto name = data.subspan(NameOffset(bank.kind, n), NameWidth(bank.kind));
      // Stricter than BlankName: a performance named with spaces is not blank.
      if (!std::all_of(name.begin(), name.end(), [](uint8_t b) { return b == 0; })) return false;
      // Part 1 on patch 3 of RAM1, or of the bank's own memory once `rebank` has moved it there.
      for (const PartRef& p : DecodePerformance(Record(bank, n)).parts)
        if (p.part != 0 || (p.bank != kRam1 && p.bank != bank.bank) || p.patch != kBlankPerformancePatch) return false;
      return true;
    }
    case SoundKind::Patch: return BlankName(data, bank.kind, n);
    case SoundKind::WaveSequence: return WalkChain(data, n).empty() && BlankName(data, bank.kind, n);
  }
  return false;
}

// Being blank is not enough. A blank performance still plays patch 3 of RAM1, so while the library
// holds one, that patch is not offered even if its name is blank.
std::vector<int> FreeSlots(const Library& library, const HeldBank& bank) {
  std::vector<int> free;
  for (int n = 0; n < SoundCount(bank.kind); ++n)
    if (BlankSlot(bank, n) && PlayersOf(library, {bank.kind, bank.bank, n}, {}).empty()) free.push_back(n);
  return free;
}

// Works in stages: checks, a snapshot of the source, slot queues, a slot for each sound, the
// report, and last the writes. Refusals before the writes need no undoing; a refusal during them
// goes through restore.
WholeCopy CopyWithDependencies(Library& from, const SoundId& root, Library& to, std::optional<SoundId> rootTo,
                               const TargetSlots& slots, bool dryRun) {
  WholeCopy result;
  const Dependencies deps = FindDependencies(from, root);
  result.missing = deps.missing;
  if (from.Find(root.kind, root.bank) == nullptr) {
    result.refused = "the file holds no " + std::string(BankWord(root.bank)) + " " + KindNoun(root.kind) + " bank";
    return result;
  }

  // A sound played from, or written into, one of two banks of a kind on one memory bank would be
  // a guess: the source's dependencies and every bank of the target must be held once.
  for (const SoundId& id : deps.sounds) {
    if (const std::string twice = HeldTwice(from, id.kind, id.bank); !twice.empty()) {
      result.refused = "the source " + twice + " (" + id.Text() + " is in one of them), which a reference cannot tell " +
                       "apart; split it first";
      return result;
    }
  }
  for (const HeldBank& b : to.banks) {
    if (const std::string twice = HeldTwice(to, b.kind, b.bank); !twice.empty()) {
      result.refused = "the target " + twice + ", which a slot cannot tell apart; split it first";
      return result;
    }
  }

  // What the source holds, taken before anything is written (the two libraries may be one).
  std::map<SoundId, std::vector<uint8_t>> records;
  std::map<SoundId, LooseSequence> sequences;
  for (const SoundId& id : deps.sounds) {
    // Find cannot be null here: the root's bank was checked above, and FindDependencies lists
    // other sounds only when their bank is held.
    const HeldBank& b = *from.Find(id.kind, id.bank);
    if (id.kind == SoundKind::WaveSequence) sequences[id] = TakeSequence(b.Data(), id.number);
    else records[id] = std::vector<uint8_t>(Record(b, id.number).begin(), Record(b, id.number).end());
  }

  // The slots each kind may use, in order.
  const uint8_t preferred = rootTo ? rootTo->bank : root.bank;
  std::map<SoundKind, std::vector<SoundId>> queue;
  for (SoundKind kind : {SoundKind::WaveSequence, SoundKind::Patch, SoundKind::Performance}) {
    std::vector<SoundId>& q = queue[kind];
    // Named slots replace the search for free ones entirely for that kind, so what they hold now
    // is not looked at.
    if (!slots.Of(kind).empty()) {
      for (const SoundId& id : slots.Of(kind)) {
        if (to.Find(kind, id.bank) == nullptr) {
          result.refused = "the target holds no " + std::string(BankWord(id.bank)) + " " + KindNoun(kind) + " bank for " + id.Text();
          return result;
        }
        q.push_back(id);
      }
      continue;
    }
    const HeldBank* target = to.Find(kind, preferred);
    if (target == nullptr) {
      const auto held = to.OfKind(kind);
      if (!held.empty()) target = held.front();
    }
    if (target == nullptr) continue;
    for (int n : FreeSlots(to, *target)) q.push_back({kind, target->bank, n});
  }
  if (rootTo) {
    auto& q = queue[root.kind];
    // Erased first so that the slot is not queued twice. The root is the only sound of its kind in
    // the copy, as performances play patches and patches play sequences, so it is sure to get the
    // front of this queue.
    std::erase(q, *rootTo);
    q.insert(q.begin(), *rootTo);
  }

  // Leaves first: sequences, then patches, then the root.
  std::vector<SoundId> order;
  for (SoundKind kind : {SoundKind::WaveSequence, SoundKind::Patch, SoundKind::Performance})
    for (const SoundId& id : deps.sounds)
      if (id.kind == kind && !(id == root)) order.push_back(id);
  order.push_back(root);

  // Filled for reused sounds as well as copied ones, because players of both need their references
  // pointed at the new place.
  std::map<SoundId, SoundId> moved;
  std::set<SoundId> taken;
  const auto nextSlot = [&](SoundKind kind) -> std::optional<SoundId> {
    for (const SoundId& id : queue[kind])
      if (!taken.count(id)) return id;
    return std::nullopt;
  };
  // The record as it will be written: its RAM references pointed where their sounds went.
  const auto rewritten = [&](const SoundId& id) {
    std::vector<uint8_t> record = records[id];
    if (id.kind == SoundKind::Performance) {
      for (const PartRef& p : DecodePerformance(record).parts) {
        // A reference with no entry in moved, such as one to ROM, CARD or a bank the source lacks,
        // keeps its old value.
        auto it = moved.find({SoundKind::Patch, p.bank, p.patch});
        if (it != moved.end()) SetPartPatch(record, p.part, it->second.bank, it->second.number);
      }
    } else {
      for (const OscillatorRef& o : DecodePatch(record).oscillators) {
        if (o.ref.kind != WaveRef::Kind::Sequence) continue;
        auto it = moved.find({SoundKind::WaveSequence, o.ref.bank, o.ref.w});
        if (it != moved.end()) SetOscillatorSequence(record, o.oscillator, it->second.bank, it->second.number);
      }
    }
    return record;
  };

  std::vector<std::pair<SoundId, SoundId>> writes;  // (from, to) of what is copied, not reused
  for (const SoundId& id : order) {
    const bool isRoot = id == root;
    std::optional<SoundId> found;
    // The root is copied even if the target already has an identical sound.
    if (!isRoot) {
      // The same sound already in the target is played there instead of copied again.
      for (const HeldBank* b : to.OfKind(id.kind)) {
        for (int n = 0; n < SoundCount(id.kind) && !found; ++n) {
          const SoundId there{id.kind, b->bank, n};
          // A slot chosen earlier may be due for overwriting, so what it holds now cannot be
          // relied on.
          if (taken.count(there)) continue;
          // A patch or performance is compared after rewriting, so it matches only if its
          // references already lead to where its dependencies went. Leaves-first order makes those
          // known by now.
          const bool same = id.kind == SoundKind::WaveSequence
                                ? TakeSequence(b->Data(), n) == sequences[id]
                                : std::equal(Record(*b, n).begin(), Record(*b, n).end(), rewritten(id).begin());
          if (same) found = there;
        }
        if (found) break;
      }
    }
    const bool reused = found.has_value();
    if (!found) found = nextSlot(id.kind);
    if (!found) {
      // Includes the sound that failed: with three patches to place and one settled, the message
      // says 2 more patches.
      const int needed = static_cast<int>(std::count_if(order.begin(), order.end(), [&](const SoundId& s) {
        return s.kind == id.kind && !moved.count(s);
      }));
      result.refused = "no room for " + id.Text() + " " + Quoted(NameOf(from, id)) + ": " + std::to_string(needed) + " more " +
                       (needed == 1 ? KindNoun(id.kind) : KindNouns(id.kind)) + " to place and no free slot left in the target";
      result.placed.clear();
      return result;
    }
    moved[id] = *found;
    taken.insert(*found);
    result.placed.push_back({id, *found, NameOf(from, id), reused});
    if (!reused) writes.push_back({id, *found});
  }
  // The root first in the report.
  std::rotate(result.placed.rbegin(), result.placed.rbegin() + 1, result.placed.rend());

  // The full set of overwritten slots is needed before players are searched, or sounds that are
  // themselves about to vanish would be reported.
  std::set<SoundId> replaced;
  for (const auto& w : writes) replaced.insert(w.second);
  for (const auto& w : writes) {
    // Read before the writes below, while the slot still has its old name.
    const std::string now = NameOf(to, w.second);
    for (const std::string& player : PlayersOf(to, w.second, replaced))
      result.meaningChanges.push_back(player + " plays " + w.second.Text() + ": " + Quoted(now) + " is replaced by " +
                                      Quoted(NameOf(from, w.first)));
  }

  // Written with every bank of the target kept, so that a pool that cannot take the steps (or a
  // dry run) leaves it as it was.
  std::vector<std::pair<std::vector<uint8_t>, bool>> kept;
  for (const HeldBank& b : to.banks) kept.push_back({b.message.data, b.changed});
  const auto restore = [&] {
    for (size_t i = 0; i < to.banks.size(); ++i) {
      to.banks[i].message.data = kept[i].first;
      to.banks[i].changed = kept[i].second;
    }
  };
  for (const auto& [src, dst] : writes) {
    HeldBank& bank = *to.Find(dst.kind, dst.bank);
    if (src.kind == SoundKind::WaveSequence) {
      const PlaceResult r = PlaceSequence(bank.Data(), dst.number, sequences[src]);
      if (!r.placed) {
        // Undone before the message is built, so that the name is the original one even when from
        // and to are the same library.
        restore();
        result.refused = src.Text() + " " + Quoted(NameOf(from, src)) + " needs " + std::to_string(r.needed) +
                         " steps, and the target's bank has " + std::to_string(r.free) + " free (500 in all)";
        result.placed.clear();
        result.meaningChanges.clear();
        return result;
      }
    } else {
      // Built from the snapshot, not from the library, because an earlier write may have replaced
      // the source slot when both libraries are one.
      const std::vector<uint8_t> record = rewritten(src);
      std::copy(record.begin(), record.end(), Record(bank, dst.number).begin());
    }
    bank.changed = true;
  }
  // A dry run writes like a real one and then undoes it, so it also meets a step pool that is too
  // full. The placements and meaning changes stay in the result.
  if (dryRun) restore();
  return result;
}

std::string PlacedLine(const PlacedSound& p, const std::string& shownName) {
  return p.from.Text() + " " + Quoted(shownName) + (p.reused ? " = " : " -> ") + p.to.Text() +
         (p.reused ? " (already there)" : "");
}

// Slots are worked out afresh for each pick, because the copy before it has changed what the
// target holds.
PicksCopy CopyPicks(const std::vector<Pick>& picks, Library& to, bool anySlot) {
  PicksCopy result;
  for (const Pick& pick : picks) {
    TargetSlots slots;
    for (SoundKind kind : {SoundKind::Performance, SoundKind::Patch, SoundKind::WaveSequence}) {
      if (anySlot) {
        for (const HeldBank* b : to.OfKind(kind))
          for (int n = 0; n < SoundCount(kind); ++n)
            if (!result.taken.count({kind, b->bank, n})) slots.Of(kind).push_back({kind, b->bank, n});
        continue;
      }
      // As a copy of one sound chooses: the root's memory bank, else the first held.
      const HeldBank* bank = to.Find(kind, pick.root.bank);
      if (bank == nullptr && !to.OfKind(kind).empty()) bank = to.OfKind(kind).front();
      if (bank == nullptr) continue;
      // A copied sound can itself be blank and unplayed, and its slot would then still look free,
      // so slots already taken are filtered out as well.
      for (int n : FreeSlots(to, *bank))
        if (!result.taken.count({kind, bank->bank, n})) slots.Of(kind).push_back({kind, bank->bank, n});
    }
    result.copies.push_back(CopyWithDependencies(*pick.from, pick.root, to, std::nullopt, slots, false));
    if (result.Refused()) return result;
    // Slots of reused sounds are taken too; with anySlot a later pick could otherwise overwrite a
    // sound that an earlier one plays.
    for (const PlacedSound& p : result.copies.back().placed) result.taken.insert(p.to);
  }
  return result;
}

}  // namespace bw::banks
