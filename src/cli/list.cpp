// bankwright list: every sound of every bank in files, with what each one plays.
#include "platform/cli11.h"

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "banks/singles.h"
#include "banks/sysex.h"
#include "cli/json.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

// Lists the sounds in bank files as text or JSON, with what each sound refers to and any damage
// found. List hands paths to FileBatches, whose workers run ListKept; that calls ListOne, which
// loads a file, has ListFile write its banks and turns exceptions into a status. Each outcome is
// then printed in its turn, and the worst status becomes the result. Workers write only to their
// own buffers, while the shared output and the overall status are touched in the printing
// callback. Text goes out as it is made, but JSON is gathered in one array per file and written at
// the end of ListOne.
struct ListOptions {
  std::vector<std::string> files;
  bool recursive = false;
  bool json = false;
  bool jsonLines = false;
};

// Pads but does not cut: \"ab\" at width 4 gets two spaces, while a text longer than the width
// stays whole and pushes the columns after it to the right. The width counts bytes, not
// characters.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

Json ReferenceJson(const banks::ReferenceEntry& r) {
  Json o{{"role", JsonText(r.role)}, {"kind", JsonText(r.kind)}, {"bank", OrNull(r.bank)}, {"number", OrNull(r.number)}};
  // A reference without a name gives null here, while text is filled in either way.
  o["name"] = r.name ? JsonText(Printable(*r.name)) : Json(nullptr);
  o["text"] = JsonText(Printable(r.text));
  o["needs"] = TextOrNull(r.needs);
  return o;
}

// No damage gives an empty array, not null; a caller that needs null to mean undamaged has to
// choose it itself, as ListFile does.
Json FaultsJson(const banks::DamagedMessage* d) { return d ? TextArray(d->faults) : Json::array(); }

// One sound: its line of text, or its JSON object.
std::string SoundLine(const std::string& slot, const std::string& name, const std::string& summary,
                      const std::vector<banks::ReferenceEntry>& refs) {
  // The first reference follows two spaces and later ones a semicolon, as in \"role: text [needs];
  // role: text\". The brackets appear only when needs is not empty.
  std::string line = "    " + Padded(slot, 14) + " " + Padded(name, 16) + " " + Padded(summary, 10);
  for (size_t i = 0; i < refs.size(); ++i) {
    line += (i ? "; " : "  ") + refs[i].role + ": " + Printable(refs[i].text);
    if (!refs[i].needs.empty()) line += " [" + refs[i].needs + "]";
  }
  return line;
}

Json SoundJson(const std::string& slot, int n, const std::string& name, const std::string& summary,
               const std::vector<banks::ReferenceEntry>& refs) {
  Json references = Json::array();
  for (const banks::ReferenceEntry& r : refs) references.push_back(ReferenceJson(r));
  return {{"slot", JsonText(slot)}, {"number", n}, {"name", JsonText(name)}, {"summary", JsonText(summary)},
          {"references", std::move(references)}};
}

// A bank's object: its sounds, and its faults when it is damaged (null when it is not).
Json BankJson(Json kind, Json bank, Json single, size_t message, Json damaged, Json sounds) {
  // Json keeps members in the order they were added, so this is also the order in the output.
  // Banks, single dumps and damaged messages all go through here and so have the same members.
  return {{"kind", std::move(kind)},        {"bank", std::move(bank)},     {"single", std::move(single)},
          {"message", message},             {"damaged", std::move(damaged)}, {"sounds", std::move(sounds)}};
}

// A damaged message that is no bank held: a sound bank whose framing is broken, or another dump.
void ListDamaged(const banks::DamagedMessage& d, const ListOptions& opt, std::ostream& out, Json& banksJson) {
  if (!opt.json) {
    out << "  " << (d.kind ? d.What() + " " : "") << "DAMAGED: " << d.Text()
        << (d.kind ? "; its sounds cannot be read" : "") << "\n";
    return;
  }
  // Without a known kind, the kind, bank and single members are all null. With one, single is
  // false, and bank is null only when the bank is not known.
  const Json kind = d.kind ? Json(banks::SoundKindWord(*d.kind)) : Json(nullptr);
  const Json bank = d.kind && d.bank ? Json(banks::BankWord(*d.bank)) : Json(nullptr);
  const Json single = d.kind ? Json(false) : Json(nullptr);
  banksJson.push_back(BankJson(kind, bank, single, d.index, FaultsJson(&d), Json::array()));
}

