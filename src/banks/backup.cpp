// Full backups recognised by content and planned into one file per bank.
#include "banks/backup.h"

#include <map>
#include <set>

#include "banks/sysex.h"
#include "platform/text.h"

namespace bw::banks {

namespace {

// The file stem of a message type; bank messages add their memory bank.
std::string StemOf(uint8_t type) {
  // Both types of a two-message kind must give the same stem, since PlanBackupSplit uses it to
  // find the first half when the second arrives.
  switch (type) {
    case 0x4C: return "patch";
    case 0x4D: return "perf";
    case 0x54: return "seq";
    case 0x51:
    case 0x5C: return "global";
    case 0x55:
    case 0x5E: return "multi";
    case 0x5D:
    case 0x5F: return "map";
    case 0x5A: return "scales";
    case 0x40: return "single-patch";
    case 0x49: return "single-perf";
    default: return "message";
  }
}

// Blanks go as well as capitals, so "RAM 1" becomes "ram1" in a file name.
std::string Lower(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += platform::AsciiLower(c);
  return out;
}

// The second message of a two-message kind, paired with its first.
bool SecondHalf(uint8_t type) { return type == 0x5C || type == 0x5E || type == 0x5F; }

}  // namespace

std::optional<Backup> RecogniseBackupAt(uint64_t length, const PieceAt& at) {
  // Each dump's first six bytes (F0 42 3n 28, type, bank or first data byte), all but the F0
  // below 80; the byte before the next one its F7.
  constexpr size_t kHead = 6;
  Backup backup;
  uint64_t offset = 0;
  while (offset < length) {
    const std::span<const uint8_t> head = at(offset, kHead);
    if (head.size() < kHead || head[0] != kSysexStart || head[1] != kKorgId || (head[2] & 0xF0) != 0x30 ||
        head[3] != kWavestationId || head[4] >= 0x80 || head[5] >= 0x80)
      return std::nullopt;
    const uint8_t type = head[4], bank = head[5];  // head is good until the next read
    const MessageTypeInfo* info = FindMessageType(type);
    if (info == nullptr || !info->hasChecksum || info->totalLength > length - offset) return std::nullopt;
    const std::span<const uint8_t> end = at(offset + info->totalLength - 1, 1);
    if (end.empty() || end[0] != kSysexEnd) return std::nullopt;
    backup.messages.push_back({type, info->hasBank ? std::optional<uint8_t>(bank) : std::nullopt,
                               static_cast<size_t>(offset), info->totalLength});
    offset += info->totalLength;
  }
  if (backup.messages.size() < 2) return std::nullopt;
  return backup;
}

std::optional<Backup> RecogniseBackup(std::span<const uint8_t> bytes) {
  std::optional<Backup> backup = RecogniseBackupAt(bytes.size(), PiecesOf(bytes));
  if (!backup) return std::nullopt;
  // Every data byte below 80, so each dump is framed by its own F0 and F7 alone.
  for (const BackupMessage& m : backup->messages) {
    uint8_t any = 0;
    for (uint8_t b : bytes.subspan(m.offset + 1, m.length - 2)) any |= b;
    if (any >= 0x80) return std::nullopt;
  }
  return backup;
}

std::string BackupText(const Backup& backup) {
  return "Full backup, " + std::to_string(backup.messages.size()) + " messages";
}

std::string BackupLongName(const Backup& backup) { return "Korg Wavestation A/D - " + BackupText(backup); }

std::string BackupMemoryBanks(const Backup& backup) {
  std::set<uint8_t> banks;
  for (const BackupMessage& m : backup.messages)
    if (m.bank) banks.insert(*m.bank);
  std::string text;
  for (uint8_t bank : banks) text += (text.empty() ? "" : ", ") + MemoryBankText(bank);
  return text.empty() ? "N/A" : text;
}

uint32_t BackupFile::Length() const {
  uint32_t total = 0;
  for (const CopySegment& s : segments) total += s.length;
  return total;
}

std::vector<BackupFile> PlanBackupSplit(const Backup& backup) {
  std::vector<BackupFile> files;
  std::map<std::string, int> seen;
  // Where the last file of each two-message stem waits for its second half.
  std::map<std::string, size_t> open;
  for (const BackupMessage& m : backup.messages) {
    std::string stem = StemOf(m.type);
    if (m.bank && (m.type == 0x4C || m.type == 0x4D || m.type == 0x54)) stem += "-" + (*m.bank < 5 ? Lower(MemoryBankText(*m.bank)) : "bank" + std::to_string(*m.bank));
    const CopySegment segment{static_cast<uint32_t>(m.offset), static_cast<uint32_t>(m.length)};
    if (SecondHalf(m.type)) {
      auto it = open.find(stem);
      if (it != open.end()) {
        files[it->second].segments.push_back(segment);
        open.erase(it);
        continue;
      }
    }
    const int count = ++seen[stem];
    files.push_back({stem + (count > 1 ? "-" + std::to_string(count) : "") + DotExtension(ContainerFormat::SYX), {segment}});
    if (m.type == 0x51 || m.type == 0x55 || m.type == 0x5D) open[stem] = files.size() - 1;
    else open.erase(stem);
  }
  return files;
}

// The segments index straight into bytes, so it must be the same content that RecogniseBackup
// walked to make this backup.
std::vector<platform::Files::PendingFile> BackupSplitOutputs(const platform::Bytes& bytes, const Backup& backup,
                                                             const std::string& dir) {
  std::vector<platform::Files::PendingFile> outputs;
  for (const BackupFile& file : PlanBackupSplit(backup)) {
    platform::Files::PendingFile out{dir + file.name, {}};
    for (const CopySegment& s : file.segments)
      out.bytes.insert(out.bytes.end(), bytes.begin() + s.offset, bytes.begin() + s.offset + s.length);
    outputs.push_back(std::move(out));
  }
  return outputs;
}

}  // namespace bw::banks
