// Single requests, checked answers and confirmed writes.
#include "midi/synth_slots.h"

#include <algorithm>

#include "banks/library.h"
#include "banks/references.h"
#include "banks/sysex.h"
#include "midi/interrupt.h"

namespace bw::midi {

namespace {

using banks::SoundKind;

// AwaitAnswer hands these on as they are and uses 0 for no answer, so neither may become 0.
constexpr uint8_t kLoaded = 0x23;
constexpr uint8_t kLoadError = 0x24;

// Tenths are cut off, not rounded: 2000 gives "2", 2350 gives "2.3".
std::string Seconds(int ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) : std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100);
}

// The channel goes into the low half of the third byte, so channel 3 is 0x32. The length test also
// lets callers read bytes 4 and 5 of an accepted message without checking again.
bool FromSynth(std::span<const uint8_t> m, int channel) {
  return m.size() >= 6 && m[0] == banks::kSysexStart && m[1] == banks::kKorgId &&
         m[2] == 0x30 + ((channel - 1) & 0x0F) && m[3] == banks::kWavestationId;
}

// Takes what the input brings until accept says a message is the one awaited, or ms pass.
std::optional<std::vector<uint8_t>> Await(MidiInput& in, int ms, const std::function<bool(std::span<const uint8_t>)>& accept) {
  std::optional<std::vector<uint8_t>> found;
  SysexAssembler assembler;
  assembler.onMessage = [&](std::span<const uint8_t> m) {
    // The first accepted message is kept, and others in the same batch are dropped. It is copied
    // because it must outlive the callback.
    if (!found && accept(m)) found.emplace(m.begin(), m.end());
  };
  // The deadline is on the input's own clock, so a simulated synth's virtual time counts as well
  // as real time.
  const int64_t until = in.NowMs() + ms;
  while (!found) {
    const int64_t now = in.NowMs();
    if (now >= until) break;
    // Waits in slices of at most 10 ms, shortened near the end so the deadline is not overrun:
    // with 4 ms left it asks for 4.
    for (const MidiPiece& piece : in.Take(static_cast<int>(std::min<int64_t>(10, until - now)))) assembler.Push(piece.bytes);
  }
  return found;
}

// Drops what came before, so an old answer is never taken for the next one.
void Drain(MidiInput& in) { in.Take(0); }

// Draining has to come before sending, or the answer itself could be thrown away. The answer is
// matched by sender and dump type only; whether it is for the right slot or bank is left to
// RequestSingle and RequestBank.
std::optional<std::vector<uint8_t>> RequestDump(SynthLink& link, const std::vector<uint8_t>& request, uint8_t dumpType,
                                                const std::string& what, std::string& error) {
  Drain(link.in);
  link.SendMessage(request);
  // Any other message, a 24 included, is passed over, and the wait goes on until answerMs has run
  // out.
  std::optional<std::vector<uint8_t>> dump = Await(link.in, link.answerMs, [&](std::span<const uint8_t> m) {
    return FromSynth(m, link.channel) && m[4] == dumpType;
  });
  if (!dump) {
    error = "the synth did not answer the request for " + what + " within " + Seconds(link.answerMs) +
            " s: is it connected, on channel " + std::to_string(link.channel) + ", with SysEx reception on?";
    return std::nullopt;
  }
  const banks::SysexWalk walk = banks::WalkSysex(*dump, 0);
  if (walk.messages.size() != 1 || !walk.messages[0].Sound()) {
    std::vector<std::string> faults = walk.messages.empty() ? std::vector<std::string>{} : walk.messages[0].Faults();
    error = "the synth's answer for " + what + " is damaged (" + (faults.empty() ? "broken framing" : faults[0]) +
            "); nothing was written";
    return std::nullopt;
  }
  return dump;
}

}  // namespace

std::string SynthSlot::Text() const { return banks::SlotText(kind, bank, number); }

