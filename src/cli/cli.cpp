// The subcommand parser: registration, usage errors and help, and the whole-command-line entry.
#include "cli/cli.h"

#include "platform/cli11.h"

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

#include "cli/subcommand.h"

namespace bw::cli {

// Builds the command line parser and carries a run from arguments to exit status. RunCommandLine
// registers the subcommands through AddSubcommands, parses, and then either runs the one chosen or
// has the parse error reported as text and, if asked for, as JSON. The table kAll drives
// registration, the test for known names and the spelling hints, so a subcommand must be listed
// there to exist. The small functions at the top give subcommands the same wording and checks for
// common options.
CLI::Option* AddFormatOption(CLI::App* sub, std::string& format, const char* help) {
  return sub->add_option("--format", format, help)->check(CLI::IsMember(banks::FormatWords()));
}

CLI::Option* AddJsonFlag(CLI::App* sub, bool& json, const char* help) { return sub->add_flag("--json", json, help); }

// The two flags are set independently; a subcommand that treats --json-lines as a kind of --json
// has to join them itself, as check does. walks only changes the help text.
void AddJsonPerFileFlags(CLI::App* sub, bool& json, bool& jsonLines, bool walks) {
  sub->add_flag("--json", json, walks ? "JSON: one object for one file, an array of them for several or with -r"
                                      : "JSON: one object for one file, an array of them for several");
  sub->add_flag("--json-lines", jsonLines, "JSON: one object per file, one per line");
}

CLI::Option* AddRecursiveFlag(CLI::App* sub, bool& recursive, const char* help) {
  return sub->add_flag("-r,--recursive", recursive, help);
}

namespace {

using Add = Registered (*)(CLI::App&, Context&);
// The order counts: it is the order of registration and of the list in the error text, and it
// settles ties between equally near names.
constexpr std::pair<std::string_view, Add> kAll[] = {
    {"analyse", AddAnalyse}, {"inspect", AddInspect}, {"convert", AddConvert}, {"channel", AddChannel},
    {"split", AddSplit},     {"send", AddSend},       {"receive", AddReceive}, {"ports", AddPorts},
    {"list", AddList},       {"copy", AddCopy},       {"rename", AddRename},   {"extract", AddExtract},
    {"put", AddPut},         {"check", AddCheck},     {"diff", AddDiff},       {"rebank", AddRebank},
    {"index", AddIndex},     {"find", AddFind},       {"dupes", AddDupes},     {"show", AddShow},
    {"set", AddSet},         {"export", AddExport},   {"import", AddImport},   {"step", AddStep},
    {"audition", AddAudition}, {"store", AddStore},   {"restore", AddRestore}, {"kept", AddKept},
    {"bundle", AddBundle},   {"join", AddJoin}};

bool IsSubcommand(std::string_view word) {
  return std::any_of(std::begin(kAll), std::end(kAll), [&](const auto& e) { return e.first == word; });
}

// Edits (insertions, deletions, changes and swaps of two neighbours) from a to b.
size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i characters of a into the first j of b. The extra
  // row and column stand for the empty text, reached by deletions or insertions alone.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // A swap of neighbours costs one edit instead of two. For "lsit" and "list", d[3][3] becomes
      // d[1][1] + 1 = 1, and the matching t keeps the total at 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// "unknown subcommand 'lsit'; did you mean 'list'?", or the list of them when none is near.
std::string UnknownSubcommand(std::string_view word) {
  std::string_view nearest;
  size_t best = 3;  // farther than two edits is no likely typing slip
  for (const auto& [name, add] : kAll) {
    const size_t distance = EditDistance(word, name);
    // Strictly less, so the earlier name in the table wins a tie: "sen" is one edit from both
    // "send" and "set", and "send" is offered.
    if (distance < best) {
      best = distance;
      nearest = name;
    }
  }
  std::string text = "unknown subcommand '" + std::string(word) + "'";
  if (!nearest.empty()) return text + "; did you mean '" + std::string(nearest) + "'?";
  text += "; the subcommands are";
  for (size_t i = 0; i < std::size(kAll); ++i) text += (i ? ", " : " ") + std::string(kAll[i].first);
  return text;
}

// Keeps what was registered, so that after parsing the chosen subcommand can be run or its error
// told in its own terms. The CLI::App must outlive it, since the entries point to subcommands the
// app owns.
class SubcommandSet : public Subcommands {
 public:
  SubcommandSet(Context& c, std::string_view first) : context(c), firstArgument(first) {}

  // The parser accepts at most one subcommand, so the first parsed entry is the only one. nullopt
  // tells the caller that none was given.
  std::optional<int> RunChosen() override {
    for (const Registered& r : list) {
      if (r.app->parsed()) return r.run();
    }
    return std::nullopt;
  }

