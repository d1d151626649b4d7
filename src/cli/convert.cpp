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
#include "shell/config.h"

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
// defaultPath, then the data installed beside the program.
std::vector<std::string> TemplateDirs(const ConvertOptions& opt, Context& context, platform::Files& files) {
  if (!opt.templates.empty()) return {opt.templates};
  if (!context.templateDir.empty()) return {context.templateDir};
  std::vector<std::string> dirs;
  try {
    dirs.push_back(shell::ReadConfiguration(files, shell::UserConfigDirectory()).defaultPath);
  } catch (const std::exception&) {
    // No configuration here: the installed data below still has the templates.
  }
  std::string exeDir = ExecutableDir();
  if (!exeDir.empty()) {
    dirs.push_back(exeDir + "/../share/bankwright");
    dirs.push_back(exeDir + "/demo");
  }
  return dirs;
}

int Run(const ConvertOptions& opt, Context& context) {
  FilesRef files(context);
  std::optional<ContainerFormat> source = opt.format.empty() ? FormatFromExtension(opt.file) : FormatFromWord(opt.format);
  if (!source) {
    context.err << "bankwright convert: " << opt.file << ": unknown extension; name the format with --format\n";
    return kExitUsage;
  }
  std::optional<banks::ConversionDirection> direction = banks::DirectionFor(*source);
  if (!direction) {
    context.err << "bankwright convert: " << opt.file << ": X-oR files cannot be converted\n";
    return kExitFailure;
  }
  const banks::DirectionInfo& d = banks::Describe(*direction);
  if (!opt.to.empty() && FormatFromWord(opt.to) != d.target) {
    context.err << "bankwright convert: " << FormatWord(*source) << " converts to " << FormatWord(d.target)
                << " only\n";
    return kExitUsage;
  }
  try {
    std::optional<banks::ConversionPlan> plan = banks::PlanConversion(*direction, files->Length(opt.file));
    if (!plan) {
      context.err << "bankwright convert: " << opt.file << ": not a bank that converts from "
                  << FormatWord(*source) << " (Patch, Performance, Wave Sequence, Performance Map, Global Data or "
                  << "Multimode Setup of the exact length); nothing written\n";
      if (opt.json) {
        context.out << JsonObject().Add("file", opt.file).Add("kind", "NotRecognised").Add("status", kExitNotRecognised).Text() << "\n";
      }
      return kExitNotRecognised;
    }
    std::string templatePath;
    if (!plan->templateName.empty()) {
      std::vector<std::string> dirs = TemplateDirs(opt, context, *files);
      for (const std::string& dir : dirs) {
        std::string candidate = banks::TemplatePath(dir, plan->templateName);
        if (templatePath.empty() && files->IsRegularFile(candidate)) templatePath = candidate;
      }
      if (templatePath.empty()) {
        context.err << "bankwright convert: SX header template " << plan->templateName << " not found (looked in";
        for (const std::string& dir : dirs) context.err << " " << dir;
        context.err << "); name its folder with --templates\n";
        return kExitFailure;
      }
    }
    banks::WriteConversion(*files, *plan, opt.file, templatePath, opt.output);
    if (opt.json) {
      JsonObject o;
      o.Add("file", opt.file).Add("format", FormatWord(*source)).Add("kind", KindWord(plan->type));
      o.Add("output", opt.output).Add("outputFormat", FormatWord(d.target));
      o.Add("outputLength", static_cast<uint64_t>(plan->outputLength));
      if (templatePath.empty()) {
        o.AddNull("template");
      } else {
        o.Add("template", templatePath);
      }
      context.out << o.Add("status", kExitOk).Text() << "\n";
    } else {
      context.out << banks::FileTypeLine(plan->type) << "\n";
      if (!templatePath.empty()) context.out << "SX header from " << templatePath << "\n";
      context.out << "Generated file: " << opt.output << " (" << plan->outputLength << " bytes)\n";
    }
    return kExitOk;
  } catch (const std::exception& e) {
    context.err << "bankwright: convert: " << ErrorText(e) << "\n";
    return kExitFailure;
  }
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
      ->check(CLI::IsMember({"sx", "syx", "blk", "xor"}));
  sub->add_option("--templates", opt->templates, "Folder of the SX header templates PTC.C, PRF.C, WSQ.C, MAP.C, MMS.C");
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer("Exit status: 0 written, 1 failure, 2 usage error, 3 not a bank that converts (nothing written).");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
