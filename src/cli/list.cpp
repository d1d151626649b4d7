// bankwright list: every sound of every bank in files, with what each one plays.
#include <CLI/CLI.hpp>

#include <cstdint>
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

JsonArray FaultsJson(const banks::DamagedMessage* d) {
  JsonArray faults;
  if (d)
    for (const std::string& f : d->faults) faults.Add(f);
  return faults;
}

// A damaged message that is no bank held: a sound bank whose framing is broken, or another dump.
void ListDamaged(const banks::DamagedMessage& d, const ListOptions& opt, Context& context, JsonArray& banksJson) {
  if (!opt.json) {
    context.out << "  " << (d.kind ? d.What() + " " : "") << "DAMAGED: " << d.Text()
                << (d.kind ? "; its sounds cannot be read" : "") << "\n";
    return;
  }
  JsonObject o;
  o.AddOptional("kind", d.kind ? std::optional<std::string>(banks::SoundKindWord(*d.kind)) : std::nullopt);
  o.AddOptional("bank", d.kind && d.bank ? std::optional<std::string>(banks::BankWord(*d.bank)) : std::nullopt);
  o.AddOptional("single", d.kind ? std::optional<bool>(false) : std::nullopt);
  banksJson.AddRaw(o.Add("message", d.index).AddRaw("damaged", FaultsJson(&d).Text()).AddRaw("sounds", "[]").Text());
}

// A single patch or performance dump: the one sound it holds, under its slot.
void ListSingle(const banks::HeldSingle& single, const LibraryFile& file, const ListOptions& opt, Context& context,
                JsonArray& banksJson) {
  const banks::HeldBank& bank = single.bank;
  const int n = single.number;
  const std::string bankWord(banks::BankWord(bank.bank));
  const std::string kindWord(banks::SoundKindWord(bank.kind));
  const std::string slot = banks::SlotText(bank.kind, bank.bank, n);
  const std::string name = Printable(banks::SoundName(bank.Data(), bank.kind, n));
  const std::string summary = banks::SoundSummary(bank, n);
  const std::vector<banks::ReferenceEntry> refs = banks::SoundReferences(bank, n, file.library, ReferenceNames());
  if (!opt.json) {
    std::string line = "    " + Padded(slot, 14) + " " + Padded(name, 16) + " " + Padded(summary, 10);
    for (size_t i = 0; i < refs.size(); ++i) {
      line += (i ? "; " : "  ") + refs[i].role + ": " + Printable(refs[i].text);
      if (!refs[i].needs.empty()) line += " [" + refs[i].needs + "]";
    }
    context.out << "  " << bankWord << " " << kindWord << " single dump\n" << line << "\n";
    return;
  }
  JsonArray refsJson;
  for (const banks::ReferenceEntry& r : refs) refsJson.AddRaw(ReferenceJson(r));
  JsonArray sounds;
  sounds.AddRaw(JsonObject()
                    .Add("slot", slot)
                    .Add("number", n)
                    .Add("name", name)
                    .Add("summary", summary)
                    .AddRaw("references", refsJson.Text())
                    .Text());
  banksJson.AddRaw(JsonObject()
                       .Add("kind", kindWord)
                       .Add("bank", bankWord)
                       .Add("single", true)
                       .Add("message", single.index)
                       .AddRaw("damaged", "null")
                       .AddRaw("sounds", sounds.Text())
                       .Text());
}

// Whether anything in the file is damaged.
bool ListFile(const LibraryFile& file, const ListOptions& opt, Context& context, JsonArray& banksJson) {
  if (!opt.json) context.out << Escaped(file.path) << "\n";
  bool damaged = false;
  auto nextDamaged = file.library.damaged.begin();
  const auto damagedBefore = [&](size_t index) {
    for (; nextDamaged != file.library.damaged.end() && nextDamaged->index < index; ++nextDamaged) {
      damaged = true;
      if (!nextDamaged->held) ListDamaged(*nextDamaged, opt, context, banksJson);
    }
  };
  for (const banks::HeldBank& bank : file.library.banks) {
    damagedBefore(bank.index);
    const std::string bankWord(banks::BankWord(bank.bank));
    const std::string kindWord(banks::SoundKindWord(bank.kind));
    const banks::DamagedMessage* damage = banks::DamageOf(file.library, bank);
    const std::vector<std::string> broken = banks::BrokenChains(bank);
    if (!opt.json) {
      context.out << "  " << bankWord << " " << kindWord << " bank";
      if (damage) context.out << "  DAMAGED: " << damage->Text() << "; its sounds as stored";
      context.out << "\n";
    }
    damaged = damaged || damage;
    JsonArray sounds;
    for (int n = 0; n < banks::SoundCount(bank.kind); ++n) {
      const std::string chain = static_cast<size_t>(n) < broken.size() ? broken[static_cast<size_t>(n)] : "";
      damaged = damaged || !chain.empty();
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
                          .AddOptional("brokenChain", chain.empty() ? std::nullopt : std::optional<std::string>(chain))
                          .Text());
        continue;
      }
      std::string line = "    " + Padded(banks::SlotText(bank.kind, bank.bank, n), 14) + " " + Padded(name, 16) +
                         " " + Padded(summary, 10);
      for (size_t i = 0; i < refs.size(); ++i) {
        line += (i ? "; " : "  ") + refs[i].role + ": " + Printable(refs[i].text);
        if (!refs[i].needs.empty()) line += " [" + refs[i].needs + "]";
      }
      if (!chain.empty()) line += "  [broken chain: " + chain + "]";
      context.out << line << "\n";
    }
    banksJson.AddRaw(JsonObject()
                         .Add("kind", kindWord)
                         .Add("bank", bankWord)
                         .Add("single", false)
                         .Add("message", bank.index)
                         .AddRaw("damaged", damage ? FaultsJson(damage).Text() : "null")
                         .AddRaw("sounds", sounds.Text())
                         .Text());
  }
  damagedBefore(SIZE_MAX);
  if (banks::Format(file.format).holdsSysex) {
    for (const banks::HeldSingle& single : banks::ReadSingles(file.bytes, banks::SysexStart(file.format)))
      ListSingle(single, file, opt, context, banksJson);
  }
  if (file.library.damagedUntold > 0 && !opt.json)
    context.out << "  and " << file.library.damagedUntold << " more damaged messages\n";
  return damaged;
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
      if (ListFile(file, opt, context, banksJson)) fileStatus = kExitDamaged;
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
      "References a model before the A/D cannot play as stored, and those no model can play, are marked in\n"
      "brackets; so is a wave sequence whose chain is broken. A damaged message is shown as DAMAGED with its faults.\n"
      "Exit status: 0 listed, 1 a file could not be read, 3 a file holds no Wavestation dump, 4 a file holds a\n"
      "damaged message or a broken wave sequence chain (listed all the same).");
  return {sub, [opt, &context] { return Run(*opt, context); }, {}, ReportShape::LinePerFile};
}

}  // namespace bw::cli
