// Bank kinds, their lengths per container, display names and recognition.
#include "banks/formats.h"

#include <array>

#include "platform/text.h"

namespace bw::banks {

namespace {

// Holds two constant tables, one row per bank kind and one per container, and answers questions
// about names, lengths and layout from them. Row finds a kind by its enum value and Format finds a
// container by search; most of the functions below read one field through these two. RecogniseBank
// goes from a file to a kind, by name for X-oR and by length for the rest, and BankDataSegments
// then tells where that kind's SysEx lies in its container. The small text functions at the end
// turn single bytes and BLK text into what is shown.
struct KindRow {
  BankType type;
  // Indexed by the enum value of ContainerFormat, so the five numbers must follow its order.
  std::array<uint32_t, kFormatCount> length;  // by ContainerFormat; 0: no such file there
  // Null for a kind X-oR has no file for. RecogniseBank compares only the kinds in kXorOrder, so a
  // kind added there needs an extension here.
  const char* xorExtension;
  const char* longName;
  const char* xorName;
  const char* shortName;
  const char* softwareName;
  // Counted in raw SysEx bytes. BankDataSegments needs it for BLK, where the second part does not
  // follow the first directly.
  uint32_t firstPart;  // length of the first part of a two-part bank, else 0
  std::array<uint8_t, 3> messages;  // message types of the bank data, 0 after the last
  const char* word;         // the stable name of the JSON output
  const char* sxTemplate;   // the SX header template a conversion to SX takes, or ""
  bool convertible;         // converts between SX, SYX and BLK
  bool memoryBank;          // offset 5 of its raw bank is a memory bank byte, not data
};

// In the order in which recognition tries them. Lengths: SX, SYX, BLK, XOR, WSRAM. Then: X-oR
// extension, names (long, X-oR, short, software), first part, messages, JSON word, SX template,
// convertible, memory bank.
constexpr std::array<KindRow, 12> kKinds{{
    {BankType::Patch, {30446, 29828, 30208, 0, 0}, "wpt", "Korg Wavestation A/D - Patch Bank",
     "Korg Wavestation - Patch Bank", "Patch Bank", "", 0, {0x4C}, "Patch", "PTC.C", true, true},
    {BankType::Performance, {18726, 18108, 18432, 0, 0}, "wpf", "Korg Wavestation A/D - Performance Bank",
     "Korg Wavestation - Performance Bank", "Performance Bank", "", 0, {0x4D}, "Performance", "PRF.C", true, true},
    {BankType::WaveSequence, {18194, 17576, 17920, 0, 0}, "wsq", "Korg Wavestation A/D - Wave Sequence Bank",
     "Korg Wavestation - Wave Sequence Bank", "Wave Sequence Bank", "", 0, {0x54}, "WaveSequence", "WSQ.C", true, true},
    {BankType::PerformanceMap, {1660, 1042, 1536, 0, 0}, nullptr, "Korg Wavestation A/D - Performance Map Bank", "",
     "Performance Map Bank", "", 521, {0x5D, 0x5F}, "PerformanceMap", "MAP.C", true, false},
    {BankType::GlobalData, {740, 122, 512, 0, 0}, "wsg", "Korg Wavestation A/D - Global Data Bank",
     "Korg Wavestation - Global Data Bank", "Global Data Bank", "", 75, {0x51, 0x5C}, "GlobalData", "MAP.C", true, false},
    {BankType::MultimodeSetup, {6140, 5522, 5888, 0, 0}, "wm1", "Korg Wavestation A/D - Multimode Setup Bank",
     "Korg Wavestation - Multimode Setup Bank", "Multimode Setup Bank", "", 2761, {0x55, 0x5E}, "MultimodeSetup", "MMS.C", true, false},
    {BankType::Scales, {915, 297, 768, 0, 0}, nullptr, "Korg Wavestation A/D - Scales Bank", "", "Scales Bank", "", 0,
     {0x5A}, "Scales", "", false, false},
    {BankType::Combined, {0, kCombinedLength, 0, 0, kWsramLength}, nullptr,
     "Korg Wavestation A/D - Seq + Prf + Ptc Bank", "", "Seq + Prf + Ptc Bank", "Korg Wavestation software - RAM Bank",
     0, {0x4C, 0x4D, 0x54}, "Combined", "", false, true},
    // Single dumps are raw files only: no librarian's container is known to hold one.
    {BankType::SinglePatch, {0, kSinglePatchLength, 0, 0, 0}, nullptr, "Korg Wavestation A/D - Single Patch", "",
     "Single Patch", "", 0, {0x40}, "SinglePatch", "", false, true},
    {BankType::SinglePerformance, {0, kSinglePerformanceLength, 0, 0, 0}, nullptr,
     "Korg Wavestation A/D - Single Performance", "", "Single Performance", "", 0, {0x49}, "SinglePerformance", "", false, true},
    {BankType::All, {0, 0, 0, 0, 0}, "wsb", "", "Korg Wavestation - All Bank", "", "", 0, {}, "All", "", false, true},
    {BankType::NotRecognised, {0, 0, 0, 0, 0}, nullptr, "Not recognizabled", "Not recognizabled", "",
     "Not recognizabled", 0, {}, "NotRecognised", "", false, true},
}};

// Fields: format, word, Select label, filter, extension, prefix, title, Analyse title, About line,
// SysEx start, by name, kind names, holds SysEx, channel, split, send, About place.
constexpr FormatInfo kFormats[] = {
    {ContainerFormat::SX, "sx", " .SX  (Master Tracks)  ", ".sx", "sx", false, "SX (Master Tracks)",
     "            Analyse  : Master Tracks (.SX) ", "Master Track - (.SX)", kSxHeaderLength, false,
     KindNames::Long, true, false, false, false, 2},
    {ContainerFormat::SYX, "syx", " .SYX (RAW - Cakewalk) ", ".syx", "syx", false, "SYX (raw, Cakewalk)",
     "             Analyse  : Cakewalk (.SYX) ", "RAW - Cakewalk - Twelve Tone System - (.SYX)", 0, false,
     KindNames::Long, true, true, true, true, 1},
    {ContainerFormat::BLK, "blk", " .BLK (MRB 500 Roland) ", ".blk", "blk", false, "BLK (MRB 500 Bulk Librarian)",
     "       Analyse  : MRB 500 Bulk Librarian (.BLK) ", "MRB 500 Bulk Librarian - Roland - (.BLK)",
     kBlkHeaderLength, false, KindNames::Long, true, false, false, false, 0},
    {ContainerFormat::XOR, "xor", " .W?? (X-oR)           ", ".w*", "w", true, "W?? (X-oR)",
     "       Analyse  : X-oR Sound Creation Station (.W?\?) ", "X-oR Sound Creation Station - (W?\?)", 0, true,
     KindNames::Xor, true, false, false, false, 3},
    {ContainerFormat::WSRAM, "wsram", " .WSR (Software RAM)   ", ".wsram", "wsram", false, "WSRAM (software RAM)",
     "         Analyse  : Software RAM (.WSRAM) ", "Wavestation software RAM - (.WSRAM)", 0, false,
     KindNames::Software, false, false, false, false, 4},
};

// Looks for the dot in the last path component only, so "a.b/bank" has no extension; "A.SX.syx"
// gives "syx". A name ending in a dot gives an empty text, as one without a dot does.
std::string LowerExtension(std::string_view path) {
  auto slash = path.rfind('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = base.rfind('.');
  if (dot == std::string_view::npos) return {};
  return platform::AsciiLower(base.substr(dot + 1));
}

// The enum value is the index, so kKinds must list the kinds in the order of BankType. Moving a
// row to change the order of recognition would also give kinds the wrong names and lengths.
const KindRow& Row(BankType type) { return kKinds[static_cast<size_t>(type)]; }

// X-oR extensions in the order they are compared.
constexpr std::array<BankType, 6> kXorOrder{BankType::All,   BankType::MultimodeSetup, BankType::Performance,
                                            BankType::Patch, BankType::WaveSequence,   BankType::GlobalData};

}  // namespace

std::span<const FormatInfo> Formats() { return kFormats; }

const FormatInfo& Format(ContainerFormat format) {
  for (const FormatInfo& f : kFormats)
    if (f.format == format) return f;
  // A value with no row falls back to the SYX row.
  return kFormats[1];
}

std::optional<ContainerFormat> FormatFromWord(std::string_view word) {
  // The match is exact, so "SYX" in capitals gives nothing.
  for (const FormatInfo& f : kFormats)
    if (f.word == word) return f.format;
  return std::nullopt;
}

std::optional<ContainerFormat> FormatFromExtension(std::string_view path) {
  const std::string ext = LowerExtension(path);
  if (ext.empty()) return std::nullopt;
  // Full extensions are tried before prefixes. The X-oR row stands ahead of software RAM and its
  // prefix is "w", so a single pass would take "wsram" for an X-oR file.
  for (const FormatInfo& f : kFormats)
    if (!f.extensionPrefix && ext == f.extension) return f.format;
  for (const FormatInfo& f : kFormats)
    if (f.extensionPrefix && ext.starts_with(f.extension)) return f.format;
  return std::nullopt;
}

std::vector<std::string> FormatWords() {
  std::vector<std::string> words;
  for (const FormatInfo& f : kFormats) words.emplace_back(f.word);
  return words;
}

std::string_view FileFilterFor(ContainerFormat format) { return Format(format).fileFilter; }

std::string_view SelectLabel(ContainerFormat format) { return Format(format).selectLabel; }

// For X-oR this gives ".w", the prefix alone, as its row holds no full extension.
std::string DotExtension(ContainerFormat format) { return "." + std::string(Format(format).extension); }

std::vector<ContainerFormat> AboutOrder() {
  // The ranks must be 0 to 4 with none repeated, since each is used as an index. They now give
  // BLK, SYX, SX, X-oR, software RAM.
  std::vector<ContainerFormat> order(std::size(kFormats));
  for (const FormatInfo& f : kFormats) order[static_cast<size_t>(f.aboutRank)] = f.format;
  return order;
}

std::optional<uint32_t> BankLength(BankType type, ContainerFormat format) {
  uint32_t len = Row(type).length[static_cast<size_t>(format)];
  // A zero in the table means the kind has no such file. Turning it into nothing here also keeps
  // an empty file from matching those rows by length.
  if (len == 0) return std::nullopt;
  return len;
}

BankType RecogniseBank(ContainerFormat format, std::string_view fileName, uint64_t fileLength) {
  if (Format(format).recognisedByName) {
    // Names under three characters are taken whole, as size() - 3 would wrap round. Only the last
    // three characters count and no dot is asked for; the file's length plays no part.
    std::string_view tail = fileName.size() < 3 ? fileName : fileName.substr(fileName.size() - 3);
    std::string lower = platform::AsciiLower(tail);
    for (BankType t : kXorOrder)
      if (lower == Row(t).xorExtension) return t;
    return BankType::NotRecognised;
  }
  // The first row with the right length wins, so 30208 bytes in a BLK file is a Patch Bank. All
  // has no length in any container and is found only by its X-oR name.
  for (const KindRow& r : kKinds) {
    auto len = BankLength(r.type, format);
    if (len && *len == fileLength) return r.type;
  }
  return BankType::NotRecognised;
}

std::string_view FormatWord(ContainerFormat format) { return Format(format).word; }
std::string_view FormatTitle(ContainerFormat format) { return Format(format).title; }
size_t SysexStart(ContainerFormat format) { return Format(format).sysexStart; }

std::string_view KindWord(BankType type) { return Row(type).word; }
bool Convertible(BankType type) { return Row(type).convertible; }
std::string_view SxTemplateName(BankType type) { return Row(type).sxTemplate; }

std::string FileTypeLine(BankType type) {
  // Scales, the single dumps, All and NotRecognised get an empty line.
  if (!Convertible(type) && type != BankType::Combined) return "";
  return "File type : " + std::string(ShortName(type));
}

std::string_view LongName(BankType type) { return Row(type).longName; }
std::string_view XorName(BankType type) { return Row(type).xorName; }
std::string_view ShortName(BankType type) { return Row(type).shortName; }
std::string_view SoftwareName(BankType type) { return Row(type).softwareName; }

std::string_view KindName(ContainerFormat format, BankType type) {
  switch (Format(format).names) {
    case KindNames::Xor: return XorName(type);
    case KindNames::Software: return SoftwareName(type);
    case KindNames::Long: break;
  }
  return LongName(type);
}

std::vector<uint8_t> KindMessages(BankType type) {
  std::vector<uint8_t> out;
  // Unused places in the array are zero and are left out, so a Patch Bank gives one type and a
  // Combined bank three.
  for (uint8_t m : Row(type).messages)
    if (m != 0) out.push_back(m);
  return out;
}

std::optional<std::string> ChannelText(uint8_t channelByte) {
  if (channelByte < 0x30 || channelByte > 0x3F) return std::nullopt;
  // 0x30 is channel 1 and 0x3F channel 16. The text has two digits throughout: 0x30 gives "01",
  // 0x39 gives "10".
  int channel = channelByte - 0x30 + 1;
  return std::string{static_cast<char>('0' + channel / 10), static_cast<char>('0' + channel % 10)};
}

// The reverse of ChannelText: 16 gives 0x3F. The channel must already be 1 to 16, as nothing is
// checked here and 17 would give 0x40.
uint8_t ChannelByteFor(int channel) { return static_cast<uint8_t>(0x30 + channel - 1); }

std::string MemoryBankText(uint8_t memoryBankByte) {
  // Indexed by the bank byte itself, so the order is the synth's numbering and RAM 3 comes after
  // CARD.
  static constexpr const char* kNames[] = {"RAM 1", "RAM 2", "ROM", "CARD", "RAM 3"};
  return memoryBankByte < 5 ? kNames[memoryBankByte] : "N/A";
}

std::string MemoryBankText(BankType type, uint8_t memoryBankByte) {
  // Kinds without a memory bank have ordinary data at that offset, which could pass for a bank
  // number.
  return Row(type).memoryBank ? MemoryBankText(memoryBankByte) : "N/A";
}

std::optional<std::string> BlkTextField(const std::vector<uint8_t>& bytes) {
  size_t i = 0;
  while (i < bytes.size() && bytes[i] == ' ') ++i;
  if (i == bytes.size()) return std::nullopt;  // nothing to read: a read past the end
  std::string field;
  for (; i < bytes.size(); ++i) {
    uint8_t b = bytes[i];
    // A comma, a carriage return or byte 26 ends the field. If one comes first, the result is an
    // empty text, which is not the same as no result.
    if (b == ',' || b == 13 || b == 26) break;
    // Line feeds and zero bytes are dropped without ending the field, so "AB", 0, "C" reads as
    // "ABC".
    if (b == 10 || b == 0) continue;
    field += static_cast<char>(b);
  }
  return field;
}

// Character 0 of the field belongs to neither part: the name is characters 1 to 13 and the notes
// are 14 to 29. The size checks give an empty text for a short field, where substr would throw
// once the start lies past the end.
std::string BlkBankName(const std::string& field) { return field.size() > 1 ? field.substr(1, 13) : ""; }
std::string BlkBankNotes(const std::string& field) { return field.size() > 14 ? field.substr(14, 16) : ""; }

std::vector<CopySegment> BankDataSegments(BankType type, ContainerFormat format) {
  const KindRow& r = Row(type);
  // Only where the kind exists in a container that holds SysEx (a Combined bank has no SX or
  // BLK form, and a software RAM file is not SysEx at all).
  const FormatInfo& f = Format(format);
  auto length = BankLength(type, format);
  if (!length || !f.holdsSysex) return {};
  // Each kind with a length in SX or BLK has a SYX length too, and a new row must keep to that.
  // The SYX length is the size of the bare SysEx data.
  const uint32_t syx = *BankLength(type, ContainerFormat::SYX);
  // The segment takes its length from SYX, not from the container, so whatever follows the data in
  // a BLK file is left out. For a Patch Bank in SX that is 29828 bytes from 618, which ends
  // exactly at the file's 30446.
  if (format != ContainerFormat::BLK || r.firstPart == 0) return {{f.sysexStart, syx}};
  // In BLK one extra byte lies between the two parts and is skipped. Global Data gives 75 bytes,
  // then 122 - 75 = 47 bytes starting 76 past the header, so the two joined are the raw bank
  // again.
  return {{f.sysexStart, r.firstPart}, {f.sysexStart + r.firstPart + 1, syx - r.firstPart}};
}

}  // namespace bw::banks
