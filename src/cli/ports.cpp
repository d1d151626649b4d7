// bankwright ports: the MIDI inputs and outputs, numbered as --in and --out take them.
#include "platform/cli11.h"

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

// The number comes from the port itself and not from its place in the list, so a list narrowed by
// --api can start above the first number or have gaps.
Json JsonList(const std::vector<midi::MidiPort>& ports) {
  Json list = Json::array();
  for (const midi::MidiPort& p : ports) {
    list.push_back(Json{{"number", p.number}, {"api", JsonText(midi::ApiWord(p.api))}, {"name", JsonText(p.name)}});
  }
  return list;
}

void PrintList(std::ostream& out, const char* title, const std::vector<midi::MidiPort>& ports) {
  // An empty list ends the title line with "none", so the title is never left standing alone.
  out << title << (ports.empty() ? " none\n" : "\n");
  for (const midi::MidiPort& p : ports) {
    // One space before numbers below 10 lines them up with two-digit ones: " 9" above "10".
    out << "  " << (p.number < 10 ? " " : "") << p.number << "  " << midi::ApiWord(p.api) << "  " << Escaped(p.name)
        << "\n";
  }
}

}  // namespace

// This stands outside the unnamed namespaces, as PrintPortLists does, so other source files can
// link to it. Run uses it too, which keeps one shape for the port lists.
Json PortListsJson(const std::vector<midi::MidiPort>& inputs, const std::vector<midi::MidiPort>& outputs) {
  return Json{{"inputs", JsonList(inputs)}, {"outputs", JsonList(outputs)}};
}

void PrintPortLists(std::ostream& out, const std::vector<midi::MidiPort>& inputs, const std::vector<midi::MidiPort>& outputs,
                    bool json) {
  if (json) {
    out << JsonLine(PortListsJson(inputs, outputs)) << "\n";
  } else {
    PrintList(out, "MIDI inputs (receive --in N):", inputs);
    PrintList(out, "MIDI outputs (send --out N):", outputs);
  }
}

namespace {

// It has the same two keys as PortListsJson, with empty lists. A key added there has to be added
// here as well.
Json Blank() { return Json{{"inputs", Json::array()}, {"outputs", Json::array()}}; }

int Run(const PortsOptions& opt, Context& context) {
  return RunReported(
      context, "ports", opt.json, ReportShape::OneObject,
      [&](Report& report) {
        const auto inputs = midi::ListMidiPorts(true, opt.api);
        const auto outputs = midi::ListMidiPorts(false, opt.api);
        // With --json the lists only go into the report's fields. Otherwise they are printed here,
        // which is why the json argument below is a fixed false. Empty lists still end in kExitOk.
        if (opt.json) {
          report.fields = PortListsJson(inputs, outputs);
        } else {
          PrintPortLists(context.out, inputs, outputs, false);
        }
        return kExitOk;
      },
      Blank());
}

}  // namespace

Registered AddPorts(CLI::App& app, Context& context) {
  // CLI11 keeps references to the option fields and fills them while parsing, after this function
  // has returned. The options therefore live on the heap, and the copy of the pointer in the
  // returned lambda keeps them alive until Run reads them. The context is captured by reference
  // and must outlive that lambda.
  auto opt = std::make_shared<PortsOptions>();
  CLI::App* sub = app.add_subcommand("ports", "List the MIDI inputs and outputs, numbered as --in and --out take them");
  sub->add_option("--api", opt->api, "Use only this MIDI system")->check(CLI::IsMember({"alsa", "jack"}));
  sub->add_flag("--json", opt->json, "One JSON object with the lists \"inputs\" and \"outputs\"");
  sub->footer(
      "Ports of every MIDI system built in (ALSA, JACK) are listed, each system in turn; with --api\n"
      "a port keeps its number in the whole list, the number --in and --out take.\n"
      "Exit status: 0 (an empty list is no failure), 1 the MIDI systems could not be asked.");
  return {sub, [opt, &context] { return Run(*opt, context); }, Blank};
}

}  // namespace bw::cli
