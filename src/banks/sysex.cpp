// Walking, checking and mending the Wavestation SysEx messages of a bank, and building requests.
#include "banks/sysex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/text.h"

namespace bw::banks {

namespace {

// Dumps first, then requests and the data-load replies.
constexpr MessageTypeInfo kTypes[] = {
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

// The flag in each row decides whether BuildDumpRequest adds a memory bank byte. The words are
// compared after Lower, so the hyphen in one of them does not matter to the user.
constexpr RequestKindInfo kRequests[] = {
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
  // Raw offsets count bytes of the message as sent, where each data byte takes two.
  size_t first;
  // It is 0 for the single dumps, which have one name and so no second one to reach.
  size_t stride;
  size_t count;
  // Counted in decoded characters, so a name covers twice as many raw bytes.
  size_t length;
};

// The wave sequence names lie at byte 8528 of the decoded block, so their raw offset is 6 + 2 *
// 8528 = 17062. Each name of 8 characters takes 16 raw bytes, which is the stride.
const NameLayout kNameLayouts[] = {
    {0x4C, NameKind::Patch, 6, 852, 35, 16},
    {0x40, NameKind::Patch, 7, 0, 1, 16},
    {0x4D, NameKind::Performance, 6, 362, 50, 16},
    {0x49, NameKind::Performance, 7, 0, 1, 16},
    {0x54, NameKind::WaveSequence, 17062, 16, 32, 8},
};

// The longest stretch of a message any rule here reads: the header and the names of the
// largest dump.
constexpr size_t kHeadKept = 29828;

// head: the message's first bytes (all of them up to kHeadKept); length: the whole message's.
void ReadNames(std::span<const uint8_t> head, size_t length, SysexMessage& m) {
  // m.type must be set before this is called, since it is dereferenced without a test.
  for (const NameLayout& l : kNameLayouts) {
    if (l.type != *m.type) continue;
    m.nameKind = l.kind;
    for (size_t i = 0; i < l.count; ++i) {
      // The length is tested against 2 first because length - 2 is unsigned and would wrap. The
      // last sequence name starts at 17062 + 31 * 16 = 17558 and ends at 17574, just before the
      // checksum of a 17576-byte dump.
      size_t at = l.first + i * l.stride;
      // Only names lying wholly inside the message's data, before its checksum.
      if (length < 2 || at + 2 * l.length > length - 2 || at + 2 * l.length > head.size()) break;
      m.names.push_back(DisplayName(DecodeNibbles(head, at, l.length)));
    }
  }
}

// What a walked message is. head holds its first bytes (F0 on, without the F7); sumFrom5 and
// bigFrom5 sum and count (above 0F) its bytes from offset 5 to the end, F7 left out; last is
// the byte before the F7.
SysexMessage Describe(std::span<const uint8_t> head, size_t offset, size_t length, bool terminated, uint64_t sumFrom5,
                      size_t bigFrom5, uint8_t last) {
  // The fields are filled in as far as the message can be understood. Each early return leaves the
  // later ones at their defaults, and Faults tells from them how far it got.
  SysexMessage m;
  m.offset = offset;
  m.length = length;
  m.terminated = terminated;
  if (head.size() >= 4) {
    // The low four bits of the third byte carry the channel, so only its high four bits are
    // compared.
    m.wavestation = head[1] == kKorgId && (head[2] & 0xF0) == 0x30 && head[3] == kWavestationId;
  }
  if (!m.wavestation) return m;
  m.channelByte = head[2];
  if (head.size() < 5 || head[4] >= 0x80) return m;
  m.type = head[4];
  m.info = FindMessageType(*m.type);
  if (m.info == nullptr) return m;
  // The bank byte is left empty, not set to 0, when the message is too short to have one. The same
  // goes for the number byte below.
  if (m.info->hasBank && head.size() > 5) m.bank = head[5];
  if (m.info->hasNumber && head.size() > 6) m.number = head[6];
  const size_t h = m.info->headerLength;
  // Past the header there must be room for a checksum and the F7; otherwise no checksum is
  // compared and no names are read.
  if (m.info->hasChecksum && terminated && length >= h + 2) {
    // Data bytes run from h to the checksum, the byte before the F7.
    uint64_t sum = sumFrom5 - last;
    size_t big = bigFrom5 - (last > 0x0F ? 1 : 0);
    // The running sums began at offset 5 for every type because the type's header length was not
    // yet known. Header bytes from there up to h are now taken off again: for type 40, with h = 7,
    // these are the bytes at 5 and 6. With h = 5 there are none.
    for (size_t i = 5; i < h; ++i) {
      sum -= head[i];
      big -= head[i] > 0x0F ? 1 : 0;
    }
    m.storedChecksum = last;
    // Only the low seven bits are kept, since a data byte in SysEx must stay below 80.
    m.computedChecksum = static_cast<uint8_t>(sum & 0x7F);
    m.checksum = *m.storedChecksum == *m.computedChecksum ? ChecksumVerdict::Ok : ChecksumVerdict::Bad;
    m.badNibbles = big;
    ReadNames(head, length, m);
  }
  return m;
}

// Dropping blanks, hyphens and underscores makes "Wave Sequence", "wave_sequence" and
// "wave-sequence" all equal to "wavesequence".
std::string Lower(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '-' && c != '_') out += platform::AsciiLower(c);
  }
  return out;
}

}  // namespace

