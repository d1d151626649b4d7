// bankwright rebank: a bank file moved to another memory bank, with the references into the
// banks that move along rewritten.
#include "platform/cli11.h"

#include <ostream>
#include <set>

#include "banks/references.h"
#include "banks/sound_copy.h"
#include "banks/wsram.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::SoundKind;

struct RebankOptions {
  std::string file;
  std::string bank;
  bool keepRefs = false;
  bool json = false;
  bool force = false;
};

Json Blank() {
  return Json{{"file", nullptr}, {"from", nullptr}, {"to", nullptr}, {"messages", nullptr}, {"rewritten", nullptr}};
}

// Each refusal here comes before WriteBankDocuments, so the file on disk is unchanged when one is
// thrown. The "from", "to" and count fields are filled only once the write has succeeded.
int Rebank(const RebankOptions& opt, Context& context, Report& report) {
  FilesRef files(context);
  // Two cases share this refusal: text that names no memory bank, and ROM, which parses but cannot
  // be a target.
  const std::optional<uint8_t> target = banks::ParseMemoryBank(opt.bank);
  if (!target || *target == banks::kRom)
    throw Refusal(kExitUsage, "'" + opt.bank + "' is not a memory bank a file can move to: RAM1, RAM2, RAM3 or CARD");
  // As the file is rewritten in place, the lock has to cover the load as well as the write; it is
  // held until the function returns.
  const platform::Files::Lock lock = files->LockForWriting({opt.file});
  app::BankDocument file = LoadBankDocument(*files, opt.file);
  if (file.library.banks.empty()) throw Refusal(kExitNotRecognised, opt.file + ": holds no patch, performance or wave sequence bank");
  // This format has no memory bank to change, so the file is refused before its banks are looked
  // at.
  if (file.format == banks::ContainerFormat::WSRAM)
    throw Refusal(kExitFailure, opt.file + ": " + std::string(banks::kWsramHasNoMemoryBank));
  RequireSound(file, opt.force, context, "rebank");
  // The set folds repeated banks together: three bank messages all for RAM1 give a size of 1 and
  // pass, while RAM1, RAM1 and RAM2 give 2 and are refused.
  std::set<uint8_t> held;
  for (const banks::HeldBank& b : file.library.banks) held.insert(b.bank);
  if (held.size() != 1)
    throw Refusal(kExitFailure, opt.file + ": holds banks of " + std::to_string(held.size()) +
                                    " memory banks; split it and move each bank file alone");
  // The size check above guarantees exactly one element, so begin() can be dereferenced. The old
  // bank is kept now because the move below changes the library. A target equal to the old bank is
  // not refused here.
  const uint8_t from = *held.begin();
  // The result is the number of references rewritten, not of messages moved; the messages are
  // counted from the library below. With --keep-refs only the bank bytes are to change.
  const int rewritten = banks::MoveToBank(file.library, *target, opt.keepRefs);
  app::WriteBankDocuments(*files, {&file});
  report.fields["from"] = banks::BankWord(from);
  report.fields["to"] = banks::BankWord(*target);
  report.fields["messages"] = file.library.banks.size();
  report.fields["rewritten"] = rewritten;
  if (!opt.json)
    context.out << Escaped(opt.file) << ": moved from " << banks::BankWord(from) << " to " << banks::BankWord(*target) << ", "
              << file.library.banks.size() << " bank messages, " << rewritten << " references rewritten\n";
  return kExitOk;
}

int Run(const RebankOptions& opt, Context& context) {
  return RunReported(context, "rebank", opt.json, Blank(), [&](Report& report) {
    // The file name is stored before Rebank is called, so it is already in the fields when Rebank
    // throws.
    AddName(report.fields, "file", opt.file);
    return Rebank(opt, context, report);
  });
}

}  // namespace

Registered AddRebank(CLI::App& app, Context& context) {
  // The option fields must stay at one address from here until parsing is done, and the lambda's
  // copy of the pointer keeps them there.
  auto opt = std::make_shared<RebankOptions>();
  CLI::App* sub = app.add_subcommand("rebank", "Move a bank file to another memory bank, references into its banks following");
  sub->add_option("FILE", opt->file, "The bank file, rewritten in place")->required();
  sub->add_option("BANK", opt->bank, "RAM1, RAM2, RAM3 or CARD")->required();
  sub->add_flag("--keep-refs", opt->keepRefs, "Change only the bank bytes of the messages");
  sub->add_flag("--force", opt->force, "Work on a file with a damaged message or a broken wave sequence chain (broken chains are mended)");
  sub->footer("Exit status: 0 moved, 1 failure (a damaged file: nothing written), 2 usage error, 3 no Wavestation dump.");
  AddJsonFlag(sub, opt->json);
  return {sub, [opt, &context] { return Run(*opt, context); }, Blank};
}

}  // namespace bw::cli
