// bankwright channel: the MIDI channel byte of a raw bank rewritten, by the screen's entry rule.
#include <CLI/CLI.hpp>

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

int Run(const ChannelOptions& opt, Context& context) {
  FilesRef files(context);
  std::optional<int> channel = banks::ParseChannelEntry(opt.channel);
  if (!channel) {
    context.err << "bankwright channel: " << opt.channel << ": the channel is a whole number from 1 to 16\n";
    return kExitUsage;
  }
  std::optional<ContainerFormat> format = opt.format.empty() ? FormatFromExtension(opt.file) : FormatFromWord(opt.format);
  if (format != ContainerFormat::SYX) {
    context.err << "bankwright channel: " << opt.file << ": only raw SYX banks carry a channel to change"
                << (format ? "" : " (name the format with --format syx)") << "\n";
    return kExitUsage;
  }
  try {
    BankType type = banks::RecogniseBank(ContainerFormat::SYX, opt.file, files->Length(opt.file));
    if (type == BankType::Combined || type == BankType::NotRecognised) {
      context.err << "bankwright channel: " << opt.file << ": not a recognised single bank; left as it was\n";
      if (opt.json) {
        context.out << JsonObject().Add("file", opt.file).Add("kind", KindWord(type)).Add("status", kExitNotRecognised).Text() << "\n";
      }
      return kExitNotRecognised;
    }
    platform::Bytes bytes = files->ReadAll(opt.file);
    uint8_t oldByte = bytes.at(kChannelOffset);
    bytes[kChannelOffset] = banks::ChannelByteFor(*channel);
    // The whole file is rewritten beside itself and renamed over it only when complete.
    platform::Files::AtomicFile out(*files, opt.file);
    out.Append(bytes);
    out.Commit();
    std::string oldText = banks::ChannelText(oldByte).value_or("N/A");
    std::string newText = *banks::ChannelText(bytes[kChannelOffset]);
    if (opt.json) {
      JsonObject o;
      o.Add("file", opt.file).Add("kind", KindWord(type));
      std::optional<std::string> oldChannel = banks::ChannelText(oldByte);
      if (oldChannel) {
        o.Add("oldChannel", std::stoi(*oldChannel));
      } else {
        o.AddNull("oldChannel");
      }
      o.Add("oldChannelByte", static_cast<int>(oldByte)).Add("newChannel", *channel).Add("status", kExitOk);
      context.out << o.Text() << "\n";
    } else {
      context.out << "File type : " << banks::ShortName(type) << "\n";
      context.out << "Current MIDI Channel: " << oldText << "\n";
      context.out << "New MIDI Channel    : " << newText << "\n";
    }
    return kExitOk;
  } catch (const std::exception& e) {
    context.err << "bankwright: channel: " << ErrorText(e) << "\n";
    return kExitFailure;
  }
}

}  // namespace

Registered AddChannel(CLI::App& app, Context& context) {
  auto opt = std::make_shared<ChannelOptions>();
  CLI::App* sub = app.add_subcommand("channel", "Change the MIDI channel written inside a raw (SYX) bank");
  sub->add_option("FILE", opt->file, "The SYX bank, rewritten in place")->required();
  sub->add_option("CH", opt->channel, "The new MIDI channel, 1 to 16")->required();
  sub->add_option("--format", opt->format, "Read FILE as this format instead of by its extension")
      ->check(CLI::IsMember({"sx", "syx", "blk", "xor"}));
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer(
      "Only the channel byte (offset 2) changes. Exit status: 0 changed, 1 failure, 2 usage error,\n"
      "3 not a recognised single bank (left as it was).");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
