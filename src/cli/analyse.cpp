// bankwright analyse: what the Analyse screen shows, for any number of files.
#include <CLI/CLI.hpp>

#include <ostream>
#include <sstream>

#include "banks/backup.h"
#include "banks/formats.h"
#include "cli/common.h"
#include "cli/json.h"
#include "cli/software_ram.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::BankType;
using banks::ContainerFormat;

struct AnalyseOptions {
  std::vector<std::string> files;
  std::string format;
  bool recursive = false;
  bool json = false;
  bool jsonLines = false;
};

struct Analysis {
  std::string file;
  std::optional<ContainerFormat> format;
  BankType kind = BankType::NotRecognised;
  uint64_t length = 0;
  std::optional<std::string> date;
  bool raw = false;  // SYX: channel and memory bank are read
  std::optional<uint8_t> channelByte;
  std::optional<uint8_t> memoryBankByte;
  std::optional<std::string> bankName;
  std::optional<std::string> bankNotes;
  std::optional<std::string> contents;  // a software RAM file: its counts, or what is wrong with it
  bool damaged = false;
  std::optional<std::string> backup;  // "Korg Wavestation A/D - Full backup, N messages" for a raw file that is one
  std::string backupBanks;            // its memory banks: "RAM 1, RAM 2"
  bool Recognised() const { return kind != BankType::NotRecognised || backup; }
};


// The BLK text field, read within the header that holds it: one read of at most its 256 bytes,
// however long the file (a field that runs on past the header shows no more than it).
std::optional<std::string> ShownBlkField(platform::Files& files, const std::string& path) {
  return banks::BlkTextField(files.ReadUpTo(path, 0, banks::kBlkHeaderLength));
}

Analysis Analyse(platform::Files& files, const std::string& path, std::optional<ContainerFormat> forced) {
  Analysis a;
  a.file = path;
  a.format = forced ? forced : FormatFromExtension(path);
  FileFacts facts = StatFile(path);
  a.length = facts.length;
  a.date = facts.date;
  if (!a.format) return a;
  a.kind = banks::RecogniseBank(*a.format, path, a.length);
  if (*a.format == ContainerFormat::SYX) {
    a.raw = true;
    platform::Bytes head = files.ReadPrefix(path, 6);
    if (head.size() > 2) a.channelByte = head[2];
    if (head.size() > 5) a.memoryBankByte = head[5];
    if (a.kind == BankType::NotRecognised && a.length <= banks::kBackupReadLimit)
      if (std::optional<banks::Backup> backup = banks::RecogniseBackup(files.ReadAll(path))) {
        a.backup = banks::BackupLongName(*backup);
        a.backupBanks = banks::BackupMemoryBanks(*backup);
      }
  } else if (*a.format == ContainerFormat::BLK) {
    std::optional<std::string> field = ShownBlkField(files, path);
    a.bankName = field ? banks::BlkBankName(*field) : "";
    a.bankNotes = field ? banks::BlkBankNotes(*field) : "";
  } else if (*a.format == ContainerFormat::WSRAM && a.kind != BankType::NotRecognised) {
    try {
      a.contents = SoftwareRamContents(banks::ReadWsram(files.ReadAll(path)));
    } catch (const banks::BankFault& e) {
      a.contents = std::string("damaged: ") + e.what();
      a.damaged = true;
    }
  }
  return a;
}

std::string TypeText(const Analysis& a) {
  if (a.backup) return *a.backup;
  return std::string(banks::KindName(a.format.value_or(ContainerFormat::SYX), a.kind));
}

std::string ChannelShown(const Analysis& a) {
  std::optional<std::string> text = a.channelByte ? banks::ChannelText(*a.channelByte) : std::nullopt;
  return text ? *text : "N/A";
}

std::string MemoryBankShown(const Analysis& a) {
  if (a.backup) return a.backupBanks;
  return a.memoryBankByte ? banks::MemoryBankText(a.kind, *a.memoryBankByte) : "N/A";
}

void PrintHuman(std::ostream& out, const Analysis& a) {
  out << "File name         : " << Escaped(a.file) << "\n";
  out << "Format            : " << (a.format ? FormatTitle(*a.format) : "unknown extension (use --format)") << "\n";
  out << "File length       : " << a.length << " bytes\n";
  out << "Date              : " << a.date.value_or("N/A") << "\n";
  if (a.bankName) {
    out << "Bank name         : " << Printable(*a.bankName) << "\n";
    out << "Bank notes        : " << Printable(*a.bankNotes) << "\n";
  }
  out << "Bank type         : " << TypeText(a) << "\n";
  if (a.raw) {
    out << "MIDI channel      : " << ChannelShown(a) << "\n";
    out << "Memory bank       : " << MemoryBankShown(a) << "\n";
  }
  if (a.contents) out << "Contents          : " << *a.contents << "\n";
}

