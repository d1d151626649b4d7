// The subcommand parser: registration, usage errors and help, and the whole-command-line entry.
#include "cli/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <ostream>
#include <utility>

#include "cli/subcommand.h"

namespace bw::cli {

namespace {

class SubcommandSet : public Subcommands {
 public:
  explicit SubcommandSet(Context& c) : context(c) {}

  std::optional<int> RunChosen() override {
    for (const Registered& r : list) {
      if (r.app->parsed()) return r.run();
    }
    return std::nullopt;
  }

  int ReportParseError(CLI::App& app, const CLI::ParseError& error) override {
    if (error.get_exit_code() == 0) {
      app.exit(error, context.out, context.err);  // --help, --version
      return kExitOk;
    }
    const Registered* chosen = nullptr;
    for (const Registered& r : list) {
      if (r.app->parsed()) chosen = &r;
    }
    const std::string name = chosen ? chosen->app->get_name() : std::string();
    context.err << "bankwright" << (name.empty() ? "" : " " + name) << ": " << Escaped(error.what()) << "\n"
                << "Run 'bankwright " << (name.empty() ? "" : name + " ") << "--help' for the options.\n";
    if (chosen != nullptr && JsonAsked(*chosen->app)) {
      Json blank = chosen->blank ? chosen->blank() : Json::object();
      context.out << JsonLine(UsageObject(chosen->shape, std::move(blank), error.what())) << "\n";
    }
    return kExitUsage;
  }

  Context& context;
  std::vector<Registered> list;

 private:
  static bool JsonAsked(const CLI::App& sub) {
    try {
      return sub.get_option("--json")->count() > 0;
    } catch (const CLI::OptionNotFound&) {
      return false;
    }
  }
};

}  // namespace

std::unique_ptr<Subcommands> AddSubcommands(CLI::App& app, Context& context, std::string_view firstArgument) {
  using Add = Registered (*)(CLI::App&, Context&);
  static constexpr std::pair<std::string_view, Add> kAll[] = {
      {"analyse", AddAnalyse}, {"inspect", AddInspect}, {"convert", AddConvert}, {"channel", AddChannel},
      {"split", AddSplit},     {"send", AddSend},       {"receive", AddReceive}, {"ports", AddPorts},
      {"list", AddList},       {"copy", AddCopy},       {"rename", AddRename},   {"extract", AddExtract},
      {"put", AddPut},         {"check", AddCheck},     {"diff", AddDiff},       {"rebank", AddRebank},
      {"index", AddIndex},     {"find", AddFind},       {"dupes", AddDupes},
      {"show", AddShow},       {"set", AddSet},         {"export", AddExport},   {"import", AddImport},
      {"step", AddStep},       {"audition", AddAudition}, {"store", AddStore}, {"restore", AddRestore},
      {"kept", AddKept},       {"bundle", AddBundle},   {"join", AddJoin}};
  const bool named = std::any_of(std::begin(kAll), std::end(kAll), [&](const auto& e) { return e.first == firstArgument; });
  auto set = std::make_unique<SubcommandSet>(context);
  for (const auto& [name, add] : kAll) {
    if (named && name != firstArgument) continue;
    Registered r = add(app, context);
    r.app->fallthrough(false);
    set->list.push_back(std::move(r));
  }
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
  auto subcommands = AddSubcommands(app, context, args.size() > 1 ? std::string_view(args[1]) : std::string_view());
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    return subcommands->ReportParseError(app, e);
  }
  if (std::optional<int> status = subcommands->RunChosen()) return *status;
  context.err << app.help();
  return kExitUsage;
}

}  // namespace bw::cli
