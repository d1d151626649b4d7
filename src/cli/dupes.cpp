// bankwright dupes: sounds of the collection index kept more than once, or one name on
// different sounds; files of the same content as one line.
#include "platform/cli11.h"

#include <algorithm>
#include <map>
#include <ostream>

#include "app/collection.h"
#include "cli/collection_cli.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

struct DupesOptions {
  // The parser admits only "data" and "name", so RunDupes can treat whatever is not "name" as
  // "data".
  std::string by = "data";
  std::string db;
  bool json = false;
};

struct Group {
  std::string kind;
  std::vector<app::FoundSound> copies;  // one per content and slot
  // Adds up the paths of all copies without looking for repeats: copies with 2 and 1 paths give 3,
  // and a file listed under two slots counts twice.
  size_t Files() const {
    size_t n = 0;
    for (const app::FoundSound& c : copies) n += c.paths.size();
    return n;
  }
};

// Only ever lengthens: a text wider than the column is kept whole and pushes the rest of its line
// to the right.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// Joins files of the same content into one text, as in "a.syx = b.syx"; an empty list gives an
// empty text.
std::string FileList(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& p : paths) out += (out.empty() ? "" : " = ") + Escaped(p);
  return out;
}

Json FilesJson(const std::vector<std::string>& paths) {
  Json files = Json::array();
  for (const std::string& p : paths) {
    Json o = Json::object();
    AddName(o, "file", p);
    files.push_back(std::move(o));
  }
  return files;
}

// Collects and sorts everything before the first line is printed, since the largest groups come
// first and their sizes are known only at the end. Text is then printed directly, while JSON is
// gathered in two arrays and stored last.
int RunDupes(const DupesOptions& opt, Report& report) {
  Context& context = report.context;
  const bool byName = opt.by == "name";
  const std::string dbPath = CollectionPath(opt.db);
  // Set before the index is opened, so the report names the path even if opening fails.
  report.fields["index"] = JsonText(dbPath);
  app::Collection db = app::Collection::Open(dbPath, app::Collection::Mode::Read);

  std::vector<std::vector<std::string>> identical;
  db.IdenticalFiles([&](const std::vector<std::string>& paths) { identical.push_back(paths); });
  // Larger sets first; sets of equal size are ordered by their paths, so the order does not depend
  // on how the index delivers them.
  std::sort(identical.begin(), identical.end(),
            [](const auto& a, const auto& b) { return a.size() != b.size() ? a.size() > b.size() : a < b; });

  // By data: one group a fingerprint. By name: one group a name and kind, its copies in
  // fingerprint order, so each different sound is a run of lines.
  std::vector<Group> groups;
  std::string lastKey;
  // Compares each sound only with the one before it, so it relies on Duplicates delivering equal
  // keys next to each other; a key that came back later would open a second group.
  db.Duplicates(byName, [&](const app::FoundSound& s) {
    // The zero byte keeps kind and name apart, so that no two different pairs run together into
    // one key. Names are compared through LowerName, so a difference in case alone does not split
    // a group.
    const std::string key = byName ? s.kind + '\0' + app::LowerName(s.name) : s.kind + '\0' + std::to_string(s.fingerprint);
    if (groups.empty() || key != lastKey) groups.push_back({s.kind, {}});
    lastKey = key;
    groups.back().copies.push_back(s);
  });
  // Copies count before files: a group of 3 copies in 3 files stands ahead of one with 2 copies in
  // 9. The sort is stable, so full ties keep the order of the index.
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    if (a.copies.size() != b.copies.size()) return a.copies.size() > b.copies.size();
    return a.Files() > b.Files();
  });

  Json identicalJson = Json::array();
  if (!identical.empty() && !opt.json) context.out << "Identical files:\n";
  for (const auto& paths : identical) {
    if (opt.json) identicalJson.push_back(FilesJson(paths));
    else context.out << "  " << paths.size() << " files: " << FileList(paths) << "\n";
  }
  Json groupsJson = Json::array();
  if (!groups.empty() && !opt.json) context.out << (byName ? "One name, different sounds:\n" : "The same sound more than once:\n");
  for (const Group& g : groups) {
    if (opt.json) {
      Json copies = Json::array();
      for (const app::FoundSound& c : g.copies) {
        Json o = Json::object();
        o["name"] = JsonText(Printable(c.name));
        o["slot"] = c.slot;
        o["files"] = FilesJson(c.paths);
        // Needed only by name, where the copies of a group can differ in data. As text, a large
        // value cannot be rounded by a reader that keeps numbers as doubles.
        if (byName) o["data"] = std::to_string(c.fingerprint);
        copies.push_back(std::move(o));
      }
      groupsJson.push_back(Json{{"kind", g.kind}, {"copies", std::move(copies)}});
      continue;
    }
    // Counts the changes between neighbours and adds one: fingerprints 7, 7, 9 give 2 variants.
    // This holds only while equal fingerprints stand together; 7, 9, 7 would give 3.
    size_t variants = 1;
    for (size_t i = 1; i < g.copies.size(); ++i) variants += g.copies[i].fingerprint != g.copies[i - 1].fingerprint;
    context.out << "  " << g.kind << ", " << (byName ? std::to_string(variants) + " different sounds, " : "") << g.copies.size()
                << " copies in " << g.Files() << " files:\n";
    for (size_t i = 0; i < g.copies.size(); ++i) {
      const app::FoundSound& c = g.copies[i];
      // Marks the first line of each run with a star. For 7, 7, 9 that is the first and third
      // line; by data all copies are one sound and no mark is printed.
      const bool newVariant = byName && (i == 0 || c.fingerprint != g.copies[i - 1].fingerprint);
      context.out << "    " << (byName ? (newVariant ? "* " : "  ") : "") << Padded(Escaped(Printable(c.name)), 16) << "  "
                  << Padded(c.slot, 14) << "  " << FileList(c.paths) << "\n";
    }
  }
  if (identical.empty() && groups.empty() && !opt.json) context.out << "No duplicates.\n";
  // Both arrays are stored together at the end, so a failure while reading the index leaves them
  // empty in the report rather than half filled.
  report.fields["identicalFiles"] = std::move(identicalJson);
  report.fields["groups"] = std::move(groupsJson);
  return kExitOk;
}

}  // namespace

