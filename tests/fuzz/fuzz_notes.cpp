// Fuzzes the notes file loader: any bytes give at most capacity lines of 80 printable codes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/notes_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t capacity = size == 0 ? 0 : data[0];
  auto lines = bw::app::ParseNoteLines(std::span<const uint8_t>(data, size), capacity);
  if (lines.size() > capacity) std::abort();
  for (const auto& line : lines) {
    if (line.size() > bw::app::kNoteWidth) std::abort();
    for (char c : line) {
      const auto code = static_cast<uint8_t>(c);
      if (code < 32 || code == 127) std::abort();
    }
  }
  return 0;
}
