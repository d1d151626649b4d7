// Fuzzes the software RAM reader with files of the right length: each is refused cleanly or
// read into a bank that writes back, reads again the same, and moves into bank messages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "banks/formats.h"
#include "banks/wsram.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bw::banks;
  // The input fills the step areas and headers, where the walks are; the rest stays zero.
  // The first byte decides whether the mark and length are put in front (most runs) or left
  // as the input gives them.
  std::vector<uint8_t> file(kWsramLength, 0);
  const bool rawHeader = size > 0 && data[0] == 0xFF;
  for (size_t i = 0; i < size && i < kWsramLength - kWsramHeadersOffset; ++i) file[kWsramHeadersOffset + i] = data[i];
  if (rawHeader) {
    for (size_t i = 0; i < size && i < 16; ++i) file[i] = data[i];
  } else {
    const uint8_t head[10] = {'W', 'S', 'r', 'a', 0x00, 0x02, 0x60, 0xAC, 0x01, 0x06};
    for (size_t i = 0; i < 10; ++i) file[i] = head[i];
  }
  WsramBank bank;
  try {
    bank = ReadWsram(file);
  } catch (const BankFault&) {
    return 0;
  }
  Require(bank.sequences.size() == 32);
  for (const ChainedSequence& s : bank.sequences) Require(s.steps.size() <= kWsramMaxSteps);
  const std::vector<uint8_t> again = WriteWsram(bank);
  Require(again.size() == kWsramLength);
  const WsramBank reread = ReadWsram(again);
  Require(reread.sequences == bank.sequences && reread.patches == bank.patches);
  try {
    const BankMove move = SyxFromWsram(file, 0, 1);
    Require(move.bytes.size() == kCombinedLength);
    Require(ChainsFromBlock(BlockFromChains(bank.sequences)) == bank.sequences);
  } catch (const BankFault&) {
    Require(StepCount(bank.sequences) > kPoolMaxSteps);
  }
  return 0;
}
