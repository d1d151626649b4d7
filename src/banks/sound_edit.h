// Sound edits told the same way wherever they are made: a copy or exchange with the references
// whose meaning it changes, a file moved to another memory bank, a single dump's record, and
// one line per compared sound (pure).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "banks/compare.h"
#include "banks/library.h"
#include "banks/names.h"

namespace bw::banks {

// How a sound name is written into a text (the command line shows it as UTF-8, a screen as it is).
using ShowName = std::function<std::string(const std::string&)>;

// One end of a copy: the file's banks, the name it is told by, and the slot.
struct SoundEnd {
  Library* library = nullptr;
  std::string path;
  SoundBank* bank = nullptr;
  int number = 0;
  std::string SlotText() const { return banks::SlotText(bank->kind, bank->bank, number); }
};

// The references whose meaning changes when from goes into to (and to into from with swap):
// the moved sound's RAM and CARD references once it lies in another file, and the sounds that
// play a slot whose content is replaced. sameFile: both ends are one file.
std::vector<std::string> CopyChanges(const SoundEnd& from, const SoundEnd& to, bool sameFile, bool swap,
                                     const ReferenceNames& names, const ShowName& show);

// Copies (or exchanges) the sound's record; a wave sequence's steps are relinked into the target's
// pool. The banks changed are marked. On a refusal (steps that do not fit) the text tells why and
// the banks may be part-changed: write nothing then.
std::optional<std::string> CopySound(const SoundEnd& from, const SoundEnd& to, bool swap, const ShowName& show);

// "copy RAM1:patch:3 "Bells" of A to RAM2:patch:4 of B" (or "exchange ... and ... "Name" of B").
std::string CopyText(const SoundEnd& from, const SoundEnd& to, bool swap, const ShowName& show);

// Every bank message of the library put on another memory bank, with the references into a bank
// the file holds rewritten unless keepRefs. A file of several memory banks is refused.
struct RebankResult {
  std::optional<std::string> refusal;  // "holds banks of 3 memory banks; ..."
  uint8_t from = kRam1;
  int messages = 0;
  int rewritten = 0;
};
RebankResult RebankLibrary(Library& library, uint8_t target, bool keepRefs);

// The record of a single dump file: exactly one single patch (40) or performance (49) message of
// the kind and nothing else. error tells why not; damaged when the message itself is faulty.
struct SingleRecord {
  std::vector<uint8_t> record;
  std::string error;
  bool damaged = false;
};
SingleRecord ReadSingleRecord(std::span<const uint8_t> bytes, SoundKind kind);
std::string_view SingleDumpWords(SoundKind kind);  // "a single patch dump (type 40, 861 bytes)"

// A record of a patch or performance inside its bank's data.
std::span<uint8_t> RecordSpan(SoundBank& bank, int n);

// "RAM1:patch:3  renamed: "Old" -> "New"", "RAM1:perf:2 / RAM2:perf:2  same: "Name"".
std::string ComparisonLine(const SoundComparison& c, const ShowName& show);

}  // namespace bw::banks
