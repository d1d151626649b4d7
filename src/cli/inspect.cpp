// bankwright inspect: the SysEx messages inside bank files, their checks and names; checksum fixing.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <ostream>

#include "banks/formats.h"
#include "banks/sysex.h"
#include "cli/common.h"
#include "cli/json.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::BankType;
using banks::ContainerFormat;
using banks::SysexMessage;

struct InspectOptions {
  std::vector<std::string> files;
  std::string format;
  bool recursive = false;
  bool json = false;
  bool noNames = false;
  bool fixChecksums = false;
  std::string output;
};

struct Fix {
  size_t message;  // 1-based
  size_t offset;
  uint8_t from;
  uint8_t to;
};

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

int StatusOf(const banks::SysexWalk& walk) {
  bool any = false;
  bool allSound = true;
  for (const SysexMessage& m : walk.messages) {
    any = any || (m.wavestation && m.info != nullptr);
    allSound = allSound && !Faulty(m);
  }
  if (!any) return kExitNotRecognised;
  return allSound ? kExitOk : kExitDamaged;
}

std::optional<int> Channel(const SysexMessage& m) {
  if (!m.channelByte) return std::nullopt;
  return (*m.channelByte & 0x0F) + 1;
}

void PrintNames(std::ostream& out, const SysexMessage& m) {
  static const char* const kPlural[] = {"", "patches", "performances", "wave sequences"};
  out << "    " << m.names.size() << " "
      << (m.names.size() == 1 ? std::string(banks::NameKindText(m.nameKind)) : kPlural[static_cast<int>(m.nameKind)])
      << ":\n";
  size_t width = m.nameKind == banks::NameKind::WaveSequence ? 8 : 16;
  size_t perRow = width == 8 ? 6 : 4;
  for (size_t i = 0; i < m.names.size(); ++i) {
    char number[24];
    std::snprintf(number, sizeof number, "%4zu ", i);
    std::string name = m.names[i];
    bool last = (i + 1) % perRow == 0 || i + 1 == m.names.size();
    if (!last) name.resize(width, ' ');
    out << number << name << (last ? "\n" : " ");
  }
}

void PrintMessage(std::ostream& out, const SysexMessage& m, size_t index, bool names) {
  out << "#" << index << "  offset " << m.offset << "  length " << m.length;
  if (m.type) out << "  type " << Hex(*m.type);
  if (m.info) out << "  " << m.info->name;
  out << "\n    ";
  if (std::optional<int> ch = Channel(m)) out << "channel " << (*ch < 10 ? "0" : "") << *ch << "  ";
  if (m.bank) out << "bank " << banks::MemoryBankText(*m.bank) << "  ";
  if (m.number) out << "number " << static_cast<int>(*m.number) << "  ";
  if (m.storedChecksum) {
    out << "checksum stored " << Hex(*m.storedChecksum) << " computed " << Hex(*m.computedChecksum) << "  ";
  }
  std::vector<std::string> faults = FaultsOf(m);
  if (ForeignMessage(m)) {
    out << "not a Wavestation message\n";
  } else if (faults.empty()) {
    out << "ok\n";
  } else {
    out << "FAULTS: ";
    for (size_t i = 0; i < faults.size(); ++i) out << (i ? "; " : "") << faults[i];
    out << "\n";
  }
  if (names && !m.names.empty()) PrintNames(out, m);
}

std::string JsonOf(const SysexMessage& m, size_t index, bool names) {
  JsonObject o;
  o.Add("index", static_cast<uint64_t>(index));
  o.Add("offset", static_cast<uint64_t>(m.offset));
  o.Add("length", static_cast<uint64_t>(m.length));
  if (m.info && m.info->totalLength) {
    o.Add("expectedLength", static_cast<uint64_t>(m.info->totalLength));
  } else {
    o.AddNull("expectedLength");
  }
  o.Add("terminated", m.terminated);
  o.Add("wavestation", m.wavestation);
  o.AddOptional("type", m.type ? std::optional<std::string>(Hex(*m.type)) : std::nullopt);
  o.AddOptional("typeName", m.info ? std::optional<std::string>(std::string(m.info->name)) : std::nullopt);
  o.AddOptional("channel", Channel(m));
  o.AddOptional("memoryBank", m.bank ? std::optional<std::string>(banks::MemoryBankText(*m.bank)) : std::nullopt);
  o.AddOptional("memoryBankByte", m.bank ? std::optional<int>(*m.bank) : std::nullopt);
  o.AddOptional("number", m.number ? std::optional<int>(*m.number) : std::nullopt);
  JsonObject sum;
  sum.AddOptional("stored", m.storedChecksum ? std::optional<int>(*m.storedChecksum) : std::nullopt);
  sum.AddOptional("computed", m.computedChecksum ? std::optional<int>(*m.computedChecksum) : std::nullopt);
  sum.Add("verdict", banks::ChecksumVerdictText(m.checksum));
  o.AddRaw("checksum", sum.Text());
  o.Add("badNibbles", static_cast<uint64_t>(m.badNibbles));
  o.Add("sound", m.Sound());
  o.Add("foreign", ForeignMessage(m));
  JsonArray faults;
  for (const std::string& f : FaultsOf(m)) faults.Add(f);
  o.AddRaw("faults", faults.Text());
  if (m.nameKind == banks::NameKind::None) {
    o.AddNull("nameKind");
  } else {
    o.Add("nameKind", banks::NameKindText(m.nameKind));
  }
  JsonArray list;
  if (names) {
    for (const std::string& n : m.names) list.Add(n);
  }
  o.AddRaw("names", list.Text());
  return o.Text();
}

