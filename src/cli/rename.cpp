// bankwright rename: give one sound of a bank file a new name.
#include "platform/cli11.h"

#include <ostream>

#include "cli/json.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

// The parse fills these through references that AddRename gives CLI11, and Run reads them only
// afterwards, when the returned callback is called.
struct RenameOptions {
  std::string file;
  std::string slot;
  std::string name;
  bool json = false;
  bool force = false;
};

// Starting fields of the report. A run refused halfway leaves null in the members it had not
// reached.
Json Blank() { return Json{{"file", nullptr}, {"slot", nullptr}, {"oldName", nullptr}, {"name", nullptr}}; }

int Run(const RenameOptions& opt, Context& context) {
  FilesRef files(context);
  return RunReported(context, "rename", opt.json, Blank(), [&](Report& report) {
        // Set before the slot is parsed, so that a refusal over a bad slot or name still names the
        // file.
        AddName(report.fields, "file", opt.file);
        {
          const banks::Slot slot = ParseSlotOrRefuse(opt.slot);
          // The width counts one byte more than the longest name allowed: 16 gives the 15
          // characters of the help text, 8 the 7 of a wave sequence.
          const size_t width = banks::NameWidth(slot.kind);
          if (!banks::ValidName(opt.name, width))
            throw Refusal(kExitUsage, "'" + opt.name + "': a " + std::string(banks::SoundKindWord(slot.kind)) +
                                          " name is at most " + std::to_string(width - 1) +
                                          " printable ASCII characters");
          // Held to the end of this block, so that reading, changing and writing the file form one
          // step for whoever takes the same lock.
          const platform::Files::Lock lock = files->LockForWriting({opt.file});
          app::BankDocument file = LoadBankDocument(*files, opt.file);
          RequireSound(file, opt.force, context, "rename");
          ResolvedSlot target = ResolveOrRefuse(file, slot);
          // Copied out first, because WriteName overwrites these very bytes.
          const std::string old = banks::SoundName(target.bank->Data(), slot.kind, slot.number);
          // The span covers just the name field of this sound, found from its kind, its number and
          // the size of the bank.
          banks::WriteName(target.bank->Data().subspan(banks::NameOffset(slot.kind, slot.number, target.bank->Data().size()), width), opt.name);
          // WriteName sees only a span of bytes and cannot mark the bank, so the mark is set here,
          // before the document is written.
          target.bank->changed = true;
          app::WriteBankDocuments(*files, {&file});
          // Filled in after the write, so slot and names stay null when it throws.
          report.fields["slot"] = target.Text();
          report.fields["oldName"] = old;
          report.fields["name"] = opt.name;
          if (!opt.json) context.out << target.Text() << ": \"" << Printable(old) << "\" renamed \"" << opt.name << "\"\n";
          return kExitOk;
        }
      });
}

}  // namespace

Registered AddRename(CLI::App& app, Context& context) {
  auto opt = std::make_shared<RenameOptions>();
  CLI::App* sub = app.add_subcommand("rename", "Rename one sound of a bank file");
  sub->add_option("FILE", opt->file, "The bank file, rewritten in place")->required();
  sub->add_option("SLOT", opt->slot, "[BANK:]KIND:N, KIND patch, perf or seq; BANK RAM1, RAM2, RAM3, ROM, CARD")->required();
  sub->add_option("NAME", opt->name, "At most 15 printable ASCII characters (7 for a wave sequence)")->required();
  AddJsonFlag(sub, opt->json);
  sub->add_flag("--force", opt->force, "Work on a file with a damaged message or a broken wave sequence chain (broken chains are mended)");
  sub->footer("Exit status: 0 renamed, 1 failure (a damaged file: nothing written), 2 usage error (a bad slot or name), 3 no Wavestation dump.");
  return {sub, [opt, &context] { return Run(*opt, context); }, Blank};
}

}  // namespace bw::cli
