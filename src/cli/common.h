// Helpers shared by the subcommands: the run skeleton, file walks, formats by extension, names,
// dates, statuses.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "banks/formats.h"
#include "banks/sysex.h"
#include "cli/cli.h"
#include "cli/json.h"
#include "midi/ports.h"
#include "platform/files.h"

namespace bw::cli {

// The format table's lookups, as the subcommands use them.
using banks::FormatFromExtension;
using banks::FormatFromWord;
using banks::FormatTitle;
using banks::FormatWord;
using banks::KindWord;

// A name or message for text output, as ls -b shows names: printable characters (valid UTF-8
// included) as they are, a backslash doubled, control characters as \n, \t, ... or \x1b, and
// every byte that is not valid UTF-8 as \xHH. No terminal control passes, and no newline.
std::string Escaped(std::string_view text);

// A refusal with its exit status; nothing has been written when it is thrown. RunReported
// reports it with that status.
struct Refusal : std::runtime_error {
  Refusal(int code, const std::string& text) : std::runtime_error(text), status(code) {}
  int status;
};

// "bankwright SUBCOMMAND: text" with its newline, the text escaped; "bankwright: text" without
// a subcommand. Every message of a subcommand on standard error is such a line.
std::string ErrorLine(std::string_view subcommand, std::string_view text);

// What one file's work gives: its standard output and standard error text, and its status.
struct FileOutcome {
  std::string path;
  std::string out;
  std::string err;
  int status = kExitOk;
  bool inlineRun = false;  // the work left this file to be done when its turn comes, on the calling thread
};

// How a subcommand reports with --json: one object for the whole run, one line per file
// (--json-lines), or one array of the files' objects (--json with more than one file).
enum class ReportShape { OneObject, LinePerFile, ArrayOfFiles };

// The shape of a per-file subcommand's --json: an array when more than one file may be named
// (two or more, or a walk), one line per file with --json-lines or for a single file.
ReportShape PerFileShape(size_t files, bool recursive, bool jsonLines);

// What a run reports through: its streams, its messages on standard error ("bankwright
// SUBCOMMAND: ..."), and its JSON. RunReported prints the JSON on every way out.
class Report {
 public:
  Report(Context& context, std::string_view subcommand, bool json, ReportShape shape, Json fields = Json::object());
  Context& context;
  const std::string subcommand;
  const bool json;
  const ReportShape shape;
  // The one object's members, set as the run goes; "status" and "error" are added at the end.
  Json fields;

  // "bankwright SUBCOMMAND: text" on standard error, escaped; the first one is the JSON "error".
  void Error(std::string_view text);
  int Refuse(int status, std::string_view text) {
    Error(text);
    return status;
  }
  // A failure caught by the body itself (one file of several): told as Error does; the status
  // of a Refusal, 1 for anything else.
  int Failed(const std::exception& e);
  // One file's JSON on standard output: its own line, or the next element of the array.
  void Line(const Json& object);
  // The same for JSON rendered elsewhere (on worker threads), without its newline.
  void Item(std::string_view object);
  // Around an object written straight to the stream: what goes before it, and after it.
  void BeginItem();
  void EndItem();
  // The array's end, when the shape has one.
  void Close();
  // A file that could not be read: the message, and its JSON {"file", "error", "status"}.
  void FileFailed(const std::string& path, std::string_view text);
  // The same as a FileOutcome (its out the JSON without a newline), to be printed in its turn.
  FileOutcome FailedOutcome(const std::string& path, std::string_view text) const;
  const std::optional<std::string>& FirstError() const { return error_; }
  bool PrintedLine() const { return printedLine_; }

 private:
  std::optional<std::string> error_;
  bool printedLine_ = false;
};

// Runs body with a fresh Report. A Refusal is reported with its status, anything else thrown as
// a failure (status 1). With
// --json: a one-object run prints fields + "status" + "error"; a line-per-file run that printed
// no line prints {"file": null, "error", "status"}.
int RunReported(Context& context, std::string_view subcommand, bool json, ReportShape shape,
                const std::function<int(Report&)>& body, Json fields = Json::object());

// A run over several files, each in turn as if alone: with a context (the run's files and
// templates) and a one-object report of its own, its output held back and then told in the
// run: with --json its object, with its status and first error, as the run's next array
// element; else its lines, after a blank line when another file's came before.
class FilesInTurn {
 public:
  explicit FilesInTurn(Report& run) : run_(run) {}
  // Runs one file: body with the file's report (its fields starting as given); whatever body
  // throws is the file's failure. object gives the file's JSON object from its report. Gives
  // the file's status.
  int Run(const std::function<int(Report& alone)>& body, const std::function<Json(const Report& alone)>& object,
          Json fields = Json::object());
  // The worst status of the files so far: the run's.
  int Status() const { return status_; }

