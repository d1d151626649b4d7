// Sound bank files read, resolved and written back; the names data file found.
#include "cli/library_file.h"

#include <algorithm>

#include "app/reference_names.h"
#include "banks/sysex.h"
#include "banks/wsram.h"

namespace bw::cli {

app::BankDocument LoadBankDocument(platform::Files& files, const std::string& path) {
  // A synth's whole memory is well under a megabyte; far larger files are no bank and are not
  // read into memory.
  constexpr uint64_t kLargest = 64u << 20;
  try {
    return app::ReadBankDocument(files, path, FormatFromExtension(path).value_or(banks::ContainerFormat::SYX),
                                 kLargest);
  } catch (const banks::BankFault& e) {
    throw Refusal(kExitNotRecognised, path + ": " + e.what());
  }
}

void RequireSound(app::BankDocument& file, bool force, Context& context, std::string_view subcommand) {
  const std::vector<std::string> damage = banks::DamageLines(file.library);
  if (damage.empty()) return;
  const auto note = [&](const std::string& text) {
    context.err << ErrorLine(subcommand, file.path + ": " + text);
  };
  if (!force) {
    constexpr size_t kNamed = 3;
    // The lines end with one telling how many damaged messages were not kept.
    const size_t untold = file.library.damagedUntold;
    const size_t told = damage.size() - (untold > 0 ? 1 : 0);
    std::string text = file.path + ": ";
    for (size_t i = 0; i < told && i < kNamed; ++i) text += (i ? "; " : "") + damage[i];
    if (told + untold > kNamed) text += "; and " + std::to_string(told + untold - std::min(told, kNamed)) + " more";
    throw Refusal(kExitFailure, text + "; nothing written (--force works on it anyway)");
  }
  for (const banks::DamagedMessage& d : file.library.damaged) note(d.Text() + "; worked on anyway (--force)");
  for (const std::string& line : banks::MendChains(file.library)) note(line + " (--force)");
}

banks::Slot ParseSlotOrRefuse(const std::string& text) {
  std::string error;
  std::optional<banks::Slot> slot = banks::ParseSlot(text, error);
  if (!slot) throw Refusal(kExitUsage, error);
  return *slot;
}

ResolvedSlot ResolveOrRefuse(app::BankDocument& file, const banks::Slot& slot) {
  std::string error;
  banks::HeldBank* bank = banks::ResolveSlot(file.library, slot, error);
  if (!bank) throw Refusal(kExitFailure, file.path + ": " + error);
  return {bank, slot.kind, slot.number};
}

const banks::ReferenceNames& ReferenceNames() { return app::SharedReferenceNames(); }

}  // namespace bw::cli

