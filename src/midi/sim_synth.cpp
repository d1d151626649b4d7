// The simulated synthesizer: its memory, the messages it takes and the answers it gives.
#include "midi/sim_synth.h"

#include <algorithm>
#include <stdexcept>

#include "banks/library.h"
#include "banks/sysex.h"

namespace bw::midi {

namespace {

using banks::SoundKind;

// SimSynth::Reply puts these values in byte 4 of its six-byte message. WriteDump and ResendSlowly
// test for the same two values, so both sides must agree.
constexpr uint8_t kLoaded = 0x23;
constexpr uint8_t kLoadError = 0x24;

// The checksum stands just before the closing F7, so the summed bytes run from headerLength to
// size - 2. The size test comes first because size - 2 would wrap on a very short message.
bool Checksummed(const std::vector<uint8_t>& m, size_t headerLength) {
  return m.size() > headerLength + 2 && banks::SysexChecksum(m, headerLength, m.size() - 2) == m[m.size() - 2];
}

const char* BankWord(uint8_t bank) {
  static const char* const kWords[] = {"R1", "R2", "RO", "CA", "R3"};
  return bank < 5 ? kWords[bank] : "??";
}

}  // namespace

// The channel is kept zero-based so it can be ORed into 0x30: channel 1 gives 0x30, channel 16
// gives 0x3F. Values outside 1..16 move to the nearest end.
SimSynth::SimSynth(int channel) : channel_(static_cast<uint8_t>(std::clamp(channel, 1, 16) - 1)) {
  for (int b = 0; b < kBanks; ++b) {
    patches_[b].assign(banks::DecodedLength(SoundKind::Patch), 0);
    performances_[b].assign(banks::DecodedLength(SoundKind::Performance), 0);
    sequences_[b].assign(banks::DecodedLength(SoundKind::WaveSequence), 0);
  }
}

// Writes straight into memory, ROM included, without the refusals a dump on the wire meets. One
// generator state runs through all the banks, so the same seed gives the same memory again.
void SimSynth::FillDistinct(uint32_t seed) {
  uint32_t state = seed * 2654435761u + 1;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    return static_cast<uint8_t>(state >> 24);
  };
  for (uint8_t b = 0; b < kBanks; ++b) {
    for (SoundKind kind : {SoundKind::Patch, SoundKind::Performance, SoundKind::WaveSequence}) {
      std::vector<uint8_t>& data = Data(kind, b);
      // The filling has to come before the names, which overwrite part of it.
      for (uint8_t& byte : data) byte = next();
      for (int n = 0; n < banks::SoundCount(kind); ++n) {
        const std::string word = kind == SoundKind::Patch ? "PATCH" : kind == SoundKind::Performance ? "PERF" : "S";
        const std::string name = std::string(BankWord(b)) + " " + word + " " + std::to_string(n);
        banks::WriteName(std::span<uint8_t>(data).subspan(banks::NameOffset(kind, n), banks::NameWidth(kind)), name);
      }
    }
  }
}

void SimSynth::Load(std::span<const uint8_t> bytes) {
  for (const banks::HeldBank& held : banks::ReadLibrary(bytes, 0).banks) {
    // A bank number past the last is skipped here, since Data would throw on it. ROM can be loaded
    // this way, and neither a reply nor storedDumps results.
    if (held.bank < kBanks) Data(held.kind, held.bank) = held.message.data;
  }
}

// Gives a reference into the memory itself, so callers change it in place. OnSysex checks the bank
// first, so a message from the wire never reaches the throw.
std::vector<uint8_t>& SimSynth::Data(SoundKind kind, uint8_t bank) {
  if (bank >= kBanks) throw std::out_of_range("no memory bank " + std::to_string(bank));
  return kind == SoundKind::Patch ? patches_[bank] : kind == SoundKind::Performance ? performances_[bank] : sequences_[bank];
}

const std::vector<uint8_t>& SimSynth::Data(SoundKind kind, uint8_t bank) const {
  // The other overload only picks a block and changes nothing, so the cast modifies no memory.
  return const_cast<SimSynth*>(this)->Data(kind, bank);
}

// Meant for patches and performances; wave sequences have no length here. The number is not
// checked, so the caller compares it with SoundCount first. The span points into the bank and goes
// stale when the bank's vector is replaced.
std::span<const uint8_t> SimSynth::Record(SoundKind kind, uint8_t bank, int number) const {
  const size_t length = kind == SoundKind::Patch ? banks::kPatchRecordLength : banks::kPerformanceRecordLength;
  return std::span<const uint8_t>(Data(kind, bank)).subspan(banks::RecordOffset(kind, number), length);
}