 private:
  Report& run_;
  int status_ = kExitOk;
  bool first_ = true;
};
// The same for a one-object subcommand, its blank members first.
inline int RunReported(Context& context, std::string_view subcommand, bool json, Json blank,
                       const std::function<int(Report&)>& body) {
  return RunReported(context, subcommand, json, ReportShape::OneObject, body, std::move(blank));
}

// RunReported for a one-object subcommand that keeps its members in a report of its own: the
// object printed on every way out, a throw included, is report.Fields() as the body left it.
template <typename OwnReport>
int RunReportedFrom(Context& context, std::string_view subcommand, bool json, OwnReport& report,
                    const std::function<int(Report&)>& body) {
  return RunReported(
      context, subcommand, json, ReportShape::OneObject,
      [&](Report& shared) {
        struct Take {
          Report& shared;
          OwnReport& own;
          ~Take() { shared.fields = own.Fields(); }
        } take{shared, report};
        return body(shared);
      },
      report.Fields());
}

// The JSON object of a usage error: the blank fields, "status" 2 and the error.
Json UsageObject(ReportShape shape, Json fields, std::string_view error);

// Every file named, and with recursive every regular file under a named directory, one
// directory at a time in name order, handed to visit. Entries that cannot be used (a named
// directory without recursive, an unreadable directory, a FIFO, a device, a link to a
// directory) go to skip with the message that says why. A named file goes to visit as it is:
// opening it tells what is wrong with it.
void ForEachFile(const std::vector<std::string>& names, bool recursive,
                 const std::function<void(const std::string& path)>& visit,
                 const std::function<void(const std::string& path, const std::string& message)>& skip);

// Runs work on files a batch at a time, on a few threads at once, and hands the outcomes to
// done in the order the files were added; memory stays bounded by the batch.
class FileBatches {
 public:
  using Work = std::function<FileOutcome(const std::string& path)>;
  using Done = std::function<void(FileOutcome& outcome)>;
  FileBatches(Work work, Done done, size_t batch = 1024) : work_(std::move(work)), done_(std::move(done)), batch_(batch) {}
  void Add(std::string path);
  // An outcome known already (a file the walk skipped), handed to done in its turn.
  void AddDone(FileOutcome outcome);
  // Finishes the files added so far.
  void Flush();

 private:
  Work work_;
  Done done_;
  size_t batch_;
  std::vector<std::string> paths_;
  std::vector<std::optional<FileOutcome>> doneAhead_;  // by position in paths_
};

// Refuses a path that is not a regular file with "open PATH: not a regular file" (a FIFO, a
// device, a directory), before anything opens it.
void RequireRegularFile(const std::string& path);

// A last-write time as a date, YYYY-MM-DD in local time ("N/A" where it has none).
std::string DateText(int64_t seconds);

// The message of a failure, for error lines (escaped there) and JSON "error" fields.
std::string ErrorText(const std::exception& e);

// Keeps the most serious status: failure, then damaged, then not recognised, then ok.
int WorseStatus(int a, int b);

// A message framed F0 to F7 that is not a Wavestation one (another device's, a universal
// message): listed and sent as it stands, never counted as a fault.
bool ForeignMessage(const banks::SysexMessage& m);
// The faults of a message that count: none for a well-framed foreign message.
std::vector<std::string> FaultsOf(const banks::SysexMessage& m);
inline bool Faulty(const banks::SysexMessage& m) { return m.Faulty(); }

// Files of the context, or one owned here.
class FilesRef {
 public:
  explicit FilesRef(Context& context) : files_(context.files ? *context.files : own_) {}
  platform::Files& operator*() { return files_; }
  platform::Files* operator->() { return &files_; }

 private:
  platform::Files own_;
  platform::Files& files_;
};

// Text for people: code page 437 bytes (names from the banks) as UTF-8.
std::string Printable(std::string_view cp437);

// The two port lists as `ports` prints them: numbered lines, or one JSON object.
void PrintPortLists(std::ostream& out, const std::vector<midi::MidiPort>& inputs,
                    const std::vector<midi::MidiPort>& outputs, bool json);
Json PortListsJson(const std::vector<midi::MidiPort>& inputs, const std::vector<midi::MidiPort>& outputs);

}  // namespace bw::cli