std::string SynthSlot::Words() const {
  return std::string(banks::BankWord(bank)) + " " + (kind == SoundKind::Patch ? "patch" : "performance") + " " +
         std::to_string(number);
}

std::optional<SynthSlot> ParseSynthSlot(const std::string& text, std::string& error) {
  std::optional<banks::Slot> slot = banks::ParseSlot(text, error);
  if (!slot) return std::nullopt;
  // ParseSlot also accepts a slot without a bank, but a request to the synth has to name one.
  if (!slot->bank) {
    error = "'" + text + "' names no memory bank: write BANK:KIND:N, for example RAM1:patch:34";
    return std::nullopt;
  }
  if (slot->kind == SoundKind::WaveSequence) {
    error = "the synth has no single wave sequence dump; a slot here is a patch or a performance";
    return std::nullopt;
  }
  return SynthSlot{slot->kind, *slot->bank, slot->number};
}

void SynthLink::Pause(int ms) {
  // Zero or less does not reach the callback either.
  if (ms <= 0) return;
  if (pause) {
    pause(ms);
  } else {
    PauseMs(ms);
  }
}

void SynthLink::SendMessage(std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) out.Send(b);
  out.Flush();
}

std::string UsualCauses(int channel) {
  return "usual causes: SysEx reception off, memory protect on, " +
         (channel > 0 ? "the synth not on channel " + std::to_string(channel) : std::string("the wrong channel")) +
         ", no MIDI input connected";
}

std::optional<SynthSlot> CheckSingleDump(std::span<const uint8_t> dump, std::string& error) {
  const banks::SysexWalk walk = banks::WalkSysex(dump, 0);
  // The message must fill the span exactly, so stray bytes around it or a second message make the
  // dump unacceptable.
  if (walk.messages.size() != 1 || walk.skippedBytes != 0 || walk.messages[0].length != dump.size()) {
    error = "not one single dump";
    return std::nullopt;
  }
  const banks::SysexMessage& m = walk.messages[0];
  // The type is tested for presence before it is read, as a message may have none.
  if (!m.type || (*m.type != banks::kSinglePatchType && *m.type != banks::kSinglePerformanceType)) {
    error = "not a single patch or performance dump";
    return std::nullopt;
  }
  if (!m.Sound()) {
    const std::vector<std::string> faults = m.Faults();
    error = faults.empty() ? "a damaged dump" : faults[0];
    return std::nullopt;
  }
  SynthSlot slot{*m.type == banks::kSinglePatchType ? SoundKind::Patch : SoundKind::Performance, m.bank.value_or(0),
                 m.number.value_or(0)};
  // Bank 4 is the last. ROM, bank 2, passes, because RequestSingle also uses this check on dumps
  // read from there.
  if (slot.bank > 4 || slot.number >= banks::SoundCount(slot.kind)) {
    error = "its header names no slot of the synth";
    return std::nullopt;
  }
  return slot;
}

std::optional<KeptTarget> CheckKeptDump(std::span<const uint8_t> dump, std::string& error) {
  // Byte 4 holds the message type. Single dumps go to CheckSingleDump, which also checks the slot
  // number that bank dumps lack.
  if (dump.size() > 4 && (dump[4] == banks::kSinglePatchType || dump[4] == banks::kSinglePerformanceType)) {
    std::optional<SynthSlot> slot = CheckSingleDump(dump, error);
    if (!slot) return std::nullopt;
    return KeptTarget{slot->Text(), slot->Words()};
  }
  const banks::SysexWalk walk = banks::WalkSysex(dump, 0);
  const std::optional<SoundKind> kind = dump.size() > 4 ? banks::KindOfBankMessage(dump[4]) : std::nullopt;
  if (walk.messages.size() != 1 || walk.skippedBytes != 0 || walk.messages[0].length != dump.size() || !kind) {
    error = "not one single or bank dump";
    return std::nullopt;
  }
  const banks::SysexMessage& m = walk.messages[0];
  if (!m.Sound()) {
    const std::vector<std::string> faults = m.Faults();
    error = faults.empty() ? "a damaged dump" : faults[0];
    return std::nullopt;
  }
  // A missing bank becomes 0xFF and so fails the range test below, instead of passing as bank 0.
  // Bank 2 is ROM and cannot be written back.
  const uint8_t bank = m.bank.value_or(0xFF);
  if (bank > 4 || bank == 2) {
    error = "its header names no writable bank";
    return std::nullopt;
  }
  const SoundKind k = kind.value_or(SoundKind::Patch);
  const char* words = k == SoundKind::Patch ? "patch" : k == SoundKind::Performance ? "performance" : "wave sequence";
  // The first string is the short form for the kept file's name, the second the wording for
  // messages.
  return KeptTarget{std::string(banks::BankWord(bank)) + ":" + std::string(banks::SoundKindWord(k)),
                    std::string(banks::BankWord(bank)) + " " + words + " bank"};
}

