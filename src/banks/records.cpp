// Sound records: kinds, names, and bank and single messages decoded and encoded.
#include "banks/records.h"

#include <stdexcept>

#include "banks/step_pool.h"
#include "banks/sysex.h"

namespace bw::banks {

// Maps the three kinds of sound to their words, counts, message types and places in bank data, and
// turns dump messages into bytes and back. DecodeMessage checks the frame and joins the nibbles;
// the name and offset functions then work on the decoded data. EncodeMessage reverses that with a
// fresh checksum, and BuildSingle uses it to wrap one record. Patches and performances are
// fixed-length records in a row, while wave sequences share one block, so they take a separate
// branch wherever a place is worked out.
std::string_view SoundKindWord(SoundKind kind) {
  switch (kind) {
    case SoundKind::Patch: return "patch";
    case SoundKind::Performance: return "perf";
    case SoundKind::WaveSequence: break;
  }
  return "seq";
}

// Compares against SoundKindWord, so the two directions cannot drift apart. The match is exact:
// "perf" is found, "performance" is not.
std::optional<SoundKind> SoundKindFromWord(std::string_view word) {
  for (SoundKind k : {SoundKind::Patch, SoundKind::Performance, SoundKind::WaveSequence})
    if (SoundKindWord(k) == word) return k;
  return std::nullopt;
}

int SoundCount(SoundKind kind) {
  switch (kind) {
    case SoundKind::Patch: return kPatchCount;
    case SoundKind::Performance: return kPerformanceCount;
    case SoundKind::WaveSequence: break;
  }
  return kSequenceCount;
}

uint8_t BankMessageType(SoundKind kind) {
  switch (kind) {
    case SoundKind::Patch: return kPatchBankType;
    case SoundKind::Performance: return kPerformanceBankType;
    case SoundKind::WaveSequence: break;
  }
  return kSequenceBankType;
}

// The single dump types 40 and 49 give nothing here, even though DecodeMessage can hand back a
// message whose type is one of them.
std::optional<SoundKind> KindOfBankMessage(uint8_t type) {
  switch (type) {
    case kPatchBankType: return SoundKind::Patch;
    case kPerformanceBankType: return SoundKind::Performance;
    case kSequenceBankType: return SoundKind::WaveSequence;
    default: return std::nullopt;
  }
}

size_t NameWidth(SoundKind kind) { return kind == SoundKind::WaveSequence ? 8 : 16; }

// 35 patches of 426 bytes make 14910, 50 performances of 181 make 9050.
size_t DecodedLength(SoundKind kind) {
  switch (kind) {
    case SoundKind::Patch: return kPatchCount * kPatchRecordLength;
    case SoundKind::Performance: return kPerformanceCount * kPerformanceRecordLength;
    case SoundKind::WaveSequence: break;
  }
  return kSequenceBlockLength;
}

// Patch 2 starts at 852. n is not checked, and a negative one would become a huge offset, so
// callers keep it from 0 to SoundCount - 1.
size_t RecordOffset(SoundKind kind, int n) {
  const size_t i = static_cast<size_t>(n);
  switch (kind) {
    case SoundKind::Patch: return kPatchRecordLength * i;
    case SoundKind::Performance: return kPerformanceRecordLength * i;
    case SoundKind::WaveSequence: break;
  }
  throw std::logic_error("a wave sequence has no single record");
}

size_t NameOffset(SoundKind kind, int n) { return NameOffset(kind, n, DecodedLength(kind)); }

// A patch or performance record begins with its name, so the two offsets are the same and
// dataLength plays no part. For wave sequences name 3 lies 24 bytes into the names.
size_t NameOffset(SoundKind kind, int n, size_t dataLength) {
  if (kind == SoundKind::WaveSequence) return SequenceNamesAt(dataLength) + 8 * static_cast<size_t>(n);
  return RecordOffset(kind, n);
}

// Uses the real length of data, not the standard one, to find the names. The data must reach past
// the name, as subspan does not check.
std::string SoundName(std::span<const uint8_t> data, SoundKind kind, int n) {
  return DisplayName(data.subspan(NameOffset(kind, n, data.size()), NameWidth(kind)));
}

void WriteName(std::span<uint8_t> field, std::string_view name) {
  // In a 16-byte field "Bass" is followed by eleven blanks and the 00. A longer name is cut after
  // 15 characters, because the last byte is overwritten below.
  for (size_t i = 0; i < field.size(); ++i) field[i] = i < name.size() ? static_cast<uint8_t>(name[i]) : ' ';
  if (!field.empty()) field.back() = 0;
}

bool ValidName(std::string_view name, size_t width) {
  // Adding 1 to the size avoids width - 1, which would wrap round for a width of 0. An empty name
  // passes when width is at least 1.
  if (name.size() + 1 > width) return false;
  // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above 0x7E.
  for (char c : name)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::optional<DecodedMessage> DecodeMessage(std::span<const uint8_t> raw) {
  // The size test comes first because the tests after it, and the type lookup, read bytes 0 to 4.
  // The low half of byte 2 is the channel and may have any value.
  if (raw.size() < 7 || raw[0] != kSysexStart || raw[1] != kKorgId || (raw[2] & 0xF0) != 0x30 ||
      raw[3] != kWavestationId)
    return std::nullopt;
  const MessageTypeInfo* info = FindMessageType(raw[4]);
  if (!info || !info->hasChecksum || info->totalLength != raw.size() || raw.back() != kSysexEnd) return std::nullopt;
  // Stops before the checksum and F7. A byte above 0F is no nibble, and joining it would lose
  // bits.
  for (size_t i = info->headerLength; i < raw.size() - 2; ++i)
    if (raw[i] > 0x0F) return std::nullopt;
  DecodedMessage m;
  m.header.assign(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(info->headerLength));
  // For a single patch of 861 bytes: less 2 at the end and 7 of header leaves 852 nibbles, or 426
  // bytes.
  m.data = DecodeNibbles(raw, info->headerLength, (raw.size() - 2 - info->headerLength) / 2);
  return m;
}

std::vector<uint8_t> EncodeMessage(const DecodedMessage& message) {
  std::vector<uint8_t> out = message.header;
  out.reserve(message.header.size() + 2 * message.data.size() + 2);
  unsigned sum = 0;
  for (uint8_t b : message.data) {
    // A7 goes out as 07 then 0A and adds 17 to the sum. The header is not summed.
    const uint8_t lo = b & 0x0F, hi = static_cast<uint8_t>(b >> 4);
    out.push_back(lo);
    out.push_back(hi);
    sum += lo + hi;
  }
  // Keeps seven bits, since a data byte inside a SysEx message must stay below 80.
  out.push_back(static_cast<uint8_t>(sum & 0x7F));
  out.push_back(kSysexEnd);
  return out;
}

std::vector<uint8_t> BuildSingle(SoundKind kind, std::span<const uint8_t> record, int channel, uint8_t bank,
                                 uint8_t number) {
  if (kind == SoundKind::WaveSequence) throw std::logic_error("there is no single wave sequence dump");
  DecodedMessage m;
  m.header = {kSysexStart, kKorgId, ChannelByteFor(channel), kWavestationId,
              kind == SoundKind::Patch ? kSinglePatchType : kSinglePerformanceType, bank, number};
  m.data.assign(record.begin(), record.end());
  return EncodeMessage(m);
}

}  // namespace bw::banks
