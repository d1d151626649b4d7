// The SysEx messages inside a container's bytes: framing, type table, checksums, names, requests (pure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "banks/formats.h"

namespace bw::banks {

constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEnd = 0xF7;
constexpr uint8_t kKorgId = 0x42;
constexpr uint8_t kWavestationId = 0x28;

// One row of the Wavestation message table. Dumps have a fixed total length and carry a
// checksum; requests and replies are short messages without one.
struct MessageTypeInfo {
  uint8_t type;
  std::string_view name;
  size_t headerLength;  // bytes before the first data byte: 5, 6 with a bank byte, 7 with a number
  size_t totalLength;   // 0 when the length is not fixed
  bool hasChecksum;
  bool hasBank;
  bool hasNumber;
};

// Nothing for a type the table does not know.
const MessageTypeInfo* FindMessageType(uint8_t type);
std::span<const MessageTypeInfo> MessageTypes();

// What a name record holds, and the names of the patches, performances or wave sequences.
enum class NameKind { None, Patch, Performance, WaveSequence };
std::string_view NameKindText(NameKind kind);  // "patch", "performance", "wave sequence"

enum class ChecksumVerdict { None, Ok, Bad };
std::string_view ChecksumVerdictText(ChecksumVerdict verdict);  // "n/a", "ok", "bad"

struct SysexMessage {
  size_t offset = 0;        // of the F0, in the bytes walked
  size_t length = 0;        // F0 to F7 inclusive (to the last byte taken when unterminated)
  bool terminated = false;  // ended by F7, not by another status byte or the end of the bytes
  bool wavestation = false; // F0 42 3n 28
  std::optional<uint8_t> type;
  const MessageTypeInfo* info = nullptr;
  std::optional<uint8_t> channelByte;
  std::optional<uint8_t> bank;
  std::optional<uint8_t> number;
  std::optional<uint8_t> storedChecksum;
  std::optional<uint8_t> computedChecksum;
  ChecksumVerdict checksum = ChecksumVerdict::None;
  size_t badNibbles = 0;    // data bytes above 0x0F, which no nibble can be
  NameKind nameKind = NameKind::None;
  std::vector<std::string> names;

  bool LengthMatches() const { return info == nullptr || info->totalLength == 0 || info->totalLength == length; }
  // The one rule every command uses: Wavestation header, known type, F7 at the end, the table's
  // length, memory bank and number bytes in range, nibbles and checksum right.
  bool Sound() const;
  // A message of another device framed F0 to F7: no fault of the bank's.
  bool Foreign() const { return !wavestation && terminated; }
  bool Faulty() const { return !Sound() && !Foreign(); }
  // The faults found, in words ("bad checksum", "length 100, expected 75", ...).
  std::vector<std::string> Faults() const;
};

struct SysexWalk {
  size_t start = 0;         // first byte looked at (the container's header skipped)
  std::vector<SysexMessage> messages;
  size_t skippedBytes = 0;  // bytes from start on outside every message (separator, padding)
};

// Whether the Wavestation messages of a walk carry more than one channel byte: the synth
// takes a dump on its own channel only, so such a bank loads in part.
bool MixedChannels(const SysexWalk& walk);
// The same rule for messages seen one at a time, as a streaming walk gives them.
struct ChannelsSeen {
  std::optional<uint8_t> first;
  bool mixed = false;
  void Add(const SysexMessage& m);
};

// Walks bytes[start..]: a message begins at F0 and ends at the next F7; a status byte other
// than F7, or the end of the bytes, ends it unterminated. Bytes between messages are skipped.
SysexWalk WalkSysex(std::span<const uint8_t> bytes, size_t start);

// The same walk over bytes handed over in pieces of any size, so a file of any length is walked
// in bounded memory: each message is described when it ends. Offsets count from the first byte
// fed plus the origin given.
class SysexScanner {
 public:
  using OnMessage = std::function<void(const SysexMessage&)>;
  SysexScanner(OnMessage onMessage, size_t origin = 0);
  void Feed(std::span<const uint8_t> bytes);
  // The end of the bytes: a message still open ends unterminated.
  void Finish();
  size_t SkippedBytes() const { return skipped_; }
  size_t MessageCount() const { return count_; }

 private:
  void End(bool terminated);
  OnMessage onMessage_;
  size_t position_;
  size_t skipped_ = 0;
  size_t count_ = 0;
  bool open_ = false;
  size_t messageOffset_ = 0;
  size_t length_ = 0;        // bytes taken so far, the F0 included
  std::vector<uint8_t> head_;  // the message's first bytes, as many as any rule reads
  uint64_t sumFrom5_ = 0;    // of the bytes from offset 5 on
  size_t bigFrom5_ = 0;      // bytes above 0F from offset 5 on
  uint8_t last_ = 0;         // the last byte taken
};

// Two nibble bytes, low first, make one byte.
uint8_t DecodeNibblePair(uint8_t low, uint8_t high);
// count decoded bytes from raw[offset..], two raw bytes each.
std::vector<uint8_t> DecodeNibbles(std::span<const uint8_t> raw, size_t offset, size_t count);

// Display rule: stop at the first 0x00; 0x7F, control bytes and bytes above 0x7F show as
// blanks; trailing blanks trimmed.
std::string DisplayName(std::span<const uint8_t> decoded);

// Sum of bytes[from..to) masked with 0x7F.
uint8_t SysexChecksum(std::span<const uint8_t> bytes, size_t from, size_t to);

// Why the checksum of m may not be rewritten, in words; empty when it may: a Wavestation dump
// whose header (bank and number in range), type and length agree with the message table,
// ended by F7, with every data byte a nibble. A checksum is mended only where it is then the
// one fault, so that a damaged message is never made to look sound.
std::vector<std::string> ChecksumMendBlockers(const SysexMessage& m);

// Rewrites the checksum byte of every message with a wrong checksum that ChecksumMendBlockers
// allows; gives the offsets of the bytes it changed. Every other message is left as it is.
std::vector<size_t> FixChecksums(std::vector<uint8_t>& bytes, const SysexWalk& walk);

// Dump requests: F0 42 3n 28 rr [bank] F7.
enum class RequestKind { PatchBank, PerformanceBank, WaveSequenceBank, SystemSetup, MultiSet, PerformanceMap, Scales, AllData };
struct RequestKindInfo {
  RequestKind kind;
  std::string_view word;  // as typed: "patch", "performance", "wave-sequence", "system", ...
  uint8_t requestType;
  bool hasBank;
};
std::span<const RequestKindInfo> RequestKinds();
const RequestKindInfo* FindRequestKind(std::string_view word);
// channel 1..16; bank 0..4, used only by the bank requests.
std::vector<uint8_t> BuildDumpRequest(RequestKind kind, int channel, uint8_t bank);

// "RAM1" "ram 1" "Ram-3" ... -> 0..4: the memory bank words (ram1, ram2, rom, card, ram3; case,
// blanks, "-" and "_" ignored) accepted after KIND:.
std::optional<uint8_t> ParseMemoryBank(std::string_view text);

}  // namespace bw::banks
