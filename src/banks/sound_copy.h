// Copying or exchanging sounds between slots of the same or two files, with the references
// whose meaning changes, and moving a file's banks to another memory bank (pure).
#pragma once

#include <string>
#include <vector>

#include "banks/library.h"
#include "banks/names.h"

namespace bw::banks {

// One end of a copy: a file's library and path, a bank of it and a slot.
struct SoundSlot {
  Library* library = nullptr;
  std::string path;
  HeldBank* bank = nullptr;
  int number = 0;
  std::string Text() const { return SlotText(bank->kind, bank->bank, number); }
};

// What changes meaning when `from` is copied (or, with swap, exchanged) into `to`: the copied
// sound's RAM and CARD references when the files differ, its references into its old bank when
// it moves to another bank of the same file, and the sounds that play the slot whose content is
// replaced. Judged on the files as they are; call before CopySound.
std::vector<std::string> MeaningChanges(const SoundSlot& from, const SoundSlot& to, bool swap, bool sameFile,
                                        const ReferenceNames& names);

// Copies or exchanges the records in memory (wave sequences relinked into the target pool, or
// in one pool their headers and names exchanged) and marks the banks changed. Empty when done;
// otherwise why it could not be, with both libraries as they were.
std::string CopySound(const SoundSlot& from, const SoundSlot& to, bool swap);

// Moves every bank of a library to another memory bank; unless keepRefs, references into a
// bank the library holds follow it. Gives how many references were rewritten; the library
// must hold banks of one memory bank only (the caller checks).
int MoveToBank(Library& library, uint8_t target, bool keepRefs);

}  // namespace bw::banks
