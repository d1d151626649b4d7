// bankwright split: a combined raw bank into its Patch, Performance and Wave Sequence files.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <ostream>

#include "banks/backup.h"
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

// What one run found and did; every way out gives the same JSON object.
struct SplitReport {
  std::string file;
  std::optional<int> order;
  std::optional<std::string> backupText;  // "Full backup, 9 messages" when FILE is one
  JsonArray parts;
  std::optional<std::string> error;

  std::string Json(int status) const {
    JsonObject o;
    o.Add("file", file).AddOptional("order", order);
    o.AddOptional("fileType", order ? std::optional<std::string>(banks::FileTypeText(*order)) : backupText);
    o.AddRaw("parts", parts.Text());
    return o.Add("status", status).AddOptional("error", error).Text();
  }
};

int Refuse(Context& context, SplitReport& report, int status, const std::string& text) {
  context.err << "bankwright split: " << text << "\n";
  report.error = text;
  return status;
}

// Largest file looked into for a full backup; a synth's whole memory is far smaller.
constexpr uint64_t kBackupLimit = 16u << 20;

// A full backup: one file per bank, all or none, each told as a part of its own name.
int SplitBackup(Context& context, SplitReport& report, bool json, platform::Files& files, const std::string& source,
                const platform::Bytes& bytes, const banks::Backup& backup, const std::string& dir) {
  report.backupText = banks::BackupText(backup);
  if (!json) context.out << "Filetype: " << *report.backupText << "\n";
  const std::vector<banks::BackupFile> plan = banks::PlanBackupSplit(backup);
  const std::vector<platform::Files::PendingFile> outputs = banks::BackupSplitOutputs(bytes, backup, dir);
  banks::WriteOutputs(files, source, outputs);
  int status = kExitOk;
  for (size_t i = 0; i < outputs.size(); ++i) {
    const banks::SysexWalk walk = banks::WalkSysex(outputs[i].bytes, 0);
    const bool sound = walk.skippedBytes == 0 && std::all_of(walk.messages.begin(), walk.messages.end(),
                                                             [](const banks::SysexMessage& m) { return m.Sound(); });
    if (!sound) status = kExitDamaged;
    const std::string& name = plan[i].name;
    report.parts.AddRaw(JsonObject()
                            .Add("part", name.substr(0, name.size() - 4))
                            .Add("file", outputs[i].target)
                            .Add("offset", static_cast<uint64_t>(plan[i].segments.front().offset))
                            .Add("length", static_cast<uint64_t>(plan[i].Length()))
                            .Add("sound", sound)
                            .Text());
    if (!json) {
      context.out << "Generated file: " << outputs[i].target << "\n";
      if (!sound) context.err << "bankwright split: warning: " << outputs[i].target << " has a damaged message\n";
    }
  }
  return status;
}

int Split(const SplitOptions& opt, Context& context, SplitReport& report) {
  FilesRef files(context);
  std::optional<ContainerFormat> format = opt.format.empty() ? FormatFromExtension(opt.file) : FormatFromWord(opt.format);
  if (!format || !banks::Format(*format).split) {
    return Refuse(context, report, kExitUsage,
                  opt.file + ": only raw SYX combined banks can be split" +
                      (format ? "" : " (name the format with --format syx)"));
  }
  try {
    const uint64_t length = files->Length(opt.file);
    if (length != banks::kCombinedLength) {
      std::optional<banks::Backup> backup;
      platform::Bytes bytes;
      if (length <= kBackupLimit) {
        bytes = files->ReadAll(opt.file);
        backup = banks::RecogniseBackup(bytes);
      }
      if (!backup)
        return Refuse(context, report, kExitNotRecognised,
                      opt.file + ": not a combined bank (" + std::to_string(banks::kCombinedLength) +
                          " bytes) nor a full backup; nothing written");
      const std::string dir =
          opt.directory.empty() ? std::string() : opt.directory + (opt.directory.back() == '/' ? "" : "/");
      return SplitBackup(context, report, opt.json, *files, opt.file, bytes, *backup, dir);
    }
    const platform::Bytes bank = files->ReadAt(opt.file, 0, banks::kCombinedLength);
    const int order = banks::PartOrder([&](uint32_t offset) { return bank[offset]; });
    report.order = order;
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
      report.parts.AddRaw(JsonObject()
                              .Add("part", info.name)
                              .Add("file", path)
                              .Add("offset", static_cast<uint64_t>(banks::PartOffset(order, parts[i])))
                              .Add("length", static_cast<uint64_t>(info.length))
                              .Add("sound", sound)
                              .Text());
      if (!opt.json) {
        context.out << "Generated file: " << path << "\n";
        if (!sound) context.err << "bankwright split: warning: " << path << " is not one sound Wavestation bank\n";
      }
    }
    return status;
  } catch (const std::exception& e) {
    context.err << "bankwright: split: " << ErrorText(e) << "\n";
    report.error = ErrorText(e);
    return kExitFailure;
  }
}

int Run(const SplitOptions& opt, Context& context) {
  SplitReport report;
  report.file = opt.file;
  int status = Split(opt, context, report);
  if (opt.json) context.out << report.Json(status) << "\n";
  return status;
}

}  // namespace

Registered AddSplit(CLI::App& app, Context& context) {
  auto opt = std::make_shared<SplitOptions>();
  CLI::App* sub = app.add_subcommand("split", "Split a combined SYX bank into %patch%.syx, %perf%.syx and %seq%.syx, or a full backup into one file per bank");
  sub->add_option("FILE", opt->file, "The combined bank (65512 bytes) or full backup")->required();
  sub->add_option("-C,--directory", opt->directory, "Folder for the files (default: the current folder)");
  sub->add_option("--format", opt->format, "Read FILE as this format instead of by its extension")
      ->check(CLI::IsMember(banks::FormatWords()));
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer(
      "A full backup gives patch-ram1.syx, perf-ram2.syx, seq-ram1.syx ... (the memory bank in the\n"
      "name where the kind has one), multi.syx, global.syx, map.syx, scales.syx.\n"
      "The files are written all or none: a target that is read-only, a directory, a special\n"
      "file or FILE itself is refused before anything is written.\n"
      "Exit status: 0 split, 1 failure (nothing written), 2 usage error, 3 not a combined bank\n"
      "(nothing written), 4 split, but a part is not one sound Wavestation bank.");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
