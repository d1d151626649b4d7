// Writing converted banks through the file layer: header template, segments, atomic replace.
#pragma once

#include <string>
#include <vector>

#include "banks/conversion.h"
#include "platform/files.h"

namespace bw::banks {

// Appends each segment of source, exactly as it lies there, to out.
void CopySegments(platform::Files& files, const std::string& source, const std::vector<CopySegment>& segments,
                  platform::Files::AtomicFile& out);

// Writes the plan's output to outputPath: the first 618 bytes of the template (when the plan
// has one), then the segments. The output appears only when it is complete; any failure
// throws and leaves whatever stood at outputPath as it was.
void WriteConversion(platform::Files& files, const ConversionPlan& plan, const std::string& source,
                     const std::string& templatePath, const std::string& outputPath);

}  // namespace bw::banks
