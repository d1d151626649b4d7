// Channel entry parsing: digits only after leading blanks, value 1 to 16.
#include "banks/channel_entry.h"

#include "banks/backup.h"
#include "banks/sysex.h"

namespace bw::banks {

// Reads a typed MIDI channel and finds the bytes of a raw file that carry one. PlanChannelRewrite
// chooses by bank kind: it walks the messages of a combined bank, tries an unrecognised file as a
// full backup, and leaves the other kinds to ChannelByteOffsets. Nothing is written here; the
// caller gets offsets counted from the start of the file.
std::optional<int> ParseChannelEntry(std::string_view entry) {
  size_t i = 0;
  while (i < entry.size() && entry[i] == ' ') ++i;
  if (i == entry.size()) return std::nullopt;
  int value = 0;
  for (; i < entry.size(); ++i) {
    char c = entry[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stopping at once keeps a long row of digits from overflowing value, while leading zeros
    // still pass.
    if (value > 16) return std::nullopt;
  }
  if (value < 1) return std::nullopt;
  return value;
}

std::vector<uint64_t> ChannelByteOffsets(BankType type, std::span<const uint8_t> bank) {
  constexpr uint64_t kChannelOffset = 2;
  std::vector<uint64_t> offsets{kChannelOffset};
  // The BLK layout splits a two-message bank at the end of its first message.
  const std::vector<CopySegment> parts = BankDataSegments(type, ContainerFormat::BLK);
  if (parts.size() == 2) {
    const size_t second = parts[0].length;
    // For a Performance Map the second message starts at 521, so bytes 521 to 524 are checked and
    // 523 is added. The low half of the channel byte is ignored, as it is the channel itself.
    if (second + 3 < bank.size() && bank[second] == kSysexStart && bank[second + 1] == kKorgId &&
        (bank[second + 2] & 0xF0) == 0x30 && bank[second + 3] == kWavestationId) {
      offsets.push_back(second + kChannelOffset);
    }
  }
  return offsets;
}

std::optional<ChannelRewrite> PlanChannelRewrite(BankType type, std::span<const uint8_t> bytes) {
  constexpr uint64_t kChannelOffset = 2;
  ChannelRewrite plan;
  switch (type) {
    case BankType::All:
      return std::nullopt;
    case BankType::Combined:
      plan.fileType = ShortName(type);
      for (const SysexMessage& m : WalkSysex(bytes, 0).messages)
        if (m.wavestation) plan.offsets.push_back(m.offset + kChannelOffset);
      break;
    case BankType::NotRecognised: {
      const std::optional<Backup> backup = RecogniseBackup(bytes);
      if (!backup) return std::nullopt;
      plan.fileType = BackupText(*backup);
      plan.backup = true;
      for (const BackupMessage& m : backup->messages) plan.offsets.push_back(m.offset + kChannelOffset);
      break;
    }
    default:
      plan.fileType = ShortName(type);
      plan.offsets = ChannelByteOffsets(type, bytes);
      break;
  }
  // A combined length without Wavestation messages leaves offsets empty, and a file under three
  // bytes has no offset 2.
  if (plan.offsets.empty() || plan.offsets.front() >= bytes.size()) return std::nullopt;
  return plan;
}

}  // namespace bw::banks
