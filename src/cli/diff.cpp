// bankwright diff: two files compared sound by sound, per bank kind and slot.
#include <CLI/CLI.hpp>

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

int Run(const DiffOptions& opt, Context& context) {
  FilesRef files(context);
  JsonArray sounds;
  std::string damageJson = "[]";
  std::optional<std::string> error;
  int status = kExitOk;
  try {
    const LibraryFile a = LoadLibraryFile(*files, opt.a);
    const LibraryFile b = LoadLibraryFile(*files, opt.b);
    // What is damaged in either file is told first; the comparison then goes by the bytes stored.
    JsonArray damage;
    bool damaged = false;
    for (const auto& [side, file] : {std::pair{"A", &a}, std::pair{"B", &b}}) {
      for (const std::string& line : banks::DamageLines(file->library)) {
        damaged = true;
        if (opt.json) damage.AddRaw(JsonObject().Add("file", side).Add("damage", line).Text());
        else context.out << side << ": " << Escaped(file->path) << ": " << line << "\n";
      }
    }
    damageJson = damage.Text();
    for (const banks::SoundComparison& c : banks::CompareLibraries(a.library, b.library)) {
      const HeldBank* x = c.a;
      const HeldBank* y = c.b;
      const HeldBank& any = x ? *x : *y;
      const int n = c.number;
      const std::string_view verdict = banks::VerdictText(c.verdict);
      if (verdict != "same") status = kExitFailure;
      const auto broken = [](const std::string& text) { return text.empty() ? std::nullopt : std::optional<std::string>(text); };
      const std::string slotA = x ? banks::SlotText(x->kind, x->bank, n) : "";
      const std::string slotB = y ? banks::SlotText(y->kind, y->bank, n) : "";
      const std::string nameA = x ? Printable(banks::SoundName(x->Data(), x->kind, n)) : "";
      const std::string nameB = y ? Printable(banks::SoundName(y->Data(), y->kind, n)) : "";
      if (opt.json) {
        JsonObject o;
        o.Add("kind", banks::SoundKindWord(any.kind)).Add("number", n);
        o.AddOptional("a", x ? std::optional<std::string>(slotA) : std::nullopt);
        o.AddOptional("b", y ? std::optional<std::string>(slotB) : std::nullopt);
        o.AddOptional("nameA", x ? std::optional<std::string>(nameA) : std::nullopt);
        o.AddOptional("nameB", y ? std::optional<std::string>(nameB) : std::nullopt);
        o.Add("verdict", verdict).AddOptional("brokenA", broken(c.brokenA)).AddOptional("brokenB", broken(c.brokenB));
        sounds.AddRaw(o.Text());
        continue;
      }
      const std::string line = banks::ComparisonLine(c, [](const std::string& name) { return Printable(name); });
      context.out << line << "\n";
    }
    if (damaged) status = kExitDamaged;
  } catch (const std::exception& e) {
    status = ReportFailure(context, "diff", e);
    if (status == kExitFailure) status = kExitUsage;  // trouble is 2 and above, as diff has it
    error = ErrorText(e);
  }
  if (opt.json)
    context.out << JsonObject().Add("a", opt.a).Add("b", opt.b).AddRaw("damage", damageJson).AddRaw("sounds", sounds.Text()).Add("status", status).AddOptional("error", error).Text()
                << "\n";
  return status;
}

}  // namespace

Registered AddDiff(CLI::App& app, Context& context) {
  auto opt = std::make_shared<DiffOptions>();
  CLI::App* sub = app.add_subcommand("diff", "Compare the sounds of two files: same, renamed, changed, or only in A or B");
  sub->add_option("A", opt->a, "The first file")->required();
  sub->add_option("B", opt->b, "The second file")->required();
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer("A damaged message or a broken wave sequence chain in either file is told first; a broken chain is\n"
              "compared by its bytes as stored, and the sounds of a bank damaged past reading are not compared.\n"
              "Exit status: 0 every sound the same, 1 a sound differs, 2 and above trouble (2 a file could not be\n"
              "read or a usage error, 3 no Wavestation dump, 4 a file is damaged).");
  return {sub, [opt, &context] { return Run(*opt, context); },
          [] { return Json{{"a", nullptr}, {"b", nullptr}, {"damage", Json::array()}, {"sounds", Json::array()}}; }};
}

}  // namespace bw::cli