std::vector<uint8_t> SimSynth::Memory() const {
  std::vector<uint8_t> all;
  for (uint8_t b = 0; b < kBanks; ++b) {
    for (SoundKind kind : {SoundKind::Patch, SoundKind::Performance, SoundKind::WaveSequence}) {
      const std::vector<uint8_t>& data = Data(kind, b);
      all.insert(all.end(), data.begin(), data.end());
    }
  }
  return all;
}

// Builds messages byte by byte. status_ is 0xF0 inside a SysEx, a channel status while running
// status holds, and 0 when data bytes are to be ignored. Both sorts of message collect in
// channelMessage_.
void SimSynth::Send(uint8_t byte) {
  if (byte >= 0xF8) return;  // real-time bytes never count
  // An F0 inside an unfinished SysEx drops what was collected and starts again.
  if (byte == 0xF0) {
    status_ = 0xF0;
    channelMessage_.assign(1, byte);
    return;
  }
  if (status_ == 0xF0) {
    if (byte == 0xF7) {
      channelMessage_.push_back(byte);
      status_ = 0;
      OnMessage(std::move(channelMessage_));
      // A moved-from vector has unspecified contents, so it is emptied explicitly before the next
      // message.
      channelMessage_.clear();
      return;
    }
    if (byte < 0x80) {
      // Past 1 MiB further data bytes are dropped, but the F7 still ends the message, which then
      // arrives shortened.
      if (channelMessage_.size() < (1u << 20)) channelMessage_.push_back(byte);
      return;
    }
    status_ = 0;  // another status ends a SysEx cut short: it is not taken
  }
  if (byte >= 0x80) {
    // F1 to F7 cancel running status, so data bytes after them are ignored until a new channel
    // status or F0.
    status_ = byte < 0xF0 ? byte : 0;
    channelMessage_.assign(1, byte);
    return;
  }
  if (status_ == 0) return;
  // After 90 3C 40 the buffer is empty, so a following 3E 40 gets its 90 back from status_ and
  // makes a second note.
  if (channelMessage_.empty()) channelMessage_.assign(1, status_);  // running status
  channelMessage_.push_back(byte);
  // Program change and channel pressure carry one data byte, the other channel messages two.
  const size_t length = (status_ & 0xF0) == 0xC0 || (status_ & 0xF0) == 0xD0 ? 2 : 3;
  if (channelMessage_.size() == length) {
    OnMessage(std::move(channelMessage_));
    channelMessage_.clear();
  }
}

void SimSynth::OnMessage(std::vector<uint8_t> m) {
  // Recorded before the connection test, which counts this message too: with disconnectAfter at 2,
  // the third message is listed but has no effect.
  messages.push_back(m);
  if (!Connected()) return;
  if (m[0] == 0xF0) {
    OnSysex(m);
    return;
  }
  SynthEvent e;
  e.channel = m[0] & 0x0F;
  e.a = m[1];
  e.b = m.size() > 2 ? m[2] : 0;
  e.atMs = nowMs_;
  switch (m[0] & 0xF0) {
    // By MIDI convention a note-on with velocity 0 is a note-off.
    case 0x90: e.kind = e.b == 0 ? SynthEvent::Kind::NoteOff : SynthEvent::Kind::NoteOn; break;
    case 0x80: e.kind = SynthEvent::Kind::NoteOff; break;
    case 0xB0: e.kind = SynthEvent::Kind::ControlChange; break;
    case 0xC0: e.kind = SynthEvent::Kind::ProgramChange; break;
    default: break;
  }
  events.push_back(e);
}

