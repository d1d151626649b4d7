// bankwright list: every sound of every bank in files, with what each one plays.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <ostream>

#include "banks/singles.h"
#include "banks/sysex.h"
#include "cli/json.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

struct ListOptions {
  std::vector<std::string> files;
  bool json = false;
  bool jsonLines = false;
};

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string ReferenceJson(const banks::ReferenceEntry& r) {
  JsonObject o;
  o.Add("role", r.role).Add("kind", r.kind).AddOptional("bank", r.bank).AddOptional("number", r.number);
  o.AddOptional("name", r.name ? std::optional<std::string>(Printable(*r.name)) : std::nullopt);
  o.Add("text", Printable(r.text));
  return o.AddOptional("needs", r.needs.empty() ? std::nullopt : std::optional<std::string>(r.needs)).Text();
}

// The sounds first to first + count - 1 of a bank, under a heading of its own; a single dump is listed as the one
// sound it holds.
void ListBank(const banks::HeldBank& bank, int first, int count, bool single, const LibraryFile& file,
              const ListOptions& opt, Context& context, JsonArray& banksJson) {
  const std::string bankWord(banks::BankWord(bank.bank));
  const std::string kindWord(banks::SoundKindWord(bank.kind));
  if (!opt.json) context.out << "  " << bankWord << " " << kindWord << (single ? " single dump\n" : " bank\n");
  JsonArray sounds;
  for (int n = first; n < first + count; ++n) {
    const std::string name = Printable(banks::SoundName(bank.Data(), bank.kind, n));
    const std::string summary = banks::SoundSummary(bank, n);
    const std::vector<banks::ReferenceEntry> refs = banks::SoundReferences(bank, n, file.library, ReferenceNames());
    if (opt.json) {
      JsonArray refsJson;
      for (const banks::ReferenceEntry& r : refs) refsJson.AddRaw(ReferenceJson(r));
      sounds.AddRaw(JsonObject()
                        .Add("slot", banks::SlotText(bank.kind, bank.bank, n))
                        .Add("number", n)
                        .Add("name", name)
                        .Add("summary", summary)
                        .AddRaw("references", refsJson.Text())
                        .Text());
      continue;
    }
    std::string line = "    " + Padded(banks::SlotText(bank.kind, bank.bank, n), 14) + " " + Padded(name, 16) + " " +
                       Padded(summary, 10);
    for (size_t i = 0; i < refs.size(); ++i) {
      line += (i ? "; " : "  ") + refs[i].role + ": " + Printable(refs[i].text);
      if (!refs[i].needs.empty()) line += " [" + refs[i].needs + "]";
    }
    context.out << line << "\n";
  }
  banksJson.AddRaw(
      JsonObject().Add("kind", kindWord).Add("bank", bankWord).Add("single", single).AddRaw("sounds", sounds.Text()).Text());
}

void ListFile(const LibraryFile& file, const ListOptions& opt, Context& context, JsonArray& banksJson) {
  if (!opt.json) context.out << Escaped(file.path) << "\n";
  for (const banks::HeldBank& bank : file.library.banks)
    ListBank(bank, 0, banks::SoundCount(bank.kind), false, file, opt, context, banksJson);
  if (!banks::Format(file.format).holdsSysex) return;
  for (const banks::HeldSingle& single : banks::ReadSingles(file.bytes, banks::SysexStart(file.format)))
    ListBank(single.bank, single.number, 1, true, file, opt, context, banksJson);
}

int List(const ListOptions& opt, Report& report) {
  Context& context = report.context;
  FilesRef files(context);
  int status = kExitOk;
  for (const std::string& path : opt.files) {
    JsonArray banksJson;
    std::optional<std::string> error;
    int fileStatus = kExitOk;
    try {
      LibraryFile file = LoadLibraryFile(*files, path);
      ListFile(file, opt, context, banksJson);
    } catch (const std::exception& e) {
      fileStatus = ReportFailure(context, "list", e);
      error = ErrorText(e);
    }
    status = WorseStatus(status, fileStatus);
    if (opt.json)
      report.Item(JsonObject().AddName("file", path).AddRaw("banks", banksJson.Text()).Add("status", fileStatus).AddOptional("error", error).Text());
  }
  return status;
}

int Run(ListOptions opt, Context& context) {
  opt.json = opt.json || opt.jsonLines;
  return RunReported(context, "list", opt.json, PerFileShape(opt.files.size(), false, opt.jsonLines),
                     [&](Report& report) { return List(opt, report); });
}

}  // namespace

Registered AddList(CLI::App& app, Context& context) {
  auto opt = std::make_shared<ListOptions>();
  CLI::App* sub = app.add_subcommand("list", "List every sound of the banks in files, with the waves, sequences, patches and effects each uses");
  sub->add_option("FILE", opt->files, "Bank files: single banks, combined banks, full backups, single dumps")->required();
  sub->add_flag("--json", opt->json, "JSON: one object for one file, an array of them for several");
  sub->add_flag("--json-lines", opt->jsonLines, "JSON: one object per file, one per line");
  sub->footer(
      "References a model before the A/D cannot play as stored are marked in brackets.\n"
      "Exit status: 0 listed, 1 a file could not be read, 3 a file holds no Wavestation dump.");
  return {sub, [opt, &context] { return Run(*opt, context); }, {}, ReportShape::LinePerFile};
}

}  // namespace bw::cli
