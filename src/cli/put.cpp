// bankwright put: a single patch or performance dump into one slot of a bank file.
#include "platform/cli11.h"

#include <algorithm>
#include <ostream>

#include "banks/sound_edit.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

struct PutOptions {
  std::string file;
  std::string slot;
  std::string single;
  bool json = false;
  bool force = false;
};

// The record of a single dump file: exactly one sound 40 or 49 message of the slot's kind.
std::vector<uint8_t> SingleRecord(platform::Files& files, const std::string& path, banks::SoundKind kind) {
  // The words for the wanted kind are fetched once for the refusal by length; the later refusals
  // carry the text ReadSingleRecord gives.
  const std::string what(banks::SingleDumpWords(kind));
  // Anything much longer than a single dump is not one, and is not read whole.
  if (files.Length(path) > 4096) throw Refusal(kExitNotRecognised, path + ": not " + what);
  const platform::Bytes bytes = files.ReadAll(path);
  banks::SingleRecord single = banks::ReadSingleRecord(bytes, kind);
  // Damage is tested before the plain error because both cases carry a text in error. In the other
  // order a damaged dump would end with kExitNotRecognised instead of kExitDamaged.
  if (single.damaged) throw Refusal(kExitDamaged, path + ": " + single.error + "; nothing written");
  if (!single.error.empty()) throw Refusal(kExitNotRecognised, path + ": " + single.error);
  // Without the move the vector would be copied, since returning a member of a local object does
  // not move it by itself.
  return std::move(single.record);
}

Json Blank() { return Json{{"file", nullptr}, {"slot", nullptr}, {"single", nullptr}, {"name", nullptr}}; }

int Run(const PutOptions& opt, Context& context) {
  FilesRef files(context);
  return RunReported(context, "put", opt.json, Blank(), [&](Report& report) {
    // Both paths go into the fields before anything below can throw, while slot and name are set
    // only after the write.
    AddName(report.fields, "file", opt.file);
    AddName(report.fields, "single", opt.single);
    // The slot comes first because its kind decides what the single dump must be, and a mistyped
    // slot is refused before any file is opened.
    const banks::Slot slot = ParseSlotOrRefuse(opt.slot);
    if (slot.kind == banks::SoundKind::WaveSequence)
      throw Refusal(kExitUsage, "a wave sequence has no single dump; only patches and performances do");
    // The dump is read and checked before the bank file is locked or loaded, so a bad dump ends
    // the run without touching the bank file.
    const std::vector<uint8_t> record = SingleRecord(*files, opt.single, slot.kind);
    // The lock is taken before the load and held until the lambda returns, so reading, changing
    // and writing back happen under one lock. Locking only for the write would let another run's
    // change in between be lost.
    const platform::Files::Lock lock = files->LockForWriting({opt.file});
    app::BankDocument file = LoadBankDocument(*files, opt.file);
    RequireSound(file, opt.force, context, "put");
    // The target points at a bank inside file, so file must stay alive and keep its banks in place
    // until the last use of target.
    ResolvedSlot target = ResolveOrRefuse(file, slot);
    // The record overwrites the slot's bytes in place. std::copy checks no bounds, so the record's
    // length and the offset must belong to the same kind; both are obtained with slot.kind.
    std::copy(record.begin(), record.end(), target.bank->Data().begin() + static_cast<std::ptrdiff_t>(banks::RecordOffset(slot.kind, slot.number)));
    // The bytes were changed directly through Data(), so the mark is set by hand beside the edit.
    target.bank->changed = true;
    app::WriteBankDocuments(*files, {&file});
    report.fields["slot"] = target.Text();
    // The name is read back from the bank after the copy, so it is the one the slot now holds.
    report.fields["name"] = banks::SoundName(target.bank->Data(), slot.kind, slot.number);
    if (!opt.json)
      context.out << target.Text() << " is now \"" << Printable(banks::SoundName(target.bank->Data(), slot.kind, slot.number))
                << "\" from " << Escaped(opt.single) << "\n";
    return kExitOk;
  });
}

}  // namespace

Registered AddPut(CLI::App& app, Context& context) {
  auto opt = std::make_shared<PutOptions>();
  CLI::App* sub = app.add_subcommand("put", "Replace one patch or performance of a bank file with a single dump's");
  sub->add_option("FILE", opt->file, "The bank file, rewritten in place")->required();
  sub->add_option("SLOT", opt->slot, "[BANK:]patch:N or [BANK:]perf:N")->required();
  sub->add_option("SINGLE", opt->single, "A single patch (40) or performance (49) dump")->required();
  sub->footer(
      "Exit status: 0 replaced, 1 failure (a damaged bank file: nothing written), 2 usage error, 3 not a dump of that kind,\n"
      "4 the single dump has a bad checksum or framing (nothing written).");
  AddJsonFlag(sub, opt->json);
  sub->add_flag("--force", opt->force, "Work on a file with a damaged message or a broken wave sequence chain (broken chains are mended)");
  return {sub, [opt, &context] { return Run(*opt, context); }, Blank};
}

}  // namespace bw::cli
