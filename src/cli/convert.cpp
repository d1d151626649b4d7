// bankwright convert: one bank from SX, SYX or BLK into the other raw format, by the screens' plans.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <filesystem>
#include <ostream>

#include "banks/bank_copy.h"
#include "banks/conversion.h"
#include "cli/common.h"
#include "cli/json.h"
#include "cli/subcommand.h"
#include "app/config.h"

namespace bw::cli {

namespace {

using banks::ContainerFormat;

struct ConvertOptions {
  std::string file;
  std::string output;
  std::string to;
  std::string format;
  std::string templates;
  bool json = false;
};

std::string ExecutableDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// Where the SX header templates are taken from: --templates, the context, the configuration's
// defaultPath, then the data installed beside the program. configProblem tells why the
// configuration gave no defaultPath, if it gave none.
std::vector<std::string> TemplateDirs(const ConvertOptions& opt, Context& context, platform::Files& files,
                                      std::string& configProblem) {
  if (!opt.templates.empty()) return {opt.templates};
  if (!context.templateDir.empty()) return {context.templateDir};
  std::vector<std::string> dirs;
  AppConfig config;
  try {
    // Field by field: config.cfg's defaultPath stays when a later configuration file is missing.
    app::ReadConfiguration(files, app::UserConfigDirectory(), config);
  } catch (const std::exception& e) {
    if (config.defaultPath.empty()) configProblem = e.what();
  }
  if (!config.defaultPath.empty()) dirs.push_back(config.defaultPath);
  std::string exeDir = ExecutableDir();
  if (!exeDir.empty()) {
    dirs.push_back(exeDir + "/../share/bankwright");
    dirs.push_back(exeDir + "/demo");
  }
  return dirs;
}

// The members of the JSON object, every one known only as the run goes.
Json Blank() {
  return Json{{"file", nullptr},         {"format", nullptr},       {"kind", nullptr},    {"output", nullptr},
              {"outputFormat", nullptr}, {"outputLength", nullptr}, {"template", nullptr}};
}

int Convert(const ConvertOptions& opt, Report& report) {
  Context& context = report.context;
  Json& fields = report.fields;
  AddName(fields, "file", opt.file);
  AddName(fields, "output", opt.output);
  FilesRef files(context);
  // Before any other rule: writing over the input would destroy it, whatever the formats.
  if (files->SameFile(opt.file, opt.output)) {
    return report.Refuse(kExitFailure, opt.output + " is the input file " + opt.file + "; nothing written");
  }
  std::optional<ContainerFormat> source = opt.format.empty() ? FormatFromExtension(opt.file) : FormatFromWord(opt.format);
  if (source) fields["format"] = FormatWord(*source);
  if (!source) return report.Refuse(kExitUsage, opt.file + ": unknown extension; name the format with --format");
  std::optional<banks::ConversionDirection> direction = banks::DirectionFor(*source);
  if (!direction) return report.Refuse(kExitUsage, opt.file + ": X-oR files cannot be converted");
  const banks::DirectionInfo& d = banks::Describe(*direction);
  fields["outputFormat"] = FormatWord(d.target);
  // An output named .sx or .syx says which format it is to hold: --to is taken from it, and
  // a --to that says otherwise is refused rather than writing a file its name belies.
  std::optional<ContainerFormat> byExtension = FormatFromExtension(opt.output);
  if (byExtension != ContainerFormat::SX && byExtension != ContainerFormat::SYX) byExtension.reset();
  std::optional<ContainerFormat> wanted = opt.to.empty() ? byExtension : FormatFromWord(opt.to);
  if (byExtension && wanted != byExtension) {
    return report.Refuse(kExitUsage, "--to " + opt.to + " contradicts the extension of " + opt.output + "; nothing written");
  }
  if (wanted && wanted != d.target) {
    return report.Refuse(kExitUsage,
                         std::string(FormatWord(*source)) + " converts to " + std::string(FormatWord(d.target)) +
                             " only" +
                             (opt.to.empty() ? " (" + opt.output + " names a " + std::string(FormatWord(*wanted)) + " file)"
                                             : std::string()) +
                             "; nothing written");
  }
  std::optional<banks::ConversionPlan> plan = banks::PlanConversion(*direction, files->Length(opt.file));
  if (!plan) {
    fields["kind"] = KindWord(banks::BankType::NotRecognised);
    return report.Refuse(kExitNotRecognised,
                         opt.file + ": not a bank that converts from " + std::string(FormatWord(*source)) +
                             " (Patch, Performance, Wave Sequence, Performance Map, Global Data or Multimode Setup of "
                             "the exact length); nothing written");
  }
  fields["kind"] = KindWord(plan->type);
  std::string templatePath;
  if (!plan->templateName.empty()) {
    std::string configProblem;
    std::vector<std::string> dirs = TemplateDirs(opt, context, *files, configProblem);
    for (const std::string& dir : dirs) {
      std::string candidate = banks::TemplatePath(dir, plan->templateName);
      if (templatePath.empty() && files->IsRegularFile(candidate)) templatePath = candidate;
    }
    if (templatePath.empty()) {
      std::string text = "SX header template " + plan->templateName + " not found (looked in";
      for (const std::string& dir : dirs) text += " " + dir;
      text += "); name its folder with --templates";
      if (!configProblem.empty()) text += " (no defaultPath: " + configProblem + ")";
      return report.Refuse(kExitFailure, text);
    }
    AddName(fields, "template", templatePath);
  }
  banks::WriteConversion(*files, *plan, opt.file, templatePath, opt.output);
  fields["outputLength"] = plan->outputLength;
  if (!opt.json) {
    context.out << banks::FileTypeLine(plan->type) << "\n";
    if (!templatePath.empty()) context.out << "SX header from " << Escaped(templatePath) << "\n";
    context.out << "Generated file: " << Escaped(opt.output) << " (" << plan->outputLength << " bytes)\n";
  }
  return kExitOk;
}

int Run(const ConvertOptions& opt, Context& context) {
  return RunReported(
      context, "convert", opt.json, ReportShape::OneObject, [&](Report& report) { return Convert(opt, report); }, Blank());
}

}  // namespace

Registered AddConvert(CLI::App& app, Context& context) {
  auto opt = std::make_shared<ConvertOptions>();
  CLI::App* sub = app.add_subcommand("convert", "Convert a bank: SX to SYX, SYX to SX, BLK to SYX");
  sub->add_option("FILE", opt->file, "The bank file to convert")->required();
  sub->add_option("-o,--output", opt->output,
                  "The file to write (replaced when it exists; a link is followed; never FILE itself)")
      ->required();
  sub->add_option("--to", opt->to,
                  "Target format; the default and only choice is the other raw format, and an output named\n"
                  ".sx or .syx must agree with it")
      ->check(CLI::IsMember({"syx", "sx"}));
  sub->add_option("--format", opt->format, "Read FILE as this format instead of by its extension")
      ->check(CLI::IsMember(banks::FormatWords()));
  sub->add_option("--templates", opt->templates, "Folder of the SX header templates PTC.C, PRF.C, WSQ.C, MAP.C, MMS.C");
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer(
      "Exit status: 0 written, 1 failure (also an output that is FILE itself, or a dangling or looping\n"
      "link; nothing written), 2 usage error (also a conversion that does not exist, as from X-oR, or\n"
      "an output extension that names the wrong format), 3 not a bank that converts (nothing written).");
  return {sub, [opt, &context] { return Run(*opt, context); }, Blank};
}

}  // namespace bw::cli
