// Full backups: a file that is nothing but a run of well-framed Wavestation dumps, recognised by
// its content, and its banks (the messages grouped by kind and memory bank) (pure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "banks/formats.h"
#include "banks/pieces.h"
#include "platform/files.h"

namespace bw::banks {

// Largest file of no known length looked into for a full backup; a synth's whole memory is far
// smaller, and a huge or sparse file is never read whole.
constexpr uint64_t kBackupReadLimit = 16u << 20;

struct BackupMessage {
  uint8_t type = 0;
  std::optional<uint8_t> bank;  // of bank messages
  size_t offset = 0;
  size_t length = 0;
};

struct Backup {
  std::vector<BackupMessage> messages;
};

// Two or more dumps back to back from the first byte to the last, each with a Wavestation header,
// a type of the table, the table's length and an F7 at its end, and no other status byte inside;
// nothing otherwise. Checksums are not asked for: a damaged backup is still one, and inspection
// tells the faults.
std::optional<Backup> RecogniseBackup(std::span<const uint8_t> bytes);

// The same rule told by the message boundaries alone, for a file of the given length read in
// pieces: each dump's header gives its type, the type its length, and so where the next one
// begins; only the header and the F7 of each are read, never the data between. A stray status
// byte inside a dump's data is the one fault this cannot see (inspection tells it).
std::optional<Backup> RecogniseBackupAt(uint64_t length, const PieceAt& at);

// "Full backup, 9 messages".
std::string BackupText(const Backup& backup);
// As Analyse names the kind: "Korg Wavestation A/D - Full backup, 9 messages".
std::string BackupLongName(const Backup& backup);
// Every memory bank its bank messages carry, in the order of the bank byte: "RAM 1, RAM 2";
// "N/A" when none carries one.
std::string BackupMemoryBanks(const Backup& backup);

// One file per bank: patch-ram1.syx, perf-ram2.syx, seq-ram1.syx (the memory bank where the
// kind has one), multi.syx, global.syx, map.syx, scales.syx; the two messages of a two-message
// kind (51 and 5C, 55 and 5E, 5D and 5F) in one file, in the backup's order. A second bank of
// the same name gets "-2", a third "-3".
struct BackupFile {
  std::string name;
  std::vector<CopySegment> segments;
  uint32_t Length() const;
};
std::vector<BackupFile> PlanBackupSplit(const Backup& backup);

// The files of the plan with their bytes, each bound for dir (empty for the current directory,
// else ending in '/') followed by its name; bytes are the backup's whole content.
std::vector<platform::Files::PendingFile> BackupSplitOutputs(const platform::Bytes& bytes, const Backup& backup,
                                                             const std::string& dir);

}  // namespace bw::banks
