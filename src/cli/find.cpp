// bankwright find: sounds of the collection index by name, kind, folder and what they use.
#include "platform/cli11.h"

#include <ostream>
#include <string>
#include <string_view>

#include "app/collection.h"
#include "cli/collection_cli.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

// A text stays empty when its option is left out. RunFind hands pattern, kind and uses on as
// typed, while in and db are first made into full paths.
struct FindOptions {
  std::string pattern;
  std::string kind;
  std::string uses;
  std::string in;
  std::string db;
  bool json = false;
};

// As grep: 0 something matched, 1 nothing did, 2 the index could not be asked.
constexpr int kExitNoMatch = 1;
// The same number as a usage error, so that 1 can keep the meaning of an empty search.
constexpr int kExitCannot = 2;

// The width counts bytes. A longer text is kept whole and pushes the rest of its line to the
// right: seq in a width of 5 gets two spaces, patch gets none.
void AppendPadded(std::string& out, std::string_view text, size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// Lines gathered and written a large block at a time: a search may print a line for every
// sound of the collection.
constexpr size_t kOutBlock = 64 * 1024;

// FindSounds calls back for each sound: with --json it goes into an array that is reported at the
// end, otherwise into a line of text that is printed as the search goes on.
int RunFind(const FindOptions& opt, Report& report) {
  Context& context = report.context;
  const std::string dbPath = CollectionPath(opt.db);
  report.fields["index"] = JsonText(dbPath);
  Json sounds = Json::array();
  uint64_t count = 0;
  std::string lines;
  auto flush = [&] {
    context.out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    lines.clear();
  };
  try {
    app::Collection db = app::Collection::Open(dbPath, app::Collection::Mode::Read);
    // An empty --in is kept empty and not resolved, so that no folder limit is made up from it.
    const std::string under = opt.in.empty() ? std::string() : AbsoluteFolder(opt.in);
    db.FindSounds(opt.pattern, opt.kind, opt.uses, under, [&](const app::FoundSound& s) {
      ++count;
      // Made printable once for both outputs; after that JSON and text each apply their own
      // escaping.
      const std::string name = Printable(s.name);
      if (opt.json) {
        Json o = Json::object();
        o["name"] = JsonText(name);
        o["kind"] = s.kind;
        // Needs at least one path in the result, as does the text line below.
        AddName(o, "file", s.paths.front());
        o["slot"] = s.slot;
        sounds.push_back(std::move(o));
        return;
      }
      AppendPadded(lines, Escaped(name), 16);
      lines += "  ";
      AppendPadded(lines, s.kind, 5);
      lines += "  ";
      lines += Escaped(s.paths.front());
      lines += "  ";
      lines += s.slot;
      lines += '\n';
      // Looked at after a whole line, so a block may pass 65536 bytes by part of a line but is not
      // cut inside one.
      if (lines.size() >= kOutBlock) flush();
    });
    flush();
  } catch (const std::exception& e) {
    // The lines found before the failure are printed first, ahead of the error. The count and the
    // sounds are not put in the report on this path.
    flush();
    report.Error(ErrorText(e));
    return kExitCannot;
  }
  report.fields["count"] = count;
  report.fields["sounds"] = std::move(sounds);
  return count ? kExitOk : kExitNoMatch;
}

}  // namespace

Registered AddFind(CLI::App& app, Context& context) {
  auto opt = std::make_shared<FindOptions>();
  CLI::App* sub = app.add_subcommand("find", "Find sounds in the collection index by name, kind, folder or what they use");
  sub->add_option("PATTERN", opt->pattern, "Part of the name, any case; * and ? as in the shell (none: every sound)");
  // The longest of the three words is patch, which is why the kind column is 5 wide.
  sub->add_option("--kind", opt->kind, "patch, perf or seq")->check(CLI::IsMember({"patch", "perf", "seq"}));
  sub->add_option("--uses", opt->uses,
                  "Sounds that use this wave, wave sequence or patch, by its whole name (any case; * and ?)")
      ->type_name("WAVE|SOUND");
  sub->add_option("--in", opt->in, "Only files under this folder")->type_name("DIR");
  sub->add_option("--db", opt->db, "The index file (default: $BANKWRIGHT_DB, else $XDG_DATA_HOME/bankwright/collection.db)");
  AddJsonFlag(sub, opt->json, "One JSON object: the sounds found and their count");
  sub->footer(
      "One line a sound: name, kind, file, slot. 'find --uses Tubular --kind patch' lists the\n"
      "patches playing the wave Tubular; 'find --uses \"Bells\" --kind perf' the performances playing\n"
      "a patch named Bells. Copies in several files are listed once for each file.\n"
      "Exit status: 0 something matched, 1 nothing did, 2 usage error or the index cannot be read.");
  // The JSON given to RunReported and the one returned by the last function must be kept alike; a
  // field added to one belongs in the other too.
  return {sub, [opt, &context] {
            return RunReported(context, "find", opt->json, ReportShape::OneObject,
                               [&](Report& report) { return RunFind(*opt, report); },
                               Json{{"index", nullptr}, {"count", 0}, {"sounds", Json::array()}});
          },
          [] { return Json{{"index", nullptr}, {"count", 0}, {"sounds", Json::array()}}; }};
}

}  // namespace bw::cli
