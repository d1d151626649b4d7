// Segment copying and the whole write of one conversion.
#include "banks/bank_copy.h"

namespace bw::banks {

void CopySegments(platform::Files& files, const std::string& source, const std::vector<CopySegment>& segments,
                  platform::Files::AtomicFile& out) {
  for (const CopySegment& s : segments) out.Append(files.ReadAt(source, s.offset, s.length));
}

void WriteConversion(platform::Files& files, const ConversionPlan& plan, const std::string& source,
                     const std::string& templatePath, const std::string& outputPath) {
  platform::Bytes header;
  // The template is read before anything is created, so a missing one leaves no trace.
  if (!plan.templateName.empty()) header = files.ReadAt(templatePath, 0, kSxHeaderLength);
  platform::Files::AtomicFile out(files, outputPath);
  out.Append(header);
  CopySegments(files, source, plan.segments, out);
  out.Commit();
}

}  // namespace bw::banks
