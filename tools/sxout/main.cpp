// sxout, the external SysEx transmitter: its options, the output list, and the exit status.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/cli11.h"

#include "sender.h"
#include "midi/midi_out.h"
#include "midi/real_ports.h"
#include "platform/help_format.h"

namespace {

// The wire rate is 31250 bits a second at ten bits a byte, so a piece of 1024 bytes takes about a
// third of a second. The exit statuses listed here are a promise to scripts: keep them in step
// with main and SendFile.
constexpr const char* kDescription =
    "sxout sends the SysEx messages of a file to a MIDI output, paced at the MIDI wire rate\n"
    "(3125 bytes a second). Each message goes out in pieces of 1024 bytes. Bytes outside the\n"
    "messages are not sent; a message the file leaves open is closed with F7. Ctrl-C (or TERM,\n"
    "HUP, QUIT) stops the transfer cleanly: a message already begun is closed with F7. An output\n"
    "that takes nothing for 2 s ends the transfer with status 1.\n\n"
    "  sxout -s -sd 10 -kd 20 -p 1 BANK.SYX\n\n"
    "Exit status: 0 sent, 1 the file or the MIDI output failed, 2 bad options, 130 stopped.";

// The transmitter's delay options are single-dash words; the option parser takes them in
// their long form.
std::vector<std::string> LongFormArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Left as it is, -sd would be read as the flag -s followed by a short option d. Only the exact
    // words are changed, so -s passes through.
    if (a == "-sd" || a == "-kd") a = "-" + a;
    args.push_back(a);
  }
  // For example, "-sd 10 A.SYX" ends up as A.SYX, 10, --sd.
  std::reverse(args.begin(), args.end());  // the parser takes them from the back
  return args;
}

// Numbers start at 1 to match what -p takes. Finding no outputs is still status 0; the reasons go
// to stderr, joined as in "(a, b)", so stdout holds nothing but the list.
int ListOutputs() {
  std::vector<std::string> why;
  const auto outputs = bw::midi::FindMidiOutputs(&why);
  for (size_t i = 0; i < outputs.size(); ++i) std::printf("%zu: %s\n", i + 1, outputs[i].name.c_str());
  if (outputs.empty()) {
    std::string reasons;
    for (const auto& reason : why) reasons += (reasons.empty() ? "" : ", ") + reason;
    std::fprintf(stderr, "sxout: no MIDI outputs%s\n", reasons.empty() ? "" : (" (" + reasons + ")").c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{kDescription, "sxout"};
  cli.formatter(std::make_shared<bw::platform::HelpFormatter>());
  cli.set_version_flag("-V,--version", std::string("sxout ") + BANKWRIGHT_VERSION);
  bool send = false;
  bool list = false;
  int sysexDelay = 0;
  int kilobyteDelay = 0;
  std::string port = "1";
  std::string file;
  cli.add_flag("-s,--send", send, "Send FILE (needed to send; without it sxout only checks its options)");
  cli.add_option("--sd,--sysex-delay", sysexDelay, "Written -sd MS: pause MS milliseconds after each message")
      ->type_name("MS")
      ->check(CLI::Range(0, 600000));
  cli.add_option("--kd,--kilobyte-delay", kilobyteDelay,
                 "Written -kd MS: pause MS milliseconds after each 1024 bytes of a message")
      ->type_name("MS")
      ->check(CLI::Range(0, 600000));
  // The default shown in the help is taken from port at this call, so port must already hold its
  // "1".
  cli.add_option("-p,--port", port, "MIDI output: its number as -l lists it (from 1), or a part of its name")
      ->type_name("N|NAME")
      ->capture_default_str();
  cli.add_flag("-l,--list", list, "List the MIDI outputs with their numbers and exit");
  // Not marked as required, since -l works without a file; main checks for it later.
  cli.add_option("FILE", file, "The SysEx file to send");
  // Help and version requests arrive as exceptions derived from ParseError, so they must be caught
  // first or --help would end with status 2. For real errors the parser's own exit code is dropped
  // in favour of 2.
  try {
    cli.parse(LongFormArguments(argc, argv));
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    cli.exit(e);
    return 2;
  }

  // An empty name would match every port: the output is named, or left to its default.
  if (port.empty()) {
    std::fprintf(stderr, "sxout: -p needs a port number or a part of its name\n");
    return 2;
  }
  // Comes before the checks on FILE and -s, so listing needs neither.
  if (list) return ListOutputs();
  if (file.empty()) {
    std::fprintf(stderr, "sxout: no FILE given (see sxout --help)\n");
    return 2;
  }
  if (!send) {
    std::fprintf(stderr, "sxout: nothing sent: -s is needed to send %s\n", file.c_str());
    return 2;
  }
  try {
    // The fields are filled by position, and swapping the two delays would still compile. Both
    // kinds of failure caught below fall through to status 1.
    return sxout::SendFile({file, port, sysexDelay, kilobyteDelay});
  } catch (const bw::midi::MidiUnavailable& e) {
    std::fprintf(stderr, "sxout: %s\n", e.what());
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "sxout: %s\n", e.what());
  }
  return 1;
}
