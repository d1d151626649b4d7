// What a bank file is, as Analyse tells it on the screen and on the command line: one reading of
// the few bytes each container's answer needs, never the whole file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "banks/formats.h"
#include "banks/wsram.h"
#include "platform/files.h"

namespace bw::app {

struct FileAnalysis {
  std::optional<banks::ContainerFormat> format;  // nothing: no format, only the length and date known
  banks::BankType kind = banks::BankType::NotRecognised;
  uint64_t length = 0;
  int64_t modifiedSeconds = 0;
  // SYX: the channel byte (offset 2) and memory bank byte (offset 5), where the file has them.
  std::optional<uint8_t> channelByte, memoryBankByte;
  // BLK: the text field of the header (nothing when the header has nothing to read), and the
  // bank name and notes in it.
  std::optional<std::string> blkField;
  std::string bankName, bankNotes;
  // The file ends within the header bytes its container's Analyse reads: a SYX shorter than 6
  // bytes, a BLK that ends within the blanks of its header.
  bool shortHeader = false;
  // A SYX of no bank's length that is a full backup: "Korg Wavestation A/D - Full backup, 9
  // messages" and its memory banks ("RAM 1, RAM 2").
  std::optional<std::string> backupName;
  std::string backupBanks;
  // A software RAM file of the right length: what it holds, or why it is damaged.
  std::optional<banks::WsramSummary> softwareRam;
  std::optional<std::string> softwareRamFault;

  bool Recognised() const { return kind != banks::BankType::NotRecognised || backupName; }
  // The bank type as Analyse names it: the backup's name, else the container's name of the kind.
  std::string TypeText() const;
  // "01".."16", else "N/A".
  std::string ChannelText() const;
  // The backup's memory banks, the memory bank of a kind that carries one, else "N/A".
  std::string MemoryBankText() const;
};

// Reads what Analyse tells of path as format (nothing: only its length and date): the length
// and date from the file itself; a SYX's header bytes, and for a length of no bank the
// boundaries of a full backup's messages; a BLK's header; a software RAM file's mark, sequence
// headers and steps. SX, X-oR and files of no format are not opened. Throws the file layer's
// errors: a missing or unreadable file, one that is not a regular file.
FileAnalysis AnalyseFile(platform::Files& files, const std::string& path, std::optional<banks::ContainerFormat> format);

}  // namespace bw::app
