// Copies, bank moves, single records and comparison lines, with the texts that tell of them.
#include "banks/sound_edit.h"

#include <algorithm>
#include <set>

#include "banks/sound_refs.h"
#include "banks/step_pool.h"
#include "banks/sysex.h"

namespace bw::banks {

namespace {

std::string Quoted(const ShowName& show, const std::string& name) { return "\"" + show(name) + "\""; }

std::string NameAt(const SoundEnd& e) { return SoundName(e.bank->Data(), e.bank->kind, e.number); }

// The sounds of a library that play slot n of a bank: patches' oscillators in use on a sequence,
// performances' used parts on a patch.
std::vector<std::string> UsersOf(const Library& library, SoundKind kind, uint8_t bank, int n,
                                 const ReferenceNames& names) {
  std::vector<std::string> users;
  if (kind == SoundKind::Performance) return users;
  const SoundKind userKind = kind == SoundKind::WaveSequence ? SoundKind::Patch : SoundKind::Performance;
  const char* refKind = kind == SoundKind::WaveSequence ? "sequence" : "patch";
  for (const SoundBank* b : library.OfKind(userKind)) {
    for (int i = 0; i < SoundCount(userKind); ++i) {
      for (const SoundReference& r : SoundReferences(*b, i, library, names)) {
        if (r.bank && *r.bank == BankWord(bank) && r.number == n && r.kind == refKind)
          users.push_back(SlotText(userKind, b->bank, i) + " " + r.role);
      }
    }
  }
  return users;
}

// A sound's RAM and CARD references, which name other sounds once it lies in another file.
void MovedReferences(const SoundEnd& from, const SoundEnd& to, const std::string& placeText,
                     const ReferenceNames& names, const ShowName& show, std::vector<std::string>& changes) {
  for (const SoundReference& r : SoundReferences(*from.bank, from.number, *from.library, names)) {
    if (!r.bank || *r.bank == "ROM" || !r.number) continue;
    const std::optional<uint8_t> bank = ParseMemoryBank(*r.bank);
    if (!bank) continue;
    const SoundKind kind = r.kind == "patch" ? SoundKind::Patch : SoundKind::WaveSequence;
    const std::string was = SoundNameOf(kind, *bank, *r.number, names, *from.library);
    const std::string now = SoundNameOf(kind, *bank, *r.number, names, *to.library);
    std::string line = placeText + " " + r.role + " plays " + SlotText(kind, *bank, *r.number) + ": " +
                       (from.library->Find(kind, *bank) ? Quoted(show, was) : std::string("not held")) + " in " +
                       from.path + ", ";
    line += to.library->Find(kind, *bank) ? Quoted(show, now) + " in " + to.path : "not held in " + to.path;
    changes.push_back(line);
  }
}

void ReplacedReferences(const SoundEnd& slot, const std::string& oldName, const std::string& newName,
                        const ReferenceNames& names, const ShowName& show, std::vector<std::string>& changes) {
  for (const std::string& user : UsersOf(*slot.library, slot.bank->kind, slot.bank->bank, slot.number, names))
    changes.push_back(user + " plays " + slot.SlotText() + ": " + Quoted(show, oldName) + " is replaced by " +
                      Quoted(show, newName));
}

std::optional<std::string> Place(SoundBank& into, int n, const LooseSequence& seq, const std::string& what) {
  const PlaceResult r = PlaceSequence(into.Data(), n, seq);
  if (r.placed) return std::nullopt;
  return what + " needs " + std::to_string(r.needed) + " steps, and its bank has " + std::to_string(r.free) +
         " free (500 in all); nothing written";
}

}  // namespace

std::span<uint8_t> RecordSpan(SoundBank& bank, int n) {
  const size_t length = bank.kind == SoundKind::Patch ? kPatchRecordLength : kPerformanceRecordLength;
  return bank.Data().subspan(RecordOffset(bank.kind, n), length);
}

std::vector<std::string> CopyChanges(const SoundEnd& from, const SoundEnd& to, bool sameFile, bool swap,
                                     const ReferenceNames& names, const ShowName& show) {
  std::vector<std::string> changes;
  const std::string fromName = NameAt(from), toName = NameAt(to);
  if (!sameFile) {
    MovedReferences(from, to, to.SlotText() + " of " + to.path, names, show, changes);
    if (swap) MovedReferences(to, from, from.SlotText() + " of " + from.path, names, show, changes);
  }
  const bool itself = from.bank == to.bank && from.number == to.number;
  if (!itself) {
    ReplacedReferences(to, toName, fromName, names, show, changes);
    if (swap) ReplacedReferences(from, fromName, toName, names, show, changes);
  }
  return changes;
}

std::optional<std::string> CopySound(const SoundEnd& from, const SoundEnd& to, bool swap, const ShowName& show) {
  const SoundKind kind = from.bank->kind;
  const bool itself = from.bank == to.bank && from.number == to.number;
  const std::string fromName = NameAt(from), toName = NameAt(to);
  if (kind == SoundKind::WaveSequence) {
    if (swap && from.bank == to.bank) {
      // One pool: exchanging headers and names keeps every chain where it is.
      auto data = to.bank->Data();
      const auto swapRange = [&](size_t x, size_t y, size_t length) {
        std::swap_ranges(data.begin() + static_cast<std::ptrdiff_t>(x),
                         data.begin() + static_cast<std::ptrdiff_t>(x + length),
                         data.begin() + static_cast<std::ptrdiff_t>(y));
      };
      swapRange(kSequenceHeaderLength * static_cast<size_t>(from.number),
                kSequenceHeaderLength * static_cast<size_t>(to.number), kSequenceHeaderLength);
      swapRange(NameOffset(kind, from.number), NameOffset(kind, to.number), NameWidth(kind));
    } else if (!itself) {
      const LooseSequence moving = TakeSequence(from.bank->Data(), from.number);
      const LooseSequence back = TakeSequence(to.bank->Data(), to.number);
      if (auto refusal = Place(*to.bank, to.number, moving, from.SlotText() + " " + Quoted(show, fromName)))
        return refusal;
      if (swap) {
        if (auto refusal = Place(*from.bank, from.number, back, to.SlotText() + " " + Quoted(show, toName)))
          return refusal;
      }
    }
  } else {
    std::span<uint8_t> src = RecordSpan(*from.bank, from.number), dst = RecordSpan(*to.bank, to.number);
    if (swap) std::swap_ranges(src.begin(), src.end(), dst.begin());
    else if (!itself) std::copy(src.begin(), src.end(), dst.begin());
  }
  to.bank->changed = true;
  if (swap) from.bank->changed = true;
  return std::nullopt;
}

std::string CopyText(const SoundEnd& from, const SoundEnd& to, bool swap, const ShowName& show) {
  return std::string(swap ? "exchange " : "copy ") + from.SlotText() + " " + Quoted(show, NameAt(from)) + " of " +
         from.path + (swap ? " and " : " to ") + to.SlotText() + (swap ? " " + Quoted(show, NameAt(to)) : "") +
         " of " + to.path;
}

RebankResult RebankLibrary(Library& library, uint8_t target, bool keepRefs) {
  RebankResult result;
  std::set<uint8_t> held;
  for (const SoundBank& b : library.banks) held.insert(b.bank);
  if (held.size() != 1) {
    result.refusal = "holds banks of " + std::to_string(held.size()) +
                     " memory banks; split it and move each bank file alone";
    return result;
  }
  const uint8_t from = *held.begin();
  result.from = from;
  if (!keepRefs && from != target) {
    // Only references into a bank this file holds move with it; ROM, and banks held elsewhere, stay.
    const bool sequencesMove = library.Find(SoundKind::WaveSequence, from) != nullptr;
    const bool patchesMove = library.Find(SoundKind::Patch, from) != nullptr;
    for (SoundBank& b : library.banks) {
      for (int n = 0; n < SoundCount(b.kind); ++n) {
        if (b.kind == SoundKind::Patch && sequencesMove) {
          auto record = RecordSpan(b, n);
          for (const OscillatorRef& o : DecodePatch(record).oscillators) {
            if (o.ref.kind != WaveRef::Kind::Sequence || o.ref.bank != from) continue;
            SetOscillatorBank(record, o.oscillator, target);
            ++result.rewritten;
          }
        }
        if (b.kind == SoundKind::Performance && patchesMove) {
          auto record = RecordSpan(b, n);
          for (const PartRef& p : DecodePerformance(record).parts) {
            if (p.bank != from) continue;
            SetPartBank(record, p.part, target);
            ++result.rewritten;
          }
        }
      }
    }
  }
  for (SoundBank& b : library.banks) {
    b.message.header[5] = target;
    b.bank = target;
    b.changed = true;
  }
  result.messages = static_cast<int>(library.banks.size());
  return result;
}

std::string_view SingleDumpWords(SoundKind kind) {
  return kind == SoundKind::Patch ? "a single patch dump (type 40, 861 bytes)"
                                  : "a single performance dump (type 49, 371 bytes)";
}

SingleRecord ReadSingleRecord(std::span<const uint8_t> bytes, SoundKind kind) {
  SingleRecord r;
  const uint8_t type = kind == SoundKind::Patch ? kSinglePatchType : kSinglePerformanceType;
  const SysexWalk walk = WalkSysex(bytes, 0);
  if (walk.messages.size() != 1 || walk.skippedBytes != 0 || walk.messages[0].type != type) {
    r.error = "not " + std::string(SingleDumpWords(kind));
    return r;
  }
  if (!walk.messages[0].Sound()) {
    r.error = walk.messages[0].Faults().front();
    r.damaged = true;
    return r;
  }
  r.record = DecodeMessage(bytes)->data;
  return r;
}

std::string ComparisonLine(const SoundComparison& c, const ShowName& show) {
  const SoundBank* x = c.a;
  const SoundBank* y = c.b;
  const int n = c.number;
  const std::string_view verdict = VerdictText(c.verdict);
  const std::string slotA = x ? SlotText(x->kind, x->bank, n) : "";
  const std::string slotB = y ? SlotText(y->kind, y->bank, n) : "";
  const std::string nameA = x ? show(SoundName(x->Data(), x->kind, n)) : "";
  const std::string nameB = y ? show(SoundName(y->Data(), y->kind, n)) : "";
  std::string line = x ? slotA : slotB;
  if (x && y && slotA != slotB) line += " / " + slotB;
  line += "  " + std::string(verdict);
  if (c.verdict == Verdict::Renamed) line += ": \"" + nameA + "\" -> \"" + nameB + "\"";
  else line += ": \"" + (x ? nameA : nameB) + "\"";
  return line;
}

}  // namespace bw::banks
