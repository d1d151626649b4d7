// Split order tables and the end-of-exclusive tests that choose among them.
#include "banks/split_plan.h"

#include <stdexcept>

#include "banks/formats.h"

namespace bw::banks {

namespace {

constexpr uint8_t kEndOfExclusive = 0xF7;

// The rows must stand in the order of the SplitPart enum, because Describe uses the enum value as
// the index. The lengths add up to 65512, the size of a combined bank.
constexpr SplitPartInfo kParts[] = {
    {"Patch", "%patch%.syx", 29828, 6},
    {"Perf", "%perf%.syx", 18108, 7},
    {"Seq", "%seq%.syx", 17576, 8},
};

// Row i holds order i + 1.
constexpr std::array<std::array<SplitPart, 3>, 6> kOrders{{
    {SplitPart::Patch, SplitPart::Perf, SplitPart::Seq},
    {SplitPart::Patch, SplitPart::Seq, SplitPart::Perf},
    {SplitPart::Perf, SplitPart::Patch, SplitPart::Seq},
    {SplitPart::Perf, SplitPart::Seq, SplitPart::Patch},
    {SplitPart::Seq, SplitPart::Patch, SplitPart::Perf},
    {SplitPart::Seq, SplitPart::Perf, SplitPart::Patch},
}};

}  // namespace

const SplitPartInfo& Describe(SplitPart part) { return kParts[static_cast<size_t>(part)]; }

// Each offset is the last byte of a part if the guess is right: 29827 ends a leading Patch, 18107
// a leading Perf. For the second part, 47935 is 29828 + 18108 - 1, the end of Patch and Perf
// together, and 47403 is 29828 + 17576 - 1, the end of Seq and Patch together.
int PartOrder(const std::function<uint8_t(uint32_t offset)>& byteAt) {
  if (byteAt(29827) == kEndOfExclusive) return byteAt(47935) == kEndOfExclusive ? 1 : 2;
  if (byteAt(18107) == kEndOfExclusive) return byteAt(47935) == kEndOfExclusive ? 3 : 4;
  return byteAt(47403) == kEndOfExclusive ? 5 : 6;
}

std::array<SplitPart, 3> PartsInOrder(int order) {
  // The other functions that take an order look it up through here, so they throw on a bad one
  // too.
  if (order < 1 || order > 6) throw std::out_of_range("split order " + std::to_string(order));
  return kOrders[static_cast<size_t>(order - 1)];
}

// Adds up the lengths of the parts lying before the wanted one. For order 3, Seq starts at 18108 +
// 29828 = 47936.
uint32_t PartOffset(int order, SplitPart part) {
  uint32_t offset = 0;
  for (SplitPart p : PartsInOrder(order)) {
    if (p == part) return offset;
    offset += Describe(p).length;
  }
  return offset;
}

std::string FileTypeText(int order) {
  std::string text = "Filetype: ";
  auto parts = PartsInOrder(order);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += " + ";
    text += Describe(parts[i]).name;
  }
  return text;
}

std::vector<platform::Files::PendingFile> SplitOutputs(const platform::Bytes& bank, int order, const std::string& dir) {
  // The exact size is checked first so that the cuts below stay inside the bank and together use
  // up every byte.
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
