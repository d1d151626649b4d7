// Fuzzes the configuration item reader with arbitrary file contents.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bw::app::ItemReader reader(std::string(reinterpret_cast<const char*>(data), size), "fuzz.cfg");
  try {
    // The widest file: sendex.cfg's four integers after midi.cfg's three texts.
    for (int i = 0; i < 3; ++i) reader.ReadText();
    for (int i = 0; i < 4; ++i) reader.ReadInteger();
  } catch (const bw::app::ConfigError&) {
  }
  return 0;
}
