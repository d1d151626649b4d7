// bankwright analyse: what the Analyse screen shows, for any number of files.
#include "platform/cli11.h"

#include <ostream>
#include <sstream>

#include "app/analysis.h"
#include "banks/formats.h"
#include "cli/common.h"
#include "cli/json.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::BankType;
using banks::ContainerFormat;

// An empty format lets each file's extension decide. jsonLines implies json: Run sets json when
// either flag is given, so the code below it tests json alone.
struct AnalyseOptions {
  std::vector<std::string> files;
  std::string format;
  bool recursive = false;
  bool json = false;
  bool jsonLines = false;
};

// What one file's analysis shows: the file as named, and what it is.
struct Analysis : app::FileAnalysis {
  // Kept exactly as named or as the walk found it. Escaping is left to the output: PrintHuman uses
  // Escaped and JsonOf uses AddName.
  std::string file;
  std::string date;  // YYYY-MM-DD
  std::optional<std::string> contents;  // a software RAM file: its counts, or what is wrong with it
  bool damaged = false;
  bool Raw() const { return format == ContainerFormat::SYX; }  // channel and memory bank are shown
  bool Blk() const { return format == ContainerFormat::BLK; }
};

// Gathers everything both outputs show, so PrintHuman and JsonOf only choose and format. A forced
// format wins over the extension. With neither, format may stay empty, and PrintHuman then points
// to --format.
Analysis Analyse(platform::Files& files, const std::string& path, std::optional<ContainerFormat> forced) {
  Analysis a;
  // Assigns only the base part. The fields that Analysis adds keep their defaults here and are
  // filled from the base values below, so this line has to come first.
  static_cast<app::FileAnalysis&>(a) = app::AnalyseFile(files, path, forced ? forced : FormatFromExtension(path));
  a.file = path;
  a.date = DateText(a.modifiedSeconds);
  // Gives, for example, "50 performances, 35 patches, 32 wave sequences (7 with steps, 28 steps)".
  if (a.softwareRam) a.contents = banks::CountsText(*a.softwareRam) + " (" + banks::StepsText(*a.softwareRam) + ")";
  // Comes after the counts, so that a fault replaces them if both are set.
  if (a.softwareRamFault) a.contents = "damaged: " + *a.softwareRamFault;
  a.damaged = a.softwareRamFault.has_value();
  return a;
}

// Lines that have no meaning for a format are left out instead of printed empty: bank name and
// notes are for BLK, channel and memory bank for SYX, contents for a software RAM file.
void PrintHuman(std::ostream& out, const Analysis& a) {
  out << "File name         : " << Escaped(a.file) << "\n";
  out << "Format            : " << (a.format ? FormatTitle(*a.format) : "unknown extension (use --format)") << "\n";
  out << "File length       : " << a.length << " bytes\n";
  out << "Date              : " << a.date << "\n";
  if (a.Blk()) {
    out << "Bank name         : " << Printable(a.bankName) << "\n";
    out << "Bank notes        : " << Printable(a.bankNotes) << "\n";
  }
  out << "Bank type         : " << a.TypeText() << "\n";
  if (a.Raw()) {
    out << "MIDI channel      : " << a.ChannelText() << "\n";
    out << "Memory bank       : " << a.MemoryBankText() << "\n";
  }
  if (a.contents) out << "Contents          : " << *a.contents << "\n";
}

