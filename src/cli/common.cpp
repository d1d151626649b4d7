// File lists, formats by extension, names and statuses shared by the subcommands.
#include "cli/common.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "app/tree_walk.h"
#include "platform/cp437.h"
#include "platform/path_stat.h"
#include "platform/text.h"

namespace bw::cli {

using banks::BankType;
using banks::ContainerFormat;

namespace {

// Gives the subcommands their common run: RunReported hands a Report to a body, turns what it
// throws into a status and prints the closing JSON. Work on several files goes through
// FilesInTurn, which holds back one file's output at a time, or through FileBatches, whose threads
// fill outcomes that are handed on in the order added. Statuses combine by the rank given here,
// not by their number, so usage errors and interruption rank with failure, above damaged.
int Rank(int status) {
  switch (status) {
    case kExitOk: return 0;
    case kExitNotRecognised: return 1;
    case kExitDamaged: return 2;
    default: return 3;
  }
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char hex[8];
  auto escapeByte = [&](uint8_t b) {
    std::snprintf(hex, sizeof hex, "\\x%02x", b);
    out += hex;
  };
  for (size_t i = 0; i < text.size();) {
    const platform::Utf8Step step = platform::DecodeUtf8(text.substr(i));
    const char32_t c = step.code;
    // C1 controls are valid UTF-8, but a terminal may obey them, so they are escaped byte by byte
    // like broken input: U+009B, the bytes C2 9B, comes out as \xc2\x9b.
    if (step.kind != platform::Utf8Step::Kind::Char || (c >= 0x80 && c <= 0x9F)) {
      for (size_t k = 0; k < step.length; ++k) escapeByte(static_cast<uint8_t>(text[i + k]));
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      static const char kNamed[] = "abtnvfr";  // 07 to 0D
      if (c >= 0x07 && c <= 0x0D) {
        out += '\\';
        // The letters stand in code order from 07, so a newline, 0A, takes index 3, which is 'n'.
        out += kNamed[c - 0x07];
      } else {
        escapeByte(static_cast<uint8_t>(c));
      }
    } else {
      out.append(text.substr(i, step.length));
    }
    i += step.length;
  }
  return out;
}

Report::Report(Context& c, std::string_view name, bool jsonOutput, ReportShape reportShape, Json initial)
    : context(c), subcommand(name), json(jsonOutput), shape(reportShape), fields(std::move(initial)) {}

std::string ErrorLine(std::string_view subcommand, std::string_view text) {
  std::string line = "bankwright";
  if (!subcommand.empty()) line.append(" ").append(subcommand);
  return line + ": " + Escaped(text) + "\n";
}

void Report::Error(std::string_view text) {
  context.err << ErrorLine(subcommand, text);
  if (!error_) error_ = std::string(text);
}

ReportShape PerFileShape(size_t files, bool recursive, bool jsonLines) {
  return jsonLines || (files < 2 && !recursive) ? ReportShape::LinePerFile : ReportShape::ArrayOfFiles;
}

void Report::Line(const Json& object) { Item(JsonLine(object)); }

void Report::Item(std::string_view object) {
  BeginItem();
  context.out << object;
  EndItem();
}

void Report::BeginItem() {
  // The separator goes before an element, so nobody needs to know in advance which one is last;
  // the first element opens the array instead.
  if (shape == ReportShape::ArrayOfFiles) context.out << (printedLine_ ? ",\n" : "[\n");
  printedLine_ = true;
}

void Report::EndItem() {
  if (shape != ReportShape::ArrayOfFiles) context.out << "\n";
}

void Report::Close() {
  if (json && shape == ReportShape::ArrayOfFiles && printedLine_) context.out << "\n]\n";
}

int Report::Failed(const std::exception& e) {
  Error(ErrorText(e));
  // Lets a body that catches a Refusal itself keep the status it carries, as RunReported would.
  if (const auto* r = dynamic_cast<const Refusal*>(&e)) return r->status;
  return kExitFailure;
}

void Report::FileFailed(const std::string& path, std::string_view text) {
  Error(text);
  if (!json) return;
  Json line = Json::object();
  AddName(line, "file", path);
  line["error"] = JsonText(text);
  line["status"] = kExitFailure;
  Line(line);
}

// Unlike FileFailed this leaves the streams and the report's first error alone, so the caller has
// to print both texts.
FileOutcome Report::FailedOutcome(const std::string& path, std::string_view text) const {
  FileOutcome o;
  o.path = path;
  o.status = kExitFailure;
  o.err = ErrorLine(subcommand, text);
  if (json) {
    Json line = Json::object();
    AddName(line, "file", path);
    line["error"] = JsonText(text);
    line["status"] = kExitFailure;
    o.out = JsonLine(line);
  }
  return o;
}

// A line-per-file report's own object reads as a failed file's line: file, error, status.
Json ClosingObject(ReportShape shape, Json fields, int status, const std::optional<std::string>& error) {
  const Json text = error ? JsonText(*error) : Json(nullptr);
  if (shape != ReportShape::OneObject) return Json{{"file", nullptr}, {"error", text}, {"status", status}};
  // Set after the body's own members, so a body cannot leave a different status or error under
  // these names.
  fields["status"] = status;
  fields["error"] = text;
  return fields;
}

Json UsageObject(ReportShape shape, Json fields, std::string_view error) {
  return ClosingObject(shape, std::move(fields), kExitUsage, std::string(error));
}

int RunReported(Context& context, std::string_view subcommand, bool json, ReportShape shape,
                const std::function<int(Report&)>& body, Json fields) {
  // Made outside the try block, so the members set and the first error told before a throw are
  // still there for the closing object.
  Report report(context, subcommand, json, shape, std::move(fields));
  int status = kExitFailure;
  try {
    status = body(report);
  } catch (const Refusal& r) {
    status = report.Refuse(r.status, r.what());
  } catch (const std::exception& e) {
    report.Error(ErrorText(e));
    status = kExitFailure;
  }
  // Has to come before Close: an array run that failed before its first file gets its opening
  // bracket from this Line, and Close then ends it. When files were already printed, a later
  // failure shows in the status and on standard error.
  if (json && (shape == ReportShape::OneObject || !report.PrintedLine())) {
    report.Line(ClosingObject(shape, report.fields, status, report.FirstError()));
  }
  report.Close();
  return status;
}

int FilesInTurn::Run(const std::function<int(Report& alone)>& body, const std::function<Json(const Report& alone)>& object,
                     Json fields) {
  Context& context = run_.context;
  std::ostringstream out;
  // Output alone is held back; errors go straight to the run's stream, so they can appear ahead of
  // the file's own text.
  Context own(out, context.err, context.errIsTerminal);
  own.files = context.files;
  own.templateDir = context.templateDir;
  Report alone(own, run_.subcommand, run_.json, ReportShape::OneObject, std::move(fields));
  int status = kExitFailure;
  try {
    status = body(alone);
  } catch (const std::exception& e) {
    // Caught here rather than in RunReported, so one file's failure does not keep the caller from
    // going on to the next.
    status = alone.Failed(e);
  }
  status_ = WorseStatus(status_, status);
  // With --json, text the body wrote to its held-back stream is dropped, and the object speaks for
  // the file.
  if (run_.json) {
    Json line = object(alone);
    line["status"] = status;
    line["error"] = alone.FirstError() ? JsonText(*alone.FirstError()) : Json(nullptr);
    run_.Line(line);
  } else if (!out.str().empty()) {
    context.out << (first_ ? "" : "\n") << out.str();
    // Cleared by the first file that prints something, so a silent file adds no blank line.
    first_ = false;
  }
  return status;
}

namespace {

using Visit = std::function<void(const std::string& path)>;
using Skip = std::function<void(const std::string& path, const std::string& message)>;

}  // namespace

void ForEachFile(const std::vector<std::string>& names, bool recursive, const Visit& visit, const Skip& skip) {
  for (const std::string& name : names) {
    const platform::PathStat st = platform::StatPath(name);
    if (st.error != 0 || !st.directory) {
      visit(name);
    } else if (!recursive) {
      skip(name, name + ": is a directory (use -r to walk it)");
    } else {
      app::WalkTree(name, visit, skip);
    }
  }
}

void RequireRegularFile(const std::string& path) {
  const platform::PathStat st = platform::StatPath(path);
  if (st.error != 0) platform::ThrowErrno("open", path, st.error);
  if (!st.regular) throw platform::NotRegularFile("open", path);
}

namespace {

constexpr unsigned kMaxThreads = 8;

}  // namespace

void FileBatches::Add(std::string path) {
  paths_.push_back(std::move(path));
  // An empty entry keeps this list as long as paths_: both are read with the same index in Flush.
  doneAhead_.emplace_back();
  // A full batch runs here, inside Add. The last, partly filled one waits until the caller calls
  // Flush, since destruction does not run it.
  if (paths_.size() >= batch_) Flush();
}

void FileBatches::AddDone(FileOutcome outcome) {
  paths_.push_back(outcome.path);
  doneAhead_.emplace_back(std::move(outcome));
  if (paths_.size() >= batch_) Flush();
}

void FileBatches::Flush() {
  if (paths_.empty()) return;
  std::vector<FileOutcome> outcomes(paths_.size());
  // Each thread claims an index by raising this counter, so no two write the same outcome and the
  // vector needs no lock. The work must deal with its own exceptions: one that leaves a helper
  // thread ends the program.
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i = next++; i < paths_.size(); i = next++) {
      if (doneAhead_[i]) {
        outcomes[i] = std::move(*doneAhead_[i]);
        continue;
      }
      outcomes[i] = work_(paths_[i]);
      outcomes[i].path = paths_[i];
    }
  };
  // One file needs no helpers, nor the question of how many processors there are (a read of
  // the system's files).
  const unsigned threads = paths_.size() < 2 ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
  // The calling thread works too, so the pool starts counting at 1: three files on eight
  // processors get two helpers. A processor count of 0, meaning unknown, was raised to 1 and gives
  // none.
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < std::min<size_t>(threads, paths_.size()); ++t) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
  paths_.clear();
  doneAhead_.clear();
  // After the joins, and on the calling thread, so done needs no locking of its own.
  for (FileOutcome& o : outcomes) done_(o);
}

