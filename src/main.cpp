// Argument handling and the wiring of the real platform.
#include <langinfo.h>
#include <unistd.h>

#include "platform/cli11.h"
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "cli/cli.h"
#include "cli/common.h"
#include "platform/disk.h"
#include "platform/files.h"
#include "platform/help_format.h"
#include "platform/posix/clock.h"
#include "platform/posix/launcher.h"
#include "platform/terminal/terminal_input.h"
#include "app/config.h"
#include "app/data_dir.h"
#include "app/first_run.h"
#include "screens/shell.h"
#include "midi/ports.h"
#include "midi/real_ports.h"

namespace {

using namespace bw;

bool Utf8Locale() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool TrueColour() {
  const char* value = std::getenv("COLORTERM");
  return value && (std::strcmp(value, "truecolor") == 0 || std::strcmp(value, "24bit") == 0);
}

int ListMidiOutputs() {
  const auto outputs = midi::ListMidiOutputs();
  if (outputs.empty()) std::cout << "No MIDI outputs.\n";
  for (size_t i = 0; i < outputs.size(); ++i) std::cout << i + 1 << ": " << outputs[i] << '\n';
  return 0;
}

// On a first run (no configuration here nor in the user's folder) makes the user's folder from
// the installed data and says so on standard error, before the screen is taken. A failure is
// told too: the program then starts and names the configuration file it misses. The folders'
// names come from the environment and are escaped as every name the program prints.
void PrepareFirstRun(platform::Files& files, const std::string& userConfigDir) {
  if (userConfigDir.empty()) return;
  const std::string dataDir = app::FindDataDirectory(files);
  try {
    if (app::PrepareUserConfiguration(files, userConfigDir, dataDir, app::FindTransmitter(files)))
      std::cerr << "bankwright: first run: made " << cli::Escaped(userConfigDir) << " from " << cli::Escaped(dataDir)
                << " (configuration, templates, notes)\n";
  } catch (const std::exception& e) {
    std::cerr << "bankwright: could not make " << cli::Escaped(userConfigDir) << ": " << cli::Escaped(e.what()) << '\n';
  }
}

// The full-screen program on the real terminal, until it exits.
int RunFullScreen(const midi::PortOptions& portOptions) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::cerr << "bankwright: standard input and output must be a terminal\n";
    return 1;
  }
  const platform::terminal::WriterOptions screenOptions{Utf8Locale(), TrueColour()};

  const char* drives = std::getenv("BANKWRIGHT_DRIVES");
  platform::Disk disk(platform::ParseDriveMap(drives ? drives : ""));
  platform::Files files;
  const std::string userConfigDir = app::UserConfigDirectory();
  PrepareFirstRun(files, userConfigDir);
  platform::TextScreen screen;
  platform::terminal::Terminal terminal(STDIN_FILENO, STDOUT_FILENO);
  platform::terminal::TerminalInput input(terminal, screen, screenOptions);
  platform::posix::SystemClock clock;
  clock.beforePause = [&] { input.Flush(); };
  platform::posix::SpawnLauncher launcher;
  launcher.beforeChild = [&] { input.Suspend(); };
  launcher.afterChild = [&] { input.Resume(); };
  // The output chosen on the MIDI Ports screen, when no --midi-out or BANKWRIGHT_MIDI_OUT says
  // otherwise; the App is made after the ports, which it holds.
  App* running = nullptr;
  midi::PortOptions options = portOptions;
  options.chosenOutput = [&running] { return running != nullptr ? running->state.ports.output : std::string(); };
  auto ports = midi::MakeRealPorts(options, clock);

  App app(Platform{screen, input, disk, files, launcher, *ports, clock});
  running = &app;
  app.midiPortNames = [](bool inputs) {
    std::vector<std::string> names;
    for (const midi::MidiPort& p : midi::ListMidiPorts(inputs)) names.push_back(p.name);
    return names;
  };
  app.midiNoPortsHint = [] { return midi::NoPortsHint(); };
  // The output chosen as the internal transmitter's output is: --midi-out, the MIDI Ports
  // choice, else the first.
  app.midiOutputName = [&app, midiOut = portOptions.midiOut]() -> std::string {
    try {
      std::string error;
      const auto port = midi::ChooseMidiPort(midi::ListMidiPorts(false),
                                             midiOut.empty() ? app.state.ports.output : midiOut, error);
      return port ? port->name : std::string();
    } catch (const std::exception&) {
      return {};
    }
  };
  app.openMidiInput = [](const std::string& name) -> std::unique_ptr<midi::MidiInput> {
    for (const midi::MidiPort& p : midi::ListMidiPorts(true))
      if (p.name == name) return midi::OpenMidiInput(p);
    throw midi::MidiUnavailable("No MIDI input named \"" + name + "\"");
  };
  // Receive sends its request to the output chosen on the MIDI Ports screen.
  const auto findPort = [](bool inputs, const std::string& name) -> std::optional<midi::MidiPort> {
    for (const midi::MidiPort& p : midi::ListMidiPorts(inputs))
      if (p.name == name) return p;
    return std::nullopt;
  };
  app.sendMidi = [&app, findPort](std::span<const uint8_t> message) {
    const std::string& name = app.state.ports.output;
    if (name.empty()) throw std::runtime_error("no MIDI output is chosen (Configure, MIDI Ports)");
    const std::optional<midi::MidiPort> port = findPort(false, name);
    if (!port) throw std::runtime_error("the MIDI output \"" + name + "\" is not present");
    std::unique_ptr<midi::MidiOutput> out = midi::OpenMidiOutput(*port);
    out->SendMessage(message);
    out->Flush();
  };
  app.userConfigDir = userConfigDir;

  ExitSignal result;
  try {
    input.Start();
    result = screens::RunProgram(app);
  } catch (const ExitSignal& e) {
    result = e;
  } catch (const std::exception& e) {
    result = ExitSignal{1, std::string("bankwright: ") + e.what()};
  }
  terminal.Leave();
  if (!result.message.empty()) std::cerr << result.message << '\n';
  return result.status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Bankwright: SysEx bank files of the Korg Wavestation A/D, full screen in the terminal.",
               "bankwright"};
  cli.formatter(std::make_shared<platform::HelpFormatter>());  // the subcommands take it over
  midi::PortOptions portOptions = midi::PortOptionsFromEnvironment();
  bool noPacing = false;
  bool listOutputs = false;
  // A command line that starts with a subcommand hands all the rest to it (none falls through),
  // so the full-screen program's own options are set up only without one: a short run's parser
  // is built for what it can be given.
  if (argc < 2 || !bw::cli::NamesSubcommand(argv[1])) {
    cli.set_version_flag("-V,--version", std::string("bankwright ") + BANKWRIGHT_VERSION);
    cli.add_option("--midi-out", portOptions.midiOut, "MIDI output for the internal transmitter: its number or part of its name")
        ->type_name("NAME|N");
    cli.add_flag("--mpu-direct", portOptions.direct, "Drive a real MPU-401 card by port I/O (Linux x86, as root)");
    cli.add_flag("--no-pacing", noPacing, "Send as fast as the MIDI output takes bytes");
    cli.add_flag("--list-midi-outputs", listOutputs, "List the MIDI outputs, numbered from 1, and exit");
  }
  // Subcommands run one job and exit; without one the full-screen program starts.
  bw::cli::Context cliContext(std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
  auto subcommands = bw::cli::AddSubcommands(cli, cliContext, argc > 1 ? std::string_view(argv[1]) : std::string_view());
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here too, with status 0; a wrong command line is status 2.
    return subcommands->ReportParseError(cli, e);
  }
  if (noPacing) portOptions.pacing = false;
  try {
    if (std::optional<int> status = subcommands->RunChosen()) return *status;
  } catch (const std::exception& e) {
    std::cerr << "bankwright: " << e.what() << '\n';
    return 1;
  }

  try {
    if (listOutputs) return ListMidiOutputs();
    return RunFullScreen(portOptions);
  } catch (const std::exception& e) {
    std::cerr << "bankwright: " << e.what() << '\n';
    return 1;
  }
}
