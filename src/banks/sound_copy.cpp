// Sound copies with their reference report, and moves to another memory bank.
#include "banks/sound_copy.h"

#include <algorithm>

#include "banks/references.h"
#include "banks/sound_refs.h"
#include "banks/step_pool.h"
#include "banks/sysex.h"

namespace bw::banks {

namespace {

// Reports how a sound copy or exchange alters what references mean, carries it out on the banks in
// memory, and moves a file's banks to another memory bank. MeaningChanges gathers its lines from
// Moved or OldBank and then Replaced, writing nothing; CopySound does the writing. The report has
// to come first, because it reads old names and references from the very slots the copy fills.
// Patches and performances are fixed-length records handled as bytes, while the wave sequences of
// a bank share one pool of steps, so placing one can fail for lack of room.
std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// For patches and performances only: another kind would get the performance length, so CopySound
// deals with wave sequences before it calls this. Writing through the span edits the bank itself.
std::span<uint8_t> RecordOf(const SoundSlot& s) {
  const size_t length = s.bank->kind == SoundKind::Patch ? kPatchRecordLength : kPerformanceRecordLength;
  return s.bank->Data().subspan(RecordOffset(s.bank->kind, s.number), length);
}

// The sounds of a library that play slot n of a bank: patches' oscillators in use on a
// sequence, performances' used parts on a patch.
std::vector<std::string> UsersOf(const Library& library, SoundKind kind, uint8_t bank, int n,
                                 const ReferenceNames& names) {
  std::vector<std::string> users;
  // Nothing plays a performance, so it has no users to look for.
  if (kind == SoundKind::Performance) return users;
  const SoundKind userKind = kind == SoundKind::WaveSequence ? SoundKind::Patch : SoundKind::Performance;
  const std::string_view refKind = kind == SoundKind::WaveSequence ? "sequence" : "patch";
  for (const HeldBank* b : library.OfKind(userKind))
    for (int i = 0; i < SoundCount(userKind); ++i)
      for (const ReferenceEntry& r : SoundReferences(*b, i, library, names))
        if (r.bank && *r.bank == BankWord(bank) && r.number == n && r.kind == refKind)
          users.push_back(SlotText(userKind, b->bank, i) + " " + r.role);
  return users;
}

void Moved(const SoundSlot& sound, const SoundSlot& place, const ReferenceNames& names,
           std::vector<std::string>& changes) {
  const Library& from = *sound.library;
  const Library& to = *place.library;
  for (const ReferenceEntry& r : SoundReferences(*sound.bank, sound.number, from, names)) {
    // CARD references are reported like RAM ones; only ROM and references without a bank or number
    // are passed over.
    if (!r.bank || *r.bank == "ROM" || !r.number) continue;
    const uint8_t bank = *ParseMemoryBank(*r.bank);
    const SoundKind kind = r.kind == "patch" ? SoundKind::Patch : SoundKind::WaveSequence;
    // The line gives the slot's name in both files and does not compare them, so it appears even
    // when the names are equal.
    std::string line = place.Text() + " of " + place.path + " " + r.role + " plays " + SlotText(kind, bank, *r.number) +
                       ": " +
                       (from.Find(kind, bank) ? Quoted(SoundNameOf(kind, bank, *r.number, names, from)) : "not held") +
                       " in " + sound.path + ", ";
    line += to.Find(kind, bank) ? Quoted(SoundNameOf(kind, bank, *r.number, names, to)) + " in " + place.path
                                : "not held in " + place.path;
    changes.push_back(line);
  }
}

// In another bank of the same file, a sound's references into its old bank still name that
// bank, not the sounds beside it in the new one.
void OldBank(const SoundSlot& sound, const SoundSlot& place, const ReferenceNames& names,
             std::vector<std::string>& changes) {
  const uint8_t old = sound.bank->bank;
  if (old == place.bank->bank) return;
  for (const ReferenceEntry& r : SoundReferences(*sound.bank, sound.number, *sound.library, names)) {
    // A patch copied from RAM1 to RAM2 whose oscillator plays RAM1 sequence 5 still plays that
    // one, not RAM2 sequence 5. References to other banks are not affected by the move and are
    // passed over.
    if (!r.bank || *r.bank != BankWord(old) || !r.number) continue;
    const SoundKind kind = r.kind == "patch" ? SoundKind::Patch : SoundKind::WaveSequence;
    changes.push_back(place.Text() + " " + r.role + " plays " + SlotText(kind, old, *r.number) + " " +
                      Quoted(SoundNameOf(kind, old, *r.number, names, *sound.library)) + " of its old bank " +
                      std::string(BankWord(old)) + ", not " + SlotText(kind, place.bank->bank, *r.number));
  }
}

void Replaced(const SoundSlot& slot, const std::string& newName, const ReferenceNames& names,
              std::vector<std::string>& changes) {
  const std::string oldName = SoundName(slot.bank->Data(), slot.bank->kind, slot.number);
  for (const std::string& user : UsersOf(*slot.library, slot.bank->kind, slot.bank->bank, slot.number, names))
    changes.push_back(user + " plays " + slot.Text() + ": " + Quoted(oldName) + " is replaced by " + Quoted(newName));
}

}  // namespace

std::vector<std::string> MeaningChanges(const SoundSlot& from, const SoundSlot& to, bool swap, bool sameFile,
                                        const ReferenceNames& names) {
  std::vector<std::string> changes;
  const SoundKind kind = from.bank->kind;
  // A swap is two copies, so the same check runs again with the ends exchanged.
  if (!sameFile) {
    Moved(from, to, names, changes);
    if (swap) Moved(to, from, names, changes);
  } else {
    OldBank(from, to, names, changes);
    if (swap) OldBank(to, from, names, changes);
  }
  // A slot copied onto itself replaces nothing. Banks are compared by address, so the same slot
  // number in two files counts as two slots.
  if (from.bank != to.bank || from.number != to.number) {
    Replaced(to, SoundName(from.bank->Data(), kind, from.number), names, changes);
    if (swap) Replaced(from, SoundName(to.bank->Data(), kind, to.number), names, changes);
  }
  return changes;
}

// Both slots must be of one kind, since the kind of from decides how both are handled. The changed
// flags are set at the end, so a refusal leaves them alone, and from is marked only when it was
// written to.
std::string CopySound(const SoundSlot& from, const SoundSlot& to, bool swap) {
  const SoundKind kind = from.bank->kind;
  if (kind == SoundKind::WaveSequence) {
    if (swap && from.bank == to.bank) {
      // One pool: exchanging headers and names keeps every chain where it is.
      auto data = to.bank->Data();
      const auto swapRange = [&](size_t x, size_t y, size_t length) {
        std::swap_ranges(data.begin() + static_cast<std::ptrdiff_t>(x), data.begin() + static_cast<std::ptrdiff_t>(x + length),
                         data.begin() + static_cast<std::ptrdiff_t>(y));
      };
      swapRange(kSequenceHeaderLength * static_cast<size_t>(from.number), kSequenceHeaderLength * static_cast<size_t>(to.number),
                kSequenceHeaderLength);
      swapRange(NameOffset(kind, from.number, data.size()), NameOffset(kind, to.number, data.size()), NameWidth(kind));
    } else {
      // Both sequences are taken out before either bank is written, because placing the first
      // overwrites the slot that the second is read from.
      const LooseSequence moving = TakeSequence(from.bank->Data(), from.number);
      const LooseSequence back = TakeSequence(to.bank->Data(), to.number);
      // Kept for a swap, whose second placement can fail after the first has already altered this
      // bank.
      const std::vector<uint8_t> keptTo(to.bank->Data().begin(), to.bank->Data().end());
      const auto refused = [&](const SoundSlot& s, const PlaceResult& r) {
        return s.Text() + " " + Quoted(SoundName(s.bank->Data(), kind, s.number)) + " needs " + std::to_string(r.needed) +
               " steps, and its bank has " + std::to_string(r.free) + " free (500 in all)";
      };
      PlaceResult r = PlaceSequence(to.bank->Data(), to.number, moving);
      if (!r.placed) return refused(from, r);
      if (swap) {
        r = PlaceSequence(from.bank->Data(), from.number, back);
        if (!r.placed) {
          // Restored before the message is built: refused reads the name from the slot, which
          // holds the other sequence until then.
          std::copy(keptTo.begin(), keptTo.end(), to.bank->Data().begin());
          return refused(to, r);
        }
      }
    }
  } else {
    std::span<uint8_t> src = RecordOf(from), dst = RecordOf(to);
    if (swap) std::swap_ranges(src.begin(), src.end(), dst.begin());
    else if (src.data() != dst.data()) std::copy(src.begin(), src.end(), dst.begin());
  }
  to.bank->changed = true;
  if (swap) from.bank->changed = true;
  return "";
}

// Takes the memory bank of the first bank as that of the whole library. References are rewritten
// first, matched against that old bank, and the headers follow. With keepRefs, or a target equal
// to the old bank, the result is 0 but the banks are still marked changed.
int MoveToBank(Library& library, uint8_t target, bool keepRefs) {
  if (library.banks.empty()) return 0;
  const uint8_t from = library.banks.front().bank;
  int rewritten = 0;
  if (!keepRefs && from != target) {
    // Only references into a bank this file holds move with it; ROM, and banks held elsewhere, stay.
    const bool sequencesMove = library.Find(SoundKind::WaveSequence, from) != nullptr;
    // A file with RAM1 patches but no RAM1 sequences, moved to RAM2, has its parts on RAM1 patches
    // pointed at RAM2, while its oscillators on RAM1 sequences stay as they are.
    const bool patchesMove = library.Find(SoundKind::Patch, from) != nullptr;
    for (HeldBank& b : library.banks) {
      for (int n = 0; n < SoundCount(b.kind); ++n) {
        if (b.kind == SoundKind::Patch && sequencesMove) {
          auto record = b.Data().subspan(RecordOffset(b.kind, n), kPatchRecordLength);
          for (const OscillatorRef& o : DecodePatch(record).oscillators) {
            if (o.ref.kind != WaveRef::Kind::Sequence || o.ref.bank != from) continue;
            SetOscillatorBank(record, o.oscillator, target);
            // Counts references, not sounds: a patch with two oscillators on the old bank adds 2.
            ++rewritten;
          }
        }
        if (b.kind == SoundKind::Performance && patchesMove) {
          auto record = b.Data().subspan(RecordOffset(b.kind, n), kPerformanceRecordLength);
          for (const PartRef& p : DecodePerformance(record).parts) {
            if (p.bank != from) continue;
            SetPartBank(record, p.part, target);
            ++rewritten;
          }
        }
      }
    }
  }
  for (HeldBank& b : library.banks) {
    b.message.header[5] = target;
    b.changed = true;
  }
  return rewritten;
}

}  // namespace bw::banks
