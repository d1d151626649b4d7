// The software RAM file: reading and its refusals, and the moves to and from bank messages.
#include <gtest/gtest.h>

#include "banks/sysex.h"
#include "banks/wsram.h"
#include "fixtures/wavestation.h"
#include "support/piece_reader.h"

namespace bw::banks {
namespace {

using fixtures::Bytes;

// Two-byte numbers are stored high byte first, in the software RAM file as in the decoded bank
// data.
void Put16(Bytes& b, size_t at, size_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v & 0xFF);
}
unsigned Get16(const Bytes& b, size_t at) { return b[at] << 8 | b[at + 1]; }

// A wave sequence block with each sequence's steps in the given pool slots (play order), one
// wave per step (32 + 100 n + k), the loop from the first step to loopEnd (or the last).
Bytes Block(const std::vector<std::vector<uint16_t>>& chains, std::vector<int> loopEnds = {}) {
  // 32 headers of 16 bytes, then 501 step slots of 16 bytes from 512, then 32 names of 8 bytes
  // from 8528. Slot 0 never holds a step, because a link of 0 means there is none.
  Bytes block(8784, 0);
  // Unused slots are marked by FFFF in their first link; those that a chain uses are overwritten
  // below.
  for (size_t slot = 1; slot < 501; ++slot) Put16(block, 512 + 16 * slot, 0xFFFF);
  for (size_t n = 0; n < chains.size(); ++n) {
    const auto& c = chains[n];
    // An empty chain leaves its header and its name all zero, so its start link is 0.
    if (c.empty()) continue;
    // loopEnds may be shorter than chains. It counts steps in play order from 0, not pool slots.
    const size_t end = n < loopEnds.size() ? static_cast<size_t>(loopEnds[n]) : c.size() - 1;
    Put16(block, 16 * n, c[0]);
    Put16(block, 16 * n + 2, c[0]);
    block[16 * n + 5] = static_cast<uint8_t>(end);
    for (size_t k = 0; k < c.size(); ++k) {
      const size_t at = 512 + 16 * c[k];
      Put16(block, at, k + 1 < c.size() ? c[k + 1] : 0);
      Put16(block, at + 2, k > 0 ? c[k - 1] : 0);
      // The first step carries FFFE, the loop's last step links back to the first, and the others
      // carry FFFF. For {9, 3, 7, 4} with loop end 2, slot 7 links to 9. A chain of one step keeps
      // FFFE, since k == 0 is tested first.
      Put16(block, at + 4, k == 0 ? 0xFFFE : k == end ? c[0] : 0xFFFF);
      Put16(block, at + 6, 0x8000 | (32 + 100 * n + k));
      block[at + 8] = static_cast<uint8_t>(k);  // coarse
    }
    block[8528 + 8 * n] = static_cast<uint8_t>('A' + n);
  }
  return block;
}

// The order fixes where each message starts: performances at 0, patches at 18108, the wave
// sequence block at 18108 + 29828, with its data 6 bytes further on.
Bytes Combined(const Bytes& perfs, const Bytes& patches, const Bytes& block, uint8_t bank = 0) {
  Bytes out;
  for (const Bytes& m : {fixtures::Message(0x4D, perfs, 1, true, bank), fixtures::Message(0x4C, patches, 1, true, bank),
                         fixtures::Message(0x54, block, 1, true, bank)})
    out.insert(out.end(), m.begin(), m.end());
  return out;
}

// Performances with every part unused, patches whose oscillators all play PCM wave 32.
Bytes QuietPerformances() {
  // A performance is 181 bytes, its eight parts of 18 bytes filling it from 37 to the end. The
  // byte after a part's bank byte is its patch number, and FF there means that the part is unused.
  Bytes p(50 * 181, 0);
  for (size_t i = 0; i < 50; ++i)
    for (size_t part = 0; part < 8; ++part) p[181 * i + 37 + 18 * part + 1] = 0xFF;
  return p;
}
Bytes PcmPatches() {
  // The four oscillators take 84 bytes each from 90 to the end of the 426. The wave number is at 3
  // and 4 in each, after the bank byte at 2; numbers below 32 mean a wave sequence, so 32 refers
  // to no bank's sequences.
  Bytes p(35 * 426, 0);
  for (size_t i = 0; i < 35; ++i)
    for (size_t k = 0; k < 4; ++k) Put16(p, 426 * i + 90 + 84 * k + 3, 32);
  return p;
}

// The waves a sequence's chain plays, in order.
std::vector<unsigned> Waves(const ChainedSequence& s) {
  std::vector<unsigned> out;
  // The top bit of the wave number is a flag that Block sets too, so it is masked off before
  // comparing.
  for (const StepBytes& st : s.steps) out.push_back((st[6] << 8 | st[7]) & 0x7FFF);
  return out;
}

// The range must lie inside b; nothing checks it here.
Bytes Slice(const Bytes& b, size_t from, size_t length) { return Bytes(b.begin() + from, b.begin() + from + length); }

TEST(Wsram, ToSyxAndBackKeepsRecordsChainsAndNamesAndGivesTheSameFile) {
  const Bytes file = fixtures::WsramFile();
  const BankMove syx = SyxFromWsram(file, 0, 1);
  ASSERT_EQ(syx.bytes.size(), 65512u);
  EXPECT_TRUE(fixtures::MessagesValid(syx.bytes));
  EXPECT_EQ(Slice(syx.bytes, 0, 18108), fixtures::BankData(BankType::Performance));
  EXPECT_EQ(Slice(syx.bytes, 18108, 29828), fixtures::BankData(BankType::Patch));
  EXPECT_EQ(syx.steps, 2u + 3 + 4 + 5 + 6 + 7 + 1);

  // The block's data follows the six header bytes of the third message.
  const std::vector<ChainedSequence> pooled =
      ChainsFromBlock(DecodeNibbles(syx.bytes, 18108 + 29828 + 6, 8784));
  const WsramBank original = ReadWsram(file);
  for (int s = 0; s < 32; ++s) {
    SCOPED_TRACE(s);
    // Steps are compared with their links, so both readers have to give links in the same form
    // although pool and file place the steps differently.
    EXPECT_EQ(pooled[s], original.sequences[s]);
    std::vector<unsigned> expected;
    for (size_t k = 0; k < original.sequences[s].steps.size(); ++k) expected.push_back(static_cast<unsigned>(32 + 10 * s + k));
    EXPECT_EQ(Waves(pooled[s]), expected);
  }
  EXPECT_TRUE(pooled[9].steps.empty());
  EXPECT_EQ(pooled[1].header[5], 1);  // loop end before the last of three steps

  // One file serves as all three sources: performances, patches, wave sequences. No bank need be
  // named, as it holds just one of each.
  const BankMove back = WsramFromSyx({syx.bytes, "a.syx"}, {syx.bytes, "a.syx"}, {syx.bytes, "a.syx"}, std::nullopt);
  EXPECT_EQ(back.bytes, file);
  // The messages were made for bank byte 0, the value the file uses for its own bank, so no
  // reference has to change.
  EXPECT_EQ(back.rewritten, 0);
}

TEST(Wsram, ChainsOutOfPoolOrderAreLaidOutInChainOrderWithLocalLinks) {
  // Sequence 0 loops after its third step, sequence 1 is empty, and sequence 2 plays slot 2 before
  // slot 1, so slot order and play order differ.
  const Bytes block = Block({{9, 3, 7, 4}, {}, {2, 1}, {5}}, {2});
  const Bytes file = WsramFromSyx({Combined(QuietPerformances(), PcmPatches(), block), "x.syx"},
                                  {Combined(QuietPerformances(), PcmPatches(), block), "x.syx"},
                                  {Combined(QuietPerformances(), PcmPatches(), block), "x.syx"}, std::nullopt)
                         .bytes;
  const size_t area0 = kWsramAreasOffset;
  EXPECT_EQ(Get16(file, kWsramHeadersOffset), 1u);
  for (unsigned k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Each sequence has an area of its own where step k sits in slot k + 1, whatever its pool slot
    // was. Pool chain 9, 3, 7, 4 becomes 1, 2, 3, 4.
    const size_t at = area0 + 16 * (k + 1);
    EXPECT_EQ(Get16(file, at), k < 3 ? k + 2 : 0u);
    EXPECT_EQ(Get16(file, at + 2), k);
    // The third step, the end of the loop, links to slot 1, where the pool had a link to slot 9.
    EXPECT_EQ(Get16(file, at + 4), k == 0 ? 0xFFFEu : k == 2 ? 1u : 0xFFFFu);
    EXPECT_EQ(Get16(file, at + 6) & 0x7FFF, 32 + k);
    EXPECT_EQ(file[at + 8], k);
  }
  EXPECT_EQ(Get16(file, area0 + 16 * 5), 0xFFFFu);  // filler after the chain
  EXPECT_EQ(Get16(file, kWsramHeadersOffset + 16), 0u);  // empty stays empty
  // The start-mod link of the empty sequence is written as 1, though the block held 0 there and
  // the start link stays 0.
  EXPECT_EQ(Get16(file, kWsramHeadersOffset + 18), 1u);
  const WsramBank read = ReadWsram(file);
  // The waves 232 and 233 are those of steps 0 and 1 of sequence 2 (32 + 100 * 2 + k), so play
  // order was followed.
  EXPECT_EQ(Waves(read.sequences[2]), (std::vector<unsigned>{232, 233}));
  EXPECT_EQ(read.sequences[0].name[0], 'A');
}

// The message is only a part of the expected text, so a case need not spell out the whole refusal.
// The spoiler has to be a lambda without captures to fit the function pointer.
struct FileFault {
  const char* what;
  void (*spoil)(Bytes&);
  const char* message;
};

// Each case spoils one thing in a good file. The stated length is 155820, or 260AC, so AD in its
// last byte makes it 155821. Links 9 and 3 lie within the area's slots and are refused because the
// chain does not pass through them.
const FileFault kFileFaults[] = {
    {"wrong mark", [](Bytes& b) { b[3] = 'b'; }, "\"WSra\""},
    {"wrong stated length", [](Bytes& b) { b[7] = 0xAD; }, "length 155821"},
    {"too short", [](Bytes& b) { b.pop_back(); }, "155819"},
    {"link out of its area", [](Bytes& b) { Put16(b, kWsramAreasOffset + 16 * 1, 300); }, "link 300 is outside"},
    {"chain that loops", [](Bytes& b) { Put16(b, kWsramAreasOffset + 16 * 2, 1); }, "comes back to step slot 1"},
    {"loop link outside the chain", [](Bytes& b) { Put16(b, kWsramAreasOffset + 16 * 2 + 4, 9); },
     "loop link 9 is not a step"},
    {"start-mod link outside the chain", [](Bytes& b) { Put16(b, kWsramHeadersOffset + 2, 3); },
     "start-mod link 3"},
};

TEST(Wsram, DamagedFilesAreRefusedSayingWhatIsWrong) {
  for (const FileFault& f : kFileFaults) {
    SCOPED_TRACE(f.what);
    Bytes file = fixtures::WsramFile();
    f.spoil(file);
    try {
      ReadWsram(file);
      // Reached only when nothing was thrown; an exception other than BankFault is not caught and
      // fails the test too.
      ADD_FAILURE() << "accepted";
    } catch (const BankFault& e) {
      EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << e.what();
    }
  }
}

// Gives the fault's text, or "accepted" when run returns, so a move that wrongly succeeds shows up
// in a comparison as a plain mismatch.
std::string Refusal(auto&& run) {
  try {
    run();
  } catch (const BankFault& e) {
    return e.what();
  }
  return "accepted";
}

// The summary read in pieces refuses each damaged file in the words of the whole read, and of a
// sound file tells what the whole read tells, reading the headers and used step areas only.
TEST(Wsram, TheSummaryInPiecesAgreesWithTheWholeRead) {
  for (const FileFault& f : kFileFaults) {
    SCOPED_TRACE(f.what);
    Bytes file = fixtures::WsramFile();
    f.spoil(file);
    test::PieceReader reader(file);
    // The whole read is known from the test before to refuse each of these files, so equal texts
    // mean that both refuse.
    EXPECT_EQ(Refusal([&] { SummariseWsram(reader.Length(), reader.At()); }), Refusal([&] { ReadWsram(file); }));
  }
  const Bytes file = fixtures::WsramFile();
  test::PieceReader reader(file);
  const WsramSummary pieces = SummariseWsram(reader.Length(), reader.At());
  const WsramBank bank = ReadWsram(file);
  EXPECT_EQ(CountsText(pieces), CountsText(bank));
  EXPECT_EQ(StepsText(pieces), StepsText(bank));
  EXPECT_EQ(StepsText(pieces), "7 with steps, 28 steps");
  EXPECT_FALSE(reader.Touched(kWsramPerformancesOffset, kWsramHeadersOffset)) << "the sounds were read";
  // The seven sequences with steps come first, so their areas of 4096 bytes end at 7 * 4096, and
  // from there to the names nothing may be read.
  EXPECT_FALSE(reader.Touched(kWsramAreasOffset + 4096 * 7, kWsramNamesOffset)) << "an empty sequence's area was read";
}

TEST(Wsram, AStartModLinkOfNoneIsKeptBothWays) {
  Bytes file = fixtures::WsramFile();
  // Bytes 2 and 3 of a header are the start-mod link. A 0 must pass through as 0 and not be
  // replaced by the start link or by 1.
  Put16(file, kWsramHeadersOffset + 2, 0);
  const BankMove syx = SyxFromWsram(file, 0, 1);
  EXPECT_EQ(Get16(DecodeNibbles(syx.bytes, 18108 + 29828 + 6, 16), 2), 0u);
  EXPECT_EQ(WsramFromSyx({syx.bytes, "x"}, {syx.bytes, "x"}, {syx.bytes, "x"}, std::nullopt).bytes, file);
}

TEST(Wsram, MovesThatDoNotFitAreRefusedWithTheCount) {
  // 32 sequences of 16 steps: 512, more than the pool's 500.
  WsramBank big = ReadWsram(fixtures::WsramFile());
  for (ChainedSequence& s : big.sequences) {
    // Each chain alone fits its area, so only the total is too much. The links count from slot 1:
    // step 0 leads to slot 2, and step 15 has 0 and ends the chain.
    s.steps.assign(16, StepBytes{});
    s.header[0] = 0;
    s.header[1] = 1;
    s.header[3] = 1;
    for (size_t k = 0; k < 16; ++k) {
      s.steps[k][1] = static_cast<uint8_t>(k + 1 < 16 ? k + 2 : 0);
      s.steps[k][3] = static_cast<uint8_t>(k);
      s.steps[k][4] = s.steps[k][5] = 0xFF;
    }
  }
  EXPECT_NE(Refusal([&] { SyxFromWsram(WriteWsram(big), 0, 1); }).find("need 512 steps"), std::string::npos);

  // One chain of 256 steps fits the pool but not a step area.
  std::vector<uint16_t> chain;
  // An area has 256 slots of 16 bytes and slot 0 holds no step, so 255 steps is the most it takes.
  for (uint16_t slot = 1; slot <= 256; ++slot) chain.push_back(slot);
  const Bytes syx = Combined(QuietPerformances(), PcmPatches(), Block({chain}));
  EXPECT_NE(Refusal([&] { WsramFromSyx({syx, "x"}, {syx, "x"}, {syx, "x"}, std::nullopt); }).find("256 steps"),
            std::string::npos);

  // A pool chain that loops back on itself.
  Bytes looped = Block({{4, 5, 6}});
  // Slot 6 ended the chain with 0; now it leads back to its first slot, so following the links
  // would never finish.
  Put16(looped, 512 + 16 * 6, 4);
  const Bytes bad = Combined(QuietPerformances(), PcmPatches(), looped);
  EXPECT_NE(Refusal([&] { WsramFromSyx({bad, "x"}, {bad, "x"}, {bad, "x"}, std::nullopt); }).find("comes back"),
            std::string::npos);
}

TEST(Wsram, BackupBankIsChosenByBankAndAmbiguityIsRefused) {
  const Bytes ram1 = Combined(QuietPerformances(), PcmPatches(), Block({{1, 2}}), 0);
  const Bytes ram2 = Combined(QuietPerformances(), PcmPatches(), Block({{3}, {1, 2, 4}}), 1);
  Bytes backup = ram1;
  backup.insert(backup.end(), ram2.begin(), ram2.end());
  const MessageSource src{backup, "backup.syx"};
  // With no bank named, two performance banks leave the choice open, and the move is refused
  // rather than taking the first.
  EXPECT_NE(Refusal([&] { WsramFromSyx(src, src, src, std::nullopt); }).find("more than one performance bank"),
            std::string::npos);
  // Bank byte 4 is RAM 3. The refusal lists the banks that the source does hold.
  EXPECT_NE(Refusal([&] { WsramFromSyx(src, src, src, uint8_t{4}); }).find("no performance bank of RAM 3 (it has RAM 1 RAM 2)"),
            std::string::npos);
  const WsramBank chosen = ReadWsram(WsramFromSyx(src, src, src, uint8_t{1}).bytes);
  // Sequence 1 is empty in the RAM 1 bank and has three steps in the RAM 2 one, so the count shows
  // which was taken.
  EXPECT_EQ(chosen.sequences[1].steps.size(), 3u);

  // Three single banks, from three files.
  const Bytes perf = fixtures::BankData(BankType::Performance);
  const Bytes patch = fixtures::BankData(BankType::Patch);
  const Bytes seq = fixtures::Message(0x54, Block({{7, 8}}), 1, true, 0);
  const WsramBank three = ReadWsram(WsramFromSyx({perf, "p"}, {patch, "q"}, {seq, "s"}, std::nullopt).bytes);
  EXPECT_EQ(three.performances, Slice(fixtures::WsramFile(), 16, 9050));
  // The first source has to hold the performances. The refusal names that source, so the user can
  // tell which of three files is meant.
  EXPECT_EQ(Refusal([&] { WsramFromSyx({patch, "q.syx"}, {patch, "q"}, {seq, "s"}, std::nullopt); }),
            "q.syx holds no performance bank");
  Bytes damaged = perf;
  damaged[100] ^= 1;
  EXPECT_NE(Refusal([&] { WsramFromSyx({damaged, "d.syx"}, {patch, "q"}, {seq, "s"}, std::nullopt); }).find("bad checksum"),
            std::string::npos);
}

TEST(Wsram, ReferencesToTheSourceBankPointInsideTheFileAndOthersAreListed) {
  Bytes perfs = QuietPerformances();
  // Writes the three bytes of a part that settle what it plays. The mode matters as well as the
  // bank byte: bank byte 2 is ROM with mode 14 and RAM 3 with mode 54.
  auto part = [&](size_t p, size_t n, uint8_t bank, uint8_t patch, uint8_t mode) {
    const size_t at = 181 * p + 37 + 18 * n;
    perfs[at] = bank;
    perfs[at + 1] = patch;
    perfs[at + 4] = mode;
  };
  part(0, 0, 1, 3, 0x14);  // RAM 2: the source bank, rewritten
  part(0, 1, 0, 4, 0x14);  // RAM 1: outside
  part(1, 0, 2, 5, 0x14);  // ROM: outside, but not RAM
  part(1, 1, 2, 6, 0x54);  // RAM 3: outside
  Bytes patches = PcmPatches();
  Put16(patches, 90 + 3, 7);               // patch 1 A plays sequence 7 of RAM 2 (bank byte 1)
  patches[90 + 2] = 1;
  Put16(patches, 426 + 90 + 84 + 3, 8);    // patch 2 B: not in play for a single structure
  patches[426 + 90 + 84 + 2] = 0;
  const Bytes syx = Combined(perfs, patches, Block({{1}}), 1);
  const BankMove move = WsramFromSyx({syx, "x"}, {syx, "x"}, {syx, "x"}, std::nullopt);
  // One is the performance part on RAM 2, the other the first patch's oscillator playing a
  // sequence of RAM 2. Both had bank byte 1, the bank of the messages.
  EXPECT_EQ(move.rewritten, 2);
  std::vector<std::string> listed;
  // Parts are told from 1 and performances from 0, so part(0, 1, ...) reads "perf:0 part 2". The
  // second patch's reference to RAM 1 is left out because that oscillator is not in play.
  for (const BankReference& r : move.outside) listed.push_back(ReferenceText(r, move.fileBank));
  EXPECT_EQ(listed, (std::vector<std::string>{"RAM1:perf:0 part 2 plays RAM1:patch:4",
                                              "RAM1:perf:1 part 2 plays RAM3:patch:6"}));
  const WsramBank file = ReadWsram(move.bytes);
  // Byte 37 is the bank byte of the first part, and 92 that of the first patch's first oscillator
  // (90 + 2); both went from 1 to 0.
  EXPECT_EQ(file.performances[37], 0);
  EXPECT_EQ(file.patches[92], 0);

  // Back on RAM 2, the file's own references follow it there.
  const BankMove again = SyxFromWsram(move.bytes, 1, 1);
  // Going to bank byte 1 turns the file's own 0 into 1 again, in the data as well as in the
  // message header at byte 5.
  EXPECT_EQ(DecodeNibbles(again.bytes, 6, 9050)[37], 1);
  EXPECT_EQ(again.bytes[5], 1);
}

}  // namespace
}  // namespace bw::banks
