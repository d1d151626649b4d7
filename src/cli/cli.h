// The scriptable command line: subcommands added to the program's parser and run after parsing.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace bw::platform {
class Files;
}

namespace bw::cli {

struct SynthPorts;

// Exit statuses of every subcommand.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotRecognised = 3;  // read fine, but not a recognised bank
constexpr int kExitDamaged = 4;        // Wavestation messages with a bad checksum or broken framing
constexpr int kExitInterrupted = 130;  // stopped by Ctrl-C

// Where a subcommand writes and what it runs on. Tests pass string streams.
struct Context {
  Context(std::ostream& output, std::ostream& errors, bool errorsAreTerminal = false)
      : out(output), err(errors), errIsTerminal(errorsAreTerminal) {}
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;          // standard error is a terminal: progress bars are drawn
  platform::Files* files = nullptr;    // nothing: a platform::Files of its own
  std::string templateDir;             // SX header templates; empty: found at run time
  std::istream* in = nullptr;          // standard input; nothing: std::cin
  SynthPorts* synth = nullptr;         // nothing: the MIDI ports chosen by the options
};

class Subcommands {
 public:
  virtual ~Subcommands() = default;
  // Runs the subcommand the command line named; nothing when it named none.
  virtual std::optional<int> RunChosen() = 0;
  // Help (status 0) to standard output, or a usage error (status 2): "bankwright SUBCOMMAND:
  // ..." on standard error and, when the subcommand was given --json, its JSON object.
  virtual int ReportParseError(CLI::App& app, const CLI::ParseError& error) = 0;
};

// Whether word is the name of a subcommand.
bool NamesSubcommand(std::string_view word);

// Adds every subcommand to app; when firstArgument names one, only that one, since building a
// parser for each takes longer than most subcommands' whole work. context must outlive the result.
std::unique_ptr<Subcommands> AddSubcommands(CLI::App& app, Context& context, std::string_view firstArgument = {});

// A whole command line, program name first: parse, then run the subcommand. Without a
// subcommand it prints the help and gives the usage status.
int RunCommandLine(const std::vector<std::string>& args, Context& context);

}  // namespace bw::cli
