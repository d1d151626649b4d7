// bankwright analyse: what the Analyse screen shows, for any number of files.
#include <CLI/CLI.hpp>

#include <ostream>

#include "banks/formats.h"
#include "cli/common.h"
#include "cli/json.h"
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
};

// How much of a BLK file is read first; the shown name and notes lie in its first 30 characters.
constexpr size_t kBlkPrefix = 4096;

Analysis Analyse(platform::Files& files, const std::string& path, std::optional<ContainerFormat> forced) {
  Analysis a;
  a.file = path;
  a.format = forced ? forced : FormatFromExtension(path);
  a.length = files.Length(path);
  a.date = FileDate(path);
  if (!a.format) return a;
  a.kind = banks::RecogniseBank(*a.format, path, a.length);
  if (*a.format == ContainerFormat::SYX) {
    a.raw = true;
    platform::Bytes head = files.ReadPrefix(path, 6);
    if (head.size() > 2) a.channelByte = head[2];
    if (head.size() > 5) a.memoryBankByte = head[5];
  } else if (*a.format == ContainerFormat::BLK) {
    platform::Bytes head = files.ReadPrefix(path, kBlkPrefix);
    std::optional<std::string> field = banks::BlkTextField(head);
    // A field still short at the end of the prefix may go on behind it.
    if (head.size() == kBlkPrefix && (!field || field->size() < 30)) field = banks::BlkTextField(files.ReadAll(path));
    a.bankName = field ? banks::BlkBankName(*field) : "";
    a.bankNotes = field ? banks::BlkBankNotes(*field) : "";
  }
  return a;
}

std::string_view TypeText(const Analysis& a) {
  if (a.format == ContainerFormat::XOR) return banks::XorName(a.kind);
  return banks::LongName(a.kind);
}

std::string ChannelShown(const Analysis& a) {
  std::optional<std::string> text = a.channelByte ? banks::ChannelText(*a.channelByte) : std::nullopt;
  return text ? *text : "N/A";
}

std::string MemoryBankShown(const Analysis& a) {
  return a.memoryBankByte ? banks::MemoryBankText(*a.memoryBankByte) : "N/A";
}

void PrintHuman(std::ostream& out, const Analysis& a) {
  out << "File name         : " << a.file << "\n";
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
}

std::string JsonOf(const Analysis& a, int status) {
  JsonObject o;
  o.Add("file", a.file);
  if (a.format) {
    o.Add("format", FormatWord(*a.format));
  } else {
    o.AddNull("format");
  }
  o.Add("kind", KindWord(a.kind));
  o.Add("bankType", TypeText(a));
  o.Add("recognised", a.kind != BankType::NotRecognised);
  o.Add("length", a.length);
  o.AddOptional("date", a.date);
  std::optional<std::string> channel = a.channelByte ? banks::ChannelText(*a.channelByte) : std::nullopt;
  if (channel) {
    o.Add("channel", std::stoi(*channel));
  } else {
    o.AddNull("channel");
  }
  o.AddOptional("channelByte", a.channelByte ? std::optional<int>(*a.channelByte) : std::nullopt);
  if (a.raw) {
    o.Add("memoryBank", MemoryBankShown(a));
  } else {
    o.AddNull("memoryBank");
  }
  o.AddOptional("memoryBankByte", a.memoryBankByte ? std::optional<int>(*a.memoryBankByte) : std::nullopt);
  o.AddOptional("bankName", a.bankName ? std::optional<std::string>(Printable(*a.bankName)) : std::nullopt);
  o.AddOptional("bankNotes", a.bankNotes ? std::optional<std::string>(Printable(*a.bankNotes)) : std::nullopt);
  o.Add("status", status);
  return o.Text();
}

int Run(const AnalyseOptions& opt, Context& context) {
  FilesRef files(context);
  std::optional<ContainerFormat> forced;
  if (!opt.format.empty()) forced = FormatFromWord(opt.format);
  int failures = 0;
  std::vector<std::string> paths = ExpandFiles(opt.files, opt.recursive, context.err, failures);
  int status = failures > 0 ? kExitFailure : kExitOk;
  bool first = true;
  for (const std::string& path : paths) {
    try {
      Analysis a = Analyse(*files, path, forced);
      int fileStatus = a.kind == BankType::NotRecognised ? kExitNotRecognised : kExitOk;
      status = WorseStatus(status, fileStatus);
      if (opt.json) {
        context.out << JsonOf(a, fileStatus) << "\n";
      } else {
        if (!first) context.out << "\n";
        PrintHuman(context.out, a);
      }
      first = false;
    } catch (const std::exception& e) {
      context.err << "bankwright: analyse: " << ErrorText(e) << "\n";
      if (opt.json) {
        context.out << JsonObject().Add("file", path).Add("error", ErrorText(e)).Add("status", kExitFailure).Text()
                    << "\n";
      }
      status = WorseStatus(status, kExitFailure);
    }
  }
  return status;
}

}  // namespace

Registered AddAnalyse(CLI::App& app, Context& context) {
  auto opt = std::make_shared<AnalyseOptions>();
  CLI::App* sub = app.add_subcommand("analyse", "Show the kind, length, date, channel, memory bank, BLK name and notes of bank files");
  sub->add_option("FILE", opt->files, "Bank files (directories with -r)")->required();
  sub->add_option("--format", opt->format, "Read every file as this format instead of by its extension")
      ->check(CLI::IsMember({"sx", "syx", "blk", "xor"}));
  sub->add_flag("-r,--recursive", opt->recursive, "Walk directories and analyse every file in them");
  sub->add_flag("--json", opt->json, "One JSON object per file, one per line");
  sub->footer("Exit status: 0 all recognised, 1 a file could not be read, 3 a file is not a recognised bank.");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
