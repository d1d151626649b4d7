// A file's sound banks: found, resolved by slot, written back.
#include "banks/library.h"

#include <algorithm>
#include <charconv>

#include "banks/references.h"
#include "banks/step_pool.h"
#include "banks/sysex.h"
#include "platform/text.h"

namespace bw::banks {

// Gathers the sound banks of a file in one pass, finds them again by kind and memory bank or by a
// typed slot, and puts edited ones back in place. ReadLibrary gives each message a number and an
// offset; the number later ties a bank to its damage entry and the offset tells WriteBack where
// its bytes go. An edit works on the bank's decoded data and must set its changed flag before
// WriteBack. Pointers handed out point into the library's own bank list, so that list must not
// grow or shrink while they are in use.
const HeldBank* Library::Find(SoundKind kind, uint8_t bank) const {
  for (const HeldBank& b : banks)
    if (b.kind == kind && b.bank == bank) return &b;
  return nullptr;
}

// The cast is sound because this overload runs on a library that is not const, so the bank the
// const search finds may be changed.
HeldBank* Library::Find(SoundKind kind, uint8_t bank) {
  return const_cast<HeldBank*>(static_cast<const Library&>(*this).Find(kind, bank));
}

// Keeps file order and leaves duplicates in; ResolveSlot relies on both to tell one bank from
// several.
std::vector<const HeldBank*> Library::OfKind(SoundKind kind) const {
  std::vector<const HeldBank*> out;
  for (const HeldBank& b : banks)
    if (b.kind == kind) out.push_back(&b);
  return out;
}

namespace {

// Damaged messages other than banks held are kept up to this many: a file of nothing but
// fragments is millions of them, and the first ones tell what is wrong.
constexpr size_t kOtherDamageKept = 64;

}  // namespace

Library ReadLibrary(std::span<const uint8_t> bytes, size_t start) {
  Library library;
  size_t index = 0;
  // Counts damaged messages that could not be decoded. The || below skips the increment for a
  // decoded one, so held banks use up none of the 64 places; the 65th undecoded one only raises
  // damagedUntold.
  size_t others = 0;
  // Messages are looked at as the walk ends each, so no list of them all is ever held.
  SysexScanner scanner([&](const SysexMessage& m) {
    // Raised for each message before anything can return, so messages of other makes take a number
    // too.
    ++index;
    const std::optional<SoundKind> kind = m.wavestation && m.type ? KindOfBankMessage(*m.type) : std::nullopt;
    std::optional<DecodedMessage> decoded;
    // Framing and length decide whether a bank is read, not the checksum: a whole message with a
    // bad checksum ends up both in banks and in damaged.
    if (kind && m.terminated && m.LengthMatches()) decoded = DecodeMessage(bytes.subspan(m.offset, m.length));
    if (m.Faulty()) {
      // A bank held though damaged always keeps its entry, so that its damage is never lost.
      if (decoded || others++ < kOtherDamageKept) {
        library.damaged.push_back({index, m.offset, kind, m.bank, m.Faults(), decoded.has_value(),
                                   m.info ? std::string(m.info->name) : ""});
      } else {
        ++library.damagedUntold;
      }
    }
    if (!m.wavestation) return;
    if (m.Faulty() || (m.info && m.info->hasChecksum)) ++library.messages;
    if (!decoded) return;
    // A braced list is evaluated left to right, so header[5] is read before the message is moved
    // away.
    HeldBank held{*kind, decoded->header[5], m.offset, std::move(*decoded)};
    held.index = index;
    library.banks.push_back(std::move(held));
  }, std::min(start, bytes.size()));
  // The start is held to the file's size, as a subspan from past the end is undefined; a start
  // beyond the file gives an empty library.
  scanner.Feed(bytes.subspan(std::min(start, bytes.size())));
  scanner.Finish();
  return library;
}

std::string DamagedMessage::What() const {
  if (kind) {
    // A bank byte of 5 or more has no word to show and is left out, giving just "patch bank".
    std::string text = bank && *bank < 5 ? std::string(BankWord(*bank)) + " " : "";
    const char* word = *kind == SoundKind::Patch ? "patch" : *kind == SoundKind::Performance ? "performance" : "wave sequence";
    return text + word + " bank";
  }
  return typeName.empty() ? "message" : typeName;
}

std::string DamagedMessage::Text() const {
  std::string text = "message #" + std::to_string(index) + " at offset " + std::to_string(offset) + " (" + What() + "):";
  for (size_t i = 0; i < faults.size(); ++i) text += (i ? "; " : " ") + faults[i];
  return text;
}

// The library must be the one the bank was read from, because message numbers begin at 1 again in
// each file.
const DamagedMessage* DamageOf(const Library& library, const HeldBank& bank) {
  for (const DamagedMessage& d : library.damaged)
    if (d.index == bank.index && d.held) return &d;
  return nullptr;
}

// The place in the list is the sequence number, and an empty text there means that its chain is
// whole.
std::vector<std::string> BrokenChains(const HeldBank& bank) {
  if (bank.kind != SoundKind::WaveSequence) return {};
  return ChainFaults(bank.Data());
}

std::vector<std::string> DamageLines(const Library& library) {
  std::vector<std::string> lines;
  for (const DamagedMessage& d : library.damaged) lines.push_back(d.Text());
  if (library.damagedUntold > 0) lines.push_back("and " + std::to_string(library.damagedUntold) + " more damaged messages");
  for (const HeldBank& b : library.banks) {
    const std::vector<std::string> broken = BrokenChains(b);
    for (size_t n = 0; n < broken.size(); ++n)
      if (!broken[n].empty())
        lines.push_back(SlotText(b.kind, b.bank, static_cast<int>(n)) + ": broken chain: " + broken[n]);
  }
  return lines;
}

std::vector<std::string> MendChains(Library& library) {
  std::vector<std::string> lines;
  for (HeldBank& b : library.banks) {
    const std::vector<std::string> broken = BrokenChains(b);
    for (size_t n = 0; n < broken.size(); ++n) {
      if (broken[n].empty()) continue;
      const int number = static_cast<int>(n);
      // The sequence is taken out as a copy first, so placing it may overwrite the steps it came
      // from.
      const LooseSequence mended = TakeSequence(b.Data(), number);
      const PlaceResult placed = PlaceSequence(b.Data(), number, mended);
      // The flag is only ever raised: a failed placement does not mark the bank, and does not
      // clear the mark of an earlier edit either.
      b.changed = b.changed || placed.placed;
      lines.push_back(SlotText(b.kind, b.bank, number) +
                      (placed.placed ? ": broken chain mended, " + std::to_string(mended.steps.size()) + " steps kept"
                                     : ": broken chain left as it is (no room in the pool to mend it)"));
    }
  }
  return lines;
}

// The bytes must be those the library was read from, at their old length: the copy goes to the
// recorded offset and overwrites as many bytes as the encoded message has, without a bounds check.
void WriteBack(std::vector<uint8_t>& bytes, const HeldBank& bank) {
  if (!bank.changed) return;
  const std::vector<uint8_t> raw = EncodeMessage(bank.message);
  std::copy(raw.begin(), raw.end(), bytes.begin() + static_cast<std::ptrdiff_t>(bank.offset));
}

std::optional<Slot> ParseSlot(std::string_view text, std::string& error) {
  std::vector<std::string_view> parts;
  // Empty parts are kept, so "RAM1::3" has three parts and fails on its empty kind, while an empty
  // text has one part and fails the count.
  for (size_t from = 0;;) {
    const size_t colon = text.find(':', from);
    parts.push_back(text.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from));
    if (colon == std::string_view::npos) break;
    from = colon + 1;
  }
  error.clear();
  if (parts.size() < 2 || parts.size() > 3) {
    error = "'" + std::string(text) + "' is not a slot: write [BANK:]KIND:N, for example RAM2:patch:12";
    return std::nullopt;
  }
  Slot slot;
  if (parts.size() == 3) {
    slot.bank = ParseMemoryBank(parts[0]);
    if (!slot.bank) {
      error = "'" + std::string(parts[0]) + "' is not a memory bank: RAM1, RAM2, RAM3, ROM or CARD";
      return std::nullopt;
    }
  }
  // Counted from the end, the kind is found alike in "patch:12" and "RAM2:patch:12".
  std::string_view kindWord = parts[parts.size() - 2];
  const std::string lower = platform::AsciiLower(kindWord);
  std::optional<SoundKind> kind = SoundKindFromWord(lower);
  if (!kind) {
    error = "'" + std::string(kindWord) + "' is not a sound kind: patch, perf or seq";
    return std::nullopt;
  }
  slot.kind = *kind;
  std::string_view num = parts.back();
  // The whole text must be used up: "12x" stops early and is refused, as are a leading plus or
  // blank and a number too large for an int.
  auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), slot.number);
  if (num.empty() || ec != std::errc() || end != num.data() + num.size() || slot.number < 0 ||
      slot.number >= SoundCount(slot.kind)) {
    error = "'" + std::string(num) + "' is not a " + std::string(SoundKindWord(slot.kind)) + " number (0-" +
            std::to_string(SoundCount(slot.kind) - 1) + ")";
    return std::nullopt;
  }
  return slot;
}

