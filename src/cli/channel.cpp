// bankwright channel: the MIDI channel byte of a raw bank rewritten, by the screen's entry rule.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdlib>
#include <ostream>

#include "banks/channel_entry.h"
#include "banks/formats.h"
#include "cli/common.h"
#include "cli/json.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::BankType;
using banks::ContainerFormat;

constexpr size_t kChannelOffset = 2;

struct ChannelOptions {
  std::string file;
  std::string channel;
  std::string format;
  bool json = false;
};

// What one run found and did; every way out gives the same JSON object.
struct ChannelReport {
  std::string file;
  std::optional<BankType> kind;
  std::optional<uint8_t> oldByte;
  std::optional<int> newChannel;
  std::optional<std::string> rewritten;
  std::optional<std::string> error;

  std::string Json(int status) const {
    std::optional<std::string> oldChannel = oldByte ? banks::ChannelText(*oldByte) : std::nullopt;
    JsonObject o;
    o.Add("file", file).AddOptional("kind", kind ? std::optional<std::string>(KindWord(*kind)) : std::nullopt);
    o.AddOptional("oldChannel", oldChannel ? std::optional<int>(std::stoi(*oldChannel)) : std::nullopt);
    o.AddOptional("oldChannelByte", oldByte ? std::optional<int>(*oldByte) : std::nullopt);
    o.AddOptional("newChannel", newChannel).AddOptional("rewritten", rewritten);
    return o.Add("status", status).AddOptional("error", error).Text();
  }
};

int Refuse(Context& context, ChannelReport& report, int status, const std::string& text) {
  context.err << "bankwright channel: " << text << "\n";
  report.error = text;
  return status;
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

int Change(const ChannelOptions& opt, Context& context, ChannelReport& report) {
  FilesRef files(context);
  std::optional<int> channel = banks::ParseChannelEntry(opt.channel);
  if (!channel) return Refuse(context, report, kExitUsage, opt.channel + ": the channel is a whole number from 1 to 16");
  std::optional<ContainerFormat> format = opt.format.empty() ? FormatFromExtension(opt.file) : FormatFromWord(opt.format);
  if (!format || !banks::Format(*format).channel) {
    return Refuse(context, report, kExitUsage,
                  opt.file + ": only raw SYX banks carry a channel to change" +
                      (format ? "" : " (name the format with --format syx)"));
  }
  try {
    // A link is followed: the bank it leads to is rewritten and the link stays.
    const std::string real = RealPath(opt.file);
    const uint64_t length = files->Length(real);
    BankType type = banks::RecogniseBank(ContainerFormat::SYX, opt.file, length);
    report.kind = type;
    if (type == BankType::Combined || type == BankType::NotRecognised) {
      return Refuse(context, report, kExitNotRecognised, opt.file + ": not a recognised single bank; left as it was");
    }
    const platform::Bytes bytes = files->ReadAt(real, 0, length);
    const uint8_t oldByte = bytes.at(kChannelOffset);
    // The channel bytes are written into the file itself, so its owner, mode, hard links and
    // every other byte stay as they were.
    std::vector<std::pair<uint64_t, uint8_t>> patch;
    for (uint64_t offset : banks::ChannelByteOffsets(type, bytes)) patch.emplace_back(offset, banks::ChannelByteFor(*channel));
    files->PatchInPlace(real, patch);
    report.oldByte = oldByte;
    report.newChannel = *channel;
    report.rewritten = real;
    if (!opt.json) {
      context.out << "File type : " << banks::ShortName(type) << "\n";
      context.out << "Current MIDI Channel: " << banks::ChannelText(oldByte).value_or("N/A") << "\n";
      context.out << "New MIDI Channel    : " << *banks::ChannelText(banks::ChannelByteFor(*channel)) << "\n";
    }
    return kExitOk;
  } catch (const std::exception& e) {
    context.err << "bankwright: channel: " << ErrorText(e) << "\n";
    report.error = ErrorText(e);
    return kExitFailure;
  }
}

int Run(const ChannelOptions& opt, Context& context) {
  ChannelReport report;
  report.file = opt.file;
  int status = Change(opt, context, report);
  if (opt.json) context.out << report.Json(status) << "\n";
  return status;
}

}  // namespace

Registered AddChannel(CLI::App& app, Context& context) {
  auto opt = std::make_shared<ChannelOptions>();
  CLI::App* sub = app.add_subcommand("channel", "Change the MIDI channel written inside a raw (SYX) bank");
  sub->add_option("FILE", opt->file, "The SYX bank, rewritten in place")->required();
  sub->add_option("CH", opt->channel, "The new MIDI channel, 1 to 16")->required();
  sub->add_option("--format", opt->format, "Read FILE as this format instead of by its extension")
      ->check(CLI::IsMember(banks::FormatWords()));
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer(
      "Only the channel byte (offset 2 of each message: both messages of a Global Data, Performance\n"
      "Map or Multimode Setup bank) changes, in the file itself: owner, mode and links stay. A link is\n"
      "followed and the file it leads to is rewritten. Exit status: 0 changed, 1 failure, 2 usage\n"
      "error, 3 not a recognised single bank (left as it was).");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