std::optional<std::vector<uint8_t>> RequestSingle(SynthLink& link, const SynthSlot& slot, std::string& error) {
  const uint8_t request = slot.kind == SoundKind::Patch ? 0x10 : 0x19;
  const uint8_t dumpType = slot.kind == SoundKind::Patch ? banks::kSinglePatchType : banks::kSinglePerformanceType;
  const std::vector<uint8_t> bytes = {banks::kSysexStart, banks::kKorgId, static_cast<uint8_t>(0x30 + ((link.channel - 1) & 0x0F)),
                                      banks::kWavestationId, request, slot.bank, static_cast<uint8_t>(slot.number),
                                      banks::kSysexEnd};
  std::optional<std::vector<uint8_t>> dump = RequestDump(link, bytes, dumpType, slot.Words(), error);
  if (!dump) return std::nullopt;
  std::string fault;
  // RequestDump has checked that the dump is sound; this second check reads the slot from its
  // header, so it can be compared with the slot asked for.
  const std::optional<SynthSlot> answered = CheckSingleDump(*dump, fault);
  if (!answered) {
    error = "the synth's answer for " + slot.Words() + " is damaged (" + fault + "); nothing was written";
    return std::nullopt;
  }
  // A sound dump of another slot is refused, since a caller keeping it as this slot's contents
  // would hold the wrong sound.
  if (!(*answered == slot)) {
    error = "the synth answered the request for " + slot.Words() + " with " + answered->Words() +
            "; nothing was written";
    return std::nullopt;
  }
  return dump;
}

std::optional<std::vector<uint8_t>> RequestBank(SynthLink& link, SoundKind kind, uint8_t bank, std::string& error) {
  const banks::RequestKind request = kind == SoundKind::Patch         ? banks::RequestKind::PatchBank
                                     : kind == SoundKind::Performance ? banks::RequestKind::PerformanceBank
                                                                      : banks::RequestKind::WaveSequenceBank;
  const std::string what = std::string(banks::BankWord(bank)) + " " +
                           (kind == SoundKind::Patch ? "patch" : kind == SoundKind::Performance ? "performance" : "wave sequence") +
                           " bank";
  // A whole bank takes seconds on the wire.
  const int bankMs = link.answerMs + static_cast<int>(banks::DecodedLength(kind) * 2 * 1000 / 3125);
  // The copy still refers to the same output and input; only its waiting time differs, and the
  // caller's link keeps its own.
  SynthLink longer = link;
  longer.answerMs = bankMs;
  std::optional<std::vector<uint8_t>> dump =
      RequestDump(longer, banks::BuildDumpRequest(request, link.channel, bank), banks::BankMessageType(kind), what, error);
  // Byte 5 is the bank. It can be read because FromSynth accepted the message only with six bytes
  // or more.
  if (dump && (*dump)[5] != bank) {
    error = "the synth answered the request for the " + what + " with another bank; nothing was written";
    return std::nullopt;
  }
  return dump;
}

