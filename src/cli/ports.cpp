// bankwright ports: the MIDI inputs and outputs, numbered as --in and --out take them.
#include <CLI/CLI.hpp>

#include <ostream>

#include "cli/common.h"
#include "cli/json.h"
#include "cli/midi.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

struct PortsOptions {
  std::string api;
  bool json = false;
};

std::string JsonList(const std::vector<MidiPort>& ports) {
  JsonArray list;
  for (size_t i = 0; i < ports.size(); ++i) {
    list.AddRaw(JsonObject()
                    .Add("number", static_cast<uint64_t>(i + 1))
                    .Add("api", ApiWord(ports[i].api))
                    .Add("name", ports[i].name)
                    .Text());
  }
  return list.Text();
}

void PrintList(std::ostream& out, const char* title, const std::vector<MidiPort>& ports) {
  out << title << (ports.empty() ? " none\n" : "\n");
  for (size_t i = 0; i < ports.size(); ++i) {
    out << "  " << (i + 1 < 10 ? " " : "") << i + 1 << "  " << ApiWord(ports[i].api) << "  " << ports[i].name << "\n";
  }
}

int Run(const PortsOptions& opt, Context& context) {
  std::vector<MidiPort> inputs = ListMidiPorts(true, opt.api);
  std::vector<MidiPort> outputs = ListMidiPorts(false, opt.api);
  if (opt.json) {
    context.out << JsonObject().AddRaw("inputs", JsonList(inputs)).AddRaw("outputs", JsonList(outputs)).Text() << "\n";
  } else {
    PrintList(context.out, "MIDI inputs (receive --in N):", inputs);
    PrintList(context.out, "MIDI outputs (send --out N):", outputs);
  }
  return kExitOk;
}

}  // namespace

Registered AddPorts(CLI::App& app, Context& context) {
  auto opt = std::make_shared<PortsOptions>();
  CLI::App* sub = app.add_subcommand("ports", "List the MIDI inputs and outputs, numbered as --in and --out take them");
  sub->add_option("--api", opt->api, "Use only this MIDI system")->check(CLI::IsMember({"alsa", "jack"}));
  sub->add_flag("--json", opt->json, "One JSON object with the lists \"inputs\" and \"outputs\"");
  sub->footer(
      "Ports of every MIDI system built in (ALSA, JACK) are listed, each system in turn.\n"
      "Exit status: 0 (an empty list is no failure).");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
