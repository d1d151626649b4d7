// Fuzzes the BLK text field reader and recognition with arbitrary bytes and names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "banks/formats.h"

// Uses the same input as file contents, file name and length in turn; the results are thrown away,
// so a run fails only by a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bw::banks;
  std::vector<uint8_t> bytes(data, data + size);
  if (auto field = BlkTextField(bytes)) {
    (void)BlkBankName(*field);
    (void)BlkBankNotes(*field);
  }
  std::string name(reinterpret_cast<const char*>(data), size < 16 ? size : 16);
  uint64_t length = 0;
  // Up to eight leading bytes are read big-endian: 01 02 gives 258, and eight bytes can reach any
  // 64-bit length.
  for (size_t i = 0; i < size && i < 8; ++i) length = (length << 8) | data[i];
  for (ContainerFormat f : {ContainerFormat::SX, ContainerFormat::SYX, ContainerFormat::BLK, ContainerFormat::XOR}) {
    BankType t = RecogniseBank(f, name, length);
    (void)LongName(t);
    (void)BankDataSegments(t, f);
  }
  if (size > 0) {
    (void)ChannelText(data[0]);
    (void)MemoryBankText(data[0]);
  }
  return 0;
}
