// Software RAM conversions on the command line: sources read, the move made, the output written.
#include "cli/software_ram.h"

#include "app/bank_copy.h"
#include "banks/formats.h"
#include "cli/common.h"

namespace bw::cli {

namespace {

// No source of these moves is larger than a full backup; a bigger file is refused by its
// length before anything is read, so a huge or sparse file is never held in memory.
constexpr uint64_t kLargestSource = 16u << 20;

platform::Bytes ReadSource(platform::Files& files, const std::string& path, bool softwareRam) {
  const uint64_t length = files.Length(path);
  if (softwareRam && length != banks::kWsramLength)
    throw banks::BankFault("a software RAM file is " + std::to_string(banks::kWsramLength) + " bytes long, this one " +
                           std::to_string(length));
  if (length > kLargestSource)
    throw banks::BankFault(path + " is too large to hold a bank (" + std::to_string(length) + " bytes; at most " +
                           std::to_string(kLargestSource) + ")");
  return files.ReadAll(path);
}

}  // namespace

banks::BankMove ConvertSoftwareRam(platform::Files& files, const SoftwareRamJob& job) {
  banks::BankMove move;
  if (job.direction == banks::ConversionDirection::WsramToSyx) {
    const platform::Bytes source = ReadSource(files, job.file, true);
    move = banks::SyxFromWsram(source, job.bank.value_or(0), job.channel);
  } else {
    // Each kind from its own file when named, else from FILE; a file named twice is read once.
    std::vector<std::pair<std::string, platform::Bytes>> read;
    read.reserve(3);  // the references handed out stay valid
    auto bytesOf = [&](const std::string& path) -> const platform::Bytes& {
      for (const auto& [p, b] : read)
        if (p == path) return b;
      read.emplace_back(path, ReadSource(files, path, false));
      return read.back().second;
    };
    const std::string perfPath = job.perf.empty() ? job.file : job.perf;
    const std::string patchPath = job.patch.empty() ? job.file : job.patch;
    const std::string seqPath = job.seq.empty() ? job.file : job.seq;
    const platform::Bytes& perf = bytesOf(perfPath);
    const platform::Bytes& patch = bytesOf(patchPath);
    const platform::Bytes& seq = bytesOf(seqPath);
    move = banks::WsramFromSyx({perf, perfPath}, {patch, patchPath}, {seq, seqPath}, job.bank);
  }
  // Whole or not at all, links followed, never over the source (the caller checked every source).
  app::WriteOutputs(files, job.file.empty() ? job.perf : job.file, {{job.output, move.bytes}});
  return move;
}

void PrintSoftwareRamMove(std::ostream& out, const SoftwareRamJob& job, const banks::BankMove& move) {
  out << banks::FileTypeLine(banks::BankType::Combined) << "\n";
  if (job.direction == banks::ConversionDirection::WsramToSyx) {
    out << "Memory bank " << banks::MemoryBankText(move.patchBank) << ", MIDI channel " << job.channel
        << "; messages Performance, Patch, Wave Sequence\n";
  } else {
    out << "From the performance bank of " << banks::MemoryBankText(move.performanceBank) << ", the patch bank of "
        << banks::MemoryBankText(move.patchBank) << " and the wave sequence bank of "
        << banks::MemoryBankText(move.sequenceBank) << "\n";
  }
  out << "Wave sequence steps: " << move.steps << "\n";
  if (move.rewritten > 0) {
    out << move.rewritten << (move.rewritten == 1 ? " bank reference" : " bank references")
        << " rewritten to follow the sounds\n";
  }
  if (!move.outside.empty()) {
    out << banks::OtherBankReferencesText(move.outside.size()) << ":\n";
    for (const std::string& text : banks::OtherBankReferenceTexts(move)) out << "  " << text << "\n";
  }
  out << "Generated file: " << Escaped(job.output) << " (" << move.bytes.size() << " bytes)\n";
}

std::string SoftwareRamContents(const banks::WsramBank& bank) {
  return banks::CountsText(bank) + " (" + banks::StepsText(bank) + ")";
}

}  // namespace bw::cli
