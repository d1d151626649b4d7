// The SysEx walker: framing, checksums, names, fixing and dump requests.
#include "banks/sysex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace bw::banks {
namespace {

using Bytes = std::vector<uint8_t>;

// A dump of the given type: header, the decoded bytes as nibbles, checksum, F7.
Bytes Dump(uint8_t type, const Bytes& decoded, uint8_t channelByte = 0x30, std::optional<uint8_t> bank = {}) {
  // Five header bytes come before the data, six with a bank byte, so n decoded bytes make a dump
  // of 2n + 7 or 2n + 8 bytes: 34 bytes of type 51 give 75.
  Bytes m = {0xF0, 0x42, channelByte, 0x28, type};
  if (bank) m.push_back(*bank);
  // Taken after the bank byte, so neither the header nor the bank byte is summed. A test can
  // change either and the checksum stays right.
  size_t first = m.size();
  for (uint8_t b : decoded) {
    // The low nibble goes first: 41 is written as 01 04.
    m.push_back(b & 0x0F);
    m.push_back(static_cast<uint8_t>(b >> 4));
  }
  unsigned sum = 0;
  for (size_t i = first; i < m.size(); ++i) sum += m[i];
  // Cut to seven bits, since a byte of 80 or more inside a SysEx message would be read as a status
  // byte.
  m.push_back(static_cast<uint8_t>(sum & 0x7F));
  m.push_back(0xF7);
  return m;
}

// Each of the 35 records opens with its 16-byte name and is 41 from there on. The whole is 2 * 35
// * 426 + 8 = 29828 bytes, with the bank byte at 5 and the checksum at 29826; the mending cases
// below count on these offsets.
Bytes PatchBank(uint8_t bank = 0) {
  Bytes data(35 * 426, 0x41);
  for (size_t i = 0; i < 35; ++i) {
    char name[17] = {};
    std::snprintf(name, sizeof name, "Patch %-9zu", i);  // blank-padded, 0x00 in the last byte
    std::memcpy(&data[i * 426], name, 16);
  }
  return Dump(0x4C, data, 0x33, bank);
}

// Nothing is put between the parts, so a separator or padding has to be passed as a part of its
// own.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(SysexWalk, PatchBankIsOneSoundMessageWithItsNames) {
  Bytes bank = PatchBank(3);
  ASSERT_EQ(bank.size(), 29828u);
  SysexWalk walk = WalkSysex(bank, 0);
  ASSERT_EQ(walk.messages.size(), 1u);
  const SysexMessage& m = walk.messages[0];
  EXPECT_TRUE(m.Sound()) << m.Faults().size();
  EXPECT_EQ(m.type, 0x4C);
  EXPECT_EQ(m.info->name, "all 35 patches of a bank");
  EXPECT_EQ(m.channelByte, 0x33);
  EXPECT_EQ(m.bank, 3);
  EXPECT_EQ(m.checksum, ChecksumVerdict::Ok);
  EXPECT_EQ(m.nameKind, NameKind::Patch);
  ASSERT_EQ(m.names.size(), 35u);
  EXPECT_EQ(m.names[0], "Patch 0");
  EXPECT_EQ(m.names[34], "Patch 34");
}

// The first message fills 256 to 330, the separator is 331, and the second fills 332 to 378, which
// leaves 133 bytes of padding up to 512.
TEST(SysexWalk, ContainerHeaderSeparatorAndPaddingAreSkipped) {
  Bytes first = Dump(0x51, Bytes(34, 7));
  Bytes second = Dump(0x5C, Bytes(20, 9));
  Bytes blk(256, 0xF0);  // a header full of F0 bytes is never looked at
  blk = Concat({blk, first, Bytes{0x00}, second});
  blk.resize(512, 0x00);
  SysexWalk walk = WalkSysex(blk, SysexStart(ContainerFormat::BLK));
  ASSERT_EQ(walk.messages.size(), 2u);
  EXPECT_EQ(walk.messages[0].offset, 256u);
  EXPECT_EQ(walk.messages[0].length, 75u);
  EXPECT_EQ(walk.messages[1].offset, 332u);
  EXPECT_EQ(walk.messages[1].length, 47u);
  EXPECT_TRUE(walk.messages[0].Sound());
  EXPECT_TRUE(walk.messages[1].Sound());
  // The separator and the padding count as skipped, but the 256 header bytes do not, because the
  // walk starts after them.
  EXPECT_EQ(walk.skippedBytes, 1u + (512 - 379));
}

