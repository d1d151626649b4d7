// bankwright convert: one bank from SX, SYX or BLK into the other raw format, by the screens' plans.
#include "platform/cli11.h"
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "app/bank_copy.h"
#include "banks/conversion.h"
#include "cli/common.h"
#include "cli/json.h"
#include "cli/software_ram.h"
#include "banks/channel_entry.h"
#include "banks/sysex.h"
#include "cli/subcommand.h"
#include "app/config.h"
#include "app/data_dir.h"

namespace bw::cli {

namespace {

using banks::ContainerFormat;

// Converts bank files from the command line. AddConvert binds the options to a shared
// ConvertOptions, and its callback refuses bad mixes while parsing; Run then takes one file to
// Convert, or with -d goes through ConvertEach, which names an output for each file and calls the
// same Convert. Convert settles source, target and direction, then either carries out a plan for a
// raw format, with an SX header template where one is needed, or leaves .wsram work to
// ConvertSoftwareRamFile. A ConvertReport is filled as facts become known, so a refused run still
// prints what it had found.
struct ConvertOptions {
  std::vector<std::string> files;  // FILE...
  std::string file;                // the one being converted
  std::string output;
  std::string dir;                 // -d: each FILE into it under its own stem
  std::string to;
  std::string format;
  std::string templates;
  std::string bank;
  std::string channel;
  std::string perf, patch, seq;
  bool json = false;
};

// Where the SX header templates are taken from: --templates, the context, the configuration's
// defaultPath, then the installed data by the rule the full-screen program follows too.
// configProblem tells why the configuration gave no defaultPath, if it gave none.
std::vector<std::string> TemplateDirs(const ConvertOptions& opt, Context& context, platform::Files& files,
                                      std::string& configProblem) {
  // A folder named outright is the sole candidate: when the template is not in it, the run fails
  // instead of quietly using a header from elsewhere.
  if (!opt.templates.empty()) return {opt.templates};
  if (!context.templateDir.empty()) return {context.templateDir};
  std::vector<std::string> dirs;
  AppConfig config;
  // A configuration that cannot be read does not stop the conversion, since the installed folders
  // may still hold the template. Its message is kept for the error that tells the template was not
  // found.
  try {
    // Field by field: config.cfg's defaultPath stays when a later configuration file is missing.
    app::ReadConfiguration(files, app::UserConfigDirectory(), config);
  } catch (const std::exception& e) {
    if (config.defaultPath.empty()) configProblem = e.what();
  }
  // Order is priority: Convert takes the first folder that has the template, so the configured one
  // goes ahead of the installed ones.
  if (!config.defaultPath.empty()) dirs.push_back(config.defaultPath);
  for (const std::string& dir : app::DataDirectoryCandidates(app::ExecutableDirectory())) dirs.push_back(dir);
  return dirs;
}

// What one run found and did; every way out gives the same JSON object.
struct ConvertReport {
  std::string file;
  std::string output;
  // From here on an unset member prints as null, which shows how far a refused run got: a format
  // with a null outputLength was recognised, but nothing was reported as written.
  std::optional<ContainerFormat> format;
  std::optional<banks::BankType> kind;
  std::optional<ContainerFormat> outputFormat;
  std::optional<uint64_t> outputLength;
  std::optional<std::string> templatePath;
  std::optional<std::string> memoryBank;  // software RAM conversions
  std::optional<int> channel;
  std::optional<uint64_t> steps;
  std::optional<int> rewritten;
  std::optional<std::vector<std::string>> outside;

