// bankwright copy: one sound's record into another slot of the same or another bank file, or two
// sounds exchanged, with the references whose meaning changes told before anything is written.
#include "platform/cli11.h"

#include <ostream>

#include "banks/references.h"
#include "banks/sound_copy.h"
#include "cli/json.h"
#include "cli/library_file.h"
#include "cli/sound_moves.h"
#include "cli/subcommand.h"
#include "platform/text.h"

namespace bw::cli {

namespace {

using banks::SoundKind;

struct CopyOptions {
  std::string source, sourceSlot, target, targetSlot;
  bool swap = false, dryRun = false, strict = false, json = false, force = false, withDeps = false;
  std::vector<std::string> into;
};

std::string Quoted(const std::string& name) { return "\"" + Printable(name) + "\""; }

// What one run found and did; every way out gives the same JSON object.
struct CopyReport {
  // Held by reference, so the options must outlive the report. In Run both last until the command
  // returns.
  const CopyOptions& opt;
  std::vector<std::string> changes;
  // Turns true only after WriteBankDocuments has returned, so a refusal, a failed write or a dry
  // run reports false.
  bool written = false;

  // Builds the object from the report as it stands at the call, so changes found before a --strict
  // refusal can be told although written is still false.
  Json Fields() const {
    Json o = Json::object();
    AddName(o, "source", opt.source);
    o["sourceSlot"] = JsonText(opt.sourceSlot);
    AddName(o, "target", opt.target);
    o["targetSlot"] = JsonText(opt.targetSlot);
    o["swap"] = opt.swap;
    o["dryRun"] = opt.dryRun;
    o["changes"] = TextArray(changes);
    o["written"] = written;
    return o;
  }
};

int Copy(const CopyOptions& opt, Context& context, CopyReport& report) {
  FilesRef files(context);
  // Both slots are parsed and their kinds compared before a file is locked or loaded, so a
  // mistyped slot or a patch aimed at a seq slot ends as a usage error without touching the files.
  const banks::Slot fromSlot = ParseSlotOrRefuse(opt.sourceSlot);
  const banks::Slot toSlot = ParseSlotOrRefuse(opt.targetSlot);
  if (fromSlot.kind != toSlot.kind)
    throw Refusal(kExitUsage, "a " + std::string(banks::SoundKindWord(fromSlot.kind)) + " cannot go into a " +
                                  std::string(banks::SoundKindWord(toSlot.kind)) + " slot");
  // Two different spellings can name one file, so unequal texts are followed by a check with
  // SameFile. The answer decides below whether one document or two are loaded. A plain copy locks
  // only the target because the source is just read.
  const bool same = opt.source == opt.target || files->SameFile(opt.source, opt.target);
  // What is written stays locked from its read on; both files of an exchange at once.
  const platform::Files::Lock lock =
      files->LockForWriting(opt.swap ? std::vector<std::string>{opt.source, opt.target} : std::vector<std::string>{opt.target});
  app::BankDocument a = LoadBankDocument(*files, opt.source);
  app::BankDocument bOwn;
  if (!same) bOwn = LoadBankDocument(*files, opt.target);
  // Within one file both ends must work on the same document in memory. With two loaded copies, a
  // change made in one would be missing from the other, and writing b alone would lose half of an
  // exchange. bOwn then stays empty.
  app::BankDocument& b = same ? a : bOwn;
  RequireSound(a, opt.force, context, "copy");
  if (!same) RequireSound(b, opt.force, context, "copy");
  const ResolvedSlot from = ResolveOrRefuse(a, fromSlot);
  const ResolvedSlot to = ResolveOrRefuse(b, toSlot);
  const SoundKind kind = fromSlot.kind;
  // Both names are read before CopySound, since afterwards the target slot holds the other sound
  // and the message would name the wrong one.
  const std::string fromName = banks::SoundName(from.bank->Data(), kind, from.number);
  const std::string toName = banks::SoundName(to.bank->Data(), kind, to.number);
  // The ends carry pointers into a and b, so both documents have to stay alive and in place until
  // the copy is done.
  const banks::SoundSlot fromEnd{&a.library, a.path, from.bank, from.number};
  const banks::SoundSlot toEnd{&b.library, b.path, to.bank, to.number};
  // Has to run before CopySound: it judges the references from the banks as loaded, and after the
  // copy the slots already hold their new content.
  report.changes = banks::MeaningChanges(fromEnd, toEnd, opt.swap, same, ReferenceNames());
  // Changes the documents in memory only and returns the reason for a refusal, empty when it
  // worked. The disk is not touched until WriteBankDocuments, which is why a dry run and a
  // --strict refusal can still come after this step.
  const std::string refused = banks::CopySound(fromEnd, toEnd, opt.swap);
  if (!refused.empty()) throw Refusal(kExitFailure, refused + "; nothing written");

  // Starts in lower case to fit after "Would "; the final message raises the first letter instead.
  // The target's sound is named only in an exchange, where it survives in the other slot.
  const std::string what = std::string(opt.swap ? "exchange " : "copy ") + from.Text() + " " + Quoted(fromName) + " of " +
                           a.path + (opt.swap ? " and " : " to ") + to.Text() + (opt.swap ? " " + Quoted(toName) : "") +
                           " of " + b.path;
  // Comes before the dry run's way out, so --dry-run with --strict fails on the same changes as a
  // real run would.
  TellMeaningChanges(context, opt.json, opt.strict, report.changes);
  if (opt.dryRun) {
    if (!opt.json) context.out << "Would " << Escaped(what) << " (dry run, nothing written)\n";
    return kExitOk;
  }
  // An exchange between two files writes both or neither.
  if (!same && opt.swap) app::WriteBankDocuments(*files, {&b, &a});
  else app::WriteBankDocuments(*files, {&b});
  report.written = true;
  if (!opt.json) {
    std::string done = what;
    done[0] = platform::AsciiUpper(done[0]);
    context.out << Escaped(done) << ": done\n";
  }
  return kExitOk;
}

// With --with-deps the work goes to RunCopyWithDeps, which has its own report. The request is
// filled by position: four strings, the ranges, then four flags, so two flags in the wrong order
// would still compile. swap is not handed on, as the parser excludes the two options from each
// other.
int Run(const CopyOptions& opt, Context& context) {
  if (opt.withDeps) return RunCopyWithDeps({opt.source, opt.sourceSlot, opt.target, opt.targetSlot, opt.into, opt.dryRun,
                                            opt.strict, opt.json, opt.force},
                                           context);
  CopyReport report{opt, {}, false};
  // Copy keeps its findings in the CopyReport, so only the context is taken from the shared
  // report.
  return RunReportedFrom(context, "copy", opt.json, report, [&](Report& shared) { return Copy(opt, shared.context, report); });
}

}  // namespace

Registered AddCopy(CLI::App& app, Context& context) {
  // Parsing happens after this function has returned, and CLI11 writes into these fields by
  // reference. The callbacks below each hold a share of the struct, which keeps it alive until the
  // command has run.
  auto opt = std::make_shared<CopyOptions>();
  CLI::App* sub = app.add_subcommand("copy", "Copy one sound into another slot (of the same file or another), or exchange two");
  sub->add_option("SRC", opt->source, "The file the sound comes from")->required();
  sub->add_option("SRC_SLOT", opt->sourceSlot, "[BANK:]KIND:N, KIND patch, perf or seq")->required();
  sub->add_option("DST", opt->target, "The file written (may be SRC)")->required();
  // Not marked as required, because whether it may be left out depends on --with-deps. The
  // callback below decides once all options are read.
  sub->add_option("DST_SLOT", opt->targetSlot, "[BANK:]KIND:N of the same kind (with --with-deps: a free slot if none)");
  auto* swap = sub->add_flag("--swap", opt->swap, "Exchange the two sounds");
  sub->add_flag("--with-deps", opt->withDeps,
                "Copy the sound with the RAM patches and wave sequences it plays, into free slots of DST, "
                "each reference rewritten")
      ->excludes(swap);
  sub->add_option("--into", opt->into,
                  "With --with-deps: the slots to use instead of free ones, [BANK:]KIND:N-M (repeatable); used in "
                  "order whatever they hold");
  sub->add_flag("--dry-run", opt->dryRun, "Tell what would change; write nothing");
  sub->add_flag("--strict", opt->strict, "Refuse (status 1) when a reference would change meaning");
  AddJsonFlag(sub, opt->json);
  sub->add_flag("--force", opt->force, "Work on a file with a damaged message or a broken wave sequence chain (broken chains are mended)");
  sub->footer(
      "A wave sequence's steps are relinked into the target bank's step pool (500 steps in all).\n"
      "With --with-deps a sound the target already holds with the same data is played there instead of copied;\n"
      "ROM and CARD sounds are never copied. A free slot is blank and played by no sound of DST.\n"
      "Exit status: 0 copied, 1 failure or refusal, a damaged file among them (nothing written), 2 usage error, 3 no Wavestation dump.");
  // Holds the same keys as CopyReport::Fields, with null for what is not known before a run. A key
  // added to one has to be added to the other by hand.
  const auto blank = [] {
    return Json{{"source", nullptr}, {"sourceSlot", nullptr}, {"target", nullptr}, {"targetSlot", nullptr},
                {"swap", false},     {"dryRun", false},       {"changes", Json::array()}, {"written", false}};
  };
  // Checks what spans several options. Without the second test a lone --into would be ignored
  // silently, since Copy never reads it.
  sub->callback([opt] {
    if (!opt->withDeps && opt->targetSlot.empty()) throw CLI::RequiredError("DST_SLOT");
    if (!opt->withDeps && !opt->into.empty()) throw CLI::ValidationError("--into", "needs --with-deps");
  });
  return {sub, [opt, &context] { return Run(*opt, context); }, blank};
}

}  // namespace bw::cli
