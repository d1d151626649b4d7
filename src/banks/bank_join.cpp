// Joining bank messages in the synth's order, and a combined bank of blank sounds.
#include "banks/bank_join.h"

#include <algorithm>
#include <set>

#include "banks/channel_entry.h"
#include "banks/references.h"
#include "banks/step_pool.h"
#include "banks/sysex.h"

namespace bw::banks {

namespace {

// Puts bank messages into the order in which the synth dumps them, for messages taken from files
// and for a newly made bank alike. SynthOrderRank turns type and memory bank into one number, and
// both JoinParts and CombinedBytes sort by it before they append any bytes. JoinParts works on
// finished messages and copies them unaltered; when it refuses, the reason is in refused and bytes
// stays empty. BlankCombined builds its three banks in decoded form, and CombinedBytes encodes
// such a library into messages.
int BankRank(std::optional<uint8_t> bank) {
  if (!bank) return 0;
  switch (*bank) {
    case kRam1: return 0;
    case kRam2: return 1;
    case kRam3: return 2;
    case kCard: return 3;
    default: return 4;
  }
}

std::string KindText(uint8_t type, std::optional<uint8_t> bank) {
  std::string text;
  if (const std::optional<SoundKind> kind = KindOfBankMessage(type)) {
    text = *kind == SoundKind::Patch ? "patch bank" : *kind == SoundKind::Performance ? "performance bank" : "wave sequence bank";
  } else {
    const MessageTypeInfo* info = FindMessageType(type);
    // A type missing from the table is shown in decimal, so 0x60 would read "type 96".
    text = info ? "\"" + std::string(info->name) + "\"" : "type " + std::to_string(type);
  }
  if (bank) text += " of " + std::string(BankWord(*bank));
  return text;
}

// Offsets within one decoded record, the first row for performances and the second for patches.
// Eight parts of 18 bytes from 37 end just before 181; four oscillators of 84 bytes from 90 end
// just before 426.
constexpr size_t kEffects = 16, kParts = 37, kPartLength = 18;
constexpr size_t kStructure = 86, kOscillators = 90, kOscillatorLength = 84, kWaveBank = 2, kWaveNum = 3;

}  // namespace

int SynthOrderRank(uint8_t type, std::optional<uint8_t> bank) {
  // Kinds in the order the synth dumps them; a kind's second message follows its first.
  static constexpr uint8_t kOrder[] = {kPerformanceBankType, kPatchBankType, kSequenceBankType, 0x55, 0x5E,
                                       0x5A, 0x5D, 0x5F, 0x51, 0x5C};
  const auto at = std::find(std::begin(kOrder), std::end(kOrder), type);
  const int kind = static_cast<int>(at - std::begin(kOrder));
  // Bank ranks run from 0 to 4, so a step of 8 keeps the kinds apart: a RAM 3 patch bank is 1 * 8
  // + 2 = 10, a RAM 1 wave sequence bank 16. A type outside the table gets index 10, hence 80 or
  // more, and goes last.
  return kind * 8 + BankRank(bank);
}

Joined JoinParts(std::vector<JoinPart> parts) {
  Joined j;
  if (parts.empty()) {
    j.refused = "nothing to join";
    return j;
  }
  // Parts of one listed type and one known bank get equal ranks and end up side by side, which the
  // neighbour check below relies on.
  std::stable_sort(parts.begin(), parts.end(), [](const JoinPart& a, const JoinPart& b) {
    return SynthOrderRank(a.type, a.bank) < SynthOrderRank(b.type, b.bank);
  });
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].type == parts[i - 1].type && parts[i].bank == parts[i - 1].bank) {
      j.refused = "two messages of one kind, " + KindText(parts[i].type, parts[i].bank) + ", in " + parts[i - 1].file +
                  " and " + parts[i].file + ": a bank holds one of each";
      return j;
    }
  }
  for (const JoinPart& p : parts) {
    if (p.channelByte != parts.front().channelByte) {
      j.refused = parts.front().file + " is on MIDI channel " + std::to_string((parts.front().channelByte & 0x0F) + 1) +
                  " and " + p.file + " on " + std::to_string((p.channelByte & 0x0F) + 1) +
                  ": the synth would take only part of the bank (set one channel with 'bankwright channel' first)";
      return j;
    }
  }
  std::set<uint8_t> types;
  for (const JoinPart& p : parts) {
    types.insert(p.type);
    j.bytes.insert(j.bytes.end(), p.message.begin(), p.message.end());
  }
  // The size is tested first, so parts[1] and parts[2] exist when they are read. Three parts
  // giving a set of three types means one of each.
  j.combined = parts.size() == 3 && types == std::set<uint8_t>{kPerformanceBankType, kPatchBankType, kSequenceBankType} &&
               parts[0].bank == parts[1].bank && parts[1].bank == parts[2].bank;
  return j;
}