  // The members, status and error left to the report; a name that is not UTF-8 gets its exact
  // bytes beside it.
  Json Fields() const {
    auto word = [](std::optional<ContainerFormat> f) {
      return f ? std::optional<std::string>(FormatWord(*f)) : std::nullopt;
    };
    Json o = Json::object();
    AddName(o, "file", file);
    o["format"] = OrNull(word(format));
    o["kind"] = OrNull(kind ? std::optional<std::string>(KindWord(*kind)) : std::nullopt);
    AddName(o, "output", output);
    o["outputFormat"] = OrNull(word(outputFormat));
    o["outputLength"] = OrNull(outputLength);
    // Puts the member in the object even when no template was used; AddName fills it in when there
    // is one.
    o["template"] = nullptr;
    if (templatePath) AddName(o, "template", *templatePath);
    o["memoryBank"] = OrNull(memoryBank);
    o["channel"] = OrNull(channel);
    o["steps"] = OrNull(steps);
    o["rewritten"] = OrNull(rewritten);
    o["outside"] = outside ? TextArray(*outside) : Json(nullptr);
    return o;
  }
};

// The object of a usage error: the same members, none known yet.
Json Blank() {
  Json blank = ConvertReport().Fields();
  // Fields would print these two as empty names; null says that no file was known.
  blank["file"] = nullptr;
  blank["output"] = nullptr;
  return blank;
}

// A .wsram and a SysEx bank, either way: the bank messages are read and written anew.
int ConvertSoftwareRamFile(const ConvertOptions& opt, Report& reported, ConvertReport& report,
                           banks::ConversionDirection direction) {
  Context& context = reported.context;
  FilesRef files(context);
  SoftwareRamJob job;
  job.direction = direction;
  job.file = opt.file;
  job.perf = opt.perf;
  job.patch = opt.patch;
  job.seq = opt.seq;
  job.output = opt.output;
  if (!opt.bank.empty()) {
    // Without --bank the job keeps its own starting value, and ConvertSoftwareRam decides from
    // there.
    job.bank = banks::ParseMemoryBank(opt.bank);
    if (!job.bank) return reported.Refuse(kExitUsage, opt.bank + ": the memory bank is RAM1, RAM2, ROM, CARD or RAM3");
  }
  if (!opt.channel.empty()) {
    if (direction != banks::ConversionDirection::WsramToSyx) {
      return reported.Refuse(kExitUsage, "--channel is for SysEx written from a .wsram; a .wsram has no channel");
    }
    std::optional<int> channel = banks::ParseChannelEntry(opt.channel);
    if (!channel) return reported.Refuse(kExitUsage, opt.channel + ": the channel is a whole number from 1 to 16");
    job.channel = *channel;
  }
  // Set before the conversion, so a failed run still tells the channel. Towards .wsram it stays
  // null.
  if (direction == banks::ConversionDirection::WsramToSyx) report.channel = job.channel;
  try {
    const banks::BankMove move = ConvertSoftwareRam(*files, job);
    // Reached once ConvertSoftwareRam has returned; after a throw, these members stay null.
    report.kind = banks::BankType::Combined;
    report.outputLength = move.bytes.size();
    report.memoryBank = banks::MemoryBankText(move.patchBank);
    report.steps = move.steps;
    report.rewritten = move.rewritten;
    report.outside = banks::OtherBankReferenceTexts(move);
    if (!opt.json) PrintSoftwareRamMove(context.out, job, move);
    return kExitOk;
  } catch (const banks::BankFault& e) {
    // A bank that cannot be converted as it stands gives status 3, and its handler stands ahead of
    // the general one, which gives 1 for failures such as an unreadable file.
    return reported.Refuse(kExitNotRecognised, std::string(e.what()) + "; nothing written");
  } catch (const std::exception& e) {
    return reported.Refuse(kExitFailure, ErrorText(e));
  }
}

int Convert(const ConvertOptions& opt, Report& reported, ConvertReport& report) {
  Context& context = reported.context;
  FilesRef files(context);
  const bool singles = !opt.perf.empty() || !opt.patch.empty() || !opt.seq.empty();
  // With a FILE, one or two of the three options may be given; without it all three are needed, so
  // --perf and --patch alone are refused.
  if (opt.file.empty() && (opt.perf.empty() || opt.patch.empty() || opt.seq.empty())) {
    return reported.Refuse(kExitUsage, "name FILE, or all three of --perf, --patch and --seq");
  }
  // Before any other rule: writing over an input would destroy it, whatever the formats.
  try {
    // Each of the four can be an input, so the output is compared with every one that was given.
    for (const std::string* input : {&opt.file, &opt.perf, &opt.patch, &opt.seq}) {
      if (!input->empty() && files->SameFile(*input, opt.output)) {
        return reported.Refuse(kExitFailure,
                      opt.output + " is the input file " + *input + "; nothing written");
      }
    }
  } catch (const std::exception& e) {
    return reported.Refuse(kExitFailure, ErrorText(e));
  }
  // --format wins over the extension, which lets a file with an odd name be converted. With no
  // FILE the inputs are the three single banks, and those are SYX.
  std::optional<ContainerFormat> source = !opt.format.empty() ? FormatFromWord(opt.format)
                                          : opt.file.empty()  ? std::optional(ContainerFormat::SYX)
                                                              : FormatFromExtension(opt.file);
  report.format = source;
  if (!source) return reported.Refuse(kExitUsage, opt.file + ": unknown extension; name the format with --format");
  // An output named .sx, .syx or .wsram says which format it is to hold: --to is taken from it,
  // and a --to that says otherwise is refused rather than writing a file its name belies.
  std::optional<ContainerFormat> byExtension = FormatFromExtension(opt.output);
  // Other extensions say nothing about the target and are dropped, so an output named bank.bin is
  // accepted for whatever the direction gives. An unknown extension is already empty, and
  // resetting it changes nothing.
  if (byExtension != ContainerFormat::SX && byExtension != ContainerFormat::SYX &&
      byExtension != ContainerFormat::WSRAM)
    byExtension.reset();
  std::optional<ContainerFormat> wanted = opt.to.empty() ? byExtension : FormatFromWord(opt.to);
  std::optional<banks::ConversionDirection> direction = banks::DirectionFor(*source);
  // DirectionFor sees the source alone, but SYX has two targets. A .wsram output, --to wsram or
  // any of the three single banks picks the second: all.syx with -o all.wsram goes this way.
  if (*source == ContainerFormat::SYX && (wanted == ContainerFormat::WSRAM || singles))
    direction = banks::ConversionDirection::SyxToWsram;
  if (!direction) return reported.Refuse(kExitUsage, opt.file + ": X-oR files cannot be converted");
  const banks::DirectionInfo& d = banks::Describe(*direction);
  // Recorded ahead of the refusals below, so their JSON already tells which format the direction
  // would have produced.
  report.outputFormat = d.target;
  // Without --to both values come from the extension and agree. With --to syx and -o out.sx they
  // differ, and the run stops before a file is written under a misleading name.
  if (byExtension && wanted != byExtension) {
    return reported.Refuse(kExitUsage,
                  "--to " + opt.to + " contradicts the extension of " + opt.output + "; nothing written");
  }
  if (singles && *source != ContainerFormat::SYX) {
    return reported.Refuse(kExitUsage, "--perf, --patch and --seq take SYX banks for a .wsram");
  }
  if (!d.transcodes && (!opt.bank.empty() || !opt.channel.empty())) {
    return reported.Refuse(kExitUsage, "--bank and --channel are for conversions to and from .wsram");
  }
  // Catches a target that the source cannot reach: in.sx with -o out.wsram wants WSRAM, while SX
  // leads to SYX. As --to was not given there, the message names the output file as the cause.
  if (wanted && wanted != d.target) {
    return reported.Refuse(kExitUsage,
                  std::string(FormatWord(*source)) + " converts to " + std::string(FormatWord(d.target)) + " only" +
                      (opt.to.empty() ? " (" + opt.output + " names a " + std::string(FormatWord(*wanted)) + " file)"
                                      : std::string()) +
                      "; nothing written");
  }
  if (d.transcodes) return ConvertSoftwareRamFile(opt, reported, report, *direction);
  try {
    // The plan comes from the direction and the file's length; the contents are not looked at
    // here. A length that fits no bank gives no plan, and status 3.
    std::optional<banks::ConversionPlan> plan = banks::PlanConversion(*direction, files->Length(opt.file));
    if (!plan) {
      // Tells a file that was examined and not recognised from one never examined, whose kind is
      // null.
      report.kind = banks::BankType::NotRecognised;
      return reported.Refuse(kExitNotRecognised,
                    opt.file + ": not a bank that converts from " + std::string(FormatWord(*source)) +
                        " (Patch, Performance, Wave Sequence, Performance Map, Global Data or Multimode Setup of "
                        "the exact length); nothing written");
    }
    report.kind = plan->type;
    std::string templatePath;
    // A plan without a template name needs no header; templatePath then stays empty and is passed
    // to WriteConversion like that.
    if (!plan->templateName.empty()) {
      std::string configProblem;
      std::vector<std::string> dirs = TemplateDirs(opt, context, *files, configProblem);
      for (const std::string& dir : dirs) {
        std::string candidate = banks::TemplatePath(dir, plan->templateName);
        // Once a folder has matched, the emptiness test comes first and spares the later folders a
        // look at the disk.
        if (templatePath.empty() && files->IsRegularFile(candidate)) templatePath = candidate;
      }
      if (templatePath.empty()) {
        std::string text = "SX header template " + plan->templateName + " not found (looked in";
        for (const std::string& dir : dirs) text += " " + dir;
        text += "); name its folder with --templates";
        if (!configProblem.empty()) text += " (no defaultPath: " + configProblem + ")";
        return reported.Refuse(kExitFailure, text);
      }
      report.templatePath = templatePath;
      // The header is taken whole from the template: a shorter one is refused before anything is written.
      if (const uint64_t length = files->Length(templatePath); length < banks::kSxHeaderLength) {
        return reported.Refuse(kExitFailure,
                      "SX header template " + templatePath + " is too short: " + std::to_string(length) +
                          " bytes, an SX header needs " + std::to_string(banks::kSxHeaderLength));
      }
    }
    // Every check above returns before this call, so a refusal leaves an existing output as it
    // was. The length is reported after it, once the writing has succeeded.
    app::WriteConversion(*files, *plan, opt.file, templatePath, opt.output);
    report.outputLength = plan->outputLength;
    // With --json, standard output belongs to the object, and these lines would break it.
    if (!opt.json) {
      context.out << banks::FileTypeLine(plan->type) << "\n";
      if (!templatePath.empty()) context.out << "SX header from " << Escaped(templatePath) << "\n";
      context.out << "Generated file: " << Escaped(opt.output) << " (" << plan->outputLength << " bytes)\n";
    }
    return kExitOk;
  } catch (const std::exception& e) {
    return reported.Refuse(kExitFailure, ErrorText(e));
  }
}

// The format a file converts to when --to names none: the one its direction gives.
std::optional<ContainerFormat> NaturalTarget(const ConvertOptions& opt, const std::string& file) {
  const std::optional<ContainerFormat> source = !opt.format.empty() ? FormatFromWord(opt.format) : FormatFromExtension(file);
  // --to decides even when the source format is unknown; Convert finds that out later and refuses
  // the file.
  if (!opt.to.empty()) return FormatFromWord(opt.to);
  // No target here is no error yet: the output gets no extension, and Convert, given the same
  // file, refuses it with the proper message.
  if (!source) return std::nullopt;
  const std::optional<banks::ConversionDirection> direction = banks::DirectionFor(*source);
  if (!direction) return std::nullopt;
  return banks::Describe(*direction).target;
}

// -d DIR: each file converted into DIR under its own name with the target's extension
// (PATCHES.SX becomes DIR/PATCHES.syx), in turn and as alone: its lines (blocks apart by a blank
// line) or its object (in an array) told; the worst status is the run's. An output that an
// earlier file of the run has written is refused, never replaced.
int ConvertEach(const ConvertOptions& opt, Report& report) {
  // Checked once for the whole run, before the first file, so a missing folder gives one error
  // rather than one for each FILE.
  if (!std::filesystem::is_directory(opt.dir))
    return report.Refuse(kExitFailure, opt.dir + ": no such folder; nothing written");
  FilesInTurn each(report);
  std::vector<std::string> written;
  for (const std::string& file : opt.files) {
    ConvertOptions one = opt;
    one.file = file;
    const std::optional<ContainerFormat> target = NaturalTarget(opt, file);
    const std::string stem = std::filesystem::path(file).stem().string();
    // The extension is added as text because a stem may hold dots of its own: A.B.SX has the stem
    // A.B and becomes DIR/A.B.syx, where replacing the extension would give DIR/A.syx.
    one.output = (std::filesystem::path(opt.dir) / stem).string() +
                 (target ? "." + std::string(FormatWord(*target)) : std::string());
    ConvertReport fileReport;
    // Both names are set before Convert runs, so the object of a file refused at once still says
    // which file it was.
    fileReport.file = one.file;
    fileReport.output = one.output;
    // Files from different folders can share a stem: X/P.SX and Y/P.BLK both lead to DIR/P.syx,
    // and the second is refused. The names are compared as text.
    const bool writtenBefore = std::find(written.begin(), written.end(), one.output) != written.end();
    const int status = each.Run(
        [&](Report& alone) {
          if (writtenBefore)
            return alone.Refuse(kExitFailure,
                                file + ": " + one.output + " was written from an earlier file of this run; nothing written");
          return Convert(one, alone, fileReport);
        },
        [&](const Report&) { return fileReport.Fields(); });
    // A file that failed does not claim its name, so a later one with the same stem may still be
    // converted.
    if (status == kExitOk) written.push_back(one.output);
  }
  return each.Status();
}

int Run(ConvertOptions opt, Context& context) {
  if (!opt.dir.empty()) {
    // One FILE with -d prints a single JSON object on its line; two or more print an array.
    return RunReported(context, "convert", opt.json, PerFileShape(opt.files.size(), false, false),
                       [&](Report& report) { return ConvertEach(opt, report); });
  }
  // The first is also the last here, since the parser's callback has refused further files without
  // -d. With the three single banks there may be none, and the name stays empty.
  if (!opt.files.empty()) opt.file = opt.files.front();
  ConvertReport report;
  report.file = opt.file;
  report.output = opt.output;
  // The report outlives this call and is read again on the way out, so members Convert set before
  // a refusal or a throw reach the JSON.
  return RunReportedFrom(context, "convert", opt.json, report,
                         [&](Report& reported) { return Convert(opt, reported, report); });
}

}  // namespace

Registered AddConvert(CLI::App& app, Context& context) {
  // Shared because parsing and running happen after this function has returned: the callback and
  // the run function each hold a copy of the pointer, while the parser writes into the object
  // itself.
  auto opt = std::make_shared<ConvertOptions>();
  CLI::App* sub = app.add_subcommand(
      "convert", "Convert a bank: SX to SYX, SYX to SX, BLK to SYX, .wsram to SYX, SYX to .wsram");
  sub->add_option("FILE", opt->files,
                  "The bank file to convert (needed unless --perf, --patch and --seq are all given); with -d, any\n"
                  "number of them");
  // Kept so that --dir can exclude it. It is not marked as required, because -d takes its place;
  // the callback asks for one of the two.
  CLI::Option* output = sub->add_option("-o,--output", opt->output,
                                        "The file to write (replaced when it exists; a link is followed; never FILE itself)");
  sub->add_option("-d,--dir", opt->dir,
                  "Convert each FILE into this folder, under its own name with the target format's extension\n"
                  "(PATCHES.SX becomes DIR/PATCHES.syx); each file's outcome is told in turn")
      ->excludes(output);
  // These rules depend on several options at once, so they are tested when the whole line has been
  // read. They throw the parser's own error types, which makes them usage errors told before any
  // file is touched.
  sub->callback([opt] {
    if (opt->output.empty() && opt->dir.empty()) throw CLI::RequiredError("--output");
    // FILE accepts any number of names for the sake of -d; without it, those after the first are
    // reported as surplus arguments.
    if (opt->dir.empty() && opt->files.size() > 1)
      throw CLI::ExtrasError(std::vector<std::string>(opt->files.begin() + 1, opt->files.end()));
    if (!opt->dir.empty() && opt->files.empty()) throw CLI::RequiredError("FILE");
    if (!opt->dir.empty() && !(opt->perf.empty() && opt->patch.empty() && opt->seq.empty()))
      throw CLI::ValidationError("--perf, --patch and --seq", "name one .wsram's banks; they are not used with -d");
  });
  // The words are checked while parsing, so an unknown one does not get as far as Convert. BLK is
  // not among them, being a source and not a target.
  sub->add_option("--to", opt->to,
                  "Target format: the other raw format, or wsram from a SYX bank; an output named .sx, .syx\n"
                  "or .wsram must agree with it")
      ->check(CLI::IsMember({"syx", "sx", "wsram"}));
  AddFormatOption(sub, opt->format);
  sub->add_option("--templates", opt->templates, "Folder of the SX header templates PTC.C, PRF.C, WSQ.C, MAP.C, MMS.C");
  // Bank and channel stay text until the direction is known: empty means not given, and Convert
  // refuses either one for a conversion that does not involve a .wsram.
  sub->add_option("--bank", opt->bank,
                  "Software RAM: the memory bank the SYX is written on (RAM1 by default), or the one read\n"
                  "from a backup: RAM1, RAM2, ROM, CARD, RAM3");
  sub->add_option("--channel", opt->channel, "Software RAM to SYX: the MIDI channel, 1 to 16 (1 by default)");
  sub->add_option("--perf", opt->perf, "To .wsram: the SYX file to take the performance bank from");
  sub->add_option("--patch", opt->patch, "To .wsram: the SYX file to take the patch bank from");
  sub->add_option("--seq", opt->seq, "To .wsram: the SYX file to take the wave sequence bank from");
  AddJsonFlag(sub, opt->json);
  sub->footer(
      "With -d, several files are converted in turn and the status is the worst of theirs.\n"
      "Exit status: 0 written, 1 failure (also an output that is FILE itself, or a dangling or looping\n"
      "link; nothing written), 2 usage error (also a conversion that does not exist, as from X-oR, or\n"
      "an output extension that names the wrong format), 3 not a bank that converts, or a .wsram or\n"
      "its banks that cannot be converted as they are (nothing written).");
  // The run function copies the options, so Run can set its file without changing the parsed ones.
  // It holds context by reference, which therefore has to outlive it. Blank serves usage errors,
  // where no run takes place.
  return {sub, [opt, &context] { return Run(*opt, context); }, Blank};
}

}  // namespace bw::cli