std::span<const MessageTypeInfo> MessageTypes() { return kTypes; }

// Gives nullptr for a type not in the table; Describe then keeps the type byte and leaves info
// empty.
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

namespace {

// The memory banks 0-4 (RAM1, RAM2, ROM, CARD, RAM3), and the numbers a single dump may carry.
constexpr uint8_t kMemoryBanks = 5;

int NumbersOf(uint8_t type) { return type == 0x40 ? 35 : type == 0x49 ? 50 : 0; }

// A missing bank byte is no fault by this test. ChecksumMendBlockers is stricter and counts it as
// a reason not to mend.
bool BankByteFault(const SysexMessage& m) { return m.info && m.info->hasBank && m.bank && *m.bank >= kMemoryBanks; }
bool NumberByteFault(const SysexMessage& m) {
  return m.info && m.info->hasNumber && m.number && *m.number >= NumbersOf(m.info->type);
}

}  // namespace

// The checksum test refuses Bad and lets None pass, so that messages of a type without a checksum
// can be sound too.
bool SysexMessage::Sound() const {
  return wavestation && info != nullptr && terminated && LengthMatches() && badNibbles == 0 &&
         checksum != ChecksumVerdict::Bad && !BankByteFault(*this) && !NumberByteFault(*this);
}

std::vector<std::string> SysexMessage::Faults() const {
  std::vector<std::string> out;
  char text[96];
  // At most one of these three is told, because each makes sense only once the ones before it
  // hold.
  if (!wavestation) {
    out.emplace_back("not a Wavestation message");
  } else if (!type) {
    out.emplace_back("no message type");
  } else if (info == nullptr) {
    std::snprintf(text, sizeof text, "unknown type %02X", *type);
    out.emplace_back(text);
  }
  if (!terminated) out.emplace_back("no F7 at the end");
  // The text reads info, so LengthMatches has to be true for a message whose info is null.
  if (!LengthMatches()) {
    std::snprintf(text, sizeof text, "length %zu, expected %zu", length, info->totalLength);
    out.emplace_back(text);
  }
  if (badNibbles > 0) {
    std::snprintf(text, sizeof text, "%zu data bytes above 0F", badNibbles);
    out.emplace_back(text);
  }
  if (BankByteFault(*this)) {
    std::snprintf(text, sizeof text, "memory bank byte %02X out of range (00-04)", *bank);
    out.emplace_back(text);
  }
  if (NumberByteFault(*this)) {
    std::snprintf(text, sizeof text, "number byte %02X out of range (00-%02X)", *number, NumbersOf(info->type) - 1);
    out.emplace_back(text);
  }
  if (checksum == ChecksumVerdict::Bad) out.emplace_back("bad checksum");
  return out;
}


// origin is the position of the first byte to be fed, so that message offsets count from the start
// of the whole source and not from the first chunk.
SysexScanner::SysexScanner(OnMessage onMessage, size_t origin) : onMessage_(std::move(onMessage)), position_(origin) {}

