// Fuzzes the terminal input decoder with byte streams cut at arbitrary times, and the UTF-8 to
// code page 437 conversion of file names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cp437.h"
#include "platform/terminal/decoder.h"

namespace {

void Check(const std::vector<bw::platform::terminal::InputEvent>& events) {
  for (const auto& e : events) {
    if (e.mouse) {
      if (!e.keyBytes.empty()) std::abort();
      const auto& m = *e.mouse;
      if (m.row < 1 || m.row > 25 || m.column < 1 || m.column > 80 || (m.buttons & ~7) != 0) std::abort();
    } else if (e.keyBytes.size() == 2) {
      if (e.keyBytes[0] != 0 || e.keyBytes[1] == 0) std::abort();
    } else if (e.keyBytes.size() != 1 || e.keyBytes[0] == 0) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using bw::platform::terminal::InputDecoder;
  if (size == 0) return 0;
  // A terminal hands over what one read returns; longer inputs add nothing but time.
  size = std::min<size_t>(size, 1024);
  // The first byte: bit 0 chooses UTF-8; the byte 0xFF in the rest cuts the stream, and the
  // byte after each cut says how many milliseconds pass before the next piece.
  InputDecoder decoder(data[0] & 1);
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  int64_t now = 0;
  while (!rest.empty()) {
    size_t cut = rest.find('\xFF');
    decoder.Feed(rest.substr(0, cut), now);
    Check(decoder.Take());
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
    if (!rest.empty()) {
      now += static_cast<uint8_t>(rest[0]) * 4;
      rest.remove_prefix(1);
    }
    decoder.Expire(now);
    Check(decoder.Take());
  }
  // Once every timeout has run out nothing is left pending.
  if (auto deadline = decoder.Deadline()) decoder.Expire(*deadline);
  Check(decoder.Take());
  if (decoder.Deadline()) std::abort();
  if ((decoder.HeldButtons() & ~7) != 0) std::abort();

  std::string shown = bw::platform::Utf8ToCp437(std::string_view(reinterpret_cast<const char*>(data), size), 12);
  // Screen codes all reach the terminal through the code page table, so only the width matters.
  if (shown.size() > 12) std::abort();
  return 0;
}