TEST(SysexWalk, FaultsAreNamed) {
  // Without a bank byte the nibbles start at index 5, low ones at odd indexes. Byte 100 is
  // therefore a high nibble, 0 made 1: still a nibble, so the checksum is the only fault.
  Bytes bad = Dump(0x5A, Bytes(145, 1));
  bad[100] ^= 0x01;  // one nibble changed: checksum no longer matches
  Bytes cut = Dump(0x5D, Bytes(257, 2));
  cut.resize(300);  // interrupted by the next message's F0
  Bytes foreign = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};
  Bytes unknown = Dump(0x77, Bytes(4, 1));
  // Bytes 10 and 11 were 0 and 1. 41 + 40 is 81, which is again 1 modulo 80, so the checksum holds
  // and only the range of the data bytes gives the damage away.
  Bytes notNibbles = Dump(0x5A, Bytes(145, 1));
  notNibbles[10] = 0x41;
  notNibbles[11] = 0x40;  // the same sum modulo 0x80, but no nibbles
  SysexWalk walk = WalkSysex(Concat({bad, cut, foreign, unknown, notNibbles}), 0);
  ASSERT_EQ(walk.messages.size(), 5u);
  using V = std::vector<std::string>;
  EXPECT_EQ(walk.messages[0].Faults(), V{"bad checksum"});
  // Faults come in a fixed order, framing before length, and the checksum of a message without its
  // F7 is not reported.
  EXPECT_EQ(walk.messages[1].Faults(), (V{"no F7 at the end", "length 300, expected 521"}));
  EXPECT_EQ(walk.messages[2].Faults(), V{"not a Wavestation message"});
  EXPECT_EQ(walk.messages[3].Faults(), V{"unknown type 77"});
  EXPECT_EQ(walk.messages[4].Faults(), V{"2 data bytes above 0F"});
  // The changed nibble rose by one, so the computed sum is one above the stored one. The mask
  // covers a stored 7F, where one more wraps to 0.
  EXPECT_EQ(walk.messages[0].computedChecksum, static_cast<uint8_t>((*walk.messages[0].storedChecksum + 1) & 0x7F));
}

TEST(SysexWalk, HeaderBytesOutOfRangeAreFaults) {
  // A bank byte past RAM3, and a single patch numbered past 34: framing and checksum are right.
  Bytes bank9 = Dump(0x4D, Bytes(9050, 0), 0x30, 9);
  // Written by hand because this type has a number byte after the bank byte and Dump writes a bank
  // byte at most. 7 header bytes, 852 nibbles, checksum and F7 make 861.
  Bytes single = {0xF0, 0x42, 0x30, 0x28, 0x40, 0x00, 0x23};
  for (int i = 0; i < 852; ++i) single.push_back(0);
  // The checksum of nothing but zero nibbles is zero, which leaves the number byte 23 (35, one
  // past the last patch) as the one fault.
  single.push_back(0);
  single.push_back(0xF7);
  SysexWalk walk = WalkSysex(Concat({bank9, single}), 0);
  ASSERT_EQ(walk.messages.size(), 2u);
  using V = std::vector<std::string>;
  EXPECT_EQ(walk.messages[0].Faults(), V{"memory bank byte 09 out of range (00-04)"});
  EXPECT_EQ(walk.messages[1].Faults(), V{"number byte 23 out of range (00-22)"});
  EXPECT_TRUE(walk.messages[0].Faulty());
  EXPECT_FALSE(walk.messages[1].Sound());
}