std::string SlotText(SoundKind kind, uint8_t bank, int number) {
  return std::string(BankWord(bank)) + ":" + std::string(SoundKindWord(kind)) + ":" + std::to_string(number);
}

// The error is written only when nothing is returned; on success it keeps whatever it held.
HeldBank* ResolveSlot(Library& library, const Slot& slot, std::string& error) {
  const std::string kind(SoundKindWord(slot.kind));
  std::vector<const HeldBank*> held = library.OfKind(slot.kind);
  // Two patch banks both on RAM1 and a slot without a bank settle on RAM1 here, and so get the
  // message about duplicates rather than the advice to name a bank.
  std::optional<uint8_t> bank = slot.bank;
  // Without a bank named, banks all on one memory bank leave no choice to make.
  if (!bank && !held.empty() && std::all_of(held.begin(), held.end(), [&](const HeldBank* b) { return b->bank == held[0]->bank; }))
    bank = held[0]->bank;
  if (bank) {
    std::vector<const HeldBank*> same;
    for (const HeldBank* b : held)
      if (b->bank == *bank) same.push_back(b);
    if (same.size() > 1) {
      error = "holds " + std::to_string(same.size()) + " " + std::string(BankWord(*bank)) + " " + kind + " banks (messages";
      for (size_t i = 0; i < same.size(); ++i) error += (i ? ", #" : " #") + std::to_string(same[i]->index);
      error += "), which a slot cannot tell apart: nothing is edited in such a file; split it first";
      return nullptr;
    }
    if (same.size() == 1) return const_cast<HeldBank*>(same[0]);
    // Reached when no readable bank fits, so a match here explains why a bank the file does
    // contain cannot be used.
    for (const DamagedMessage& d : library.damaged)
      if (d.kind == slot.kind && d.bank == *bank) {
        error = "its " + d.What() + " is damaged and cannot be read: " + d.Text();
        return nullptr;
      }
    error = "holds no " + std::string(BankWord(*bank)) + " " + kind + " bank";
    return nullptr;
  }
  if (held.empty()) {
    for (const DamagedMessage& d : library.damaged)
      if (d.kind == slot.kind) {
        error = "its " + d.What() + " is damaged and cannot be read: " + d.Text();
        return nullptr;
      }
    error = "holds no " + kind + " bank";
    return nullptr;
  }
  // What is left is two or more banks on different memory banks; the advice completes the typed
  // slot with the first one's bank word.
  error = "holds " + std::to_string(held.size()) + " " + kind + " banks (";
  for (size_t i = 0; i < held.size(); ++i) error += (i ? ", " : "") + std::string(BankWord(held[i]->bank));
  error += "): name one, as " + std::string(BankWord(held[0]->bank)) + ":" + kind + ":" + std::to_string(slot.number);
  return nullptr;
}

}  // namespace bw::banks