  int ReportParseError(CLI::App& app, const CLI::ParseError& error) override {
    // CLI11 also throws for --help and --version, with exit code 0; these print their text and
    // count as success.
    if (error.get_exit_code() == 0) {
      app.exit(error, context.out, context.err);  // --help, --version
      return kExitOk;
    }
    const Registered* chosen = nullptr;
    for (const Registered& r : list) {
      if (r.app->parsed()) chosen = &r;
    }
    // A first word that is no option and no subcommand is a subcommand mistyped, whatever follows it.
    if (chosen == nullptr && !firstArgument.empty() && firstArgument.front() != '-' && !IsSubcommand(firstArgument)) {
      context.err << ErrorLine({}, UnknownSubcommand(firstArgument)) << "Run 'bankwright --help' for the subcommands.\n";
      return kExitUsage;
    }
    // Stays empty when the error lies outside a subcommand, and the hint then names the program's
    // own --help.
    const std::string name = chosen ? chosen->app->get_name() : std::string();
    context.err << ErrorLine(name, error.what()) << "Run 'bankwright " << (name.empty() ? "" : name + " ") << "--help' for the options.\n";
    // The JSON object goes to standard output in addition to the message on the error stream, so a
    // script still gets something to parse.
    if (chosen != nullptr && JsonAsked(*chosen->app)) {
      Json blank = chosen->blank ? chosen->blank() : Json::object();
      context.out << JsonLine(UsageObject(chosen->shape, std::move(blank), error.what())) << "\n";
    }
    return kExitUsage;
  }

  Context& context;
  std::string firstArgument;
  std::vector<Registered> list;

 private:
  // Asks the parser how often the flag was seen, not the bound bool, which CLI11 may not have
  // filled yet when parsing fails. A subcommand without one of the flags makes get_option throw,
  // and the loop goes on to the next name.
  static bool JsonAsked(const CLI::App& sub) {
    for (const char* name : {"--json", "--json-lines"}) {
      try {
        if (sub.get_option(name)->count() > 0) return true;
      } catch (const CLI::OptionNotFound&) {
      }
    }
    return false;
  }
};

}  // namespace

bool NamesSubcommand(std::string_view word) { return IsSubcommand(word); }

std::unique_ptr<Subcommands> AddSubcommands(CLI::App& app, Context& context, std::string_view firstArgument) {
  // When the first argument names a subcommand, only that one is registered. Otherwise all are, so
  // that the main help can list them and a subcommand after a leading option is still found.
  const bool named = IsSubcommand(firstArgument);
  auto set = std::make_unique<SubcommandSet>(context, firstArgument);
  for (const auto& [name, add] : kAll) {
    if (named && name != firstArgument) continue;
    Registered r = add(app, context);
    // An option the subcommand does not know is then an error there, and is not handed up to the
    // main parser.
    r.app->fallthrough(false);
    set->list.push_back(std::move(r));
  }
  // None is allowed, because the program also starts without a subcommand; two are not.
  app.require_subcommand(0, 1);
  app.footer(
      "Without a subcommand the full-screen program starts. Keys there: Alt+F (or F10), Alt+S,\n"
      "Alt+C, Alt+L open the menus, Alt+T the banks table, Alt+N the notes, F1 the About box; arrows,\n"
      "Home, End, PgUp, PgDn, letters and Enter work menus and lists; ESC leaves, Ctrl-C ends.\n"
      "Exit status: 0 success, 1 failure, 2 usage error, 3 read fine but not a recognised bank,\n"
      "4 Wavestation data with a bad checksum or broken framing, 130 stopped by Ctrl-C.\n"
      "Run 'bankwright SUBCOMMAND --help' for the options of each.");
  return set;
}

int RunCommandLine(const std::vector<std::string>& args, Context& context) {
  CLI::App app{"Bankwright: Korg Wavestation A/D SysEx bank files.", "bankwright"};
  // args[0] is the program's name, so the first real argument is args[1]; without one an empty
  // view is passed and every subcommand is registered.
  auto subcommands = AddSubcommands(app, context, args.size() > 1 ? std::string_view(args[1]) : std::string_view());
  std::vector<const char*> argv;
  // These pointers lead into the strings of args, which stay unchanged for the whole call.
  for (const std::string& a : args) argv.push_back(a.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    return subcommands->ReportParseError(app, e);
  }
  if (std::optional<int> status = subcommands->RunChosen()) return *status;
  // Parsing went well but no subcommand was given: this entry has nothing to run, so it prints the
  // help on the error stream and returns a usage error.
  context.err << app.help();
  return kExitUsage;
}

}  // namespace bw::cli
