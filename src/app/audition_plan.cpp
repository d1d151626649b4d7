// Building the scratch dumps of an audition. The few performance fields written here are set
// through the small part helper below, on the record layout of banks/records.h.
#include "app/audition_plan.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "banks/references.h"

namespace bw::app {

namespace {

using banks::SoundKind;

// Offsets into a performance record. The effects follow the 16 name bytes, and part p covers 18
// bytes from 37 + 18 * p, so the eighth part (p = 7) ends at byte 180.
constexpr size_t kEffectsOffset = 16;
constexpr size_t kFirstPart = 37;
constexpr size_t kPartLength = 18;
constexpr int kParts = 8;
constexpr uint8_t kRam3ModeBit = 0x40;
constexpr uint8_t kRomBank = 2;
constexpr uint8_t kRam3Bank = 4;

// One part of a performance record, at its offsets.
struct Part {
  std::span<uint8_t> bytes;
  // Byte 1 is read as signed, so 0xFF is -1 and marks an unused part, while 0 to 127 are patch
  // numbers.
  bool Used() const { return static_cast<int8_t>(bytes[1]) >= 0; }
  int Patch() const { return static_cast<int8_t>(bytes[1]); }
  // The memory bank as bank messages number it: RAM3 is the ROM code with the mode's RAM3 bit.
  uint8_t MemoryBank() const { return bytes[0] == kRomBank && (bytes[4] & kRam3ModeBit) ? kRam3Bank : bytes[0]; }
  // The RAM3 bit is set or cleared together with the bank code, so nothing stale is left from the
  // part's former bank. The other bits of byte 4 stay as they are.
  void PointAt(const midi::SynthSlot& slot) {
    bytes[0] = slot.bank == kRam3Bank ? kRomBank : slot.bank;
    bytes[1] = static_cast<uint8_t>(slot.number);
    bytes[4] = static_cast<uint8_t>((bytes[4] & ~kRam3ModeBit) | (slot.bank == kRam3Bank ? kRam3ModeBit : 0));
  }
};

// The part is a view: writing to its bytes changes the record, which must outlive it and keep its
// storage.
Part PartOf(std::span<uint8_t> record, int p) {
  return {record.subspan(kFirstPart + kPartLength * static_cast<size_t>(p), kPartLength)};
}

// A performance that plays one patch on its whole keyboard at full level, without effects.
std::vector<uint8_t> OnePartPerformance(std::span<const uint8_t> patchRecord, const midi::SynthSlot& patch) {
  std::vector<uint8_t> record(banks::kPerformanceRecordLength, 0);
  std::copy_n(patchRecord.begin(), 16, record.begin());  // the patch's name
  // Parallel routing, both effects "no effect" (code 2), mix 3 left and mix 4 right.
  record[kEffectsOffset + 0] = 0x02;
  record[kEffectsOffset + 1] = 0x02;
  record[kEffectsOffset + 2] = 0xB1;
  // A zero here would read as patch 0 in use, so all eight parts are marked unused before part 0
  // gets its patch.
  for (int p = 0; p < kParts; ++p) PartOf(record, p).bytes[1] = 0xFF;  // unused
  Part part = PartOf(record, 0);
  part.bytes[2] = 99;     // level
  part.bytes[3] = 105;    // the patch's own bus settings
  part.bytes[4] = 0x34;   // both local and MIDI, poly, low note priority
  part.bytes[5] = 0;      // keys 0-127
  part.bytes[6] = 127;
  part.bytes[7] = 1;      // velocities 1-127
  part.bytes[8] = 127;
  part.bytes[14] = 0xFF;  // no program change sent
  part.bytes[15] = 1;     // sustain pedal on
  // Comes after byte 4 is set, because it adds the RAM3 bit to the value there: 0x34 becomes 0x74
  // for a slot in RAM3.
  part.PointAt(patch);
  return record;
}

// Gives a view into the bank's own bytes, so the bank must outlive it, and number must be one the
// bank holds. Any kind but Patch gets the performance length, so wave sequences have to be turned
// away before this is called.
std::span<const uint8_t> RecordOf(const banks::HeldBank& bank, SoundKind kind, int number) {
  const size_t length = kind == SoundKind::Patch ? banks::kPatchRecordLength : banks::kPerformanceRecordLength;
  return bank.Data().subspan(banks::RecordOffset(kind, number), length);
}

// Counts the slots from number 0 up to the first patch slot: a first patch of 2 is told as 3
// slots.
std::string NoScratch(const AuditionSlots& slots, int needed) {
  return "the sound needs " + std::to_string(needed) + " scratch patch slots, but below " + slots.firstPatch.Words() +
         " there are only " + std::to_string(slots.firstPatch.number + 1) + "; choose a higher first patch slot";
}

}  // namespace

std::optional<AuditionPlan> PlanAudition(const banks::Library& library, const banks::HeldBank& bank, SoundKind kind,
                                         int number, const AuditionSlots& slots, int channel, std::string& error) {
  if (kind == SoundKind::WaveSequence) {
    error = "a wave sequence cannot be auditioned: the synth has no single wave sequence dump, and sending one "
            "would mean rewriting a whole wave sequence bank";
    return std::nullopt;
  }
  AuditionPlan plan;
  plan.performance = slots.performance;
  if (kind == SoundKind::Patch) {
    const std::span<const uint8_t> patch = RecordOf(bank, SoundKind::Patch, number);
    const midi::SynthSlot patchSlot = *slots.Patch(0);
    plan.writes.push_back({patchSlot, banks::BuildSingle(SoundKind::Patch, patch, channel, patchSlot.bank,
                                                         static_cast<uint8_t>(patchSlot.number))});
    const std::vector<uint8_t> performance = OnePartPerformance(patch, patchSlot);
    plan.writes.push_back({slots.performance, banks::BuildSingle(SoundKind::Performance, performance, channel,
                                                                 slots.performance.bank,
                                                                 static_cast<uint8_t>(slots.performance.number))});
    return plan;
  }
  const std::span<const uint8_t> source = RecordOf(bank, SoundKind::Performance, number);
  // A copy, since the parts are pointed elsewhere below and the bank itself must stay unchanged.
  std::vector<uint8_t> performance(source.begin(), source.end());
  // From a patch's memory bank and number to the scratch slot it was given. Parts that share a
  // patch find it here, so it is sent once and takes one slot.
  std::map<std::pair<uint8_t, int>, midi::SynthSlot> moved;
  std::vector<std::pair<int, midi::SynthSlot>> ownParts;
  for (int p = 0; p < kParts; ++p) {
    Part part = PartOf(performance, p);
    if (!part.Used()) continue;
    const uint8_t memoryBank = part.MemoryBank();
    if (memoryBank == kRomBank) continue;
    const std::string own = std::string(banks::BankWord(memoryBank)) + " patch " + std::to_string(part.Patch());
    const banks::HeldBank* patches = library.Find(SoundKind::Patch, memoryBank);
    // A part can name a number up to 127, so one past the bank's last patch counts as not held
    // instead of being read beyond the data.
    if (!patches || part.Patch() >= banks::kPatchCount) {
      plan.notes.push_back("part " + std::to_string(p + 1) + " plays the synth's own " + own +
                           " (the file does not hold it)");
      // Kept for the check after the loop, because a later part may still borrow this very slot.
      ownParts.emplace_back(p, midi::SynthSlot{SoundKind::Patch, memoryBank, part.Patch()});
      continue;
    }
    const auto key = std::make_pair(memoryBank, part.Patch());
    auto found = moved.find(key);
    if (found == moved.end()) {
      // The count of patches moved so far is the index of the next free slot: the third distinct
      // patch asks for Patch(2).
      const std::optional<midi::SynthSlot> slot = slots.Patch(static_cast<int>(moved.size()));
      if (!slot) {
        error = NoScratch(slots, static_cast<int>(moved.size()) + 1);
        return std::nullopt;
      }
      found = moved.emplace(key, *slot).first;
      plan.writes.push_back({*slot, banks::BuildSingle(SoundKind::Patch, RecordOf(*patches, SoundKind::Patch, part.Patch()),
                                                       channel, slot->bank, static_cast<uint8_t>(slot->number))});
    }
    // Overwrites the part's bank and number, so the key had to be taken from them earlier.
    part.PointAt(found->second);
  }
  // A part that plays one of the borrowed slots hears the file's patch put there instead.
  for (const auto& [p, slot] : ownParts) {
    for (const auto& [key, scratch] : moved) {
      if (!(scratch == slot)) continue;
      plan.notes.push_back("part " + std::to_string(p + 1) + " plays " + slot.Words() +
                           ", which the audition borrows: it sounds the file's patch put there instead");
    }
  }
  // Dumped only now that every part has its final slot, and queued behind the patches it plays.
  plan.writes.push_back({slots.performance, banks::BuildSingle(SoundKind::Performance, performance, channel,
                                                               slots.performance.bank,
                                                               static_cast<uint8_t>(slots.performance.number))});
  return plan;
}

// Channel counts from 1. Performance 7 of RAM2 on channel 3 gives B2 00 00 C2 39: bank 0, program
// 50 + 7 = 57.
std::vector<uint8_t> SelectPerformance(const midi::SynthSlot& slot, int channel) {
  // Bank select and program per memory bank: RAM1 0/0-49, RAM2 0/50-99, ROM 1/0-49, CARD
  // 1/50-99, RAM3 2/0-49.
  static constexpr uint8_t kSelect[] = {0, 0, 1, 1, 2};
  static constexpr uint8_t kOffset[] = {0, 50, 0, 50, 0};
  const uint8_t c = static_cast<uint8_t>((channel - 1) & 0x0F);
  // A bank code outside the tables falls back to RAM1, which keeps the lookups in range.
  const uint8_t b = slot.bank < 5 ? slot.bank : 0;
  return {static_cast<uint8_t>(0xB0 | c), 0x00, kSelect[b], static_cast<uint8_t>(0xC0 | c),
          static_cast<uint8_t>(kOffset[b] + slot.number)};
}

std::optional<int> ParseNote(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // Digits alone are the MIDI note number itself. At most three are taken, so the conversion
  // cannot overflow.
  if (std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    if (text.size() > 3) return std::nullopt;
    const int n = std::stoi(text);
    return n <= 127 ? std::optional<int>(n) : std::nullopt;
  }
  // Semitones above C. Octaves change at C, so A is 9 and not 0.
  static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int note = kSteps[letter - 'A'];
  size_t at = 1;
  // The first character was taken as the letter, so a b here is a flat: "bb4" is B flat, "b4"
  // plain B.
  if (at < text.size() && (text[at] == '#' || text[at] == 's')) {
    ++note;
    ++at;
  } else if (at < text.size() && text[at] == 'b') {
    --note;
    ++at;
  }
  const std::string octave = text.substr(at);
  if (octave.empty() || octave.size() > 2) return std::nullopt;
  int o = 0;
  try {
    size_t used = 0;
    o = std::stoi(octave, &used);
    // The conversion stops at the first character that is no digit, so "C4x" is refused by this
    // length check.
    if (used != octave.size()) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Octave -1 starts at 0: F#3 is 6 + 4 * 12 = 54. An accidental may cross the octave, as Cb4
  // gives 59.
  note += (o + 1) * 12;  // C4 is 60
  return note >= 0 && note <= 127 ? std::optional<int>(note) : std::nullopt;
}

std::optional<int> ParseLengthMs(const std::string& text) {
  std::string number = text;
  double scale = 1000.0;
  // Tested before the plain "s", or "300ms" would be cut to "300m" and refused.
  if (number.size() > 2 && number.compare(number.size() - 2, 2, "ms") == 0) {
    number.resize(number.size() - 2);
    scale = 1.0;
  } else if (!number.empty() && number.back() == 's') {
    number.pop_back();
  }
  // Keeps out signs, exponents, hexadecimal and words such as "inf", which the conversion below
  // would accept.
  if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  double value = 0;
  try {
    value = std::stod(number);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const double ms = value * scale;
  if (!(ms >= 0 && ms <= 60000)) return std::nullopt;
  // Non-negative, so a half added and cut off rounds it (no maths library for one lround).
  return static_cast<int>(ms + 0.5);
}

}  // namespace bw::app