// Handles requests and dumps alike. A message for another channel or device, of an unknown type or
// for a bank above 4 is dropped without any reply; only a dump that gets past these tests can earn
// a 24.
void SimSynth::OnSysex(const std::vector<uint8_t>& m) {
  if (m.size() < 6 || m[1] != banks::kKorgId || m[2] != (0x30 | channel_) || m[3] != banks::kWavestationId) return;
  const uint8_t type = m[4];
  const auto kindOf = [](uint8_t t) -> std::optional<SoundKind> {
    if (t == 0x10 || t == banks::kSinglePatchType || t == 0x1C || t == banks::kPatchBankType) return SoundKind::Patch;
    if (t == 0x19 || t == banks::kSinglePerformanceType || t == 0x1D || t == banks::kPerformanceBankType)
      return SoundKind::Performance;
    if (t == 0x0C || t == banks::kSequenceBankType) return SoundKind::WaveSequence;
    return std::nullopt;
  };
  const std::optional<SoundKind> kind = kindOf(type);
  if (!kind) return;
  const uint8_t bank = m[5];
  if (bank >= kBanks) return;
  const bool single = type == 0x10 || type == 0x19 || type == banks::kSinglePatchType || type == banks::kSinglePerformanceType;
  const bool request = type == 0x10 || type == 0x19 || type == 0x1C || type == 0x1D || type == 0x0C;
  if (request) {
    // A single request has a slot number between bank and F7, a bank request does not, hence 8 and
    // 7 bytes. Other lengths go unanswered.
    if (m.size() != (single ? 8u : 7u)) return;
    if (single) {
      const int number = m[6];
      if (number >= banks::SoundCount(*kind)) return;
      // Only the number in the header changes; the data is still that of the slot asked for.
      const uint8_t carried = static_cast<uint8_t>(answerNumber.value_or(number));
      std::vector<uint8_t> dump = banks::BuildSingle(*kind, Record(*kind, bank, number), channel_ + 1, bank, carried);
      if (spoilAnswerChecksum) dump[dump.size() - 2] ^= 0x01;
      Answer(std::move(dump));
    } else {
      banks::DecodedMessage bankMessage;
      bankMessage.header = {banks::kSysexStart, banks::kKorgId, static_cast<uint8_t>(0x30 | channel_),
                            banks::kWavestationId, banks::BankMessageType(*kind), bank};
      bankMessage.data = Data(*kind, bank);
      Answer(banks::EncodeMessage(bankMessage));
    }
    return;
  }
  const std::optional<banks::DecodedMessage> decoded = banks::DecodeMessage(m);
  if (!decoded) {
    Reply(kLoadError);
    return;
  }
  // The slot number of a single dump is part of the header, so its checksummed data starts one
  // byte later.
  const size_t headerLength = single ? 7 : 6;
  if (!Checksummed(m, headerLength) || bank == kRomBank || loadErrors > 0) {
    // A dump refused for its checksum or for ROM also uses up one of the forced errors; one that
    // could not be decoded does not.
    if (loadErrors > 0) --loadErrors;
    Reply(kLoadError);
    return;
  }
  if (single) {
    const int number = m[6];
    if (number >= banks::SoundCount(*kind)) {
      Reply(kLoadError);
      return;
    }
    std::vector<uint8_t>& data = Data(*kind, bank);
    std::copy(decoded->data.begin(), decoded->data.end(),
              data.begin() + static_cast<std::ptrdiff_t>(banks::RecordOffset(*kind, number)));
  } else {
    Data(*kind, bank) = decoded->data;
  }
  // Reached only once memory has changed, so refused dumps are not counted.
  ++storedDumps;
  Reply(kLoaded);
}

void SimSynth::Reply(uint8_t type) {
  Answer({banks::kSysexStart, banks::kKorgId, static_cast<uint8_t>(0x30 | channel_), banks::kWavestationId, type,
          banks::kSysexEnd});
}

void SimSynth::Answer(std::vector<uint8_t> bytes) {
  if (silent) return;
  // The dump goes out at the wire's rate after the delay, and comes whole, as MIDI libraries
  // hand a SysEx over.
  int64_t at = nowMs_ + answerDelayMs + static_cast<int64_t>(bytes.size()) * 1000 / 3125;
  // An answer never comes before the one queued ahead of it: a reply due at 1 ms behind a dump due
  // at 200 ms also waits until 200. Take looks only at the front and relies on this order.
  if (!pending_.empty()) at = std::max(at, pending_.back().atMs);
  pending_.push_back({at, std::move(bytes)});
}

// Waiting moves the shared clock instead of blocking. If the first answer is already due the clock
// stays; otherwise it goes to that answer or to the end of the wait, whichever is sooner. With an
// answer due at 200 and waits of 10 ms from 0, the twentieth call brings it.
std::vector<MidiPiece> SimSynth::Voice::Take(int waitMs) {
  std::vector<MidiPiece>& pending = synth_.pending_;
  const int64_t until = synth_.nowMs_ + std::max(waitMs, 0);
  if (pending.empty() || pending.front().atMs > synth_.nowMs_)
    synth_.nowMs_ = pending.empty() ? until : std::min(until, std::max(synth_.nowMs_, pending.front().atMs));
  std::vector<MidiPiece> due;
  while (!pending.empty() && pending.front().atMs <= synth_.nowMs_) {
    due.push_back(std::move(pending.front()));
    pending.erase(pending.begin());
  }
  return due;
}

}  // namespace bw::midi
