// What the sound subcommands share: a bank file read with its sound banks, written back through
// a temporary file, the reference names, and the slot errors they all report.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/bank_document.h"
#include "banks/formats.h"
#include "banks/library.h"
#include "banks/names.h"
#include "banks/sound_refs.h"
#include "cli/common.h"
#include "cli/json.h"

namespace bw::cli {

// Reads a file and finds its sound banks (format by extension, SYX when it names none).
// Throws Refusal (status 3) when the file holds no Wavestation message.
app::BankDocument LoadBankDocument(platform::Files& files, const std::string& path);
// A changed file is written back with app::WriteBankDocuments: every changed bank encoded again,
// the files written all or none, each through a temporary file. A command that changes a file
// takes its lock (Files::LockForWriting, every file it writes at once) before loading it.

// Refuses (Refusal 1, nothing written) a file with anything not sound in it (banks::DamageLines:
// a message with a bad checksum or broken framing, a broken wave sequence chain), naming each, so
// that an edit never makes damage look sound. With force each is told on standard error and the
// work goes on: broken chains are mended (and told), damaged messages are kept as they are
// unless the edit rewrites them.
void RequireSound(app::BankDocument& file, bool force, Context& context, std::string_view subcommand);

// The slot text parsed and resolved in the file; Refusal 2 for a bad slot, 1 when the file
// holds no such bank or needs a bank named.
struct ResolvedSlot {
  banks::HeldBank* bank = nullptr;
  banks::SoundKind kind = banks::SoundKind::Patch;
  int number = 0;
  std::string Text() const { return banks::SlotText(kind, bank->bank, number); }
};
banks::Slot ParseSlotOrRefuse(const std::string& text);
ResolvedSlot ResolveOrRefuse(app::BankDocument& file, const banks::Slot& slot);

// The names data file, looked for beside the program once; empty lists when it is missing.
const banks::ReferenceNames& ReferenceNames();

}  // namespace bw::cli