// Unlike the printed text, the object keeps its keys whatever the format and uses null where there
// is no value, so a script can rely on them. The one exception is "contents", which is present
// only for WSRAM. The status is passed in because AnalyseOne decides it.
Json JsonOf(const Analysis& a, int status) {
  Json o = Json::object();
  AddName(o, "file", a.file);
  o["format"] = a.format ? Json(FormatWord(*a.format)) : Json(nullptr);
  // A backup name takes precedence over the kind found by analysis.
  o["kind"] = a.backupName ? std::string_view("Backup") : KindWord(a.kind);
  o["bankType"] = a.TypeText();
  o["recognised"] = a.Recognised();
  o["length"] = a.length;
  o["date"] = a.date;
  // ChannelText may give nothing for a byte. "channel" is then null, while "channelByte" still
  // carries the raw value.
  std::optional<std::string> channel = a.channelByte ? banks::ChannelText(*a.channelByte) : std::nullopt;
  o["channel"] = channel ? Json(std::stoi(*channel)) : Json(nullptr);
  o["channelByte"] = a.channelByte ? Json(*a.channelByte) : Json(nullptr);
  o["memoryBank"] = a.Raw() ? Json(a.MemoryBankText()) : Json(nullptr);
  o["memoryBankByte"] = a.memoryBankByte ? Json(*a.memoryBankByte) : Json(nullptr);
  o["bankName"] = a.Blk() ? Json(Printable(a.bankName)) : Json(nullptr);
  o["bankNotes"] = a.Blk() ? Json(Printable(a.bankNotes)) : Json(nullptr);
  if (a.format == ContainerFormat::WSRAM) o["contents"] = a.contents ? Json(*a.contents) : Json(nullptr);
  o["status"] = status;
  return o;
}

// Prints nothing itself: the text goes into the outcome, and the caller writes it in the order of
// the files. An exception becomes a failed outcome for this path, so one unreadable file does not
// end the run.
FileOutcome AnalyseOne(platform::Files& files, const std::string& path, std::optional<ContainerFormat> forced,
                       const Report& report) {
  const bool json = report.json;
  FileOutcome o;
  try {
    Analysis a = Analyse(files, path, forced);
    // Recognition is tested first, so a file that is both unrecognised and damaged gives
    // kExitNotRecognised. The status is needed before JsonOf, which writes it into the object.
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

// Gives one exit status for the whole run, folded from the files' own by WorseStatus.
int Analyse(const AnalyseOptions& opt, Report& report) {
  Context& context = report.context;
  FilesRef files(context);
  std::optional<ContainerFormat> forced;
  // The option's IsMember check has already limited the word to FormatWords.
  if (!opt.format.empty()) forced = FormatFromWord(opt.format);
  int status = kExitOk;
  bool first = true;
  // Each outcome is printed as its batch finishes, in the order the walk found the files.
  FileBatches batches([&](const std::string& path) { return AnalyseOne(*files, path, forced, report); },
                      [&](FileOutcome& o) {
                        // Only what there is: each write to the error stream flushes the output.
                        if (!o.err.empty()) context.err << o.err;
                        if (!o.out.empty() && opt.json) {
                          report.Item(o.out);
                        } else if (!o.out.empty()) {
                          // The blank line goes between reports, not after each: three files
                          // printed give two. A file with only an error text leaves first as it
                          // was, so no blank line opens the output.
                          if (!first) context.out << "\n";
                          context.out << o.out;
                          first = false;
                        }
                        status = WorseStatus(status, o.status);
                      });
  // Paths found and entries the walk could not take go through the same batches object. A failure
  // therefore reaches the printing callback, and counts towards the status, like an analysed file.
  ForEachFile(
      opt.files, opt.recursive, [&](const std::string& path) { batches.Add(path); },
      [&](const std::string& path, const std::string& message) { batches.AddDone(report.FailedOutcome(path, message)); });
  // Hands over the outcomes still waiting. The callback updates status, so status may be returned
  // only after this.
  batches.Flush();
  return status;
}

// Works on its own copy of the options. json is settled first, because both RunReported and the
// callback read it.
int Run(AnalyseOptions opt, Context& context) {
  opt.json = opt.json || opt.jsonLines;
  return RunReported(context, "analyse", opt.json, PerFileShape(opt.files.size(), opt.recursive, opt.jsonLines),
                     [&](Report& report) { return Analyse(opt, report); });
}

}  // namespace

// The options are shared: CLI11 writes into them while parsing, and the returned function reads
// them later, when this call has long ended. A local struct would be gone by then.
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
