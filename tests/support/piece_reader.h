// Bytes handed out a piece at a time as a file reader hands them out: each piece a fresh copy,
// the one before spoilt, and every range asked for noted.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "banks/pieces.h"

namespace bw::test {

class PieceReader {
 public:
  explicit PieceReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  banks::PieceAt At() {
    return [this](uint64_t offset, size_t count) {
      std::fill(piece_.begin(), piece_.end(), 0xEE);  // a piece is good only until the next read
      piece_.clear();
      if (offset < bytes_.size())
        piece_.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(std::min<uint64_t>(offset + count, bytes_.size())));
      asked.emplace_back(offset, count);
      return std::span<const uint8_t>(piece_);
    };
  }
  uint64_t Length() const { return bytes_.size(); }
  // Whether any range asked for overlaps [from, to).
  bool Touched(uint64_t from, uint64_t to) const {
    for (const auto& [offset, count] : asked)
      if (offset < to && offset + count > from) return true;
    return false;
  }
  std::vector<std::pair<uint64_t, size_t>> asked;

 private:
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> piece_;
};

}  // namespace bw::test
