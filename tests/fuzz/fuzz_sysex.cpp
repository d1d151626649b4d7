// Fuzzes the SysEx message walker, the nibble name decoder and checksum mending with arbitrary bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "banks/sysex.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bw::banks;
  std::vector<uint8_t> bytes(data, data + size);
  // The first byte picks a start: inside, at or past the end of the bytes.
  const size_t start = size == 0 ? 0 : data[0] % (size + 2);
  SysexWalk walk = WalkSysex(bytes, start);
  size_t covered = walk.skippedBytes;
  for (const SysexMessage& m : walk.messages) {
    Require(m.offset >= start && m.length >= 1 && m.offset + m.length <= size);
    Require(bytes[m.offset] == kSysexStart);
    covered += m.length;
    // The walk sums and counts a word at a time; byte by byte must agree.
    if (m.computedChecksum) {
      unsigned sum = 0;
      size_t big = 0;
      for (size_t at = m.offset + m.info->headerLength; at < m.offset + m.length - 2; ++at) {
        sum += bytes[at];
        big += bytes[at] > 0x0F ? 1 : 0;
      }
      Require(*m.computedChecksum == (sum & 0x7F) && m.badNibbles == big && *m.storedChecksum == bytes[m.offset + m.length - 2]);
    }
    // One rule: a message is sound exactly when no fault is found in it.
    Require(m.Sound() == m.Faults().empty());
    Require(m.Faulty() == (!m.Sound() && !m.Foreign()));
    for (const std::string& name : m.names) {
      for (char c : name) Require(static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) < 0x7F);
    }
  }
  Require(start >= size || covered == size - start);

  // After mending, every message that could be mended walks as "ok"; the others keep their verdict,
  // and only checksum bytes of mendable messages change.
  std::vector<uint8_t> mended = bytes;
  std::vector<size_t> changed = FixChecksums(mended, walk);
  for (size_t at : changed) Require(at < size);
  SysexWalk again = WalkSysex(mended, start);
  Require(again.messages.size() == walk.messages.size());
  for (size_t i = 0; i < again.messages.size(); ++i) {
    const SysexMessage& before = walk.messages[i];
    const bool mendable = ChecksumMendBlockers(before).empty();
    if (mendable) Require(again.messages[i].checksum != ChecksumVerdict::Bad);
    if (!mendable) Require(again.messages[i].checksum == before.checksum);
    for (size_t at = before.offset; !mendable && at < before.offset + before.length; ++at) Require(mended[at] == bytes[at]);
  }

  // Fed in pieces (sizes taken from the bytes themselves), the streaming walk finds the same.
  if (start < size) {
    std::vector<SysexMessage> pieces;
    SysexScanner scanner([&](const SysexMessage& m) { pieces.push_back(m); }, start);
    for (size_t at = start, k = 0; at < size; ++k) {
      const size_t n = std::min<size_t>(size - at, 1 + data[k % size] % 13);
      scanner.Feed(std::span<const uint8_t>(bytes).subspan(at, n));
      at += n;
    }
    scanner.Finish();
    Require(scanner.SkippedBytes() == walk.skippedBytes && pieces.size() == walk.messages.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      const SysexMessage& a = pieces[i];
      const SysexMessage& b = walk.messages[i];
      Require(a.offset == b.offset && a.length == b.length && a.terminated == b.terminated);
      Require(a.computedChecksum == b.computedChecksum && a.badNibbles == b.badNibbles && a.names == b.names);
    }
  }

  // The nibble decoder and display rule on a span of the bytes (as long as a name, or a little more).
  if (size >= 2) {
    const size_t offset = data[size - 1] % size;
    const size_t count = std::min<size_t>((size - offset) / 2, 40);
    std::string name = DisplayName(DecodeNibbles(bytes, offset, count));
    Require(name.size() <= count);
    for (char c : name) Require(static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) < 0x7F);
  }
  (void)ParseMemoryBank(std::string_view(reinterpret_cast<const char*>(data), std::min<size_t>(size, 12)));
  return 0;
}
