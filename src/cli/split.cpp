// bankwright split: a combined raw bank into its Patch, Performance and Wave Sequence files.
#include "platform/cli11.h"
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>

#include "banks/backup.h"
#include "app/bank_copy.h"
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

// Cuts one raw SysEx file into smaller bank files and reports the pieces as text or as a JSON
// object. AddSplit binds the command line to the options, and Run passes them to Split through the
// reporting wrapper. Split goes by file length: the size of a combined bank leads to three parts
// placed by their order, while another size is tried as a full backup and handed to SplitBackup.
// On both paths the outputs are built in memory, written together and then checked, so a damaged
// piece is still written and changes just the exit status.
struct SplitOptions {
  std::string file;
  std::string directory;
  std::string format;
  bool json = false;
};

// Gives the type byte that PartSound compares with the message found. Seq breaks out to the final
// return, so the function also ends in a return after the switch.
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
  // The size test comes before messages[0], so a part without a message gives false instead of an
  // out-of-range read. Stray bytes around a sound message fail the part, and so does a wrong type,
  // such as 0x4D where Patch needs 0x4C.
  banks::SysexWalk walk = banks::WalkSysex(bytes, 0);
  return walk.messages.size() == 1 && walk.skippedBytes == 0 && walk.messages[0].Sound() &&
         walk.messages[0].type == TypeOf(part);
}

// The members of the JSON object, every one known only as the run goes.
Json Blank() { return Json{{"file", nullptr}, {"order", nullptr}, {"fileType", nullptr}, {"parts", Json::array()}}; }

// One written part, in the JSON and the text.
void ReportPart(Report& report, bool json, const std::string& name, const std::string& path, uint64_t offset,
                uint64_t length, bool sound, std::string_view fault) {
  Json part{{"part", name}};
  AddName(part, "file", path);
  part["offset"] = offset;
  part["length"] = length;
  part["sound"] = sound;
  report.fields["parts"].push_back(std::move(part));
  if (json) return;
  report.context.out << "Generated file: " << Escaped(path) << "\n";
  if (!sound) report.context.err << ErrorLine("split", "warning: " + path + " " + std::string(fault));
}

// Why the folder of -C cannot take the files, told once the source is known and before anything
// is written or printed; nothing when it can (or none is named: the current folder).
std::optional<std::string> FolderProblem(const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    if (errno == ENOENT) return "the folder " + folder + " does not exist; nothing written";
    return "cannot open the folder " + folder + ": " + std::strerror(errno) + "; nothing written";
  }
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder; nothing written";
  return std::nullopt;
}

// A full backup: one file per bank, all or none, each told as a part of its own name.
int SplitBackup(Report& report, bool json, platform::Files& files, const std::string& source,
                const platform::Bytes& bytes, const banks::Backup& backup, const std::string& dir) {
  const std::string text = banks::BackupText(backup);
  report.fields["fileType"] = text;
  const std::vector<banks::BackupFile> plan = banks::PlanBackupSplit(backup);
  const std::vector<platform::Files::PendingFile> outputs = banks::BackupSplitOutputs(bytes, backup, dir);
  // Written before anything is printed: a refusal is the only line a failed split gives.
  app::WriteOutputs(files, source, outputs);
  if (!json) report.context.out << "Filetype: " << text << "\n";
  int status = kExitOk;
  for (size_t i = 0; i < outputs.size(); ++i) {
    const banks::SysexWalk walk = banks::WalkSysex(outputs[i].bytes, 0);
    const bool sound = walk.skippedBytes == 0 && std::all_of(walk.messages.begin(), walk.messages.end(),
                                                             [](const banks::SysexMessage& m) { return m.Sound(); });
    if (!sound) status = kExitDamaged;
    const std::string& name = plan[i].name;
    ReportPart(report, json, name.substr(0, name.size() - 4), outputs[i].target, plan[i].segments.front().offset,
               plan[i].Length(), sound, "has a damaged message");
  }
  return status;
}