// A single patch or performance dump: the one sound it holds, under its slot.
void ListSingle(const banks::HeldSingle& single, const app::BankDocument& file, const ListOptions& opt, std::ostream& out,
                Json& banksJson) {
  const banks::HeldBank& bank = single.bank;
  const int n = single.number;
  const std::string bankWord(banks::BankWord(bank.bank));
  const std::string kindWord(banks::SoundKindWord(bank.kind));
  const std::string slot = banks::SlotText(bank.kind, bank.bank, n);
  const std::string name = Printable(banks::SoundName(bank.Data(), bank.kind, n));
  const std::string summary = banks::SoundSummary(bank, n);
  // References are looked up in the banks of the same file, so what a single dump's references
  // show can depend on the banks stored beside it.
  const std::vector<banks::ReferenceEntry> refs = banks::SoundReferences(bank, n, file.library, ReferenceNames());
  if (!opt.json) {
    out << "  " << bankWord << " " << kindWord << " single dump\n" << SoundLine(slot, name, summary, refs) << "\n";
    return;
  }
  // The damaged member is null and the sounds array has exactly one entry.
  banksJson.push_back(BankJson(kindWord, bankWord, true, single.index, nullptr,
                               Json::array({SoundJson(slot, n, name, summary, refs)})));
}

// Whether anything in the file is damaged.
bool ListFile(const app::BankDocument& file, const ListOptions& opt, std::ostream& out, Json& banksJson) {
  if (!opt.json) out << Escaped(file.path) << "\n";
  bool damaged = false;
  // This iterator is shared by all calls of damagedBefore and only moves forward, so each damaged
  // message is handled once. The merge relies on both the damaged messages and the banks being in
  // ascending index order.
  auto nextDamaged = file.library.damaged.begin();
  const auto damagedBefore = [&](size_t index) {
    for (; nextDamaged != file.library.damaged.end() && nextDamaged->index < index; ++nextDamaged) {
      damaged = true;
      // A held message has its bank in the library, so its damage is told on that bank's line;
      // listing it here too would show it twice. It still counts towards the result.
      if (!nextDamaged->held) ListDamaged(*nextDamaged, opt, out, banksJson);
    }
  };
  for (const banks::HeldBank& bank : file.library.banks) {
    damagedBefore(bank.index);
    const std::string bankWord(banks::BankWord(bank.bank));
    const std::string kindWord(banks::SoundKindWord(bank.kind));
    const banks::DamagedMessage* damage = banks::DamageOf(file.library, bank);
    const std::vector<std::string> broken = banks::BrokenChains(bank);
    if (!opt.json) {
      out << "  " << bankWord << " " << kindWord << " bank";
      if (damage) out << "  DAMAGED: " << damage->Text() << "; its sounds as stored";
      out << "\n";
    }
    // A bank with damage is listed with its sounds as they are stored; the damage changes the
    // status but hides nothing.
    damaged = damaged || damage;
    Json sounds = Json::array();
    for (int n = 0; n < banks::SoundCount(bank.kind); ++n) {
      // The list of broken chains may be shorter than the bank's number of sounds, so an index
      // past its end counts as not broken. With 3 entries, sound 5 gets an empty text.
      const std::string chain = static_cast<size_t>(n) < broken.size() ? broken[static_cast<size_t>(n)] : "";
      damaged = damaged || !chain.empty();
      const std::string slot = banks::SlotText(bank.kind, bank.bank, n);
      const std::string name = Printable(banks::SoundName(bank.Data(), bank.kind, n));
      const std::string summary = banks::SoundSummary(bank, n);
      const std::vector<banks::ReferenceEntry> refs = banks::SoundReferences(bank, n, file.library, ReferenceNames());
      if (opt.json) {
        Json sound = SoundJson(slot, n, name, summary, refs);
        // Added here and not in SoundJson, so sounds from single dumps do not have this member.
        sound["brokenChain"] = TextOrNull(chain);
        sounds.push_back(std::move(sound));
        continue;
      }
      std::string line = SoundLine(slot, name, summary, refs);
      if (!chain.empty()) line += "  [broken chain: " + chain + "]";
      out << line << "\n";
    }
    // FaultsJson would give an empty array for an undamaged bank, so null is chosen here to keep
    // the two cases apart.
    banksJson.push_back(BankJson(kindWord, bankWord, false, bank.index, damage ? FaultsJson(damage) : Json(nullptr),
                                 std::move(sounds)));
  }
  // Tells the damaged messages that come after the last bank. In a file with no banks, this call
  // handles all of them.
  damagedBefore(SIZE_MAX);
  if (banks::Format(file.format).holdsSysex) {
    // Single dumps are read from the file's bytes in a separate pass, so they come after all the
    // banks wherever they stand in the file.
    for (const banks::HeldSingle& single : banks::ReadSingles(file.bytes, banks::SysexStart(file.format)))
      ListSingle(single, file, opt, out, banksJson);
  }
  if (file.library.damagedUntold > 0 && !opt.json)
    out << "  and " << file.library.damagedUntold << " more damaged messages\n";
  return damaged;
}

// The object of one file: its banks, its status and the error that stopped it.
Json FileJson(const std::string& path, Json banks, int status, const std::optional<std::string>& error) {
  Json line = Json::object();
  AddName(line, "file", path);
  line["banks"] = std::move(banks);
  line["status"] = status;
  line["error"] = OrNull(error);
  return line;
}

