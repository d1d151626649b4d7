// bankwright show and export: every parameter of one sound, as lines, JSON or a text file.
#include "platform/cli11.h"

#include <ostream>

#include "cli/json.h"
#include "cli/library_file.h"
#include "cli/sound_params.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

// Has no force or dry-run member, because this command only reads the bank.
struct ShowOptions {
  std::string file;
  std::string slot;
  bool all = false;
  bool json = false;
};

// The parameters start as an empty list, so their type is the same in a refused run as in a
// complete one.
Json ShowBlank() {
  return Json{{"file", nullptr}, {"slot", nullptr}, {"kind", nullptr}, {"name", nullptr}, {"parameters", Json::array()}};
}

int RunShow(const ShowOptions& opt, Context& context) {
  FilesRef files(context);
  return RunReported(context, "show", opt.json, ShowBlank(), [&](Report& report) {
    AddName(report.fields, "file", opt.file);
    const banks::Slot slot = ParseSlotOrRefuse(opt.slot);
    // Opened without a lock and without the RequireSound check that set and import pass in, as
    // nothing is written back.
    HeldSound held = OpenSound(*files, opt.file, slot);
    const banks::SoundData sound = held.Data();
    const std::string name = held.Name();
    report.fields["slot"] = held.Text();
    report.fields["kind"] = banks::ParamKindWord(slot.kind);
    // The name comes from the file and may hold any byte, so it is made printable before it goes
    // into the report or onto the terminal.
    report.fields["name"] = JsonText(Printable(name));
    // Without --json the parameters are never put into the report; they go out as lines of text.
    if (opt.json) {
      report.fields["parameters"] = ParametersJson(sound, NamesFor(held.file), opt.all);
      return kExitOk;
    }
    context.out << held.Text() << "  " << banks::ParamKindWord(slot.kind) << "  \"" << Printable(name) << "\"\n"
                << ParameterLines(sound, NamesFor(held.file), opt.all);
    return kExitOk;
  });
}

// Lacks the all switch of ShowOptions: an export always holds every parameter.
struct ExportOptions {
  std::string file;
  std::string slot;
  std::string output;
  bool json = false;
};

// Has output where the fields of show have parameters, since the values go into the text file.
Json ExportBlank() { return Json{{"file", nullptr}, {"slot", nullptr}, {"kind", nullptr}, {"name", nullptr}, {"output", nullptr}}; }

int RunExport(const ExportOptions& opt, Context& context) {
  FilesRef files(context);
  return RunReported(context, "export", opt.json, ExportBlank(), [&](Report& report) {
    AddName(report.fields, "file", opt.file);
    // Both paths are recorded before any check, so a refusal can name them.
    AddName(report.fields, "output", opt.output);
    const banks::Slot slot = ParseSlotOrRefuse(opt.slot);
    // Equal strings are caught without asking the file system; SameFile is for another spelling of
    // the path, such as ./bank.syx for bank.syx. This has to come before the write, which would
    // replace the bank with text.
    if (opt.output == opt.file || files->SameFile(opt.output, opt.file))
      throw Refusal(kExitUsage, "the output would replace the bank file itself; name another file with -o");
    HeldSound held = OpenSound(*files, opt.file, slot);
    const banks::SoundData sound = held.Data();
    const std::string name = held.Name();
    // The first line is what import checks: the fixed beginning, then the kind up to the next
    // space. The slot after it is for the reader. The true asks for all parameters, so those that
    // do not matter at present also survive an export and import.
    const std::string text = "# bankwright " + std::string(banks::ParamKindWord(slot.kind)) + " " + held.Text() + "\n" +
                             ParameterLines(sound, NamesFor(held.file), true);
    // Comes before slot, kind and name are reported, so these stay null when the write throws.
    files->WriteAllOrNothing({{opt.output, platform::Bytes(text.begin(), text.end())}});
    report.fields["slot"] = held.Text();
    report.fields["kind"] = banks::ParamKindWord(slot.kind);
    report.fields["name"] = JsonText(Printable(name));
    if (!opt.json)
      context.out << held.Text() << " \"" << Printable(name) << "\" written to " << Escaped(opt.output) << "\n";
    return kExitOk;
  });
}

// Lies in the unnamed namespace, so it does not clash with the constant of the same name that set
// and import use.
constexpr const char* kSlotHelp = "[BANK:]KIND:N, KIND patch, perf or seq; BANK RAM1, RAM2, RAM3, ROM, CARD";

}  // namespace

Registered AddShow(CLI::App& app, Context& context) {
  auto opt = std::make_shared<ShowOptions>();
  CLI::App* sub = app.add_subcommand("show", "Every parameter of one sound, in words");
  sub->add_option("FILE", opt->file, "The bank file")->required();
  sub->add_option("SLOT", opt->slot, kSlotHelp)->required();
  // Off by default: the listing then leaves out parameters that the sound's present structure does
  // not use.
  sub->add_flag("--all", opt->all, "Also the parameters that do not matter now (oscillators the structure does not play)");
  AddJsonFlag(sub, opt->json);
  sub->footer(
      "One line a parameter, grouped as the synth's pages group them: NAME = SHOWN,\n"
      "with the stored number in brackets where it reads differently. Names are\n"
      "dotted, lower case: structure, osc.A.filter.cutoff, part.3.level, fx.1.type,\n"
      "fx.2.pre_delay, step.4.duration. FILE may also be a single patch or performance\n"
      "dump: any slot of its kind names its sound.\n"
      "\n"
      "  bankwright show bank.syx RAM1:patch:0 | grep filter.cutoff\n"
      "\n"
      "Exit status: 0 shown, 1 failure, 2 usage error (a bad slot), 3 no Wavestation\n"
      "dump.");
  // ShowBlank is handed over as a function, not as a result, so the empty report is built only if
  // it is called for.
  return {sub, [opt, &context] { return RunShow(*opt, context); }, ShowBlank};
}

Registered AddExport(CLI::App& app, Context& context) {
  auto opt = std::make_shared<ExportOptions>();
  CLI::App* sub = app.add_subcommand("export", "Write one sound's parameters to a text file");
  sub->add_option("FILE", opt->file, "The bank file")->required();
  sub->add_option("SLOT", opt->slot, kSlotHelp)->required();
  // Required, so there is no default name that could overwrite a file by surprise.
  sub->add_option("-o,--output", opt->output, "The text file to write (show --all with a first line naming the kind)")
      ->required();
  AddJsonFlag(sub, opt->json);
  sub->footer(
      "The text can be edited and read back with 'bankwright import'; importing it\n"
      "unchanged into the same slot gives back the same file byte for byte.\n"
      "\n"
      "Exit status: 0 written, 1 failure, 2 usage error, 3 no Wavestation dump.");
  // As with show, the callback shares the options with the parser, which fills them before
  // RunExport reads them.
  return {sub, [opt, &context] { return RunExport(*opt, context); }, ExportBlank};
}

}  // namespace bw::cli
