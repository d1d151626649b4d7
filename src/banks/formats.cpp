// Bank kinds, their lengths per container, display names and recognition.
#include "banks/formats.h"

#include <array>
#include <cctype>

#include "platform/text.h"

namespace bw::banks {

namespace {

struct KindRow {
  BankType type;
  uint32_t syx, sx, blk;  // 0: does not exist in that container
  const char* xorExtension;
  const char* longName;
  const char* xorName;
  const char* shortName;
  uint32_t firstPart;  // length of the first part of a two-part bank, else 0
};

// In the order in which recognition tries them.
constexpr std::array<KindRow, 10> kKinds{{
    {BankType::Patch, 29828, 30446, 30208, "wpt", "Korg Wavestation A/D - Patch Bank",
     "Korg Wavestation - Patch Bank", "Patch Bank", 0},
    {BankType::Performance, 18108, 18726, 18432, "wpf", "Korg Wavestation A/D - Performance Bank",
     "Korg Wavestation - Performance Bank", "Performance Bank", 0},
    {BankType::WaveSequence, 17576, 18194, 17920, "wsq", "Korg Wavestation A/D - Wave Sequence Bank",
     "Korg Wavestation - Wave Sequence Bank", "Wave Sequence Bank", 0},
    {BankType::PerformanceMap, 1042, 1660, 1536, nullptr, "Korg Wavestation A/D - Performance Map Bank", "",
     "Performance Map Bank", 521},
    {BankType::GlobalData, 122, 740, 512, "wsg", "Korg Wavestation A/D - Global Data Bank",
     "Korg Wavestation - Global Data Bank", "Global Data Bank", 75},
    {BankType::MultimodeSetup, 5522, 6140, 5888, "wm1", "Korg Wavestation A/D - Multimode Setup Bank",
     "Korg Wavestation - Multimode Setup Bank", "Multimode Setup Bank", 2761},
    {BankType::Scales, 297, 915, 768, nullptr, "Korg Wavestation A/D - Scales Bank", "", "Scales Bank", 0},
    {BankType::Combined, 65512, 0, 0, nullptr, "Korg Wavestation A/D - Seq + Prf + Ptc Bank", "", "", 0},
    {BankType::All, 0, 0, 0, "wsb", "", "Korg Wavestation - All Bank", "", 0},
    {BankType::NotRecognised, 0, 0, 0, nullptr, "Not recognizabled", "Not recognizabled", "", 0},
}};

const KindRow& Row(BankType type) { return kKinds[static_cast<size_t>(type)]; }

// X-oR extensions in the order they are compared.
constexpr std::array<BankType, 6> kXorOrder{BankType::All,   BankType::MultimodeSetup, BankType::Performance,
                                            BankType::Patch, BankType::WaveSequence,   BankType::GlobalData};

}  // namespace

std::string_view FileFilterFor(ContainerFormat format) {
  switch (format) {
    case ContainerFormat::SX: return ".sx";
    case ContainerFormat::SYX: return ".syx";
    case ContainerFormat::BLK: return ".blk";
    case ContainerFormat::XOR: return ".w*";
  }
  return ".syx";
}

std::string_view SelectLabel(ContainerFormat format) {
  switch (format) {
    case ContainerFormat::SX: return " .SX  (Master Tracks)  ";
    case ContainerFormat::SYX: return " .SYX (RAW - Cakewalk) ";
    case ContainerFormat::BLK: return " .BLK (MRB 500 Roland) ";
    case ContainerFormat::XOR: return " .W?? (X-oR)           ";
  }
  return "";
}

std::optional<uint32_t> BankLength(BankType type, ContainerFormat format) {
  const KindRow& r = Row(type);
  uint32_t len = format == ContainerFormat::SYX ? r.syx
                 : format == ContainerFormat::SX ? r.sx
                 : format == ContainerFormat::BLK ? r.blk
                                                  : 0;
  if (len == 0) return std::nullopt;
  return len;
}

BankType RecogniseBank(ContainerFormat format, std::string_view fileName, uint64_t fileLength) {
  if (format == ContainerFormat::XOR) {
    std::string_view tail = fileName.size() < 3 ? fileName : fileName.substr(fileName.size() - 3);
    std::string lower = platform::AsciiLower(tail);
    for (BankType t : kXorOrder)
      if (lower == Row(t).xorExtension) return t;
    return BankType::NotRecognised;
  }
  for (const KindRow& r : kKinds) {
    auto len = BankLength(r.type, format);
    if (len && *len == fileLength) return r.type;
  }
  return BankType::NotRecognised;
}

std::string_view LongName(BankType type) { return Row(type).longName; }
std::string_view XorName(BankType type) { return Row(type).xorName; }
std::string_view ShortName(BankType type) { return Row(type).shortName; }

std::optional<std::string> ChannelText(uint8_t channelByte) {
  if (channelByte < 0x30 || channelByte > 0x3F) return std::nullopt;
  int channel = channelByte - 0x30 + 1;
  return std::string{static_cast<char>('0' + channel / 10), static_cast<char>('0' + channel % 10)};
}

uint8_t ChannelByteFor(int channel) { return static_cast<uint8_t>(0x30 + channel - 1); }

std::string MemoryBankText(uint8_t memoryBankByte) {
  static constexpr const char* kNames[] = {"RAM 1", "RAM 2", "ROM", "CARD", "RAM 3"};
  return memoryBankByte < 5 ? kNames[memoryBankByte] : "N/A";
}

std::optional<std::string> BlkTextField(const std::vector<uint8_t>& bytes) {
  size_t i = 0;
  while (i < bytes.size() && bytes[i] == ' ') ++i;
  if (i == bytes.size()) return std::nullopt;  // nothing to read: a read past the end
  std::string field;
  for (; i < bytes.size(); ++i) {
    uint8_t b = bytes[i];
    if (b == ',' || b == 13 || b == 26) break;
    if (b == 10 || b == 0) continue;
    field += static_cast<char>(b);
  }
  return field;
}

std::string BlkBankName(const std::string& field) { return field.size() > 1 ? field.substr(1, 13) : ""; }
std::string BlkBankNotes(const std::string& field) { return field.size() > 14 ? field.substr(14, 16) : ""; }

std::vector<CopySegment> BankDataSegments(BankType type, ContainerFormat format) {
  const KindRow& r = Row(type);
  // Only where the kind exists in that container (a Combined bank has no SX or BLK form).
  if (!BankLength(type, format)) return {};
  switch (format) {
    case ContainerFormat::SYX: return {{0, r.syx}};
    case ContainerFormat::SX: return {{kSxHeaderLength, r.syx}};
    case ContainerFormat::BLK:
      if (r.firstPart == 0) return {{kBlkHeaderLength, r.syx}};
      return {{kBlkHeaderLength, r.firstPart},
              {kBlkHeaderLength + r.firstPart + 1, r.syx - r.firstPart}};
    case ContainerFormat::XOR: break;
  }
  return {};
}

}  // namespace bw::banks
