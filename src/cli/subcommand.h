// What each subcommand file gives the parser: its CLI11 subcommand and how to run it.
#pragma once

#include <functional>
#include <string>

#include "cli/cli.h"
#include "cli/common.h"

namespace bw::cli {

struct Registered {
  Registered(CLI::App* sub, std::function<int()> runIt, std::function<Json()> blankFields = {},
             ReportShape reportShape = ReportShape::OneObject)
      : app(sub), run(std::move(runIt)), blank(std::move(blankFields)), shape(reportShape) {}
  CLI::App* app = nullptr;
  std::function<int()> run;
  // The JSON members of a one-object subcommand, all blank, for the object of a usage error.
  std::function<Json()> blank;
  ReportShape shape = ReportShape::OneObject;
};

// The options the file subcommands share, registered alike everywhere.
// --format WORD: the container a file is read as, instead of by its extension.
CLI::Option* AddFormatOption(CLI::App* sub, std::string& format, const char* help = "Read FILE as this format instead of by its extension");
// --json for a one-object subcommand.
CLI::Option* AddJsonFlag(CLI::App* sub, bool& json, const char* help = "Report as one JSON object");
// --json and --json-lines for a subcommand with one object per file; walks: it takes -r.
void AddJsonPerFileFlags(CLI::App* sub, bool& json, bool& jsonLines, bool walks = false);
// -r: directories named are walked for their files.
CLI::Option* AddRecursiveFlag(CLI::App* sub, bool& recursive, const char* help);

Registered AddAnalyse(CLI::App& app, Context& context);
Registered AddInspect(CLI::App& app, Context& context);
Registered AddConvert(CLI::App& app, Context& context);
Registered AddChannel(CLI::App& app, Context& context);
Registered AddSplit(CLI::App& app, Context& context);
Registered AddSend(CLI::App& app, Context& context);
Registered AddReceive(CLI::App& app, Context& context);
Registered AddPorts(CLI::App& app, Context& context);
Registered AddList(CLI::App& app, Context& context);
Registered AddRename(CLI::App& app, Context& context);
Registered AddExtract(CLI::App& app, Context& context);
Registered AddPut(CLI::App& app, Context& context);
Registered AddCopy(CLI::App& app, Context& context);
Registered AddCheck(CLI::App& app, Context& context);
Registered AddDiff(CLI::App& app, Context& context);
Registered AddRebank(CLI::App& app, Context& context);
Registered AddBundle(CLI::App& app, Context& context);
Registered AddJoin(CLI::App& app, Context& context);
Registered AddIndex(CLI::App& app, Context& context);
Registered AddFind(CLI::App& app, Context& context);
Registered AddDupes(CLI::App& app, Context& context);
Registered AddShow(CLI::App& app, Context& context);
Registered AddSet(CLI::App& app, Context& context);
Registered AddExport(CLI::App& app, Context& context);
Registered AddImport(CLI::App& app, Context& context);
Registered AddStep(CLI::App& app, Context& context);
Registered AddAudition(CLI::App& app, Context& context);
Registered AddStore(CLI::App& app, Context& context);
Registered AddRestore(CLI::App& app, Context& context);
Registered AddKept(CLI::App& app, Context& context);

}  // namespace bw::cli
