// Single records, records in their banks and comparison lines.
#include "banks/sound_edit.h"

#include "banks/references.h"
#include "banks/sysex.h"

namespace bw::banks {

// This is a view into the bank's own bytes, so a write through it changes the bank. n is not
// checked here and must be a record the bank holds. A kind other than Patch gets the performance
// length, so a wave sequence bank has no place here.
std::span<uint8_t> RecordSpan(HeldBank& bank, int n) {
  const size_t length = bank.kind == SoundKind::Patch ? kPatchRecordLength : kPerformanceRecordLength;
  return bank.Data().subspan(RecordOffset(bank.kind, n), length);
}

std::string_view SingleDumpWords(SoundKind kind) {
  return kind == SoundKind::Patch ? "a single patch dump (type 40, 861 bytes)"
                                  : "a single performance dump (type 49, 371 bytes)";
}

SingleRecord ReadSingleRecord(std::span<const uint8_t> bytes, SoundKind kind) {
  SingleRecord r;
  const uint8_t type = kind == SoundKind::Patch ? kSinglePatchType : kSinglePerformanceType;
  const SysexWalk walk = WalkSysex(bytes, 0);
  // The file must be one message with no stray byte around it. A message that is not from a
  // Wavestation leaves type empty, which also compares unequal to the wanted type.
  if (walk.messages.size() != 1 || walk.skippedBytes != 0 || walk.messages[0].type != type) {
    r.error = "not " + std::string(SingleDumpWords(kind));
    return r;
  }
  // The type is right but the message is faulty. The first fault stands for all of them, and
  // damaged lets the caller tell this from a file of another sort.
  if (!walk.messages[0].Sound()) {
    const std::vector<std::string> faults = walk.messages[0].Faults();
    r.error = faults.empty() ? "damaged" : faults.front();
    r.damaged = true;
    return r;
  }
  // The result is dereferenced without a test, so this line must stay behind the two checks above.
  r.record = DecodeMessage(bytes)->data;
  return r;
}

std::string ComparisonLine(const SoundComparison& c, const ShowName& show, size_t width) {
  // Either side may be null when a sound is in one file alone; slot and name then come from the
  // other side.
  const HeldBank* x = c.a;
  const HeldBank* y = c.b;
  const int n = c.number;
  const std::string_view verdict = VerdictText(c.verdict);
  const std::string slotA = x ? SlotText(x->kind, x->bank, n) : "";
  const std::string slotB = y ? SlotText(y->kind, y->bank, n) : "";
  const std::string nameA = x ? show(SoundName(x->Data(), x->kind, n)) : "";
  const std::string nameB = y ? show(SoundName(y->Data(), y->kind, n)) : "";
  // Both names whenever both sides hold the sound and its names differ, whatever else changed.
  const std::string names = x && y && nameA != nameB ? "\"" + nameA + "\" -> \"" + nameB + "\""
                                                     : "\"" + (x ? nameA : nameB) + "\"";
  // The tail is built before the line because its length helps decide whether the two slots must
  // be shortened. With the default width of npos they keep their full form.
  const std::string tail = "  " + std::string(verdict) + ": " + names;
  std::string line = x ? slotA : slotB;
  if (x && y && slotA != slotB) line += " / " + slotB;
  // The two slots differ only in their memory bank: where the line must be short, they share
  // the kind and number ("RAM1/RAM2:patch:34").
  if (line.size() + tail.size() > width && x && y && slotA != slotB)
    line = std::string(BankWord(x->bank)) + "/" + slotB;
  // The notes added from here on are not counted against width, so a line with them may run past
  // it.
  line += tail;
  if (c.verdict == Verdict::NotCompared) line += std::string(" (the other file's bank is damaged)");
  if (!c.brokenA.empty()) line += "  [broken chain in A: " + c.brokenA + "]";
  if (!c.brokenB.empty()) line += "  [broken chain in B: " + c.brokenB + "]";
  return line;
}

}  // namespace bw::banks
