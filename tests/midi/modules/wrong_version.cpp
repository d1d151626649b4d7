// A MIDI module built for another version of the boundary: its table says so.
#include "midi/backend_abi.h"

extern "C" __attribute__((visibility("default"))) const BwMidiModule* BankwrightMidiModule() {
  static const BwMidiModule table{kMidiModuleAbi + 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr,           nullptr, nullptr, nullptr, nullptr, nullptr};
  return &table;
}
