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
  size_t index = 0;      // the message's number in the file, from 1, as inspect numbers them
  std::span<const uint8_t> Data() const { return message.data; }
  std::span<uint8_t> Data() { return message.data; }
};

// A message of a file that is not sound by the one rule (SysexMessage::Sound): a bad checksum,
// broken framing, a header byte out of range. A sound bank message whose framing is whole is
// held in the banks all the same, its data as stored; one whose framing is broken cannot be read.
struct DamagedMessage {
  size_t index = 0;   // from 1, as inspect numbers messages
  size_t offset = 0;
  std::optional<SoundKind> kind;  // of a sound bank message
  std::optional<uint8_t> bank;
  std::vector<std::string> faults;
  bool held = false;
  std::string typeName;  // of a type the message table knows, else empty
  std::string What() const;  // "RAM1 patch bank", "system setup", "message"
  std::string Text() const;  // "message #2 at offset 29828 (RAM1 patch bank): bad checksum"
};

struct Library {
  std::vector<HeldBank> banks;  // in file order
  std::vector<DamagedMessage> damaged;  // in file order: those of banks held, and the first others
  size_t damagedUntold = 0;             // damaged messages past those kept
  size_t messages = 0;           // Wavestation dumps seen, sound banks or not, damaged ones too

  const HeldBank* Find(SoundKind kind, uint8_t bank) const;
  HeldBank* Find(SoundKind kind, uint8_t bank);
  std::vector<const HeldBank*> OfKind(SoundKind kind) const;
};

// The sound bank messages of bytes[start..], each a whole dump of its kind's length, and every
// damaged message.
Library ReadLibrary(std::span<const uint8_t> bytes, size_t start);
// The damaged message of a held bank, or nothing when it is sound.
const DamagedMessage* DamageOf(const Library& library, const HeldBank& bank);
// Why each of a wave sequence bank's sequences has a broken chain (ChainFaults); empty for
// other banks.
std::vector<std::string> BrokenChains(const HeldBank& bank);
// Everything not sound in a library, one line each: its damaged messages, then each broken
// chain ("RAM1:seq:3: broken chain: ...").
std::vector<std::string> DamageLines(const Library& library);
// Mends every broken chain of the library's wave sequence banks, as a copy takes a sequence
// (a walk stops where a chain breaks, links outside it are let go) and places it again; marks
// those banks changed. Gives a line for each sequence mended or that could not be.
std::vector<std::string> MendChains(Library& library);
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

// The bank a slot names in a library; nothing, with the reason in error, when there is none,
// when it is damaged past reading, when more than one bank of the kind is held and the slot names
// no bank, or when the file holds two banks of the kind on the memory bank named (a slot cannot
// tell them apart, so such a file is not edited by slot).
HeldBank* ResolveSlot(Library& library, const Slot& slot, std::string& error);

}  // namespace bw::banks
