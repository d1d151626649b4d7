// Container formats, bank kinds with their exact lengths and names, and recognition (pure).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bw::banks {

enum class ContainerFormat { SX, SYX, BLK, XOR, WSRAM };

enum class BankType {
  Patch,
  Performance,
  WaveSequence,
  PerformanceMap,
  GlobalData,
  MultimodeSetup,
  Scales,
  Combined,
  SinglePatch,        // one patch (type 40), as the synth sends it alone
  SinglePerformance,  // one performance (type 49)
  All,
  NotRecognised,
};

constexpr uint32_t kSxHeaderLength = 618;
constexpr uint32_t kBlkHeaderLength = 256;
constexpr uint32_t kCombinedLength = 65512;
constexpr uint32_t kWsramLength = 155820;
constexpr uint32_t kSinglePatchLength = 861;
constexpr uint32_t kSinglePerformanceLength = 371;

// Which display name of a kind a container's Analyse shows.
enum class KindNames { Long, Xor, Software };

// Everything that differs between containers, one row each, in Select menu order.
struct FormatInfo {
  ContainerFormat format;
  std::string_view word;           // as --format takes it: "sx" ...
  std::string_view selectLabel;    // the Select menu label, 23 characters
  std::string_view fileFilter;     // handed to the file selector: ".sx", ".w*" ...
  std::string_view extension;      // the extension that names the format, lower case, no dot
  bool extensionPrefix;            // any extension beginning with it (X-oR's .w??)
  std::string_view title;          // the command line's name of the format
  std::string_view analyseTitle;   // row 3 of the Analyse screen
  std::string_view aboutLine;      // the About box's line for the format
  uint32_t sysexStart;             // where the SysEx bytes begin in the file
  bool recognisedByName;           // by the name's last three characters, not the length
  KindNames names;
  bool holdsSysex;                 // the file holds framed SysEx messages (inspect, send)
  // What the bank commands accept.
  bool channel;  // Change MIDI channel
  bool split;    // Split
  bool send;     // Send
  int aboutRank;  // the format's place in the About box, from 0
};

constexpr size_t kFormatCount = 5;
// The rows in Select menu order.
std::span<const FormatInfo> Formats();
const FormatInfo& Format(ContainerFormat format);
// By the word --format takes; nothing for an unknown word.
std::optional<ContainerFormat> FormatFromWord(std::string_view word);
// By a path's extension (any case); an exact extension wins over a prefix; nothing otherwise.
std::optional<ContainerFormat> FormatFromExtension(std::string_view path);
std::string_view FormatWord(ContainerFormat format);   // "sx" ...
std::string_view FormatTitle(ContainerFormat format);  // "SX (Master Tracks)" ...
// Where the SysEx bytes begin in a file of the format.
size_t SysexStart(ContainerFormat format);
// "sx", "syx", ... for the command line's --format choices.
std::vector<std::string> FormatWords();

// The extension pattern handed to the file selector: ".sx", ".syx", ".blk", ".w*", ".wsram".
std::string_view FileFilterFor(ContainerFormat format);
// The extension that names a format, with its dot: ".sx", ".syx", ".blk", ".w", ".wsram".
std::string DotExtension(ContainerFormat format);
// The formats in the order the About box lists them.
std::vector<ContainerFormat> AboutOrder();
// The Select menu label, 23 characters: " .SX  (Master Tracks)  " ...
std::string_view SelectLabel(ContainerFormat format);

// Exact file length of a kind in a container, or nothing where the kind does not exist there.
std::optional<uint32_t> BankLength(BankType type, ContainerFormat format);

// SX, SYX, BLK: by exact length (the name is not looked at); XOR: by the last three
// characters of the name alone.
BankType RecogniseBank(ContainerFormat format, std::string_view fileName, uint64_t fileLength);

// "Patch", "WaveSequence", ... "NotRecognised": the stable names of the JSON output.
std::string_view KindWord(BankType type);
// Whether a kind converts between SX, SYX and BLK: the six single banks.
bool Convertible(BankType type);
// "File type : Patch Bank" as a conversion tells it; empty for a kind that does not convert.
std::string FileTypeLine(BankType type);
// The SX header template file a conversion to SX takes ("PTC.C" ...); empty for none.
std::string_view SxTemplateName(BankType type);

std::string_view LongName(BankType type);   // Analyse of SX, SYX, BLK
std::string_view XorName(BankType type);    // Analyse of XOR
std::string_view ShortName(BankType type);  // Change MIDI channel
std::string_view SoftwareName(BankType type);  // Analyse of a software RAM file
// The name the format's Analyse shows for a kind.
std::string_view KindName(ContainerFormat format, BankType type);
// The SysEx message types a kind's bank data is made of, in order (Combined: 4C 4D 54).
std::vector<uint8_t> KindMessages(BankType type);

// "01".."16" for 0x30..0x3F; nothing outside.
std::optional<std::string> ChannelText(uint8_t channelByte);
uint8_t ChannelByteFor(int channel);
// "RAM 1", "RAM 2", "ROM", "CARD", "RAM 3", else "N/A".
std::string MemoryBankText(uint8_t memoryBankByte);
// As above for the byte at offset 5 of a raw bank of this kind; "N/A" for the kinds whose
// offset 5 is data, not a memory bank (Scales, Global Data, Performance Map, Multimode Setup).
std::string MemoryBankText(BankType type, uint8_t memoryBankByte);

// The first text field of a BLK file's bytes; nothing when there is nothing to read.
std::optional<std::string> BlkTextField(const std::vector<uint8_t>& bytes);
// Characters 2-14 and 15-30 (1-based) of the field, fewer or none when it is shorter.
std::string BlkBankName(const std::string& field);
std::string BlkBankNotes(const std::string& field);

// A run of source bytes copied to an output.
struct CopySegment {
  uint32_t offset;
  uint32_t length;
  bool operator==(const CopySegment&) const = default;
};

// Where the bank data lies in a container of the given kind (the BLK separator byte skipped);
// empty where the kind has no file in that container.
std::vector<CopySegment> BankDataSegments(BankType type, ContainerFormat format);

}  // namespace bw::banks
