// bankwright check: what in bank files would not play as stored on an original Wavestation, an
// EX or an A/D.
#include "platform/cli11.h"

#include <algorithm>
#include <ostream>

#include "banks/references.h"
#include "cli/json.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

// Reports, file by file, what the chosen model could not play as stored. Check loads each file and
// goes from damaged messages to banks, then to broken chains and the references of each sound,
// passing every finding to one lambda that prints it or gathers it for JSON. A file that fails to
// load does not stop the others, and the highest status of all the files becomes the result.
struct CheckOptions {
  std::vector<std::string> files;
  std::string model;
  bool json = false;
  bool jsonLines = false;
};

int Check(const CheckOptions& opt, Report& report) {
  Context& context = report.context;
  FilesRef files(context);
  // Dereferenced without a test, since the parser has already limited --model to the three known
  // words.
  const banks::Model model = *banks::ModelFromWord(opt.model);
  int status = kExitOk;
  for (const std::string& path : opt.files) {
    Json findings = Json::array();
    std::optional<std::string> error;
    int fileStatus = kExitOk;
    // Any finding makes the file's status 1. Text goes out at once, while JSON findings wait for
    // the file's object.
    auto found = [&](const std::string& where, const std::string& what, const std::string& why) {
      fileStatus = kExitFailure;
      if (opt.json) findings.push_back({{"slot", JsonText(where)}, {"reference", JsonText(what)}, {"problem", JsonText(why)}});
      else context.out << Escaped(path) << ": " << where << (what.empty() ? "" : " " + what) << ": " << why << "\n";
    };
    try {
      const app::BankDocument file = LoadBankDocument(*files, path);
      // A damaged message does not load at all; a broken chain plays other steps than stored.
      for (const banks::DamagedMessage& d : file.library.damaged) {
        std::string faults = "damaged:";
        // Two faults A and B read "damaged: A; B".
        for (size_t i = 0; i < d.faults.size(); ++i) faults += (i ? "; " : " ") + d.faults[i];
        found("message #" + std::to_string(d.index) + " at offset " + std::to_string(d.offset), "(" + d.What() + ")", faults);
      }
      // Damaged messages that are counted but not listed one by one get a single summary line.
      if (file.library.damagedUntold > 0)
        found("and " + std::to_string(file.library.damagedUntold) + " more messages", "", "damaged");
      for (const banks::HeldBank& bank : file.library.banks) {
        const std::string bankProblem = banks::BankProblem(bank.bank, model);
        if (!bankProblem.empty())
          found(std::string(banks::BankWord(bank.bank)) + " " + std::string(banks::SoundKindWord(bank.kind)) + " bank", "",
                bank.bank == banks::kRam3 ? "a RAM3 bank (A/D only)" : bankProblem);
        const std::vector<std::string> broken = banks::BrokenChains(bank);
        // The position in the vector is the sound's number, and an empty text means its chain is
        // whole.
        for (size_t n = 0; n < broken.size(); ++n)
          if (!broken[n].empty()) found(banks::SlotText(bank.kind, bank.bank, static_cast<int>(n)), "", "broken chain: " + broken[n]);
        for (int n = 0; n < banks::SoundCount(bank.kind); ++n)
          for (const banks::ReferenceEntry& r : banks::SoundReferences(bank, n, file.library, ReferenceNames(), model))
            if (!r.needs.empty()) found(banks::SlotText(bank.kind, bank.bank, n), r.role + " " + Printable(r.text), r.needs);
      }
    } catch (const std::exception& e) {
      fileStatus = report.Failed(e);
      // Status 1 is kept for findings here, so a general failure such as an unreadable file is
      // moved to 2. Other statuses pass unchanged.
      if (fileStatus == kExitFailure) fileStatus = kExitUsage;
      error = ErrorText(e);
    }
    // The larger number wins: files ending in 1, 3 and 0 make the run end in 3.
    status = std::max(status, fileStatus);
    if (opt.json) {
      // Written for a failed file too, with its error and status, so a script gets one object per
      // file named.
      Json line = Json::object();
      AddName(line, "file", path);
      line["model"] = JsonText(opt.model);
      line["findings"] = std::move(findings);
      line["status"] = fileStatus;
      line["error"] = OrNull(error);
      report.Line(line);
    }
  }
  return status;
}

int Run(CheckOptions opt, Context& context) {
  // --json-lines alone must also turn on JSON, because Check looks only at json. The options came
  // by value, so the shared ones are not touched.
  opt.json = opt.json || opt.jsonLines;
  return RunReported(context, "check", opt.json, PerFileShape(opt.files.size(), false, opt.jsonLines),
                     [&](Report& report) { return Check(opt, report); });
}

}  // namespace

Registered AddCheck(CLI::App& app, Context& context) {
  auto opt = std::make_shared<CheckOptions>();
  CLI::App* sub = app.add_subcommand("check", "Tell what in bank files would not play as stored on a model");
  sub->add_option("FILE", opt->files, "Bank files")->required();
  // A transform, not a check, so the stored word takes the list's spelling: "EX" becomes "ex".
  sub->add_option("--model", opt->model, "original, ex or ad (any case)")
      ->required()
      ->transform(CLI::IsMember({"original", "ex", "ad"}, CLI::ignore_case));
  AddJsonPerFileFlags(sub, opt->json, opt->jsonLines);
  sub->footer(
      "Expansion waves need an EX or A/D; effects 48-55, RAM3 and the analog inputs an A/D. References no model\n"
      "can play (a patch past 34, a memory bank past RAM3, a wave past 517), damaged messages and broken wave\n"
      "sequence chains are told whatever the model.\n"
      "Exit status: 0 everything plays, 1 something would change or is damaged, 2 a file could not be read or a usage error,\n"
      "3 no Wavestation dump.");
  // The empty third member means no blank object is supplied, so a usage error under --json starts
  // from an empty one.
  return {sub, [opt, &context] { return Run(*opt, context); }, {}, ReportShape::LinePerFile};
}

}  // namespace bw::cli
