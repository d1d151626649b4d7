// How a combined bank is split: the order of its three parts, their offsets, names and files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace bw::banks {

enum class SplitPart { Patch, Perf, Seq };

struct SplitPartInfo {
  std::string_view name;        // in the "Filetype: " line
  std::string_view outputFile;  // written in the current directory
  uint32_t length;
  int row;  // of its "Generated file: " line
};

const SplitPartInfo& Describe(SplitPart part);

// The order 1 to 6 from the three end-of-exclusive tests at 29827, 18107 and 47935 or 47403;
// a file with 0xF7 at none of them falls through to 6.
int PartOrder(const std::function<uint8_t(uint32_t offset)>& byteAt);
// The parts of an order as they lie in the source.
std::array<SplitPart, 3> PartsInOrder(int order);
uint32_t PartOffset(int order, SplitPart part);
// "Filetype: Perf + Patch + Seq" for order 3.
std::string FileTypeText(int order);

// The three parts of a combined bank of this order, in source order, each bound for dir (empty
// for the current directory, else ending in '/') followed by its fixed file name.
std::vector<platform::Files::PendingFile> SplitOutputs(const platform::Bytes& bank, int order, const std::string& dir);

}  // namespace bw::banks