struct Inspection {
  std::string file;
  std::optional<ContainerFormat> format;
  BankType kind = BankType::NotRecognised;
  platform::Bytes bytes;
  banks::SysexWalk walk;
  int status = kExitOk;
};

Inspection Inspect(platform::Files& files, const std::string& path, std::optional<ContainerFormat> forced) {
  Inspection in;
  in.file = path;
  in.format = forced ? forced : FormatFromExtension(path);
  in.bytes = files.ReadAll(path);
  if (in.format) in.kind = banks::RecogniseBank(*in.format, path, in.bytes.size());
  in.walk = banks::WalkSysex(in.bytes, in.format ? banks::SysexStart(*in.format) : 0);
  in.status = StatusOf(in.walk);
  return in;
}

std::string_view TypeText(const Inspection& in) {
  return banks::KindName(in.format.value_or(ContainerFormat::SYX), in.kind);
}

void PrintHuman(std::ostream& out, const Inspection& in, bool names) {
  const auto& msgs = in.walk.messages;
  out << "File name         : " << in.file << "\n";
  out << "Format            : " << (in.format ? FormatTitle(*in.format) : "unknown extension (read as raw SysEx)") << "\n";
  out << "File length       : " << in.bytes.size() << " bytes\n";
  out << "Bank type         : " << TypeText(in) << "\n";
  out << "Messages          : " << msgs.size() << " from offset " << in.walk.start << ", " << in.walk.skippedBytes
      << " bytes outside them\n";
  for (size_t i = 0; i < msgs.size(); ++i) {
    out << "\n";
    PrintMessage(out, msgs[i], i + 1, names);
  }
  size_t faulty = 0;
  size_t foreign = 0;
  for (const SysexMessage& m : msgs) {
    faulty += Faulty(m) ? 1 : 0;
    foreign += ForeignMessage(m) ? 1 : 0;
  }
  const size_t own = msgs.size() - foreign;
  out << "\nResult            : ";
  if (in.status == kExitNotRecognised) {
    out << "no Wavestation messages: not a recognised bank\n";
    return;
  }
  if (faulty == 0) {
    out << own << (own == 1 ? " message, sound" : " messages, all sound");
  } else {
    out << faulty << " of " << own << " messages with faults";
  }
  if (foreign > 0) out << "; " << foreign << (foreign == 1 ? " other message" : " other messages") << " not Wavestation";
  out << "\n";
}

std::string JsonOf(const Inspection& in, bool names, const std::vector<Fix>* fixes, const std::string& output) {
  JsonObject o;
  o.Add("file", in.file);
  if (in.format) {
    o.Add("format", FormatWord(*in.format));
  } else {
    o.AddNull("format");
  }
  o.Add("length", static_cast<uint64_t>(in.bytes.size()));
  o.Add("kind", KindWord(in.kind));
  o.Add("bankType", TypeText(in));
  o.Add("sysexStart", static_cast<uint64_t>(in.walk.start));
  o.Add("skippedBytes", static_cast<uint64_t>(in.walk.skippedBytes));
  JsonArray list;
  for (size_t i = 0; i < in.walk.messages.size(); ++i) list.AddRaw(JsonOf(in.walk.messages[i], i + 1, names));
  o.AddRaw("messages", list.Text());
  o.Add("sound", in.status == kExitOk);
  if (fixes) {
    o.Add("output", output);
    JsonArray fixed;
    for (const Fix& f : *fixes) {
      fixed.AddRaw(JsonObject()
                       .Add("message", static_cast<uint64_t>(f.message))
                       .Add("offset", static_cast<uint64_t>(f.offset))
                       .Add("from", static_cast<int>(f.from))
                       .Add("to", static_cast<int>(f.to))
                       .Text());
    }
    o.AddRaw("fixed", fixed.Text());
  }
  o.Add("status", in.status);
  return o.Text();
}

