// bankwright join: single banks put together into a combined bank or a full backup, in the
// synth's own order; what split takes apart, join gives back.
#include "platform/cli11.h"

#include <memory>
#include <ostream>

#include "banks/bank_join.h"
#include "banks/records.h"
#include "banks/sysex.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

// Collects SysEx messages from several bank files and writes them as one output file. AddJoin
// binds the command line to a shared options object, and Run works inside RunReported. Run checks
// each input, walks its messages and copies the accepted ones into a list of parts, which
// JoinParts turns into the bytes to write. Refusals are thrown, and the write comes after every
// input has passed, so a refused input leaves the output untouched.
struct JoinOptions {
  std::vector<std::string> files;
  std::string output;
  bool force = false, json = false;
};

// 16u << 20 is 16,777,216 bytes; a file of exactly that length still passes.
constexpr uint64_t kLargest = 16u << 20;  // far above a synth's whole memory

int Run(const JoinOptions& opt, Context& context) {
  Json blank = {{"output", nullptr}, {"files", Json::array()}, {"combined", false}, {"messages", 0}, {"written", false}};
  return RunReported(context, "join", opt.json, blank, [&](Report& report) {
    FilesRef files(context);
    AddName(report.fields, "output", opt.output);
    Json names = Json::array();
    for (const std::string& f : opt.files) names.push_back(JsonText(f));
    report.fields["files"] = names;
    std::vector<banks::JoinPart> parts;
    for (const std::string& path : opt.files) {
      if (path == opt.output || files->SameFile(path, opt.output))
        throw Refusal(kExitUsage, path + " is the output itself; name another file with -o");
      const banks::ContainerFormat format = FormatFromExtension(path).value_or(banks::ContainerFormat::SYX);
      if (format == banks::ContainerFormat::WSRAM)
        throw Refusal(kExitUsage, path + ": a software RAM file is a whole memory already; convert it to SYX to join it");
      // The length is asked for before ReadAll, so an oversized file is not loaded into memory.
      if (files->Length(path) > kLargest) throw Refusal(kExitNotRecognised, path + ": too large to be a bank file");
      const platform::Bytes bytes = files->ReadAll(path);
      // The start is capped at the file's length: if a format's messages began at byte 100 and the
      // file had 60 bytes, the walk would begin at 60, its end, and not past it.
      const banks::SysexWalk walk = banks::WalkSysex(bytes, std::min(banks::SysexStart(format), bytes.size()));
      size_t taken = 0;
      for (size_t i = 0; i < walk.messages.size(); ++i) {
        const banks::SysexMessage& m = walk.messages[i];
        const std::string which = path + ": message " + std::to_string(i + 1);
        // Foreign messages are skipped and not counted in taken, but keep their place in the
        // numbering: after one of them the next is message 2.
        if (m.Foreign()) continue;
        // --force lifts this check alone; a damaged message must still pass the type checks below.
        if (m.Faulty() && !opt.force) {
          std::string faults;
          for (const std::string& f : m.Faults()) faults += (faults.empty() ? "" : ", ") + f;
          throw Refusal(kExitFailure, which + " is damaged (" + faults + "); --force joins it as it is");
        }
        if (!m.type || !m.info) throw Refusal(kExitFailure, which + " is of no type this program knows");
        if (*m.type == banks::kSinglePatchType || *m.type == banks::kSinglePerformanceType)
          throw Refusal(kExitFailure, which + " is a single dump; put it into a bank with 'bankwright put' first");
        if (m.info->totalLength == 0) throw Refusal(kExitFailure, which + " is a request or reply, not a dump");
        // The part owns a copy of the message's bytes: offset 100 and length 50 take bytes 100 to
        // 149. A missing channel byte is passed on as 0.
        parts.push_back({path,
                         std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(m.offset),
                                              bytes.begin() + static_cast<std::ptrdiff_t>(m.offset + m.length)),
                         *m.type, m.info->hasBank ? m.bank : std::nullopt, m.channelByte.value_or(0)});
        ++taken;
      }
      // Counted per file, so one input without a dump stops the join even when the others hold
      // some.
      if (taken == 0) throw Refusal(kExitNotRecognised, path + ": holds no Wavestation dump");
    }
    const banks::Joined joined = banks::JoinParts(parts);
    // JoinParts hands its refusal back as text, so it has to be tested before the write.
    if (!joined.refused.empty()) throw Refusal(kExitFailure, joined.refused + "; nothing written");
    files->WriteAllOrNothing({{opt.output, joined.bytes}});
    // Set after the write has returned, so a failed write does not report written as true.
    report.fields["combined"] = joined.combined;
    report.fields["messages"] = parts.size();
    report.fields["written"] = true;
    if (!opt.json)
      context.out << "Wrote " << Escaped(opt.output) << ": " << (joined.combined ? "a combined bank" : "a full backup")
                  << ", " << parts.size() << " messages, " << joined.bytes.size() << " bytes\n";
    return kExitOk;
  });
}

}  // namespace

Registered AddJoin(CLI::App& app, Context& context) {
  auto opt = std::make_shared<JoinOptions>();
  CLI::App* sub =
      app.add_subcommand("join", "Join single banks into a combined bank or a full backup, in the synth's own order");
  sub->add_option("FILE", opt->files, "Bank files to join (SYX, SX, BLK)")->required();
  sub->add_option("-o,--output", opt->output, "The file to write")->required();
  sub->add_flag("--force", opt->force, "Join damaged messages as they are");
  AddJsonFlag(sub, opt->json);
  sub->footer(
      "Performances, patches and wave sequences (by memory bank), then multimode setup, scales, performance\n"
      "map and global data. One performance, patch and wave sequence bank of one memory bank make a combined\n"
      "bank; anything more a full backup. Two banks of one kind and memory bank, or files on different MIDI\n"
      "channels, are refused.\n"
      "Exit status: 0 written, 1 failure or refusal (nothing written), 2 usage error, 3 a file holds no dump.");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