int Split(const SplitOptions& opt, Report& report) {
  Context& context = report.context;
  AddName(report.fields, "file", opt.file);
  FilesRef files(context);
  std::optional<ContainerFormat> format = opt.format.empty() ? FormatFromExtension(opt.file) : FormatFromWord(opt.format);
  if (!format || !banks::Format(*format).split) {
    return report.Refuse(kExitUsage, opt.file + ": only raw SYX combined banks can be split" +
                                         (format ? "" : " (name the format with --format syx)"));
  }
  const std::string dir = opt.directory.empty() ? std::string() : opt.directory + (opt.directory.back() == '/' ? "" : "/");
  const uint64_t length = files->Length(opt.file);
  if (length != banks::kCombinedLength) {
    std::optional<banks::Backup> backup;
    platform::Bytes bytes;
    if (length <= banks::kBackupReadLimit) {
      bytes = files->ReadAll(opt.file);
      backup = banks::RecogniseBackup(bytes);
    }
    if (!backup) {
      return report.Refuse(kExitNotRecognised, opt.file + ": not a combined bank (" +
                                                   std::to_string(banks::kCombinedLength) +
                                                   " bytes) nor a full backup; nothing written");
    }
    if (std::optional<std::string> problem = FolderProblem(opt.directory)) return report.Refuse(kExitFailure, *problem);
    return SplitBackup(report, opt.json, *files, opt.file, bytes, *backup, dir);
  }
  if (std::optional<std::string> problem = FolderProblem(opt.directory)) return report.Refuse(kExitFailure, *problem);
  const platform::Bytes bank = files->ReadAt(opt.file, 0, banks::kCombinedLength);
  const int order = banks::PartOrder([&](uint32_t offset) { return bank[offset]; });
  report.fields["order"] = order;
  report.fields["fileType"] = banks::FileTypeText(order);
  int status = kExitOk;
  // All three parts or none; a target that cannot take its part is refused before any is written,
  // and before anything is printed.
  const std::vector<platform::Files::PendingFile> outputs = banks::SplitOutputs(bank, order, dir);
  app::WriteOutputs(*files, opt.file, outputs);
  if (!opt.json) context.out << banks::FileTypeText(order) << "\n";
  const auto parts = banks::PartsInOrder(order);
  for (size_t i = 0; i < parts.size(); ++i) {
    const banks::SplitPartInfo& info = banks::Describe(parts[i]);
    const bool sound = PartSound(outputs[i].bytes, parts[i]);
    if (!sound) status = kExitDamaged;
    ReportPart(report, opt.json, std::string(info.name), outputs[i].target, banks::PartOffset(order, parts[i]),
               info.length, sound, "is not one sound Wavestation bank");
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
  CLI::App* sub = app.add_subcommand("split", "Split a combined SYX bank into %patch%.syx, %perf%.syx and %seq%.syx, or a full backup into one file per bank");
  sub->add_option("FILE", opt->file, "The combined bank (65512 bytes) or full backup")->required();
  sub->add_option("-C,--directory", opt->directory, "Folder for the files (default: the current folder)");
  AddFormatOption(sub, opt->format);
  AddJsonFlag(sub, opt->json);
  sub->footer(
      "A full backup gives patch-ram1.syx, perf-ram2.syx, seq-ram1.syx ... (the memory bank in the\n"
      "name where the kind has one), multi.syx, global.syx, map.syx, scales.syx.\n"
      "The files are written all or none: a target that is read-only, a directory, a special\n"
      "file or FILE itself is refused before anything is written.\n"
      "Exit status: 0 split, 1 failure (nothing written), 2 usage error, 3 not a combined bank\n"
      "(nothing written), 4 split, but a part is not one sound Wavestation bank.");
  return {sub, [opt, &context] { return Run(*opt, context); }, Blank};
}

}  // namespace bw::cli