// All state between chunks is kept in members, so a message may be cut at any byte between two
// calls. Messages are reported from inside this call as soon as they end; Finish has to follow the
// last chunk.
void SysexScanner::Feed(std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  const uint8_t* const end = p + bytes.size();
  while (p < end) {
    if (!open_) {
      const auto* f0 = static_cast<const uint8_t*>(std::memchr(p, kSysexStart, static_cast<size_t>(end - p)));
      const uint8_t* stop = f0 ? f0 : end;
      // Bytes between messages are counted and otherwise ignored. Without an F0 the rest of the
      // chunk is skipped.
      skipped_ += static_cast<size_t>(stop - p);
      position_ += static_cast<size_t>(stop - p);
      p = stop;
      if (p == end) break;
      open_ = true;
      messageOffset_ = position_;
      // The length counts the F0 that is being stepped over here, so length_ is also the offset in
      // the message of the next byte.
      length_ = 1;
      head_.assign(1, kSysexStart);
      sumFrom5_ = 0;
      bigFrom5_ = 0;
      last_ = kSysexStart;
      ++p;
      ++position_;
      continue;
    }
    // Data bytes run to the next status byte. Until offset 5 they are only kept; after it they
    // are also summed and those above 0F counted, eight at a time while none has its top bit.
    const uint8_t* q = p;
    // These add up just the run found in this turn. The loop that follows first steps over the
    // bytes before offset 5, so they reach neither total; when a later chunk continues past that
    // point, it does nothing.
    uint64_t sum = 0;
    size_t big = 0;
    while (q < end && *q < 0x80 && length_ + static_cast<size_t>(q - p) < 5) ++q;
    constexpr uint64_t kTop = 0x8080808080808080ull;
    constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
    // Stops at the first group of eight that holds a status byte, and the byte loop below finds
    // its exact place. The same loop takes the last few bytes of a chunk.
    for (uint64_t w; q + 8 <= end; q += 8) {
      // Copied, not read through a cast pointer, because q may have any alignment. Byte order does
      // not matter, since the bytes are only added and counted.
      std::memcpy(&w, q, 8);
      if (w & kTop) break;
      // Bytes below 80: adding 70 sets the top bit exactly of those above 0F, with no carry.
      const uint64_t above = ((w + 0x7070707070707070ull) & kTop) >> 7;  // 1 in each such byte
      // The multiplication adds the eight flags into the top byte, which the shift brings down.
      // For instance 0F + 70 is 7F and leaves no flag, while 10 + 70 is 80 and leaves one.
      big += static_cast<size_t>((above * 0x0101010101010101ull) >> 56);
      // Neighbouring bytes are added into four 16-bit fields, each at most 2 * 127 = 254. The
      // multiplication in the next line adds the four fields into the top one, at most 1016, so
      // nothing overflows.
      const uint64_t pairs = (w & kLow) + ((w >> 8) & kLow);
      sum += (pairs * 0x0001000100010001ull) >> 48;
    }
    for (; q < end && *q < 0x80; ++q) {
      sum += *q;
      big += *q > 0x0F ? 1 : 0;
    }
    const size_t n = static_cast<size_t>(q - p);
    sumFrom5_ += sum;
    bigFrom5_ += big;
    // Only the first kHeadKept bytes are stored, while length and sums go on counting. With 29800
    // bytes held and a run of 100, 28 are added. The inner min keeps the subtraction from
    // wrapping.
    const size_t keep = std::min(n, kHeadKept - std::min(kHeadKept, head_.size()));
    head_.insert(head_.end(), p, p + keep);
    length_ += n;
    // An empty run leaves last_ alone. When a chunk begins with the F7, it still holds the
    // checksum from the end of the chunk before.
    if (q > p) last_ = q[-1];
    position_ += static_cast<size_t>(q - p);
    p = q;
    // The chunk ended inside a message, which stays open for the next call or for Finish.
    if (p == end) break;
    if (*p == kSysexEnd) {
      // The F7 counts towards the length but goes into neither head_ nor the sums, as Describe
      // expects.
      ++length_;
      ++p;
      ++position_;
      End(true);
    } else {
      End(false);  // another status byte ends it; it is looked at afresh
    }
  }
}

// A message still open at the end of the input is reported as one without its F7. A second call
// does nothing, since End has closed it.
void SysexScanner::Finish() {
  if (open_) End(false);
}

void SysexScanner::End(bool terminated) {
  open_ = false;
  ++count_;
  onMessage_(Describe(head_, messageOffset_, length_, terminated, sumFrom5_, bigFrom5_, last_));
}

SysexWalk WalkSysex(std::span<const uint8_t> bytes, size_t start) {
  SysexWalk walk;
  // A start past the end is pulled back to it, which gives an empty walk and keeps subspan within
  // its bounds.
  walk.start = std::min(start, bytes.size());
  SysexScanner scanner([&walk](const SysexMessage& m) { walk.messages.push_back(m); }, walk.start);
  scanner.Feed(bytes.subspan(walk.start));
  scanner.Finish();
  // Bytes before start are not among these, because the scanner never sees them.
  walk.skippedBytes = scanner.SkippedBytes();
  return walk;
}

// The low half comes first: the pair 01 04 gives 41, the letter A.
uint8_t DecodeNibblePair(uint8_t low, uint8_t high) {
  return static_cast<uint8_t>((low & 0x0F) | ((high & 0x0F) << 4));
}

