// bankwright channel: the MIDI channel byte of a raw bank rewritten, by the screen's entry rule.
#include "platform/cli11.h"

#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "banks/backup.h"
#include "banks/channel_entry.h"
#include "banks/formats.h"
#include "cli/common.h"
#include "cli/json.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::BankType;
using banks::ContainerFormat;


struct ChannelOptions {
  std::vector<std::string> files;
  std::string file;  // the one being changed
  std::string channel;
  std::string format;
  bool json = false;
};

// The members of the JSON object, every one known only as the run goes.
Json Blank() {
  return Json{{"file", nullptr},         {"kind", nullptr},       {"oldChannel", nullptr},
              {"oldChannelByte", nullptr}, {"newChannel", nullptr}, {"messages", nullptr},
              {"rewritten", nullptr}};
}

// The file a path names in the end, links followed; fails as the file layer does when a link
// leads nowhere or round in a circle.
std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) platform::ThrowErrno("resolve", path, errno);
  std::string out(real);
  std::free(real);
  return out;
}

int Change(const ChannelOptions& opt, Report& report) {
  Context& context = report.context;
  AddName(report.fields, "file", opt.file);
  FilesRef files(context);
  std::optional<int> channel = banks::ParseChannelEntry(opt.channel);
  if (!channel) return report.Refuse(kExitUsage, opt.channel + ": the channel is a whole number from 1 to 16");
  std::optional<ContainerFormat> format = opt.format.empty() ? FormatFromExtension(opt.file) : FormatFromWord(opt.format);
  if (!format || !banks::Format(*format).channel) {
    return report.Refuse(kExitUsage, opt.file + ": only raw SYX banks carry a channel to change" +
                                         (format ? "" : " (name the format with --format syx)"));
  }
  // A link is followed: the bank it leads to is rewritten and the link stays.
  const std::string real = RealPath(opt.file);
  const platform::Files::Lock lock = files->LockForWriting({real});
  const platform::FileIdentity identity = files->Identify(real);
  const uint64_t length = files->Length(real);
  BankType type = banks::RecogniseBank(ContainerFormat::SYX, opt.file, length);
  report.fields["kind"] = KindWord(type);
  // A file of no known length is read only as far as a full backup can be long.
  std::optional<banks::ChannelRewrite> plan;
  platform::Bytes bytes;
  if (type != BankType::NotRecognised || length <= banks::kBackupReadLimit) {
    bytes = files->ReadAt(real, 0, length);
    plan = banks::PlanChannelRewrite(type, bytes);
  }
  if (!plan) {
    return report.Refuse(kExitNotRecognised,
                         opt.file + ": not a recognised bank, combined bank or full backup; left as it was");
  }
  if (plan->backup) report.fields["kind"] = "Backup";
  const uint8_t oldByte = bytes.at(plan->offsets.front());
  // The channel bytes are written into the file itself, so its owner, mode, hard links and
  // every other byte stay as they were.
  std::vector<std::pair<uint64_t, uint8_t>> patch;
  for (uint64_t offset : plan->offsets) patch.emplace_back(offset, banks::ChannelByteFor(*channel));
  files->PatchInPlace(real, patch, identity);
  const std::optional<std::string> oldChannel = banks::ChannelText(oldByte);
  report.fields["oldChannel"] = oldChannel ? Json(std::stoi(*oldChannel)) : Json(nullptr);
  report.fields["oldChannelByte"] = oldByte;
  report.fields["newChannel"] = *channel;
  report.fields["messages"] = plan->offsets.size();
  AddName(report.fields, "rewritten", real);
  if (!opt.json) {
    context.out << "File type : " << plan->fileType << "\n";
    context.out << "Current MIDI Channel: " << banks::ChannelText(oldByte).value_or("N/A") << "\n";
    context.out << "New MIDI Channel    : " << *banks::ChannelText(banks::ChannelByteFor(*channel)) << "\n";
  }
  return kExitOk;
}

// Several files: each changed in turn as alone, its lines (blocks apart by a blank line) or its
// object (in an array) told; the worst status is the run's.
int ChangeEach(const ChannelOptions& opt, Report& report) {
  if (!banks::ParseChannelEntry(opt.channel))
    return report.Refuse(kExitUsage, opt.channel + ": the channel is a whole number from 1 to 16");
  FilesInTurn each(report);
  for (const std::string& file : opt.files) {
    ChannelOptions one = opt;
    one.file = file;
    each.Run([&](Report& alone) { return Change(one, alone); }, [](const Report& alone) { return alone.fields; }, Blank());
  }
  return each.Status();
}

int Run(ChannelOptions opt, Context& context) {
  if (opt.files.size() == 1) {
    opt.file = opt.files.front();
    return RunReported(
        context, "channel", opt.json, ReportShape::OneObject, [&](Report& report) { return Change(opt, report); }, Blank());
  }
  return RunReported(context, "channel", opt.json, ReportShape::ArrayOfFiles,
                     [&](Report& report) { return ChangeEach(opt, report); });
}

}  // namespace

Registered AddChannel(CLI::App& app, Context& context) {
  auto opt = std::make_shared<ChannelOptions>();
  CLI::App* sub = app.add_subcommand("channel", "Change the MIDI channel written inside a raw (SYX) bank, combined bank or backup");
  // FILE... CH: the last argument is the channel, every one before it a file.
  sub->add_option("FILE", opt->files, "The SYX banks, each rewritten in place, then CH: the new MIDI channel, 1 to 16")
      ->required();
  sub->callback([opt] {
    if (opt->files.size() < 2) throw CLI::RequiredError("CH");
    opt->channel = opt->files.back();
    opt->files.pop_back();
  });
  AddFormatOption(sub, opt->format);
  AddJsonFlag(sub, opt->json);
  sub->footer(
      "Only the channel byte (offset 2 of each message: both messages of a Global Data, Performance\n"
      "Map or Multimode Setup bank, every message of a combined bank or a full backup) changes, in the\n"
      "file itself: owner, mode and links stay. A link is followed and the file it leads to is\n"
      "rewritten. Several files are changed in turn, each told as alone (--json: an array of their\n"
      "objects). Exit status (the worst of the files): 0 changed, 1 failure, 2 usage error, 3 not a\n"
      "recognised bank, combined bank or full backup (left as it was).");
  return {sub, [opt, &context] { return Run(*opt, context); }, Blank};
}

}  // namespace bw::cli
