// A file's bytes asked for a piece at a time, for the rules that need only a few of them (pure).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace bw::banks {

// count bytes from offset on, fewer where the bytes end; valid until the next call.
using PieceAt = std::function<std::span<const uint8_t>(uint64_t offset, size_t count)>;

// The same over bytes in memory.
inline PieceAt PiecesOf(std::span<const uint8_t> bytes) {
  return [bytes](uint64_t offset, size_t count) {
    if (offset >= bytes.size()) return std::span<const uint8_t>();
    return bytes.subspan(static_cast<size_t>(offset), std::min<size_t>(count, bytes.size() - static_cast<size_t>(offset)));
  };
}

}  // namespace bw::banks