// The result may be shorter than count: with five raw bytes left it holds two values, and the odd
// byte is dropped.
std::vector<uint8_t> DecodeNibbles(std::span<const uint8_t> raw, size_t offset, size_t count) {
  // As many whole pairs as the bytes hold, sized first so that the loop runs unchecked.
  const size_t pairs = offset < raw.size() ? std::min(count, (raw.size() - offset) / 2) : 0;
  std::vector<uint8_t> out(pairs);
  const uint8_t* in = raw.data() + offset;
  for (size_t i = 0; i < pairs; ++i) out[i] = DecodeNibblePair(in[2 * i], in[2 * i + 1]);
  return out;
}

// A zero byte ends the name, and a byte outside printable ASCII becomes a blank so that the
// letters after it keep their places. The bytes 41 01 42 20 00 43 give "A B".
std::string DisplayName(std::span<const uint8_t> decoded) {
  std::string out;
  for (uint8_t b : decoded) {
    if (b == 0x00) break;
    out += (b < 0x20 || b >= 0x7F) ? ' ' : static_cast<char>(b);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Adds from up to but not including to, and stops early where the bytes end. Should the sum wrap,
// its low seven bits are still right.
uint8_t SysexChecksum(std::span<const uint8_t> bytes, size_t from, size_t to) {
  unsigned sum = 0;
  for (size_t i = from; i < to && i < bytes.size(); ++i) sum += bytes[i];
  return static_cast<uint8_t>(sum & 0x7F);
}

std::vector<std::string> ChecksumMendBlockers(const SysexMessage& m) {
  std::vector<std::string> out;
  if (!m.wavestation || m.info == nullptr || !m.info->hasChecksum) {
    out.emplace_back(!m.wavestation ? "not a Wavestation message" : m.info == nullptr ? "type not in the message table"
                                                                                     : "a message without a checksum");
    // Returns at once because the tests below read info, which may be null here.
    return out;
  }
  if (!m.terminated) out.emplace_back("no F7 at the end");
  if (!m.LengthMatches()) {
    out.emplace_back("length " + std::to_string(m.length) + ", the type's is " + std::to_string(m.info->totalLength));
  }
  // Unlike BankByteFault, this also blocks when the byte is missing. A bad checksum itself is not
  // listed, since that is what the mending is for.
  if (m.info->hasBank && (!m.bank || *m.bank >= kMemoryBanks)) out.emplace_back("memory bank byte out of range");
  if (m.info->hasNumber && (!m.number || *m.number >= NumbersOf(m.info->type))) out.emplace_back("number byte out of range");
  if (m.badNibbles > 0) out.emplace_back(std::to_string(m.badNibbles) + " data bytes above 0F");
  return out;
}

// The walk must come from these same bytes, as its offsets are used without a check. It is not
// updated, so its verdicts stay Bad until the bytes are walked again.
std::vector<size_t> FixChecksums(std::vector<uint8_t>& bytes, const SysexWalk& walk) {
  std::vector<size_t> changed;
  for (const SysexMessage& m : walk.messages) {
    if (m.checksum != ChecksumVerdict::Bad || !ChecksumMendBlockers(m).empty()) continue;
    // The checksum sits just before the F7. With no blockers left, the message is complete and of
    // its type's full length: one patch dump at offset 0 has its checksum at 861 - 2 = 859.
    size_t at = m.offset + m.length - 2;
    bytes[at] = *m.computedChecksum;
    changed.push_back(at);
  }
  return changed;
}

std::span<const RequestKindInfo> RequestKinds() { return kRequests; }

const RequestKindInfo* FindRequestKind(std::string_view word) {
  std::string w = Lower(word);
  for (const RequestKindInfo& r : kRequests) {
    if (Lower(r.word) == w) return &r;
  }
  return nullptr;
}

// Each kind needs its row in kRequests, since info is used without a test. A request with a bank
// byte is 7 bytes long and one without is 6, the same lengths as in kTypes. The bank is ignored
// for kinds that have none.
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
  // The index in this list is the bank byte itself, so the order must not change: "RAM 3" becomes
  // "ram3" and gives 4.
  static const char* const kWords[] = {"ram1", "ram2", "rom", "card", "ram3"};
  std::string w = Lower(text);
  for (uint8_t i = 0; i < 5; ++i) {
    if (w == kWords[i]) return i;
  }
  return std::nullopt;
}

void ChannelsSeen::Add(const SysexMessage& m) {
  if (!m.wavestation || !m.channelByte) return;
  // Compared with the first channel byte seen, which is kept from then on. Once set, mixed stays
  // set, even if later messages match the first again.
  if (first && *first != *m.channelByte) mixed = true;
  if (!first) first = m.channelByte;
}

bool MixedChannels(const SysexWalk& walk) {
  ChannelsSeen seen;
  for (const SysexMessage& m : walk.messages) seen.Add(m);
  return seen.mixed;
}

}  // namespace bw::banks
