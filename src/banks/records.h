// The sound records inside bank messages: patches, performances and the wave sequence block,
// their names, and whole bank and single messages decoded and encoded again (pure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bw::banks {

constexpr size_t kPatchRecordLength = 426;
constexpr size_t kPerformanceRecordLength = 181;
constexpr size_t kSequenceBlockLength = 8784;
constexpr int kPatchCount = 35;
constexpr int kPerformanceCount = 50;
constexpr int kSequenceCount = 32;

constexpr uint8_t kPatchBankType = 0x4C;
constexpr uint8_t kPerformanceBankType = 0x4D;
constexpr uint8_t kSequenceBankType = 0x54;
constexpr uint8_t kSinglePatchType = 0x40;
constexpr uint8_t kSinglePerformanceType = 0x49;

enum class SoundKind { Patch, Performance, WaveSequence };

std::string_view SoundKindWord(SoundKind kind);  // "patch", "perf", "seq" as slots write them
std::optional<SoundKind> SoundKindFromWord(std::string_view word);
int SoundCount(SoundKind kind);                  // 35, 50, 32
uint8_t BankMessageType(SoundKind kind);         // 4C, 4D, 54
std::optional<SoundKind> KindOfBankMessage(uint8_t type);
size_t NameWidth(SoundKind kind);                // 16 with its closing 00, 8 for wave sequences
size_t DecodedLength(SoundKind kind);            // of the whole bank's data

// Where sound n's name lies in the decoded bank data, and the record itself (the wave sequence
// block has no per-sound record: its header, steps and name are spread over the block).
size_t NameOffset(SoundKind kind, int n);
// The same in bank data of the length given (a wave sequence block's names are its last bytes).
size_t NameOffset(SoundKind kind, int n, size_t dataLength);
size_t RecordOffset(SoundKind kind, int n);  // patches and performances

// Name as the synth shows it, from a bank's decoded data.
std::string SoundName(std::span<const uint8_t> data, SoundKind kind, int n);
// A name written as the synth stores it: padded with blanks, 00 in the last byte.
void WriteName(std::span<uint8_t> field, std::string_view name);
// At most width-1 printable ASCII characters (0x20-0x7E).
bool ValidName(std::string_view name, size_t width);

// A bank or single message decoded: header bytes kept, data de-nibbled.
struct DecodedMessage {
  std::vector<uint8_t> header;  // F0 .. type [bank [number]]
  std::vector<uint8_t> data;
  uint8_t Type() const { return header.size() > 4 ? header[4] : 0; }
};

// Nothing unless raw is a whole well-formed message of a dump type the table knows: F0 42 3n 28,
// the table's length, nibbles only, F7 at the end (the checksum is not required to match).
std::optional<DecodedMessage> DecodeMessage(std::span<const uint8_t> raw);
// Header, data as nibbles (low first), checksum over the nibbles, F7.
std::vector<uint8_t> EncodeMessage(const DecodedMessage& message);

// A single patch (40) or performance (49) dump of one record; bank coded as in bank messages.
std::vector<uint8_t> BuildSingle(SoundKind kind, std::span<const uint8_t> record, int channel, uint8_t bank,
                                 uint8_t number);

}  // namespace bw::banks
