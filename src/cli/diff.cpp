// bankwright diff: two files compared sound by sound, per bank kind and slot.
#include <CLI/CLI.hpp>

#include <ostream>

#include "banks/step_pool.h"
#include "cli/json.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::SoundBank;
using banks::SoundKind;

struct DiffOptions {
  std::string a, b;
  bool json = false;
};

// A sound's content apart from where its bank keeps it: the record, or for a wave sequence its
// header, name and steps with local links. The name part is given apart.
struct Content {
  std::vector<uint8_t> name;
  std::vector<uint8_t> rest;
};

Content ContentOf(const SoundBank& bank, int n) {
  Content c;
  const auto data = bank.Data();
  const size_t nameAt = banks::NameOffset(bank.kind, n), width = banks::NameWidth(bank.kind);
  c.name.assign(data.begin() + static_cast<std::ptrdiff_t>(nameAt), data.begin() + static_cast<std::ptrdiff_t>(nameAt + width));
  if (bank.kind == SoundKind::WaveSequence) {
    const banks::LooseSequence seq = banks::TakeSequence(data, n);
    c.rest.assign(seq.header.begin(), seq.header.end());
    for (const banks::Step& s : seq.steps) c.rest.insert(c.rest.end(), s.begin(), s.end());
    return c;
  }
  const size_t length = bank.kind == SoundKind::Patch ? banks::kPatchRecordLength : banks::kPerformanceRecordLength;
  c.rest.assign(data.begin() + static_cast<std::ptrdiff_t>(nameAt + width),
                data.begin() + static_cast<std::ptrdiff_t>(banks::RecordOffset(bank.kind, n) + length));
  return c;
}

std::string_view Verdict(const SoundBank& a, const SoundBank& b, int n) {
  const Content x = ContentOf(a, n), y = ContentOf(b, n);
  if (x.rest != y.rest) return "changed";
  return x.name == y.name ? "same" : "renamed";
}

// Banks paired by kind and memory bank; a kind held once on each side is paired whatever its
// bank, so a RAM1 bank can be compared with the same sounds kept as RAM2.
std::vector<std::pair<const SoundBank*, const SoundBank*>> Pairs(const banks::Library& a, const banks::Library& b) {
  std::vector<std::pair<const SoundBank*, const SoundBank*>> out;
  for (SoundKind kind : {SoundKind::Patch, SoundKind::Performance, SoundKind::WaveSequence}) {
    std::vector<const SoundBank*> x = a.OfKind(kind), y = b.OfKind(kind);
    if (x.size() == 1 && y.size() == 1) {
      out.emplace_back(x[0], y[0]);
      continue;
    }
    for (const SoundBank* s : x) out.emplace_back(s, b.Find(kind, s->bank));
    for (const SoundBank* s : y)
      if (!a.Find(kind, s->bank)) out.emplace_back(nullptr, s);
  }
  return out;
}

int Run(const DiffOptions& opt, Context& context) {
  FilesRef files(context);
  JsonArray sounds;
  std::optional<std::string> error;
  int status = kExitOk;
  try {
    const LibraryFile a = LoadLibraryFile(*files, opt.a);
    const LibraryFile b = LoadLibraryFile(*files, opt.b);
    for (const auto& [x, y] : Pairs(a.library, b.library)) {
      const SoundBank& any = x ? *x : *y;
      for (int n = 0; n < banks::SoundCount(any.kind); ++n) {
        const std::string_view verdict = !x ? "only in B" : !y ? "only in A" : Verdict(*x, *y, n);
        if (verdict != "same") status = kExitFailure;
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
          sounds.AddRaw(o.Add("verdict", verdict).Text());
          continue;
        }
        std::string line = (x ? slotA : slotB);
        if (x && y && slotA != slotB) line += " / " + slotB;
        line += "  " + std::string(verdict);
        if (verdict == "renamed") line += ": \"" + nameA + "\" -> \"" + nameB + "\"";
        else line += ": \"" + (x ? nameA : nameB) + "\"";
        context.out << line << "\n";
      }
    }
  } catch (const std::exception& e) {
    status = ReportFailure(context, "diff", e);
    if (status == kExitFailure) status = kExitUsage;  // trouble is 2 and above, as diff has it
    error = ErrorText(e);
  }
  if (opt.json)
    context.out << JsonObject().Add("a", opt.a).Add("b", opt.b).AddRaw("sounds", sounds.Text()).Add("status", status).AddOptional("error", error).Text()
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
  sub->footer("Exit status: 0 every sound the same, 1 a sound differs, 2 and above trouble (2 a file could not be\n"
              "read or a usage error, 3 no Wavestation dump).");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
