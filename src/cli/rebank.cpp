// bankwright rebank: a bank file moved to another memory bank, with the references into the
// banks that move along rewritten.
#include <CLI/CLI.hpp>

#include <ostream>
#include <set>

#include "banks/references.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::SoundKind;

struct RebankOptions {
  std::string file;
  std::string bank;
  bool keepRefs = false;
};

int Rebank(const RebankOptions& opt, Context& context) {
  FilesRef files(context);
  const std::optional<uint8_t> target = banks::ParseMemoryBank(opt.bank);
  if (!target || *target == banks::kRom)
    throw Refusal(kExitUsage, "'" + opt.bank + "' is not a memory bank a file can move to: RAM1, RAM2, RAM3 or CARD");
  LibraryFile file = LoadLibraryFile(*files, opt.file);
  if (file.library.banks.empty()) throw Refusal(kExitNotRecognised, opt.file + ": holds no patch, performance or wave sequence bank");
  std::set<uint8_t> held;
  for (const banks::SoundBank& b : file.library.banks) held.insert(b.bank);
  if (held.size() != 1)
    throw Refusal(kExitFailure, opt.file + ": holds banks of " + std::to_string(held.size()) +
                                    " memory banks; split it and move each bank file alone");
  const uint8_t from = *held.begin();
  int rewritten = 0;
  if (!opt.keepRefs && from != *target) {
    // Only references into a bank this file holds move with it; ROM, and banks held elsewhere, stay.
    const bool sequencesMove = file.library.Find(SoundKind::WaveSequence, from) != nullptr;
    const bool patchesMove = file.library.Find(SoundKind::Patch, from) != nullptr;
    for (banks::SoundBank& b : file.library.banks) {
      for (int n = 0; n < banks::SoundCount(b.kind); ++n) {
        if (b.kind == SoundKind::Patch && sequencesMove) {
          auto record = b.Data().subspan(banks::RecordOffset(b.kind, n), banks::kPatchRecordLength);
          for (const banks::OscillatorRef& o : banks::DecodePatch(record).oscillators) {
            if (o.ref.kind != banks::WaveRef::Kind::Sequence || o.ref.bank != from) continue;
            banks::SetOscillatorBank(record, o.oscillator, *target);
            ++rewritten;
          }
        }
        if (b.kind == SoundKind::Performance && patchesMove) {
          auto record = b.Data().subspan(banks::RecordOffset(b.kind, n), banks::kPerformanceRecordLength);
          for (const banks::PartRef& p : banks::DecodePerformance(record).parts) {
            if (p.bank != from) continue;
            banks::SetPartBank(record, p.part, *target);
            ++rewritten;
          }
        }
      }
    }
  }
  for (banks::SoundBank& b : file.library.banks) {
    b.message.header[5] = *target;
    b.changed = true;
  }
  SaveLibraryFile(*files, file);
  context.out << opt.file << ": moved from " << banks::BankWord(from) << " to " << banks::BankWord(*target) << ", "
              << file.library.banks.size() << " bank messages, " << rewritten << " references rewritten\n";
  return kExitOk;
}

int Run(const RebankOptions& opt, Context& context) {
  try {
    return Rebank(opt, context);
  } catch (const std::exception& e) {
    return ReportFailure(context, "rebank", e);
  }
}

}  // namespace

Registered AddRebank(CLI::App& app, Context& context) {
  auto opt = std::make_shared<RebankOptions>();
  CLI::App* sub = app.add_subcommand("rebank", "Move a bank file to another memory bank, references into its banks following");
  sub->add_option("FILE", opt->file, "The bank file, rewritten in place")->required();
  sub->add_option("BANK", opt->bank, "RAM1, RAM2, RAM3 or CARD")->required();
  sub->add_flag("--keep-refs", opt->keepRefs, "Change only the bank bytes of the messages");
  sub->footer("Exit status: 0 moved, 1 failure, 2 usage error, 3 no Wavestation dump.");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