Json JsonOf(const Analysis& a, int status) {
  Json o = Json::object();
  AddName(o, "file", a.file);
  o["format"] = a.format ? Json(FormatWord(*a.format)) : Json(nullptr);
  o["kind"] = a.backup ? std::string_view("Backup") : KindWord(a.kind);
  o["bankType"] = TypeText(a);
  o["recognised"] = a.Recognised();
  o["length"] = a.length;
  o["date"] = a.date ? Json(*a.date) : Json(nullptr);
  std::optional<std::string> channel = a.channelByte ? banks::ChannelText(*a.channelByte) : std::nullopt;
  o["channel"] = channel ? Json(std::stoi(*channel)) : Json(nullptr);
  o["channelByte"] = a.channelByte ? Json(*a.channelByte) : Json(nullptr);
  o["memoryBank"] = a.raw ? Json(MemoryBankShown(a)) : Json(nullptr);
  o["memoryBankByte"] = a.memoryBankByte ? Json(*a.memoryBankByte) : Json(nullptr);
  o["bankName"] = a.bankName ? Json(Printable(*a.bankName)) : Json(nullptr);
  o["bankNotes"] = a.bankNotes ? Json(Printable(*a.bankNotes)) : Json(nullptr);
  if (a.format == ContainerFormat::WSRAM) o["contents"] = a.contents ? Json(*a.contents) : Json(nullptr);
  o["status"] = status;
  return o;
}

FileOutcome AnalyseOne(platform::Files& files, const std::string& path, std::optional<ContainerFormat> forced,
                       const Report& report) {
  const bool json = report.json;
  FileOutcome o;
  try {
    Analysis a = Analyse(files, path, forced);
    o.status = !a.Recognised() ? kExitNotRecognised : a.damaged ? kExitDamaged : kExitOk;
    if (json) {
      o.out = JsonLine(JsonOf(a, o.status));
    } else {
      std::ostringstream out;
      PrintHuman(out, a);
      o.out = out.str();
    }
  } catch (const std::exception& e) {
    return report.FailedOutcome(path, ErrorText(e));
  }
  return o;
}

int Analyse(const AnalyseOptions& opt, Report& report) {
  Context& context = report.context;
  FilesRef files(context);
  std::optional<ContainerFormat> forced;
  if (!opt.format.empty()) forced = FormatFromWord(opt.format);
  int status = kExitOk;
  bool first = true;
  // Each outcome is printed as its batch finishes, in the order the walk found the files.
  FileBatches batches([&](const std::string& path) { return AnalyseOne(*files, path, forced, report); },
                      [&](FileOutcome& o) {
                        context.err << o.err;
                        if (!o.out.empty() && opt.json) {
                          report.Item(o.out);
                        } else if (!o.out.empty()) {
                          if (!first) context.out << "\n";
                          context.out << o.out;
                          first = false;
                        }
                        status = WorseStatus(status, o.status);
                      });
  ForEachFile(
      opt.files, opt.recursive, [&](const std::string& path) { batches.Add(path); },
      [&](const std::string& path, const std::string& message) { batches.AddDone(report.FailedOutcome(path, message)); });
  batches.Flush();
  return status;
}

int Run(AnalyseOptions opt, Context& context) {
  opt.json = opt.json || opt.jsonLines;
  return RunReported(context, "analyse", opt.json, PerFileShape(opt.files.size(), opt.recursive, opt.jsonLines),
                     [&](Report& report) { return Analyse(opt, report); });
}

}  // namespace

Registered AddAnalyse(CLI::App& app, Context& context) {
  auto opt = std::make_shared<AnalyseOptions>();
  CLI::App* sub = app.add_subcommand("analyse", "Show the kind, length, date, channel, memory bank, BLK name and notes of bank files");
  sub->add_option("FILE", opt->files, "Bank files (directories with -r)")->required();
  sub->add_option("--format", opt->format, "Read every file as this format instead of by its extension")
      ->check(CLI::IsMember(banks::FormatWords()));
  sub->add_flag("-r,--recursive", opt->recursive, "Walk directories and analyse every file in them");
  sub->add_flag("--json", opt->json, "JSON: one object for one file, an array of them for several or with -r");
  sub->add_flag("--json-lines", opt->jsonLines, "JSON: one object per file, one per line");
  sub->footer(
      "Exit status: 0 all recognised, 1 a file could not be read (or, with -r, an entry was skipped),\n"
      "2 usage error, 3 a file is not a recognised bank.");
  return {sub, [opt, &context] { return Run(*opt, context); }, {}, ReportShape::LinePerFile};
}

}  // namespace bw::cli
