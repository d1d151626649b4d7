// Conversion rules between containers: directions, the segments copied per kind, templates, names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "banks/formats.h"

namespace bw::banks {

enum class ConversionDirection { SxToSyx, SyxToSx, BlkToSyx, WsramToSyx, SyxToWsram };

struct DirectionInfo {
  ContainerFormat source;
  ContainerFormat target;
  std::string_view title;       // row 3, column 5
  // The bank is read and written anew (software RAM files), not copied byte for byte.
  bool transcodes;
  // From the format table: the source's file selector filter, the target's extension.
  std::string_view FileFilter() const { return FileFilterFor(source); }
  std::string Extension() const { return DotExtension(target); }
};

// The first direction out of the selected container; nothing for XOR, which cannot be converted.
std::optional<ConversionDirection> DirectionFor(ContainerFormat selected);
// The direction out of the selected container that takes a source of this kind: from SYX a
// combined bank goes to software RAM and the other kinds to SX.
std::optional<ConversionDirection> DirectionFor(ContainerFormat selected, BankType kind);
const DirectionInfo& Describe(ConversionDirection direction);
// Whether the direction converts a source of this kind.
bool Accepts(ConversionDirection direction, BankType kind);

struct ConversionPlan {
  BankType type = BankType::NotRecognised;
  // SYX to SX: the template whose first 618 bytes open the output; empty otherwise.
  std::string templateName;
  std::vector<CopySegment> segments;  // from the source, appended in order
  uint32_t outputLength = 0;
};

// Recognises the source by its length in the direction's source container; nothing when the
// kind is not one the direction converts. A direction that transcodes has no segments.
std::optional<ConversionPlan> PlanConversion(ConversionDirection direction, uint64_t sourceLength);

// The typed text, then the direction's extension unless the text already ends with it (any case):
// "A" with SX to SYX gives "A.syx", "A.SYX" stays "A.SYX", "A.SX" gives "A.SX.syx".
std::string OutputName(std::string_view typed, ConversionDirection direction);
// defaultPath joined with a template name.
std::string TemplatePath(std::string_view defaultPath, std::string_view templateName);

}  // namespace bw::banks
