// bankwright ports: the MIDI inputs and outputs, numbered as --in and --out take them.
#include <CLI/CLI.hpp>

#include <ostream>

#include "cli/common.h"
#include "cli/json.h"
#include "midi/ports.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

struct PortsOptions {
  std::string api;
  bool json = false;
};

std::string JsonList(const std::vector<midi::MidiPort>& ports) {
  JsonArray list;
  for (const midi::MidiPort& p : ports) {
    list.AddRaw(JsonObject()
                    .Add("number", static_cast<uint64_t>(p.number))
                    .Add("api", midi::ApiWord(p.api))
                    .Add("name", p.name)
                    .Text());
  }
  return list.Text();
}

void PrintList(std::ostream& out, const char* title, const std::vector<midi::MidiPort>& ports) {
  out << title << (ports.empty() ? " none\n" : "\n");
  for (const midi::MidiPort& p : ports) {
    out << "  " << (p.number < 10 ? " " : "") << p.number << "  " << midi::ApiWord(p.api) << "  " << p.name << "\n";
  }
}

}  // namespace

void PrintPortLists(std::ostream& out, const std::vector<midi::MidiPort>& inputs, const std::vector<midi::MidiPort>& outputs,
                    bool json) {
  if (json) {
    out << JsonObject().AddRaw("inputs", JsonList(inputs)).AddRaw("outputs", JsonList(outputs)).Text() << "\n";
  } else {
    PrintList(out, "MIDI inputs (receive --in N):", inputs);
    PrintList(out, "MIDI outputs (send --out N):", outputs);
  }
}

namespace {

int Run(const PortsOptions& opt, Context& context) {
  PrintPortLists(context.out, midi::ListMidiPorts(true, opt.api), midi::ListMidiPorts(false, opt.api), opt.json);
  return kExitOk;
}

}  // namespace

Registered AddPorts(CLI::App& app, Context& context) {
  auto opt = std::make_shared<PortsOptions>();
  CLI::App* sub = app.add_subcommand("ports", "List the MIDI inputs and outputs, numbered as --in and --out take them");
  sub->add_option("--api", opt->api, "Use only this MIDI system")->check(CLI::IsMember({"alsa", "jack"}));
  sub->add_flag("--json", opt->json, "One JSON object with the lists \"inputs\" and \"outputs\"");
  sub->footer(
      "Ports of every MIDI system built in (ALSA, JACK) are listed, each system in turn; with --api\n"
      "a port keeps its number in the whole list, the number --in and --out take.\n"
      "Exit status: 0 (an empty list is no failure).");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
