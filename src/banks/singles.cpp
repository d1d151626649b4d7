// Single dumps found and held as one-sound banks.
#include "banks/singles.h"

#include <algorithm>

#include "banks/sysex.h"

namespace bw::banks {

// Picks the single patch and performance dumps out of a file's SysEx messages and decodes each
// into a zero-filled buffer as long as a whole bank. The record goes to the offset its number has
// in a real bank, so bank readers work on it unchanged.
std::vector<HeldSingle> ReadSingles(std::span<const uint8_t> bytes, size_t start) {
  std::vector<HeldSingle> out;
  size_t index = 0;
  for (const SysexMessage& m : WalkSysex(bytes, start).messages) {
    // Counted before the filters, so skipped messages use up numbers too: a dump after two other
    // messages gets index 3.
    ++index;
    if (!m.Sound() || !m.type || !m.number) continue;
    // WaveSequence stands for neither single type here.
    const SoundKind kind = *m.type == kSinglePatchType         ? SoundKind::Patch
                           : *m.type == kSinglePerformanceType ? SoundKind::Performance
                                                               : SoundKind::WaveSequence;
    if (kind == SoundKind::WaveSequence || *m.number >= SoundCount(kind)) continue;
    std::optional<DecodedMessage> decoded = DecodeMessage(bytes.subspan(m.offset, m.length));
    if (!decoded) continue;
    HeldSingle single;
    single.number = *m.number;
    single.index = index;
    single.bank.index = index;
    single.bank.kind = kind;
    single.bank.bank = decoded->header[5];
    single.bank.offset = m.offset;
    single.bank.message.header = decoded->header;
    single.bank.message.data.assign(DecodedLength(kind), 0);
    std::copy(decoded->data.begin(), decoded->data.end(),
              single.bank.message.data.begin() + static_cast<std::ptrdiff_t>(RecordOffset(kind, single.number)));
    out.push_back(std::move(single));
  }
  return out;
}

}  // namespace bw::banks
