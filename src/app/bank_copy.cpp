// Segment copying and the all-or-nothing writes of conversion and split, through the file layer.
#include "app/bank_copy.h"

#include <stdexcept>

namespace bw::app {

namespace {

// The segments' bytes added at the end of out, in one allocation.
void AppendSegments(platform::Files& files, const std::string& source, const std::vector<banks::CopySegment>& segments,
                    platform::Bytes& out) {
  size_t total = out.size();
  for (const banks::CopySegment& s : segments) total += s.length;
  out.reserve(total);
  for (const banks::CopySegment& s : segments) files.AppendAt(source, s.offset, s.length, out);
}

}  // namespace

platform::Bytes ReadSegments(platform::Files& files, const std::string& source,
                             const std::vector<banks::CopySegment>& segments) {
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

void WriteConversion(platform::Files& files, const banks::ConversionPlan& plan, const std::string& source,
                     const std::string& templatePath, const std::string& outputPath) {
  // One buffer, filled in place: the template's header (read before anything is created, so a
  // missing one leaves no trace), then the segments.
  std::vector<platform::Files::PendingFile> output(1);
  output[0].target = outputPath;
  if (!plan.templateName.empty()) files.AppendAt(templatePath, 0, banks::kSxHeaderLength, output[0].bytes);
  AppendSegments(files, source, plan.segments, output[0].bytes);
  WriteOutputs(files, source, output);
}

}  // namespace bw::app
