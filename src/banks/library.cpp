// A file's sound banks: found, resolved by slot, written back.
#include "banks/library.h"

#include <algorithm>
#include <charconv>

#include "banks/references.h"
#include "banks/sysex.h"
#include "platform/text.h"

namespace bw::banks {

// A linear scan in file order, so when a file holds the same kind and bank twice the first one
// answers and the later one is out of reach here. The pointer leads into banks and dies when that
// vector grows or is reassigned.
const HeldBank* Library::Find(SoundKind kind, uint8_t bank) const {
  for (const HeldBank& b : banks)
    if (b.kind == kind && b.bank == bank) return &b;
  return nullptr;
}

// Borrows the const search so both overloads pick the same bank; casting const away is sound
// because this overload runs only on a non-const Library.
HeldBank* Library::Find(SoundKind kind, uint8_t bank) {
  return const_cast<HeldBank*>(static_cast<const Library&>(*this).Find(kind, bank));
}

std::vector<const HeldBank*> Library::OfKind(SoundKind kind) const {
  std::vector<const HeldBank*> out;
  for (const HeldBank& b : banks)
    if (b.kind == kind) out.push_back(&b);
  return out;
}

Library ReadLibrary(std::span<const uint8_t> bytes, size_t start) {
  Library library;
  for (const SysexMessage& m : WalkSysex(bytes, start).messages) {
    // The type is tested here because it is dereferenced below. A message dropped at this point,
    // or by DecodeMessage, is not counted either.
    if (!m.wavestation || !m.terminated || !m.LengthMatches() || !m.type) continue;
    std::optional<DecodedMessage> decoded = DecodeMessage(bytes.subspan(m.offset, m.length));
    if (!decoded) continue;
    ++library.messages;
    // Other dumps, such as a single patch (0x40), have been counted by now but are not held.
    std::optional<SoundKind> kind = KindOfBankMessage(*m.type);
    if (!kind) continue;
    // Braced initialisers run left to right, so header[5] is read before decoded is moved from.
    library.banks.push_back({*kind, decoded->header[5], m.offset, std::move(*decoded)});
  }
  return library;
}

void WriteBack(std::vector<uint8_t>& bytes, const HeldBank& bank) {
  if (!bank.changed) return;
  const std::vector<uint8_t> raw = EncodeMessage(bank.message);
  // Overwrites in place with no length check, so an edit must keep the size of message.data; a
  // longer one would run into the bytes that follow.
  std::copy(raw.begin(), raw.end(), bytes.begin() + static_cast<std::ptrdiff_t>(bank.offset));
}

std::optional<Slot> ParseSlot(std::string_view text, std::string& error) {
  std::vector<std::string_view> parts;
  for (size_t from = 0;;) {
    const size_t colon = text.find(':', from);
    // Empty parts are kept: "RAM2:patch:12" gives three parts, "patch:" gives "patch" and an empty
    // number that is refused further down.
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
  // Counting from the end finds the kind with or without a bank in front.
  std::string_view kindWord = parts[parts.size() - 2];
  const std::string lower = platform::AsciiLower(kindWord);
  std::optional<SoundKind> kind = SoundKindFromWord(lower);
  if (!kind) {
    error = "'" + std::string(kindWord) + "' is not a sound kind: patch, perf or seq";
    return std::nullopt;
  }
  slot.kind = *kind;
  std::string_view num = parts.back();
  auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), slot.number);
  // from_chars stops at the first character it can't use, so "12x" parses as 12 and only the end
  // test refuses it. Patches run 0-34, so "patch:35" fails the range test.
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

HeldBank* ResolveSlot(Library& library, const Slot& slot, std::string& error) {
  const std::string kind(SoundKindWord(slot.kind));
  if (slot.bank) {
    if (HeldBank* b = library.Find(slot.kind, *slot.bank)) return b;
    error = "holds no " + std::string(BankWord(*slot.bank)) + " " + kind + " bank";
    return nullptr;
  }
  std::vector<const HeldBank*> held = library.OfKind(slot.kind);
  // Goes through Find again to get a non-const pointer; with one bank of the kind held, it is the
  // same one.
  if (held.size() == 1) return library.Find(slot.kind, held[0]->bank);
  if (held.empty()) {
    error = "holds no " + kind + " bank";
  } else {
    // Duplicates of one memory bank count too, so two RAM1 patch banks make an unnamed slot
    // ambiguous.
    error = "holds " + std::to_string(held.size()) + " " + kind + " banks (";
    for (size_t i = 0; i < held.size(); ++i) error += (i ? ", " : "") + std::string(BankWord(held[i]->bank));
    error += "): name one, as " + std::string(BankWord(held[0]->bank)) + ":" + kind + ":" + std::to_string(slot.number);
  }
  return nullptr;
}

}  // namespace bw::banks
