// Conversions between software RAM files (.wsram) and SysEx banks on the command line, and the
// summary analyse and list show of such a file.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "banks/conversion.h"
#include "banks/wsram.h"
#include "platform/files.h"

namespace bw::cli {

struct SoftwareRamJob {
  banks::ConversionDirection direction = banks::ConversionDirection::WsramToSyx;
  std::string file;     // the source; to .wsram it gives whichever kinds the three below leave out
  std::string perf, patch, seq;  // single banks named apart (to .wsram)
  std::string output;
  std::optional<uint8_t> bank;  // to SYX: the memory bank written (RAM1 when none); to .wsram: the one read
  int channel = 1;              // to SYX
};

// Reads the sources, converts and writes the output whole or not at all. Throws
// banks::BankFault for a source that cannot be converted, and the file layer's errors.
banks::BankMove ConvertSoftwareRam(platform::Files& files, const SoftwareRamJob& job);

// What a conversion did, for people: the kind line, steps, rewritten and outside references.
void PrintSoftwareRamMove(std::ostream& out, const SoftwareRamJob& job, const banks::BankMove& move);

// "50 performances, 35 patches, 32 wave sequences (9 with steps, 263 steps)".
std::string SoftwareRamContents(const banks::WsramBank& bank);

}  // namespace bw::cli
