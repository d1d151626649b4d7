// Segment copying and the all-or-nothing writes of conversion and split.
#include "banks/bank_copy.h"

#include <stdexcept>

namespace bw::banks {

platform::Bytes ReadSegments(platform::Files& files, const std::string& source,
                             const std::vector<CopySegment>& segments) {
  platform::Bytes out;
  for (const CopySegment& s : segments) {
    platform::Bytes piece = files.ReadAt(source, s.offset, s.length);
    out.insert(out.end(), piece.begin(), piece.end());
  }
  return out;
}

void WriteOutputs(platform::Files& files, const std::string& source,
                  const std::vector<platform::Files::PendingFile>& outputs) {
  for (const platform::Files::PendingFile& out : outputs) {
    if (files.SameFile(source, out.target)) {
      throw std::runtime_error(out.target + " is the input file " + source + "; nothing written");
    }
  }
  files.WriteAllOrNothing(outputs);
}

void WriteConversion(platform::Files& files, const ConversionPlan& plan, const std::string& source,
                     const std::string& templatePath, const std::string& outputPath) {
  platform::Bytes bytes;
  // The template is read before anything is created, so a missing one leaves no trace.
  if (!plan.templateName.empty()) bytes = files.ReadAt(templatePath, 0, kSxHeaderLength);
  platform::Bytes data = ReadSegments(files, source, plan.segments);
  bytes.insert(bytes.end(), data.begin(), data.end());
  WriteOutputs(files, source, {{outputPath, std::move(bytes)}});
}

std::vector<platform::Files::PendingFile> SplitOutputs(const platform::Bytes& bank, int order, const std::string& dir) {
  if (bank.size() != kCombinedLength) throw std::invalid_argument("a combined bank is 65512 bytes");
  std::vector<platform::Files::PendingFile> outputs;
  for (SplitPart part : PartsInOrder(order)) {
    const SplitPartInfo& info = Describe(part);
    const auto first = bank.begin() + PartOffset(order, part);
    outputs.push_back({dir + std::string(info.outputFile), platform::Bytes(first, first + info.length)});
  }
  return outputs;
}

}  // namespace bw::banks
