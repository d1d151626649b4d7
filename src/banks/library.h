// The sound banks a file holds: its well-framed patch, performance and wave sequence bank
// messages, decoded, found by kind and memory bank, and written back in place (pure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "banks/records.h"

namespace bw::banks {

struct HeldBank {
  SoundKind kind = SoundKind::Patch;
  uint8_t bank = 0;   // memory bank byte of the message
  size_t offset = 0;  // of the message's F0 in the file
  DecodedMessage message;
  bool changed = false;  // set by whoever edits the data, so only edited messages are re-encoded
  std::span<const uint8_t> Data() const { return message.data; }
  std::span<uint8_t> Data() { return message.data; }
};

struct Library {
  std::vector<HeldBank> banks;  // in file order
  size_t messages = 0;           // well-framed Wavestation messages seen, sound banks or not

  const HeldBank* Find(SoundKind kind, uint8_t bank) const;
  HeldBank* Find(SoundKind kind, uint8_t bank);
  std::vector<const HeldBank*> OfKind(SoundKind kind) const;
};

// The sound bank messages of bytes[start..], each a whole dump of its kind's length.
Library ReadLibrary(std::span<const uint8_t> bytes, size_t start);
// Replaces the message's bytes in the file with it encoded again (same length, new checksum).
// Messages not marked changed are left as they are, bad checksum and all.
void WriteBack(std::vector<uint8_t>& bytes, const HeldBank& bank);

// A slot as typed: [BANK:]KIND:N, KIND patch, perf or seq, N as the synth numbers them.
struct Slot {
  std::optional<uint8_t> bank;
  SoundKind kind = SoundKind::Patch;
  int number = 0;
};
// Nothing, with the reason in error, when the text is not a slot.
std::optional<Slot> ParseSlot(std::string_view text, std::string& error);
std::string SlotText(SoundKind kind, uint8_t bank, int number);  // "RAM1:patch:3"

// The bank a slot names in a library; nothing, with the reason in error, when there is none or
// when more than one bank of the kind is held and the slot names no bank.
HeldBank* ResolveSlot(Library& library, const Slot& slot, std::string& error);

}  // namespace bw::banks