// The same data sent on channels 1 and 16 must end in the same checksum, the last byte but one.
TEST(SysexWalk, ChannelByteIsNotSummed) {
  Bytes a = Dump(0x51, Bytes(34, 5), 0x30);
  Bytes b = Dump(0x51, Bytes(34, 5), 0x3F);
  EXPECT_EQ(a[a.size() - 2], b[b.size() - 2]);
  EXPECT_EQ(WalkSysex(b, 0).messages[0].checksum, ChecksumVerdict::Ok);
}

TEST(SysexNames, DisplayRule) {
  auto show = [](std::string_view raw) {
    return DisplayName(std::span(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
  };
  // The length is given because a view made from the bare literal would stop at the 0x00 and leave
  // it out of the test.
  EXPECT_EQ(show(std::string_view("Strings        \0", 16)), "Strings");
  EXPECT_EQ(show("Pad\x7F\x7F\x7F"), "Pad");
  // The literal is split since B and C are hex digits and would be taken into the escapes before
  // them. A byte that cannot be shown becomes a blank inside the name, and blanks are dropped at
  // its end.
  EXPECT_EQ(show("A\x01" "B\x7F" "C  "), "A B C");
  // A 0x00 ends the name wherever it stands, here before the first character.
  EXPECT_EQ(show(std::string_view("\0Hidden", 7)), "");
  // E9 turns into one blank and the real blank after it stays, so runs of blanks are not drawn
  // together.
  EXPECT_EQ(show("Caf\xE9 1"), "Caf  1");
}

// The name block is the last 256 bytes of the 8784: 32 names of 8 bytes from 8528, after 512 bytes
// of headers and 501 step slots of 16 bytes.
TEST(SysexNames, WaveSequenceNamesComeFromTheNameBlock) {
  Bytes data(8784, 0);
  std::memcpy(&data[8528], "Seq One", 7);
  std::memcpy(&data[8528 + 31 * 8], "Last\x7F\x7F\x7F", 8);
  Bytes msg = Dump(0x54, data, 0x30, 1);
  ASSERT_EQ(msg.size(), 17576u);
  SysexMessage m = WalkSysex(msg, 0).messages.at(0);
  ASSERT_EQ(m.names.size(), 32u);
  EXPECT_EQ(m.names[0], "Seq One");
  EXPECT_EQ(m.names[1], "");
  EXPECT_EQ(m.names[31], "Last");
}

TEST(SysexFix, ChangesExactlyTheBadChecksumBytes) {
  Bytes good = Dump(0x5A, Bytes(145, 3));
  Bytes bad = Dump(0x51, Bytes(34, 6));
  // Byte 20 is a high nibble going from 0 to 1, so it remains a valid nibble and the checksum can
  // be mended.
  bad[20] = static_cast<uint8_t>(bad[20] + 1);
  Bytes file = Concat({good, bad});
  Bytes before = file;
  SysexWalk walk = WalkSysex(file, 0);
  std::vector<size_t> changed = FixChecksums(file, walk);
  // The stored checksum is the last byte but one of the second message: 297 + 75 - 2 = 370.
  ASSERT_EQ(changed, std::vector<size_t>{good.size() + bad.size() - 2});
  for (size_t i = 0; i < file.size(); ++i) {
    if (i != changed[0]) {
      EXPECT_EQ(file[i], before[i]) << i;
    }
  }
  for (const SysexMessage& m : WalkSysex(file, 0).messages) EXPECT_TRUE(m.Sound());
}

// The checksum is mended only where it is the one fault; every other damaged message is left
// byte for byte as it is, with the reason it was not mended.
TEST(SysexFix, MendsOnlyWhereTheChecksumIsTheOneFault) {
  struct Case {
    const char* what;
    size_t at;  // byte changed in a good patch bank (29828 bytes, bank byte at 5)
    uint8_t to;
    const char* blocker;  // nothing: the checksum is mended
  };
  // The good checksum here is 46, so writing 00 does spoil it. In the second case the F7 at index
  // 19036 closes the message there, which gives its length of 19037.
  const Case cases[] = {
      {"checksum only", 29826, 0x00, nullptr},
      {"a data byte made F7 ends the message early", 19036, 0xF7, "length 19037, the type's is 29828"},
      {"type 4C made 40", 4, 0x40, "length 29828, the type's is 861"},
      {"a data byte above 0F", 100, 0x3F, "1 data bytes above 0F"},
      {"bank byte out of range", 5, 0x09, "memory bank byte out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = PatchBank(1);
    file[c.at] = c.to;
    if (c.at != 29826) file[29826] = static_cast<uint8_t>((file[29826] + 1) & 0x7F);  // checksum wrong as well
    const Bytes before = file;
    SysexWalk walk = WalkSysex(file, 0);
    ASSERT_FALSE(walk.messages.empty());
    // Asked before the fixing, from the same walk that FixChecksums is given, so both judge the
    // message as it was damaged.
    std::vector<std::string> blockers = ChecksumMendBlockers(walk.messages[0]);
    std::vector<size_t> changed = FixChecksums(file, walk);
    if (c.blocker == nullptr) {
      EXPECT_TRUE(blockers.empty());
      EXPECT_EQ(changed, std::vector<size_t>{29826});
      EXPECT_TRUE(WalkSysex(file, 0).messages[0].Sound());
    } else {
      // Searched for, not compared as a whole list, because one changed byte can bring more than
      // one blocker.
      EXPECT_NE(std::find(blockers.begin(), blockers.end(), c.blocker), blockers.end())
          << (blockers.empty() ? "(none)" : blockers[0]);
      EXPECT_TRUE(changed.empty());
      EXPECT_EQ(file, before);
    }
  }
}

// Fed in pieces of any size, the scanner finds what the whole walk finds, and a message longer
// than any dump is still measured and summed to its end.
TEST(SysexScanner, PiecesOfAnySizeWalkAlike) {
  Bytes longOne = Dump(0x5A, Bytes(30000, 0x12));  // 60007 bytes, where the table says 297
  // A high nibble of 1 becomes 20, which adds 1F to the sum, so the checksum fails as well as the
  // nibble check.
  longOne[40000] = 0x20;
  // The walk starts at 1, so the stray F7 is skipped. The two cut messages show both ways of
  // lacking an F7: one is stopped by the F0 of the next message, the other by the end of the file.
  const Bytes file = Concat({Bytes{0x00, 0xF7}, PatchBank(2), Bytes{0xF0, 0x43}, longOne, Bytes{0xF0, 0x42}});
  const SysexWalk whole = WalkSysex(file, 1);
  ASSERT_EQ(whole.messages.size(), 4u);
  const SysexMessage& big = whole.messages[2];
  EXPECT_EQ(big.length, longOne.size());
  EXPECT_EQ(big.badNibbles, 1u);
  EXPECT_EQ(big.checksum, ChecksumVerdict::Bad);  // the byte made 20 is summed too
  EXPECT_FALSE(whole.messages[3].terminated);
  // Pieces of one byte put a boundary between every two bytes; the last size feeds everything at
  // once.
  for (size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{4096}, file.size()}) {
    SCOPED_TRACE(piece);
    std::vector<SysexMessage> found;
    // The scanner is told that its first byte lies at 1, so the offsets it reports count from the
    // start of the file, as the walk's do.
    SysexScanner scanner([&](const SysexMessage& m) { found.push_back(m); }, 1);
    for (size_t at = 1; at < file.size(); at += piece) {
      scanner.Feed(std::span<const uint8_t>(file).subspan(at, std::min(piece, file.size() - at)));
    }
    // The last message has neither an F7 nor a following F0, so only Finish can hand it over.
    scanner.Finish();
    EXPECT_EQ(scanner.SkippedBytes(), whole.skippedBytes);
    ASSERT_EQ(found.size(), whole.messages.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].offset, whole.messages[i].offset);
      EXPECT_EQ(found[i].length, whole.messages[i].length);
      EXPECT_EQ(found[i].terminated, whole.messages[i].terminated);
      EXPECT_EQ(found[i].computedChecksum, whole.messages[i].computedChecksum);
      EXPECT_EQ(found[i].badNibbles, whole.messages[i].badNibbles);
      EXPECT_EQ(found[i].names, whole.messages[i].names);
    }
  }
}