Registered AddDupes(CLI::App& app, Context& context) {
  // Both the parser and the run callback use this struct after the function has returned, so it is
  // shared and not local.
  auto opt = std::make_shared<DupesOptions>();
  CLI::App* sub = app.add_subcommand("dupes", "Sounds of the collection index kept more than once, largest group first");
  sub->add_option("--by", opt->by, "data: the same sound whatever its name (default); name: one name, different sounds")
      ->check(CLI::IsMember({"data", "name"}));
  sub->add_option("--db", opt->db, "The index file (default: $BANKWRIGHT_DB, else $XDG_DATA_HOME/bankwright/collection.db)");
  AddJsonFlag(sub, opt->json, "One JSON object: the identical files and the groups");
  sub->footer(
      "Files with the same content are one line (their names joined by '='), listed first as\n"
      "identical files and not again sound by sound. Sounds compare by their data without the name;\n"
      "a wave sequence by its steps in play order.\n"
      "Exit status: 0 listed (duplicates or none), 1 the index cannot be read, 2 usage error.");
  // The starting object handed to RunReported and the one returned for use without a run are
  // written out separately; their keys must stay alike, and RunDupes fills the same three.
  return {sub, [opt, &context] {
            return RunReported(context, "dupes", opt->json, ReportShape::OneObject,
                               [&](Report& report) { return RunDupes(*opt, report); },
                               Json{{"index", nullptr}, {"identicalFiles", Json::array()}, {"groups", Json::array()}});
          },
          [] { return Json{{"index", nullptr}, {"identicalFiles", Json::array()}, {"groups", Json::array()}}; }};
}

}  // namespace bw::cli
