// MIDI bytes to messages and SysEx pieces of at most 4 KiB.
#include <gtest/gtest.h>

#include "fixtures/wavestation.h"
#include "midi/midi_framer.h"

namespace bw {
namespace {

using Bytes = std::vector<uint8_t>;
using Pieces = std::vector<Bytes>;

// Runs the bytes singly through a fresh framer and copies each piece it hands on, since the span
// is only a view. Without flush, whatever the framer still holds at the end is missing from the
// result; OpenSysexHeldWithoutFlush relies on that.
Pieces Frame(const Bytes& in, bool flush = false) {
  Pieces out;
  midi::MidiFramer framer([&](std::span<const uint8_t> piece) { out.emplace_back(piece.begin(), piece.end()); });
  for (uint8_t b : in) framer.Push(b);
  if (flush) framer.Flush();
  return out;
}

// The length counts both F0 and F7, so it must be at least 2 to hold the two. The filler 0x11 is
// below 0x80, a data byte, and so cannot end the message early.
Bytes Sysex(size_t length) {
  Bytes b(length, 0x11);
  b.front() = 0xF0;
  b.back() = 0xF7;
  return b;
}

std::vector<size_t> Sizes(const Pieces& pieces) {
  std::vector<size_t> sizes;
  for (const auto& p : pieces) sizes.push_back(p.size());
  return sizes;
}

Bytes Joined(const Pieces& pieces) {
  Bytes all;
  for (const auto& p : pieces) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(MidiFramer, LongSysexGoesInFullPiecesThenTheRestWithItsF7) {
  const Bytes bank = fixtures::SyxFile(fixtures::BankType::Combined);
  const Pieces pieces = Frame(bank);
  // Compared as one stream first: sizes alone would not show bytes lost, changed or out of order.
  EXPECT_EQ(Joined(pieces), bank);
  // 29828, 18108 and 17576 bytes: 7 full pieces and 1156, 4 and 1724, 4 and 1192.
  std::vector<size_t> expected(7, 4096);
  expected.push_back(1156);
  expected.insert(expected.end(), 4, 4096);
  expected.push_back(1724);
  expected.insert(expected.end(), 4, 4096);
  expected.push_back(1192);
  EXPECT_EQ(Sizes(pieces), expected);
}

// A case leaves flush out unless the bytes still held at the end should come out too.
struct FrameCase {
  const char* name;
  Bytes in;
  Pieces out;
  bool flush = false;
};

class Framing : public testing::TestWithParam<FrameCase> {};

TEST_P(Framing, Pieces) { EXPECT_EQ(Frame(GetParam().in, GetParam().flush), GetParam().out); }

// In RealTimeInsideSysex the F8 comes out first, as the SysEx around it is still being gathered.
INSTANTIATE_TEST_SUITE_P(
    MidiFramer, Framing,
    testing::Values(FrameCase{"ShortSysexWhole", {0xF0, 1, 2, 0xF7, 0xF0, 3, 0xF7}, {{0xF0, 1, 2, 0xF7}, {0xF0, 3, 0xF7}}},
                    FrameCase{"RunningStatusMadeExplicit", {0x90, 0x40, 0x7F, 0x40, 0x00}, {{0x90, 0x40, 0x7F}, {0x90, 0x40, 0x00}}},
                    FrameCase{"ProgramChanges", {0xC0, 5, 6}, {{0xC0, 5}, {0xC0, 6}}},
                    FrameCase{"RealTimeInsideSysex", {0xF0, 1, 0xF8, 2, 0xF7}, {{0xF8}, {0xF0, 1, 2, 0xF7}}},
                    FrameCase{"StatusEndsSysex", {0xF0, 1, 2, 0x90, 0x40, 0x7F}, {{0xF0, 1, 2}, {0x90, 0x40, 0x7F}}},
                    FrameCase{"StrayBytesAsTheyStand", {0x05, 0xF7}, {{0x05}, {0xF7}}},
                    FrameCase{"TuneRequestAlone", {0xF6}, {{0xF6}}},
                    FrameCase{"FlushHandsOnAnOpenSysex", {0xF0, 1, 2}, {{0xF0, 1, 2}}, true},
                    FrameCase{"OpenSysexHeldWithoutFlush", {0xF0, 1, 2}, {}}),
    [](const testing::TestParamInfo<FrameCase>& p) { return std::string(p.param.name); });

// A message that just fills a piece must leave no empty one behind it: 4096 bytes give one piece,
// 4097 give a full one and the F7 alone, 8192 give two.
TEST(MidiFramer, PieceBoundaries) {
  EXPECT_EQ(Sizes(Frame(Sysex(4096))), std::vector<size_t>{4096});
  EXPECT_EQ(Sizes(Frame(Sysex(4097))), (std::vector<size_t>{4096, 1}));
  EXPECT_EQ(Sizes(Frame(Sysex(8192))), (std::vector<size_t>{4096, 4096}));
}

}  // namespace
}  // namespace bw
