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
#include "app/data_dir.h"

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

// Where the SX header templates are taken from: --templates, the context, the configuration's
// defaultPath, then the installed data by the rule the full-screen program follows too.
// configProblem tells why the configuration gave no defaultPath, if it gave none.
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
  for (const std::string& dir : app::DataDirectoryCandidates(app::ExecutableDirectory())) dirs.push_back(dir);
  return dirs;
}

// What one run found and did; every way out gives the same JSON object.
struct ConvertReport {
  std::string file;
  std::string output;
  std::optional<ContainerFormat> format;
  std::optional<banks::BankType> kind;
  std::optional<ContainerFormat> outputFormat;
  std::optional<uint64_t> outputLength;
  std::optional<std::string> templatePath;
  std::optional<std::string> error;

  std::string Json(int status) const {
    auto word = [](std::optional<ContainerFormat> f) {
      return f ? std::optional<std::string>(FormatWord(*f)) : std::nullopt;
    };
    JsonObject o;
    o.Add("file", file).AddOptional("format", word(format));
    o.AddOptional("kind", kind ? std::optional<std::string>(KindWord(*kind)) : std::nullopt);
    o.Add("output", output).AddOptional("outputFormat", word(outputFormat)).AddOptional("outputLength", outputLength);
    o.AddOptional("template", templatePath);
    return o.Add("status", status).AddOptional("error", error).Text();
  }
};

int Refuse(Context& context, ConvertReport& report, int status, const std::string& text) {
  context.err << "bankwright convert: " << text << "\n";
  report.error = text;
  return status;
}

int Convert(const ConvertOptions& opt, Context& context, ConvertReport& report) {
  FilesRef files(context);
  // Before any other rule: writing over the input would destroy it, whatever the formats.
  try {
    if (files->SameFile(opt.file, opt.output)) {
      return Refuse(context, report, kExitFailure,
                    opt.output + " is the input file " + opt.file + "; nothing written");
    }
  } catch (const std::exception& e) {
    return Refuse(context, report, kExitFailure, ErrorText(e));
  }
  std::optional<ContainerFormat> source = opt.format.empty() ? FormatFromExtension(opt.file) : FormatFromWord(opt.format);
  report.format = source;
  if (!source) return Refuse(context, report, kExitUsage, opt.file + ": unknown extension; name the format with --format");
  std::optional<banks::ConversionDirection> direction = banks::DirectionFor(*source);
  if (!direction) return Refuse(context, report, kExitUsage, opt.file + ": X-oR files cannot be converted");
  const banks::DirectionInfo& d = banks::Describe(*direction);
  report.outputFormat = d.target;
  // An output named .sx or .syx says which format it is to hold: --to is taken from it, and
  // a --to that says otherwise is refused rather than writing a file its name belies.
  std::optional<ContainerFormat> byExtension = FormatFromExtension(opt.output);
  if (byExtension != ContainerFormat::SX && byExtension != ContainerFormat::SYX) byExtension.reset();
  std::optional<ContainerFormat> wanted = opt.to.empty() ? byExtension : FormatFromWord(opt.to);
  if (byExtension && wanted != byExtension) {
    return Refuse(context, report, kExitUsage,
                  "--to " + opt.to + " contradicts the extension of " + opt.output + "; nothing written");
  }
  if (wanted && wanted != d.target) {
    return Refuse(context, report, kExitUsage,
                  std::string(FormatWord(*source)) + " converts to " + std::string(FormatWord(d.target)) + " only" +
                      (opt.to.empty() ? " (" + opt.output + " names a " + std::string(FormatWord(*wanted)) + " file)"
                                      : std::string()) +
                      "; nothing written");
  }
  try {
    std::optional<banks::ConversionPlan> plan = banks::PlanConversion(*direction, files->Length(opt.file));
    if (!plan) {
      report.kind = banks::BankType::NotRecognised;
      return Refuse(context, report, kExitNotRecognised,
                    opt.file + ": not a bank that converts from " + std::string(FormatWord(*source)) +
                        " (Patch, Performance, Wave Sequence, Performance Map, Global Data or Multimode Setup of "
                        "the exact length); nothing written");
    }
    report.kind = plan->type;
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
        return Refuse(context, report, kExitFailure, text);
      }
      report.templatePath = templatePath;
    }
    banks::WriteConversion(*files, *plan, opt.file, templatePath, opt.output);
    report.outputLength = plan->outputLength;
    if (!opt.json) {
      context.out << banks::FileTypeLine(plan->type) << "\n";
      if (!templatePath.empty()) context.out << "SX header from " << templatePath << "\n";
      context.out << "Generated file: " << opt.output << " (" << plan->outputLength << " bytes)\n";
    }
    return kExitOk;
  } catch (const std::exception& e) {
    context.err << "bankwright: convert: " << ErrorText(e) << "\n";
    report.error = ErrorText(e);
    return kExitFailure;
  }
}

int Run(const ConvertOptions& opt, Context& context) {
  ConvertReport report;
  report.file = opt.file;
  report.output = opt.output;
  int status = Convert(opt, context, report);
  if (opt.json) context.out << report.Json(status) << "\n";
  return status;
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
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
