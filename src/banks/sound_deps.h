// Whole sounds: what a sound plays in RAM (a performance its parts' patches, a patch its
// oscillators' wave sequences), the free slots of a bank, and a sound copied with everything it
// plays into another library, each reference rewritten to where its sound went (pure).
#pragma once

#include <compare>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "banks/library.h"
#include "banks/references.h"

namespace bw::banks {

// A sound of a library: kind, memory bank, number as the synth numbers them.
struct SoundId {
  SoundKind kind = SoundKind::Patch;
  uint8_t bank = kRam1;
  int number = 0;
  auto operator<=>(const SoundId&) const = default;
  std::string Text() const { return SlotText(kind, bank, number); }
};

// RAM1, RAM2 and RAM3: the memory that travels with a sound. ROM and CARD are the same on
// every synth that has them and are never copied.
bool TravellingBank(uint8_t bank);

struct Dependencies {
  std::vector<SoundId> sounds;        // root first, then what it plays, each once, in the order found
  std::vector<std::string> missing;   // RAM references the library cannot give: "part 2: RAM2 patch 5 ..."
};
// Everything root plays in RAM, transitively, that the library holds; references into RAM banks
// the library does not hold are listed as missing.
Dependencies FindDependencies(const Library& library, const SoundId& root);

// Whether slot n of bank is blank as the synth initialises it: an empty performance (name all
// 00, at most part 1 used, on RAM1 patch 3), a patch with a blank name, a wave sequence with no
// steps and a blank name.
bool BlankSlot(const HeldBank& bank, int n);
// Slots of bank that are blank and that no sound of the library plays.
std::vector<int> FreeSlots(const Library& library, const HeldBank& bank);

// Where copies may go in the target: for each kind, the slots to use in order. Slots named
// here are used whatever they hold; a kind with none named uses the free slots of the target's
// bank of that kind (the root's memory bank first when several are held).
struct TargetSlots {
  std::vector<SoundId> patches, performances, sequences;
  std::vector<SoundId>& Of(SoundKind kind);
  const std::vector<SoundId>& Of(SoundKind kind) const;
};

struct PlacedSound {
  SoundId from;
  SoundId to;
  std::string name;
  bool reused = false;  // the target already held the same sound there
};

struct WholeCopy {
  std::vector<PlacedSound> placed;           // root first
  std::vector<std::string> missing;          // what the source could not give (see Dependencies)
  std::vector<std::string> meaningChanges;   // target sounds whose references into used slots change meaning
  std::string refused;                       // why nothing was copied, or empty
};

// Plans and (unless dryRun) performs the copy of root from `from` into `to` with every RAM
// sound it plays: a dependency the target already holds with the same data (references
// rewritten) is reused; the rest go into the target slots in order; each copied reference is
// rewritten to its copy's slot. rootTo names the root's slot, else the first target slot of its
// kind. from and to may be the same library. On refusal nothing is changed.
WholeCopy CopyWithDependencies(Library& from, const SoundId& root, Library& to, std::optional<SoundId> rootTo,
                               const TargetSlots& slots, bool dryRun);

// The report line of a placed sound, with its name as the caller shows it:
// RAM1:patch:12 "Soft EP" -> RAM2:patch:30, or = RAM2:patch:8 (already there) when reused.
std::string PlacedLine(const PlacedSound& placed, const std::string& shownName);

// Sounds picked from any libraries, copied one after another with what they play into `to`,
// none into a slot an earlier pick took: into the free slots of `to` (each root's memory bank
// first), or with anySlot into every slot (a new bank of blanks, whose blank performances all
// play one patch). Stops at the first refusal, the refused copy last; `to` then holds the earlier
// picks, so a caller that must write nothing works on a copy.
struct Pick {
  Library* from = nullptr;
  SoundId root;
};
struct PicksCopy {
  std::vector<WholeCopy> copies;  // one per pick copied, in order
  std::set<SoundId> taken;        // the slots of `to` the copies went into or play
  bool Refused() const { return !copies.empty() && !copies.back().refused.empty(); }
};
PicksCopy CopyPicks(const std::vector<Pick>& picks, Library& to, bool anySlot);

// A patch's oscillator k pointed at wave sequence n of a bank; a part pointed at a patch.
void SetOscillatorSequence(std::span<uint8_t> record, int k, uint8_t bank, int n);
void SetPartPatch(std::span<uint8_t> record, int part, uint8_t bank, int patch);

}  // namespace bw::banks
