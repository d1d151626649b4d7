// Writing converted and split banks through the file layer: all or nothing, never over the source.
#pragma once

#include <string>
#include <vector>

#include "banks/conversion.h"
#include "platform/files.h"

namespace bw::app {

// The bytes of each segment of source, exactly as they lie there, one behind the other.
platform::Bytes ReadSegments(platform::Files& files, const std::string& source,
                             const std::vector<banks::CopySegment>& segments);

// Writes every output or none (see Files::WriteAllOrNothing). An output that is the source
// itself, under any name or link, is refused before anything is written: replacing it would
// destroy the bank being read.
void WriteOutputs(platform::Files& files, const std::string& source,
                  const std::vector<platform::Files::PendingFile>& outputs);

// Writes the plan's output to outputPath: the first 618 bytes of the template (when the plan
// has one), then the segments. A link at outputPath is followed to the file it names. The
// output appears only when it is complete; any failure throws and leaves whatever stood at
// outputPath as it was.
void WriteConversion(platform::Files& files, const banks::ConversionPlan& plan, const std::string& source,
                     const std::string& templatePath, const std::string& outputPath);

}  // namespace bw::app