std::string DateText(int64_t seconds) {
  const time_t time = static_cast<time_t>(seconds);
  std::tm tm{};
  // Stays as it is when localtime_r cannot express the time.
  char text[16] = "N/A";
  if (localtime_r(&time, &tm) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

// The file layer names its operation ("length x.syx: No such file or directory"); the command
// line says what it could not do in the user's words: "cannot open x.syx: No such file or
// directory".
std::string ErrorText(const std::exception& e) {
  std::string text = e.what();
  // Messages that do not come from a system error, a Refusal's among them, are already worded for
  // the user.
  if (dynamic_cast<const std::system_error*>(&e) == nullptr) return text;
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"length ", "open "},   {"stat ", "open "},     {"open ", "open "},     {"resolve ", "open "},
      {"read ", "read "},     {"create ", "create "}, {"write ", "write "},   {"append ", "write "},
      {"rename ", "rename "}, {"delete ", "delete "},
  };
  // The table's entries end in a space and so match whole words: "append x.syx: ..." becomes
  // "cannot write x.syx: ...". An operation not listed keeps its text.
  for (const auto& [operation, word] : kWords)
    if (text.starts_with(operation)) return "cannot " + std::string(word) + text.substr(operation.size());
  return text;
}

// Equal ranks keep a, so the first of several failures decides: 1 then 2 stays 1, while 4 then 1
// gives 1.
int WorseStatus(int a, int b) { return Rank(b) > Rank(a) ? b : a; }

bool ForeignMessage(const banks::SysexMessage& m) { return m.Foreign(); }

std::vector<std::string> FaultsOf(const banks::SysexMessage& m) {
  if (ForeignMessage(m)) return {};
  return m.Faults();
}

std::string Printable(std::string_view cp437) { return platform::Cp437ToUtf8(cp437); }

}  // namespace bw::cli