// Writes the copy with mended checksums; the status afterwards counts what is still wrong.
std::vector<Fix> WriteFixed(platform::Files& files, Inspection& in, const std::string& output) {
  platform::Bytes fixedBytes = in.bytes;
  std::vector<size_t> changed = banks::FixChecksums(fixedBytes, in.walk);
  std::vector<Fix> fixes;
  for (size_t at : changed) {
    for (size_t i = 0; i < in.walk.messages.size(); ++i) {
      const SysexMessage& m = in.walk.messages[i];
      if (at >= m.offset && at < m.offset + m.length) fixes.push_back({i + 1, at, in.bytes[at], fixedBytes[at]});
    }
  }
  platform::Files::AtomicFile out(files, output);
  out.Append(fixedBytes);
  out.Commit();
  in.status = StatusOf(banks::WalkSysex(fixedBytes, in.walk.start));
  return fixes;
}

int Run(const InspectOptions& opt, Context& context) {
  FilesRef files(context);
  if (opt.fixChecksums && (opt.output.empty() || opt.files.size() != 1 || opt.recursive)) {
    context.err << "bankwright inspect: --fix-checksums takes exactly one FILE and -o OUT\n";
    return kExitUsage;
  }
  if (!opt.output.empty() && !opt.fixChecksums) {
    context.err << "bankwright inspect: -o is only used with --fix-checksums\n";
    return kExitUsage;
  }
  std::optional<ContainerFormat> forced;
  if (!opt.format.empty()) forced = FormatFromWord(opt.format);
  int failures = 0;
  std::vector<std::string> paths = ExpandFiles(opt.files, opt.recursive, context.err, failures);
  int status = failures > 0 ? kExitFailure : kExitOk;
  bool first = true;
  for (const std::string& path : paths) {
    try {
      Inspection in = Inspect(*files, path, forced);
      std::vector<Fix> fixes;
      if (opt.fixChecksums) fixes = WriteFixed(*files, in, opt.output);
      if (opt.json) {
        context.out << JsonOf(in, !opt.noNames, opt.fixChecksums ? &fixes : nullptr, opt.output) << "\n";
      } else {
        if (!first) context.out << "\n";
        PrintHuman(context.out, in, !opt.noNames);
        for (const Fix& f : fixes) {
          context.out << "Fixed checksum of message #" << f.message << " at offset " << f.offset << ": " << Hex(f.from)
                      << " -> " << Hex(f.to) << "\n";
        }
        if (opt.fixChecksums) {
          context.out << (fixes.empty() ? "No checksum needed fixing; wrote an identical copy to " : "Wrote ")
                      << opt.output << "\n";
        }
      }
      first = false;
      status = WorseStatus(status, in.status);
    } catch (const std::exception& e) {
      context.err << "bankwright: inspect: " << ErrorText(e) << "\n";
      if (opt.json) {
        context.out << JsonObject().Add("file", path).Add("error", ErrorText(e)).Add("status", kExitFailure).Text()
                    << "\n";
      }
      status = WorseStatus(status, kExitFailure);
    }
  }
  return status;
}

}  // namespace

Registered AddInspect(CLI::App& app, Context& context) {
  auto opt = std::make_shared<InspectOptions>();
  CLI::App* sub = app.add_subcommand("inspect", "List the SysEx messages inside bank files: type, channel, bank, checksum, names");
  sub->add_option("FILE", opt->files, "Bank files (directories with -r)")->required();
  sub->add_option("--format", opt->format, "Read every file as this format instead of by its extension")
      ->check(CLI::IsMember(banks::FormatWords()));
  sub->add_flag("-r,--recursive", opt->recursive, "Walk directories and inspect every file in them");
  sub->add_flag("--json", opt->json, "One JSON object per file, one per line");
  sub->add_flag("--no-names", opt->noNames, "Leave out the patch, performance and wave sequence names");
  sub->add_flag("--fix-checksums", opt->fixChecksums, "Write a copy of FILE with every wrong checksum corrected (needs -o)");
  sub->add_option("-o,--output", opt->output, "Where --fix-checksums writes the copy");
  sub->footer(
      "Exit status: 0 every message sound, 1 a file could not be read or written, 2 usage error,\n"
      "3 no Wavestation message in a file, 4 a message with a bad checksum or broken framing\n"
      "(with --fix-checksums: what is still wrong in the copy). Well-framed messages of other\n"
      "devices are listed as such and are no fault.");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