Library BlankCombined(uint8_t bank, int channel) {
  Library lib;
  const uint8_t channelByte = ChannelByteFor(channel);
  for (SoundKind kind : {SoundKind::Performance, SoundKind::Patch, SoundKind::WaveSequence}) {
    HeldBank held;
    held.kind = kind;
    held.bank = bank;
    held.message.header = {kSysexStart, kKorgId, channelByte, kWavestationId, BankMessageType(kind), bank};
    held.message.data.assign(DecodedLength(kind), 0);
    held.changed = true;
    // The span points into held's own data, so it is taken after the assign and used up before
    // held is moved into the library.
    auto data = std::span<uint8_t>(held.message.data);
    for (int n = 0; n < SoundCount(kind); ++n) {
      if (kind == SoundKind::Performance) {
        auto r = data.subspan(RecordOffset(kind, n), kPerformanceRecordLength);
        r[kEffects + 2] = 0xB1;
        // The first part's byte is at 38 and gets 3; the other seven, at 56, 74 and so on up to
        // 164, get 0xFF.
        for (int p = 0; p < 8; ++p) r[kParts + kPartLength * static_cast<size_t>(p) + 1] = p == 0 ? 3 : 0xFF;
      } else if (kind == SoundKind::Patch) {
        auto r = data.subspan(RecordOffset(kind, n), kPatchRecordLength);
        WriteName(r.subspan(0, NameWidth(kind)), "");
        r[kStructure] = 0;
        for (int k = 0; k < 4; ++k) {
          // The four bank bytes fall at 92, 176, 260 and 344 of the record, each followed directly
          // by its two-byte wave number.
          r[kOscillators + kOscillatorLength * static_cast<size_t>(k) + kWaveBank] = kRom;
          WriteU16(r, kOscillators + kOscillatorLength * static_cast<size_t>(k) + kWaveNum, kFirstPcm);
        }
      } else {
        WriteName(data.subspan(NameOffset(kind, n), NameWidth(kind)), "");
      }
    }
    lib.banks.push_back(std::move(held));
  }
  lib.messages = lib.banks.size();
  return lib;
}

std::vector<uint8_t> CombinedBytes(const Library& library) {
  std::vector<const HeldBank*> banks;
  // Pointers are sorted instead of the banks, so the caller's library keeps its order and no sound
  // data is copied.
  for (const HeldBank& b : library.banks) banks.push_back(&b);
  std::stable_sort(banks.begin(), banks.end(), [](const HeldBank* a, const HeldBank* b) {
    return SynthOrderRank(BankMessageType(a->kind), a->bank) < SynthOrderRank(BankMessageType(b->kind), b->bank);
  });
  std::vector<uint8_t> bytes;
  for (const HeldBank* b : banks) {
    const std::vector<uint8_t> m = EncodeMessage(b->message);
    bytes.insert(bytes.end(), m.begin(), m.end());
  }
  return bytes;
}

}  // namespace bw::banks
