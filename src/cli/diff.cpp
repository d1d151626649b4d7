// bankwright diff: two files compared sound by sound, per bank kind and slot.
#include "platform/cli11.h"

#include <ostream>

#include "banks/sound_edit.h"
#include "cli/json.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::HeldBank;
using banks::SoundKind;

struct DiffOptions {
  std::string a, b;
  bool json = false;
};

// The members of the object; damage and sounds are filled in as the files are compared.
Json Fields(const DiffOptions& opt) {
  // Both paths are known before anything is read, so they are in the object even when a file
  // cannot be loaded.
  return Json{{"a", JsonText(opt.a)}, {"b", JsonText(opt.b)}, {"damage", Json::array()}, {"sounds", Json::array()}};
}

// Loads both files, tells the damage, then walks the comparisons. Returns 0 when all verdicts are
// "same", 1 when one is not, and the damaged status over either. A file that cannot be loaded
// throws, and Run picks the status.
int Diff(const DiffOptions& opt, Report& report) {
  Context& context = report.context;
  FilesRef files(context);
  int status = kExitOk;
  const app::BankDocument a = LoadBankDocument(*files, opt.a);
  const app::BankDocument b = LoadBankDocument(*files, opt.b);
  // What is damaged in either file is told first; the comparison then goes by the bytes stored.
  bool damaged = false;
  // The pairs hold pointers, so the loaded documents are not copied for the loop.
  for (const auto& [side, file] : {std::pair{"A", &a}, std::pair{"B", &b}}) {
    for (const std::string& line : banks::DamageLines(file->library)) {
      damaged = true;
      if (opt.json) report.fields["damage"].push_back({{"file", side}, {"damage", JsonText(line)}});
      else context.out << side << ": " << Escaped(file->path) << ": " << line << "\n";
    }
  }
  for (const banks::SoundComparison& c : banks::CompareLibraries(a.library, b.library)) {
    // Either side may be null, for a sound only one file has, but not both: the next lines fall
    // back to y without testing it.
    const HeldBank* x = c.a;
    const HeldBank* y = c.b;
    const HeldBank& any = x ? *x : *y;
    const int n = c.number;
    const std::string_view verdict = banks::VerdictText(c.verdict);
    // Compares the verdict's text, which is also what the JSON carries, so rewording "same" would
    // change the exit status. A sound that was merely renamed counts as a difference too.
    if (verdict != "same") status = kExitFailure;
    if (opt.json) {
      // Gives null for a side that lacks the sound and otherwise applies the given function to it.
      // For a sound only in A, "b" and "nameB" become null while "kind" still comes from the side
      // that exists.
      const auto either = [](const HeldBank* side, auto text) { return side ? JsonText(text(*side)) : Json(nullptr); };
      const auto slot = [n](const HeldBank& h) { return banks::SlotText(h.kind, h.bank, n); };
      const auto name = [n](const HeldBank& h) { return Printable(banks::SoundName(h.Data(), h.kind, n)); };
      report.fields["sounds"].push_back({{"kind", banks::SoundKindWord(any.kind)},
                                         {"number", n},
                                         {"a", either(x, slot)},
                                         {"b", either(y, slot)},
                                         {"nameA", either(x, name)},
                                         {"nameB", either(y, name)},
                                         {"verdict", verdict},
                                         {"brokenA", TextOrNull(c.brokenA)},
                                         {"brokenB", TextOrNull(c.brokenB)}});
      continue;
    }
    // Equal sounds get a line as well; nothing is filtered here.
    context.out << banks::ComparisonLine(c, [](const std::string& name) { return Printable(name); }) << "\n";
  }
  // Damage outranks the comparison: two files whose compared sounds are all the same still give 4,
  // not 0, if one of them is damaged.
  return damaged ? kExitDamaged : status;
}

// Status 1 is taken by "a sound differs", so a failure may not use it. Exceptions are caught
// inside the callback, before RunReported would see them, and a 1 from Failed becomes 2 while a 3
// stays 3. The 1 that Diff returns itself does not pass through the catch and is kept.
int Run(const DiffOptions& opt, Context& context) {
  return RunReported(context, "diff", opt.json, Fields(opt), [&](Report& report) {
    try {
      return Diff(opt, report);
    } catch (const std::exception& e) {
      // Trouble is 2 and above, as diff has it: a failure to read is 2.
      const int status = report.Failed(e);
      return status == kExitFailure ? kExitUsage : status;
    }
  });
}

}  // namespace

Registered AddDiff(CLI::App& app, Context& context) {
  // Shared with the run callback, because CLI11 fills the fields only after this function has
  // returned.
  auto opt = std::make_shared<DiffOptions>();
  CLI::App* sub = app.add_subcommand("diff", "Compare the sounds of two files: same, renamed, changed, or only in A or B");
  sub->add_option("A", opt->a, "The first file")->required();
  sub->add_option("B", opt->b, "The second file")->required();
  AddJsonFlag(sub, opt->json);
  sub->footer("A damaged message or a broken wave sequence chain in either file is told first; a broken chain is\n"
              "compared by its bytes as stored, and the sounds of a bank damaged past reading are not compared.\n"
              "Exit status: 0 every sound the same, 1 a sound differs, 2 and above trouble (2 a file could not be\n"
              "read or a usage error, 3 no Wavestation dump, 4 a file is damaged).");
  // The second function needs no parsed options, so its paths are null. Its keys have to match
  // those of Fields.
  return {sub, [opt, &context] { return Run(*opt, context); },
          [] { return Json{{"a", nullptr}, {"b", nullptr}, {"damage", Json::array()}, {"sounds", Json::array()}}; }};
}

}  // namespace bw::cli
