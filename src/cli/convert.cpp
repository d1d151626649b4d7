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
  std::optional<ContainerFormat> source = opt.format.empty() ? FormatFromExtension(opt.file) : FormatFromWord(opt.format);
  report.format = source;
  if (!source) return Refuse(context, report, kExitUsage, opt.file + ": unknown extension; name the format with --format");
  std::optional<banks::ConversionDirection> direction = banks::DirectionFor(*source);
  if (!direction) return Refuse(context, report, kExitUsage, opt.file + ": X-oR files cannot be converted");
  const banks::DirectionInfo& d = banks::Describe(*direction);
  report.outputFormat = d.target;
  if (!opt.to.empty() && FormatFromWord(opt.to) != d.target) {
    return Refuse(context, report, kExitUsage,
                  std::string(FormatWord(*source)) + " converts to " + std::string(FormatWord(d.target)) + " only");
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
  sub->add_option("-o,--output", opt->output, "The file to write (replaced when it exists)")->required();
  sub->add_option("--to", opt->to, "Target format; the default and only choice is the other raw format")
      ->check(CLI::IsMember({"syx", "sx"}));
  sub->add_option("--format", opt->format, "Read FILE as this format instead of by its extension")
      ->check(CLI::IsMember(banks::FormatWords()));
  sub->add_option("--templates", opt->templates, "Folder of the SX header templates PTC.C, PRF.C, WSQ.C, MAP.C, MMS.C");
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer(
      "Exit status: 0 written, 1 failure, 2 usage error (also a conversion that does not exist, as from\n"
      "X-oR), 3 not a bank that converts (nothing written).");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