namespace {

// Gives 0x23, 0x24, or 0 when the time runs out. Only a reply of exactly six bytes counts, so a
// dump arriving meanwhile is not mistaken for one.
uint8_t AwaitAnswer(SynthLink& link, int waitMs) {
  std::optional<std::vector<uint8_t>> m = Await(link.in, waitMs, [&](std::span<const uint8_t> reply) {
    return reply.size() == 6 && FromSynth(reply, link.channel) && (reply[4] == kLoaded || reply[4] == kLoadError);
  });
  return m ? (*m)[4] : uint8_t{0};
}

// Rounded down: 625 bytes at 3125 a second take 200 ms. wireRate must not be 0, as it is the
// divisor.
int WireMs(const SynthLink& link, size_t bytes) { return static_cast<int>(bytes * 1000 / static_cast<size_t>(link.wireRate)); }

// Pieces with pauses between them, so a synth that lost bytes at the full rate gets time
// between them; gives the answer.
uint8_t SendAtHalfSpeed(SynthLink& link, std::span<const uint8_t> dump) {
  constexpr size_t kPiece = 64;
  // At 3125 bytes a second this is 40 ms, about twice the 20 ms that 64 bytes need on the wire.
  const int pieceMs = static_cast<int>(kPiece * 1000 * 2 / static_cast<size_t>(link.wireRate));
  // The pause precedes the drain so that late replies to the earlier send can still come in and be
  // dropped, instead of being taken for the answer to this one.
  link.Pause(pieceMs);
  Drain(link.in);
  for (size_t at = 0; at < dump.size(); at += kPiece) {
    // The first piece has had its pause above. A dump of 150 bytes goes out as 64, 64 and 22, with
    // a pause before the second and the third.
    if (at > 0) link.Pause(pieceMs);
    for (size_t i = at; i < std::min(dump.size(), at + kPiece); ++i) link.out.Send(dump[i]);
    link.out.Flush();
  }
  // Twice the wire time is added to match the slower sending, so 625 bytes add 400 ms to answerMs.
  return AwaitAnswer(link, link.answerMs + 2 * WireMs(link, dump.size()));
}

std::string HalfSpeedError(const SynthLink& link, const std::string& what) {
  return "the synth reports a data load error for " + what + ", also when sent again at half speed (" +
         UsualCauses(link.channel) + ")";
}

}  // namespace

bool WriteDump(SynthLink& link, std::span<const uint8_t> dump, const std::string& what, std::string& error) {
  // A dump's own time on the wire comes on top of the wait for its answer.
  const int wireMs = WireMs(link, dump.size());
  // A 23 left over from an earlier dump would otherwise confirm this one.
  Drain(link.in);
  link.SendMessage(dump);
  uint8_t got = AwaitAnswer(link, link.answerMs + wireMs);
  // Only a 24 brings the second try. Silence does not, and goes straight to the error below.
  if (got == kLoadError) {
    got = SendAtHalfSpeed(link, dump);
    if (got == kLoadError) {
      error = HalfSpeedError(link, what);
      return false;
    }
  }
  // The 0 may come from the first send or from the slow one; both end here as not confirmed.
  if (got == 0) {
    error = "the synth did not confirm " + what + " within " + Seconds(link.answerMs + wireMs) + " s (" +
            UsualCauses(link.channel) + ")";
    return false;
  }
  return true;
}

// Makes no try at full speed, unlike WriteDump, and does not repeat: a 24 and silence both fail,
// each with its own message.
bool ResendSlowly(SynthLink& link, std::span<const uint8_t> dump, const std::string& what, std::string& error) {
  const uint8_t got = SendAtHalfSpeed(link, dump);
  if (got == kLoaded) return true;
  error = got == kLoadError ? HalfSpeedError(link, what)
                            : "the synth did not answer " + what + " sent again at half speed (" + UsualCauses(link.channel) + ")";
  return false;
}

}  // namespace bw::midi
