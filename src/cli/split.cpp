// bankwright split: a combined raw bank into its Patch, Performance and Wave Sequence files.
#include <CLI/CLI.hpp>

#include <ostream>

#include "banks/bank_copy.h"
#include "banks/formats.h"
#include "banks/split_plan.h"
#include "banks/sysex.h"
#include "cli/common.h"
#include "cli/json.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::ContainerFormat;
using banks::SplitPart;

struct SplitOptions {
  std::string file;
  std::string directory;
  std::string format;
  bool json = false;
};

uint8_t TypeOf(SplitPart part) {
  switch (part) {
    case SplitPart::Patch: return 0x4C;
    case SplitPart::Perf: return 0x4D;
    case SplitPart::Seq: break;
  }
  return 0x54;
}

// The split follows the screen's rule alone; this says whether each part came out as the one
// sound message it should be.
bool PartSound(const platform::Bytes& bytes, SplitPart part) {
  banks::SysexWalk walk = banks::WalkSysex(bytes, 0);
  return walk.messages.size() == 1 && walk.skippedBytes == 0 && walk.messages[0].Sound() &&
         walk.messages[0].type == TypeOf(part);
}

// The members of the JSON object, every one known only as the run goes.
Json Blank() { return Json{{"file", nullptr}, {"order", nullptr}, {"fileType", nullptr}, {"parts", Json::array()}}; }

int Split(const SplitOptions& opt, Report& report) {
  Context& context = report.context;
  AddName(report.fields, "file", opt.file);
  FilesRef files(context);
  std::optional<ContainerFormat> format = opt.format.empty() ? FormatFromExtension(opt.file) : FormatFromWord(opt.format);
  if (!format || !banks::Format(*format).split) {
    return report.Refuse(kExitUsage, opt.file + ": only raw SYX combined banks can be split" +
                                         (format ? "" : " (name the format with --format syx)"));
  }
  if (files->Length(opt.file) != banks::kCombinedLength) {
    return report.Refuse(kExitNotRecognised, opt.file + ": not a combined bank (" +
                                                 std::to_string(banks::kCombinedLength) + " bytes); nothing written");
  }
  const platform::Bytes bank = files->ReadAt(opt.file, 0, banks::kCombinedLength);
  const int order = banks::PartOrder([&](uint32_t offset) { return bank[offset]; });
  report.fields["order"] = order;
  report.fields["fileType"] = banks::FileTypeText(order);
  std::string dir = opt.directory.empty() ? std::string() : opt.directory + (opt.directory.back() == '/' ? "" : "/");
  int status = kExitOk;
  if (!opt.json) context.out << banks::FileTypeText(order) << "\n";
  // All three parts or none; a target that cannot take its part is refused before any is written.
  const std::vector<platform::Files::PendingFile> outputs = banks::SplitOutputs(bank, order, dir);
  banks::WriteOutputs(*files, opt.file, outputs);
  const auto parts = banks::PartsInOrder(order);
  for (size_t i = 0; i < parts.size(); ++i) {
    const banks::SplitPartInfo& info = banks::Describe(parts[i]);
    const std::string& path = outputs[i].target;
    bool sound = PartSound(outputs[i].bytes, parts[i]);
    if (!sound) status = kExitDamaged;
    Json part{{"part", info.name}};
    AddName(part, "file", path);
    part["offset"] = banks::PartOffset(order, parts[i]);
    part["length"] = info.length;
    part["sound"] = sound;
    report.fields["parts"].push_back(std::move(part));
    if (!opt.json) {
      context.out << "Generated file: " << Escaped(path) << "\n";
      if (!sound) {
        context.err << "bankwright split: warning: " << Escaped(path) << " is not one sound Wavestation bank\n";
      }
    }
  }
  return status;
}

int Run(const SplitOptions& opt, Context& context) {
  return RunReported(
      context, "split", opt.json, ReportShape::OneObject, [&](Report& report) { return Split(opt, report); }, Blank());
}

}  // namespace

Registered AddSplit(CLI::App& app, Context& context) {
  auto opt = std::make_shared<SplitOptions>();
  CLI::App* sub = app.add_subcommand("split", "Split a combined SYX bank into %patch%.syx, %perf%.syx and %seq%.syx");
  sub->add_option("FILE", opt->file, "The combined bank (65512 bytes)")->required();
  sub->add_option("-C,--directory", opt->directory, "Folder for the three files (default: the current folder)");
  sub->add_option("--format", opt->format, "Read FILE as this format instead of by its extension")
      ->check(CLI::IsMember(banks::FormatWords()));
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer(
      "The three files are written all or none: a target that is read-only, a directory, a special\n"
      "file or FILE itself is refused before anything is written.\n"
      "Exit status: 0 split, 1 failure (nothing written), 2 usage error, 3 not a combined bank\n"
      "(nothing written), 4 split, but a part is not one sound Wavestation bank.");
  return {sub, [opt, &context] { return Run(*opt, context); }, Blank};
}

}  // namespace bw::cli
