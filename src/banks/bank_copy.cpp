// Segment copying and the all-or-nothing writes of conversion and split.
#include "banks/bank_copy.h"

#include <stdexcept>

namespace bw::banks {

namespace {

// The segments' bytes added at the end of out, in one allocation.
void AppendSegments(platform::Files& files, const std::string& source, const std::vector<CopySegment>& segments,
                    platform::Bytes& out) {
  size_t total = out.size();
  for (const CopySegment& s : segments) total += s.length;
  out.reserve(total);
  for (const CopySegment& s : segments) files.AppendAt(source, s.offset, s.length, out);
}

}  // namespace

platform::Bytes ReadSegments(platform::Files& files, const std::string& source,
                             const std::vector<CopySegment>& segments) {
  platform::Bytes out;
  AppendSegments(files, source, segments, out);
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
  // One buffer, filled in place: the template's header (read before anything is created, so a
  // missing one leaves no trace), then the segments.
  std::vector<platform::Files::PendingFile> output(1);
  output[0].target = outputPath;
  if (!plan.templateName.empty()) files.AppendAt(templatePath, 0, kSxHeaderLength, output[0].bytes);
  AppendSegments(files, source, plan.segments, output[0].bytes);
  WriteOutputs(files, source, output);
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