TEST(SysexRequest, ExactBytes) {
  struct Case {
    std::string_view word;
    int channel;
    uint8_t bank;
    Bytes expected;
  };
  // Channels 1 to 16 become 30 to 3F. Only the three kinds that ask for a bank carry a bank byte;
  // the others are one byte shorter and the bank passed in leaves no trace.
  const Case cases[] = {
      {"patch", 1, 0, {0xF0, 0x42, 0x30, 0x28, 0x1C, 0x00, 0xF7}},
      {"performance", 16, 3, {0xF0, 0x42, 0x3F, 0x28, 0x1D, 0x03, 0xF7}},
      {"wave-sequence", 2, 4, {0xF0, 0x42, 0x31, 0x28, 0x0C, 0x04, 0xF7}},
      {"system", 1, 0, {0xF0, 0x42, 0x30, 0x28, 0x0E, 0xF7}},
      {"multi", 1, 0, {0xF0, 0x42, 0x30, 0x28, 0x06, 0xF7}},
      {"map", 1, 0, {0xF0, 0x42, 0x30, 0x28, 0x07, 0xF7}},
      {"scales", 1, 0, {0xF0, 0x42, 0x30, 0x28, 0x08, 0xF7}},
      {"all", 1, 0, {0xF0, 0x42, 0x30, 0x28, 0x0F, 0xF7}},
  };
  for (const Case& c : cases) {
    const RequestKindInfo* info = FindRequestKind(c.word);
    ASSERT_NE(info, nullptr) << c.word;
    EXPECT_EQ(BuildDumpRequest(info->kind, c.channel, c.bank), c.expected) << c.word;
  }
  // Capitals and a blank for the hyphen are accepted in a kind's word, but a plural is not.
  EXPECT_EQ(FindRequestKind("Wave Sequence")->kind, RequestKind::WaveSequenceBank);
  EXPECT_EQ(FindRequestKind("patches"), nullptr);
  // The result is the bank byte, not the number in the name: RAM 2 is 1 and the card is 3. A bare
  // number is refused.
  EXPECT_EQ(ParseMemoryBank("RAM 2"), 1);
  EXPECT_EQ(ParseMemoryBank("card"), 3);
  EXPECT_EQ(ParseMemoryBank("2"), std::nullopt);
}

// A bank whose messages carry different channels loads only in part; a foreign message, which
// has no channel of its own, does not make it mixed.
TEST(SysexWalk, MixedChannelsAmongTheWavestationMessages) {
  const Bytes first = Dump(0x51, Bytes(34, 1), 0x32);
  // Its third byte, 7F, stands where a Wavestation message has its channel byte and would differ
  // from 32 if it were compared.
  const Bytes gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  EXPECT_FALSE(MixedChannels(WalkSysex(Concat({first, Dump(0x5C, Bytes(20, 2), 0x32)}), 0)));
  EXPECT_TRUE(MixedChannels(WalkSysex(Concat({first, Dump(0x5C, Bytes(20, 2), 0x35)}), 0)));
  EXPECT_FALSE(MixedChannels(WalkSysex(Concat({first, gmOn}), 0)));
  EXPECT_FALSE(MixedChannels(WalkSysex(Bytes{}, 0)));
}

}  // namespace
}  // namespace bw::banks