// One file listed: the text to out (or, with --json, its object without a newline), the error to
// err; its status.
int ListOne(platform::Files& files, const std::string& path, const ListOptions& opt, std::ostream& out,
            std::ostream& err) {
  // Declared outside the try block, so banks gathered before an exception still reach the JSON
  // object, next to the error.
  Json banksJson = Json::array();
  std::optional<std::string> error;
  int status = kExitOk;
  try {
    app::BankDocument file = LoadBankDocument(files, path);
    if (ListFile(file, opt, out, banksJson)) status = kExitDamaged;
  } catch (const std::exception& e) {
    error = ErrorText(e);
    err << ErrorLine("list", *error);
    // A Refusal carries its own status, such as the one for a file that holds no dump; other
    // exceptions count as a plain failure.
    const auto* refusal = dynamic_cast<const Refusal*>(&e);
    status = refusal ? refusal->status : kExitFailure;
  }
  // Written after a failure as well, so with JSON a file that could not be read still gets its
  // object.
  if (opt.json) out << JsonLine(FileJson(path, std::move(banksJson), status, error));
  return status;
}

// Files are listed a few at once on worker threads, their text kept until its turn; one whose
// text outgrows this is listed again straight to the output.
constexpr std::streamoff kKeptOutput = 256 << 10;

FileOutcome ListKept(platform::Files& files, const std::string& path, const ListOptions& opt) {
  FileOutcome o;
  std::ostringstream out, err;
  o.status = ListOne(files, path, opt, out, err);
  // The large text is thrown away and only the flag goes back. The limit is tested after the
  // listing is done, so it bounds what waits for its turn, not what one worker uses while listing.
  if (out.tellp() > kKeptOutput) {
    o.inlineRun = true;
    return o;
  }
  o.out = std::move(out).str();
  o.err = std::move(err).str();
  return o;
}

int List(const ListOptions& opt, Report& report) {
  Context& context = report.context;
  FilesRef files(context);
  int status = kExitOk;
  const auto print = [&](const std::string& out, const std::string& err) {
    if (opt.json) report.Item(out);
    else context.out << out;
    // Errors follow the file's own output, so the two stay together when both streams go to a
    // terminal.
    if (!err.empty()) context.err << err;
  };
  FileBatches batches([&](const std::string& path) { return ListKept(*files, path, opt); },
                      [&](FileOutcome& o) {
                        if (o.inlineRun) {
                          std::ostringstream err;
                          if (opt.json) report.BeginItem();
                          // The second run reads the file afresh, and its status replaces the
                          // worker's, so the result matches what was printed.
                          o.status = ListOne(*files, o.path, opt, context.out, err);
                          if (opt.json) report.EndItem();
                          print("", err.str());
                        } else {
                          print(o.out, o.err);
                        }
                        status = WorseStatus(status, o.status);
                      },
                      256);
  if (!opt.recursive) {
    // Each name as it stands: opening it tells what is wrong with it.
    for (const std::string& path : opt.files) batches.Add(path);
  } else {
    // Errors met while walking are queued as finished outcomes, not printed at once, so they take
    // their turn among the listed files and count in the status.
    ForEachFile(
        opt.files, true, [&](const std::string& path) { batches.Add(path); },
        [&](const std::string& path, const std::string& message) {
          FileOutcome o;
          o.path = path;
          o.status = kExitFailure;
          o.err = ErrorLine("list", message);
          if (opt.json) o.out = JsonLine(FileJson(path, Json::array(), o.status, message));
          batches.AddDone(std::move(o));
        });
  }
  // Must come before the return: status is set by the printing callback, and files still waiting
  // in the batch would otherwise be missing from it.
  batches.Flush();
  return status;
}

// The options are taken by value, so turning json on for --json-lines changes this copy alone. The
// code below then has one flag to test.
int Run(ListOptions opt, Context& context) {
  opt.json = opt.json || opt.jsonLines;
  return RunReported(context, "list", opt.json, PerFileShape(opt.files.size(), opt.recursive, opt.jsonLines),
                     [&](Report& report) { return List(opt, report); });
}

}  // namespace

Registered AddList(CLI::App& app, Context& context) {
  // The parser fills these members after AddList has returned; the callback's share of the pointer
  // keeps them alive until then.
  auto opt = std::make_shared<ListOptions>();
  CLI::App* sub = app.add_subcommand("list", "List every sound of the banks in files, with the waves, sequences, patches and effects each uses");
  sub->add_option("FILE", opt->files, "Bank files: single banks, combined banks, full backups, single dumps (directories with -r)")
      ->required();
  AddRecursiveFlag(sub, opt->recursive, "Walk directories and list every file in them");
  AddJsonPerFileFlags(sub, opt->json, opt->jsonLines, true);
  sub->footer(
      "References a model before the A/D cannot play as stored, and those no model can play, are marked in\n"
      "brackets; so is a wave sequence whose chain is broken. A damaged message is shown as DAMAGED with its faults.\n"
      "Exit status: 0 listed, 1 a file could not be read, 3 a file holds no Wavestation dump, 4 a file holds a\n"
      "damaged message or a broken wave sequence chain (listed all the same).");
  return {sub, [opt, &context] { return Run(*opt, context); }, {}, ReportShape::LinePerFile};
}

}  // namespace bw::cli
