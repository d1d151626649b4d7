// bankwright analyse: what the Analyse screen shows, for any number of files.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <sstream>
#include <thread>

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
  std::optional<std::string> backup;  // "Full backup, N messages" for a raw file that is one
  bool Recognised() const { return kind != BankType::NotRecognised || backup; }
};

// Largest raw file looked into for a full backup; a synth's whole memory is far smaller.
constexpr uint64_t kBackupLimit = 16u << 20;

// How much of a BLK file is read first; the shown name and notes lie in its first 30 characters.
constexpr size_t kBlkPrefix = 4096;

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
    if (a.kind == BankType::NotRecognised && a.length <= kBackupLimit)
      if (std::optional<banks::Backup> backup = banks::RecogniseBackup(files.ReadAll(path)))
        a.backup = banks::BackupText(*backup);
  } else if (*a.format == ContainerFormat::BLK) {
    platform::Bytes head = files.ReadPrefix(path, kBlkPrefix);
    std::optional<std::string> field = banks::BlkTextField(head);
    // A field still short at the end of the prefix may go on behind it.
    if (head.size() == kBlkPrefix && (!field || field->size() < 30)) field = banks::BlkTextField(files.ReadAll(path));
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
  if (a.backup) return "Korg Wavestation A/D - " + *a.backup;
  return std::string(banks::KindName(a.format.value_or(ContainerFormat::SYX), a.kind));
}

std::string ChannelShown(const Analysis& a) {
  std::optional<std::string> text = a.channelByte ? banks::ChannelText(*a.channelByte) : std::nullopt;
  return text ? *text : "N/A";
}

std::string MemoryBankShown(const Analysis& a) {
  return a.memoryBankByte ? banks::MemoryBankText(a.kind, *a.memoryBankByte) : "N/A";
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
  if (a.contents) out << "Contents          : " << *a.contents << "\n";
}

std::string JsonOf(const Analysis& a, int status) {
  JsonObject o;
  o.Add("file", a.file);
  if (a.format) {
    o.Add("format", FormatWord(*a.format));
  } else {
    o.AddNull("format");
  }
  o.Add("kind", a.backup ? std::string_view("Backup") : KindWord(a.kind));
  o.Add("bankType", TypeText(a));
  o.Add("recognised", a.Recognised());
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
  if (a.format == ContainerFormat::WSRAM) o.AddOptional("contents", a.contents);
  o.Add("status", status);
  return o.Text();
}

struct Outcome {
  std::string text;   // what goes to standard output
  std::string error;  // what goes to standard error
  int status = kExitOk;
};

Outcome AnalyseOne(platform::Files& files, const std::string& path, std::optional<ContainerFormat> forced, bool json) {
  Outcome o;
  try {
    Analysis a = Analyse(files, path, forced);
    o.status = !a.Recognised() ? kExitNotRecognised : a.damaged ? kExitDamaged : kExitOk;
    if (json) {
      o.text = JsonOf(a, o.status) + "\n";
    } else {
      std::ostringstream out;
      PrintHuman(out, a);
      o.text = out.str();
    }
  } catch (const std::exception& e) {
    o.error = "bankwright: analyse: " + ErrorText(e) + "\n";
    o.status = kExitFailure;
    if (json) o.text = JsonObject().Add("file", path).Add("error", ErrorText(e)).Add("status", kExitFailure).Text() + "\n";
  }
  return o;
}

// Files are read by a few threads at once, a batch at a time, and reported in order.
constexpr size_t kBatch = 2048;
constexpr unsigned kMaxThreads = 4;

int Run(const AnalyseOptions& opt, Context& context) {
  FilesRef files(context);
  std::optional<ContainerFormat> forced;
  if (!opt.format.empty()) forced = FormatFromWord(opt.format);
  int failures = 0;
  std::vector<std::string> paths = ExpandFiles(opt.files, opt.recursive, context.err, failures);
  int status = failures > 0 ? kExitFailure : kExitOk;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
  bool first = true;
  for (size_t begin = 0; begin < paths.size(); begin += kBatch) {
    const size_t end = std::min(paths.size(), begin + kBatch);
    std::vector<Outcome> outcomes(end - begin);
    std::atomic<size_t> next{begin};
    auto work = [&] {
      for (size_t i = next++; i < end; i = next++) outcomes[i - begin] = AnalyseOne(*files, paths[i], forced, opt.json);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < std::min<size_t>(threads, end - begin); ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    for (const Outcome& o : outcomes) {
      context.err << o.error;
      if (!o.text.empty()) {
        if (!opt.json && !first) context.out << "\n";
        context.out << o.text;
        first = false;
      }
      status = WorseStatus(status, o.status);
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
      ->check(CLI::IsMember(banks::FormatWords()));
  sub->add_flag("-r,--recursive", opt->recursive, "Walk directories and analyse every file in them");
  sub->add_flag("--json", opt->json, "One JSON object per file, one per line");
  sub->footer("Exit status: 0 all recognised, 1 a file could not be read, 3 a file is not a recognised bank.");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
