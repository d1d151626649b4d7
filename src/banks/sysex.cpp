// Walking, checking and mending the Wavestation SysEx messages of a bank, and building requests.
#include "banks/sysex.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace bw::banks {

namespace {

// Dumps first, then requests and the data-load replies.
const std::vector<MessageTypeInfo> kTypes = {
    {0x4C, "all 35 patches of a bank", 6, 29828, true, true, false},
    {0x4D, "all 50 performances of a bank", 6, 18108, true, true, false},
    {0x54, "all 32 wave sequences of a bank", 6, 17576, true, true, false},
    {0x51, "system setup", 5, 75, true, false, false},
    {0x5C, "system setup, expanded (A/D)", 5, 47, true, false, false},
    {0x55, "multi mode setup", 5, 2761, true, false, false},
    {0x5E, "multi mode setup, expanded (A/D)", 5, 2761, true, false, false},
    {0x5D, "performance map", 5, 521, true, false, false},
    {0x5F, "performance map, expanded (A/D)", 5, 521, true, false, false},
    {0x5A, "micro tune scales", 5, 297, true, false, false},
    {0x40, "one patch", 7, 861, true, true, true},
    {0x49, "one performance", 7, 371, true, true, true},
    {0x1C, "request: all patches of a bank", 6, 7, false, true, false},
    {0x1D, "request: all performances of a bank", 6, 7, false, true, false},
    {0x0C, "request: all wave sequences of a bank", 6, 7, false, true, false},
    {0x10, "request: one patch", 7, 8, false, true, true},
    {0x19, "request: one performance", 7, 8, false, true, true},
    {0x0E, "request: system setup", 5, 6, false, false, false},
    {0x06, "request: multi mode setup", 5, 6, false, false, false},
    {0x07, "request: performance map", 5, 6, false, false, false},
    {0x08, "request: micro tune scales", 5, 6, false, false, false},
    {0x0F, "request: all data", 5, 6, false, false, false},
    {0x23, "data load completed", 5, 6, false, false, false},
    {0x24, "data load error", 5, 6, false, false, false},
};

const std::vector<RequestKindInfo> kRequests = {
    {RequestKind::PatchBank, "patch", 0x1C, true},
    {RequestKind::PerformanceBank, "performance", 0x1D, true},
    {RequestKind::WaveSequenceBank, "wave-sequence", 0x0C, true},
    {RequestKind::SystemSetup, "system", 0x0E, false},
    {RequestKind::MultiSet, "multi", 0x06, false},
    {RequestKind::PerformanceMap, "map", 0x07, false},
    {RequestKind::Scales, "scales", 0x08, false},
    {RequestKind::AllData, "all", 0x0F, false},
};

// Where each kind of dump keeps its names: first record's raw offset, raw stride, count, length.
struct NameLayout {
  uint8_t type;
  NameKind kind;
  size_t first;
  size_t stride;
  size_t count;
  size_t length;
};

const NameLayout kNameLayouts[] = {
    {0x4C, NameKind::Patch, 6, 852, 35, 16},
    {0x40, NameKind::Patch, 7, 0, 1, 16},
    {0x4D, NameKind::Performance, 6, 362, 50, 16},
    {0x49, NameKind::Performance, 7, 0, 1, 16},
    {0x54, NameKind::WaveSequence, 17062, 16, 32, 8},
};

void ReadNames(std::span<const uint8_t> msg, SysexMessage& m) {
  for (const NameLayout& l : kNameLayouts) {
    if (l.type != *m.type) continue;
    m.nameKind = l.kind;
    for (size_t i = 0; i < l.count; ++i) {
      size_t at = l.first + i * l.stride;
      // Only names lying wholly inside the message's data, before its checksum.
      if (msg.size() < 2 || at + 2 * l.length > msg.size() - 2) break;
      m.names.push_back(DisplayName(DecodeNibbles(msg, at, l.length)));
    }
  }
}

SysexMessage Describe(std::span<const uint8_t> msg, size_t offset, bool terminated) {
  SysexMessage m;
  m.offset = offset;
  m.length = msg.size();
  m.terminated = terminated;
  if (msg.size() >= 4) {
    m.wavestation = msg[1] == kKorgId && (msg[2] & 0xF0) == 0x30 && msg[3] == kWavestationId;
  }
  if (!m.wavestation) return m;
  m.channelByte = msg[2];
  if (msg.size() < 5 || msg[4] >= 0x80) return m;
  m.type = msg[4];
  m.info = FindMessageType(*m.type);
  if (m.info == nullptr) return m;
  if (m.info->hasBank && msg.size() > 5 && msg[5] < 0x80) m.bank = msg[5];
  if (m.info->hasNumber && msg.size() > 6 && msg[6] < 0x80) m.number = msg[6];
  if (m.info->hasChecksum && terminated && msg.size() >= m.info->headerLength + 2) {
    size_t sumAt = msg.size() - 2;
    m.storedChecksum = msg[sumAt];
    m.computedChecksum = SysexChecksum(msg, m.info->headerLength, sumAt);
    m.checksum = *m.storedChecksum == *m.computedChecksum ? ChecksumVerdict::Ok : ChecksumVerdict::Bad;
    m.badNibbles = static_cast<size_t>(std::count_if(msg.begin() + static_cast<std::ptrdiff_t>(m.info->headerLength),
                                                     msg.begin() + static_cast<std::ptrdiff_t>(sumAt),
                                                     [](uint8_t b) { return b > 0x0F; }));
    ReadNames(msg, m);
  }
  return m;
}

std::string Lower(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '-' && c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

}  // namespace

const std::vector<MessageTypeInfo>& MessageTypes() { return kTypes; }

const MessageTypeInfo* FindMessageType(uint8_t type) {
  for (const MessageTypeInfo& t : kTypes) {
    if (t.type == type) return &t;
  }
  return nullptr;
}

std::string_view NameKindText(NameKind kind) {
  switch (kind) {
    case NameKind::Patch: return "patch";
    case NameKind::Performance: return "performance";
    case NameKind::WaveSequence: return "wave sequence";
    case NameKind::None: break;
  }
  return "";
}

std::string_view ChecksumVerdictText(ChecksumVerdict verdict) {
  switch (verdict) {
    case ChecksumVerdict::Ok: return "ok";
    case ChecksumVerdict::Bad: return "bad";
    case ChecksumVerdict::None: break;
  }
  return "n/a";
}

bool SysexMessage::Sound() const {
  return wavestation && info != nullptr && terminated && LengthMatches() && badNibbles == 0 &&
         checksum != ChecksumVerdict::Bad;
}

std::vector<std::string> SysexMessage::Faults() const {
  std::vector<std::string> out;
  char text[96];
  if (!wavestation) {
    out.emplace_back("not a Wavestation message");
  } else if (!type) {
    out.emplace_back("no message type");
  } else if (info == nullptr) {
    std::snprintf(text, sizeof text, "unknown type %02X", *type);
    out.emplace_back(text);
  }
  if (!terminated) out.emplace_back("no F7 at the end");
  if (!LengthMatches()) {
    std::snprintf(text, sizeof text, "length %zu, expected %zu", length, info->totalLength);
    out.emplace_back(text);
  }
  if (badNibbles > 0) {
    std::snprintf(text, sizeof text, "%zu data bytes above 0F", badNibbles);
    out.emplace_back(text);
  }
  if (checksum == ChecksumVerdict::Bad) out.emplace_back("bad checksum");
  return out;
}

size_t SysexStart(ContainerFormat format) { return Format(format).sysexStart; }

SysexWalk WalkSysex(std::span<const uint8_t> bytes, size_t start) {
  SysexWalk walk;
  walk.start = std::min(start, bytes.size());
  size_t i = walk.start;
  while (i < bytes.size()) {
    if (bytes[i] != kSysexStart) {
      ++walk.skippedBytes;
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < bytes.size() && bytes[end] < 0x80) ++end;
    bool terminated = end < bytes.size() && bytes[end] == kSysexEnd;
    if (terminated) ++end;
    walk.messages.push_back(Describe(bytes.subspan(i, end - i), i, terminated));
    i = end;
  }
  return walk;
}

uint8_t DecodeNibblePair(uint8_t low, uint8_t high) {
  return static_cast<uint8_t>((low & 0x0F) | ((high & 0x0F) << 4));
}

std::vector<uint8_t> DecodeNibbles(std::span<const uint8_t> raw, size_t offset, size_t count) {
  std::vector<uint8_t> out;
  out.reserve(count);
  for (size_t i = 0; i < count && offset + 2 * i + 1 < raw.size(); ++i) {
    out.push_back(DecodeNibblePair(raw[offset + 2 * i], raw[offset + 2 * i + 1]));
  }
  return out;
}

std::string DisplayName(std::span<const uint8_t> decoded) {
  std::string out;
  for (uint8_t b : decoded) {
    if (b == 0x00) break;
    out += (b < 0x20 || b >= 0x7F) ? ' ' : static_cast<char>(b);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

uint8_t SysexChecksum(std::span<const uint8_t> bytes, size_t from, size_t to) {
  unsigned sum = 0;
  for (size_t i = from; i < to && i < bytes.size(); ++i) sum += bytes[i];
  return static_cast<uint8_t>(sum & 0x7F);
}

std::vector<size_t> FixChecksums(std::vector<uint8_t>& bytes, const SysexWalk& walk) {
  std::vector<size_t> changed;
  for (const SysexMessage& m : walk.messages) {
    if (m.checksum != ChecksumVerdict::Bad) continue;
    size_t at = m.offset + m.length - 2;
    bytes[at] = *m.computedChecksum;
    changed.push_back(at);
  }
  return changed;
}

const std::vector<RequestKindInfo>& RequestKinds() { return kRequests; }

const RequestKindInfo* FindRequestKind(std::string_view word) {
  std::string w = Lower(word);
  for (const RequestKindInfo& r : kRequests) {
    if (Lower(r.word) == w) return &r;
  }
  return nullptr;
}

std::vector<uint8_t> BuildDumpRequest(RequestKind kind, int channel, uint8_t bank) {
  const RequestKindInfo* info = nullptr;
  for (const RequestKindInfo& r : kRequests) {
    if (r.kind == kind) info = &r;
  }
  std::vector<uint8_t> out = {kSysexStart, kKorgId, ChannelByteFor(channel), kWavestationId, info->requestType};
  if (info->hasBank) out.push_back(bank);
  out.push_back(kSysexEnd);
  return out;
}

std::optional<uint8_t> ParseMemoryBank(std::string_view text) {
  static const char* const kWords[] = {"ram1", "ram2", "rom", "card", "ram3"};
  std::string w = Lower(text);
  for (uint8_t i = 0; i < 5; ++i) {
    if (w == kWords[i]) return i;
  }
  return std::nullopt;
}

bool MixedChannels(const SysexWalk& walk) {
  std::optional<uint8_t> first;
  for (const SysexMessage& m : walk.messages) {
    if (!m.wavestation || !m.channelByte) continue;
    if (first && *first != *m.channelByte) return true;
    first = m.channelByte;
  }
  return false;
}

}  // namespace bw::banks
