// The conversion tables: three directions, six kinds, their segments and templates.
#include "banks/conversion.h"

#include <algorithm>

namespace bw::banks {

namespace {

// Decides which conversions exist and plans each one from the source's length alone, without
// reading the source. The table's rows must stand in the order of ConversionDirection, because a
// row's index is cast to a direction and back. PlanConversion recognises the kind, asks Accepts,
// then fills in the segments, template and output length that the writing code follows. OutputName
// and TemplatePath only build text.
constexpr DirectionInfo kDirections[] = {
    {ContainerFormat::SX, ContainerFormat::SYX,
     "     Conversion  :  [ Master Tracks (.SX) ] to [ Cakewalk (.SYX) ]", false},
    {ContainerFormat::SYX, ContainerFormat::SX,
     "     Conversion  :  [ Cakewalk (.SYX) ] to [ Master Tracks (.SX) ]", false},
    {ContainerFormat::BLK, ContainerFormat::SYX,
     "Conversion  : [ MRB 500 Bulk Librarian (.BLK) ] to [ Cakewalk (.SYX) ]", false},
    {ContainerFormat::WSRAM, ContainerFormat::SYX,
     "     Conversion  :  [ Software RAM (.WSRAM) ] to [ Cakewalk (.SYX) ]", true},
    {ContainerFormat::SYX, ContainerFormat::WSRAM,
     "     Conversion  :  [ Cakewalk (.SYX) ] to [ Software RAM (.WSRAM) ]", true},
};

constexpr size_t kDirectionCount = sizeof kDirections / sizeof kDirections[0];

}  // namespace

std::optional<ConversionDirection> DirectionFor(ContainerFormat selected) {
  // SYX is the source of two rows; the first one wins here, so SYX gives SyxToSx.
  for (size_t i = 0; i < kDirectionCount; ++i)
    if (kDirections[i].source == selected) return static_cast<ConversionDirection>(i);
  return std::nullopt;
}

std::optional<ConversionDirection> DirectionFor(ContainerFormat selected, BankType kind) {
  for (size_t i = 0; i < kDirectionCount; ++i) {
    auto direction = static_cast<ConversionDirection>(i);
    // For a combined bank in SYX the SX row refuses, as that kind is not convertible, and the
    // search goes on to the software RAM row.
    if (kDirections[i].source == selected && Accepts(direction, kind)) return direction;
  }
  return std::nullopt;
}

const DirectionInfo& Describe(ConversionDirection direction) { return kDirections[static_cast<size_t>(direction)]; }

bool Accepts(ConversionDirection direction, BankType kind) {
  if (Describe(direction).transcodes) return kind == BankType::Combined;
  return Convertible(kind);
}

std::optional<ConversionPlan> PlanConversion(ConversionDirection direction, uint64_t sourceLength) {
  const DirectionInfo& d = Describe(direction);
  // No file name is needed: X-oR is the one container recognised by name, and no row has it as a
  // source.
  BankType type = RecogniseBank(d.source, "", sourceLength);
  if (!Accepts(direction, type)) return std::nullopt;
  ConversionPlan plan;
  plan.type = type;
  if (!d.transcodes) plan.segments = BankDataSegments(type, d.source);
  if (d.target == ContainerFormat::SX) plan.templateName = SxTemplateName(type);
  // Each kind that Accepts lets through has a length in the target container. A new convertible
  // kind needs its SX and SYX lengths in the table, or this reads an empty optional.
  plan.outputLength = *BankLength(type, d.target);
  return plan;
}

std::string OutputName(std::string_view typed, ConversionDirection direction) {
  const std::string extension = Describe(direction).Extension();
  // A name already ending with the extension (in any case, as listings match it) keeps it alone.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The name must be longer than the extension, so a bare ".syx" becomes ".syx.syx"; the test also
  // keeps the step back from the end inside the text.
  if (typed.size() > extension.size() &&
      std::equal(extension.begin(), extension.end(), typed.end() - static_cast<std::ptrdiff_t>(extension.size()),
                 [&](char a, char b) { return lower(a) == lower(b); }))
    return std::string(typed);
  return std::string(typed) + std::string(extension);
}

std::string TemplatePath(std::string_view defaultPath, std::string_view templateName) {
  return std::string(defaultPath) + "/" + std::string(templateName);
}

}  // namespace bw::banks
