// Analyse's one reading of a bank file: a few header bytes by pread, never the whole file.
#include "app/analysis.h"

#include "banks/backup.h"

namespace bw::app {

using banks::BankType;
using banks::ContainerFormat;

namespace {

// The bytes Analyse reads of a raw SysEx bank: the channel at 2, the memory bank at 5.
constexpr size_t kSyxHeadLength = 6;

}  // namespace

std::string FileAnalysis::TypeText() const {
  if (backupName) return *backupName;
  return std::string(banks::KindName(format.value_or(ContainerFormat::SYX), kind));
}

std::string FileAnalysis::ChannelText() const {
  const std::optional<std::string> text = channelByte ? banks::ChannelText(*channelByte) : std::nullopt;
  return text.value_or("N/A");
}

std::string FileAnalysis::MemoryBankText() const {
  if (backupName) return backupBanks;
  return memoryBankByte ? banks::MemoryBankText(kind, *memoryBankByte) : "N/A";
}

FileAnalysis AnalyseFile(platform::Files& files, const std::string& path, std::optional<ContainerFormat> format) {
  FileAnalysis a;
  a.format = format;
  const bool opened = format == ContainerFormat::SYX || format == ContainerFormat::BLK || format == ContainerFormat::WSRAM;
  if (!opened) {
    const platform::FileIdentity identity = files.StatRegular(path);
    a.length = identity.size;
    a.modifiedSeconds = identity.modifiedSeconds;
    if (format) a.kind = banks::RecogniseBank(*format, path, a.length);
    return a;
  }
  platform::Files::Reader reader(files, path);
  a.length = reader.Length();
  a.modifiedSeconds = reader.Identity().modifiedSeconds;
  a.kind = banks::RecogniseBank(*format, path, a.length);
  const banks::PieceAt at = [&reader](uint64_t offset, size_t count) { return reader.At(offset, count); };
  switch (*format) {
    case ContainerFormat::SYX: {
      const std::span<const uint8_t> head = reader.At(0, kSyxHeadLength);
      if (head.size() > 2) a.channelByte = head[2];
      if (head.size() > 5) a.memoryBankByte = head[5];
      a.shortHeader = head.size() < kSyxHeadLength;
      // A length in no row may still be a synth's full backup: several dumps back to back.
      if (a.kind == BankType::NotRecognised && a.length <= banks::kBackupReadLimit)
        if (const std::optional<banks::Backup> backup = banks::RecogniseBackupAt(a.length, at)) {
          a.backupName = banks::BackupLongName(*backup);
          a.backupBanks = banks::BackupMemoryBanks(*backup);
        }
      break;
    }
    case ContainerFormat::BLK: {
      // The field lies in the header: one read of its 256 bytes, however long the file. A file
      // that ends within blanks has nothing to read; a header of blanks names nothing.
      const std::span<const uint8_t> header = reader.At(0, banks::kBlkHeaderLength);
      a.blkField = banks::BlkTextField(std::vector<uint8_t>(header.begin(), header.end()));
      a.shortHeader = !a.blkField && header.size() < banks::kBlkHeaderLength;
      if (a.blkField) {
        a.bankName = banks::BlkBankName(*a.blkField);
        a.bankNotes = banks::BlkBankNotes(*a.blkField);
      }
      break;
    }
    case ContainerFormat::WSRAM:
      if (a.kind == BankType::NotRecognised) break;
      try {
        a.softwareRam = banks::SummariseWsram(a.length, at);
      } catch (const banks::BankFault& e) {
        a.softwareRamFault = e.what();
      }
      break;
    case ContainerFormat::SX:
    case ContainerFormat::XOR: break;
  }
  return a;
}

}  // namespace bw::app
