// .wsram reading and writing, and wave sequences moved between step areas and the bank pool.
#include "banks/wsram.h"

#include <algorithm>
#include <cstring>

#include "banks/formats.h"
#include "banks/library.h"
#include "banks/references.h"
#include "banks/sysex.h"

namespace bw::banks {

namespace {

// Converts a bank of performances, patches and 32 wave sequences between a .wsram file, SysEx dump
// messages and a Library. The forms meet in WsramBank, where each wave sequence is a
// ChainedSequence holding its own name and steps, free of slot numbers. A .wsram gives every
// sequence its own step area, while a SysEx block keeps all steps in one shared pool, so moving
// between them means taking chains apart and laying them out again. Performances and patches are
// copied as raw records, with only their bank fields rewritten. References to other banks must be
// collected before that rewrite, and whatever cannot be carried over ends in a BankFault.
constexpr uint8_t kMagic[4] = {'W', 'S', 'r', 'a'};
constexpr size_t kPoolOffset = kStepPoolOffset;
constexpr int kSequences = kSequenceCount;
constexpr size_t kPerformancesLength = kPerformanceCount * kPerformanceRecordLength;
constexpr size_t kPatchesLength = kPatchCount * kPatchRecordLength;

constexpr size_t kPerformanceRecord = kPerformanceRecordLength;
constexpr size_t kPatchRecord = kPatchRecordLength;

// Being noreturn, it lets callers go on without a branch of their own: TakeMessage uses its chosen
// message right after the null check that ends here.
[[noreturn]] void Fail(const std::string& text) { throw BankFault(text); }

std::string SequenceText(int n) { return "wave sequence " + std::to_string(n + 1); }

// A slot no chain uses: FFFF, then zeros.
void Filler(std::span<uint8_t> step) {
  // Clearing comes first, since a fill after the write would wipe the FFFF mark.
  std::fill(step.begin(), step.end(), 0);
  WriteU16(step, 0, 0xFFFF);
}

void CheckLength(std::span<const uint8_t> data, size_t length, const char* what) {
  if (data.size() != length) {
    Fail(std::string(what) + " hold " + std::to_string(data.size()) + " bytes, not " + std::to_string(length));
  }
}

}  // namespace

namespace {

// 4 bytes of mark, 4 of length and 2 of file mark make the 10.
constexpr size_t kWsramHeadLength = 10;  // "WSra", the length again, the file mark
constexpr size_t kAreaLength = kStepLength * kWsramAreaSlots;

// The length and the first bytes of a software RAM file, refused unless they are its own.
void CheckHead(uint64_t length, std::span<const uint8_t> head) {
  // The length is tested before anything in head is looked at, so a caller may pass an empty head
  // along with a wrong length. Once this has passed, ReadWsram can cut the file at fixed offsets
  // without further bounds checks.
  if (length != kWsramLength) {
    Fail("a software RAM file is " + std::to_string(kWsramLength) + " bytes long, this one " + std::to_string(length));
  }
  if (head.size() < kWsramHeadLength || !std::equal(std::begin(kMagic), std::end(kMagic), head.begin()))
    Fail("no \"WSra\" mark at the start");
  // The length is stored high byte first. The top byte is widened to unsigned before its shift,
  // because a value of 80 or more shifted by 24 as a plain int would run into the sign bit.
  const uint32_t stated = static_cast<uint32_t>(head[4]) << 24 | head[5] << 16 | head[6] << 8 | head[7];
  if (stated != kWsramLength) {
    Fail("the header gives length " + std::to_string(stated) + ", not " + std::to_string(kWsramLength));
  }
}

size_t AreaAt(int n) { return kWsramAreasOffset + kAreaLength * static_cast<size_t>(n); }
size_t HeaderAt(int n) { return kWsramHeadersOffset + kSequenceHeaderLength * static_cast<size_t>(n); }

// Sequence n from its header and its own step area, links refused where they break.
ChainedSequence TakeAreaChain(std::span<const uint8_t> header, std::span<const uint8_t> area, int n) {
  // The owner table is new for every sequence, because slot numbers are local to an area: slot 1
  // of one sequence has nothing to do with slot 1 of the next. ChainsFromBlock shares one table
  // instead, as its sequences draw on the same pool.
  std::vector<int> owner(kWsramAreaSlots, -1);
  return TakeChain(header, area, static_cast<uint16_t>(kWsramMaxSteps), n, owner, BrokenLinks::Refuse, "its step area");
}

}  // namespace

// Splits a whole file held in memory into its sections. Performances, patches and headers follow
// each other directly, so the start of one section serves as the end of the one before. A broken
// link in any one sequence refuses the whole file.
WsramBank ReadWsram(std::span<const uint8_t> file) {
  CheckHead(file.size(), file);
  WsramBank bank;
  bank.fileMark = {file[8], file[9]};
  bank.performances.assign(file.begin() + kWsramPerformancesOffset, file.begin() + kWsramPatchesOffset);
  bank.patches.assign(file.begin() + kWsramPatchesOffset, file.begin() + kWsramHeadersOffset);
  for (int n = 0; n < kSequences; ++n) {
    ChainedSequence seq = TakeAreaChain(file.subspan(HeaderAt(n), kSequenceHeaderLength), file.subspan(AreaAt(n), kAreaLength), n);
    // Names lie in a table of their own, 8 bytes a sequence, apart from headers and steps, so they
    // are added after the chain is taken. Sequence 3 has its name 24 bytes into the table.
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(kWsramNamesOffset + 8 * n), 8, seq.name.begin());
    bank.sequences.push_back(std::move(seq));
  }
  return bank;
}

// Gives the same counts as ReadWsram followed by SummaryOf, but fetches only the head, the headers
// and the areas in use through at, so the file need not be in memory. Names, performances and
// patches are not looked at.
WsramSummary SummariseWsram(uint64_t length, const PieceAt& at) {
  // For a wrong length nothing is fetched: CheckHead refuses on the length before it touches the
  // empty head.
  CheckHead(length, length == kWsramLength ? at(0, kWsramHeadLength) : std::span<const uint8_t>());
  // Only a file cut short while it is read ends before its length.
  const auto whole = [&](size_t offset, size_t count) {
    const std::span<const uint8_t> piece = at(offset, count);
    // The offset reported is where the bytes really stopped: a piece asked for at 1000 that comes
    // back with 20 bytes gives 1020.
    if (piece.size() < count) Fail("the file ended at " + std::to_string(offset + piece.size()) + " while it was read");
    return piece;
  };
  const std::span<const uint8_t> read = whole(kWsramHeadersOffset, kSequenceHeaderLength * kSequences);
  // Copied because the loop calls at again for each area while it still needs the headers, and a
  // span from an earlier call should not be relied on across later ones.
  const std::vector<uint8_t> headers(read.begin(), read.end());
  WsramSummary summary{kPerformanceCount, kPatchCount, static_cast<size_t>(kSequences), 0, 0};
  for (int n = 0; n < kSequences; ++n) {
    const std::span<const uint8_t> header = std::span(headers).subspan(kSequenceHeaderLength * n, kSequenceHeaderLength);
    // An empty sequence's chain reads nothing of its area.
    const std::span<const uint8_t> area = LinksToStep(header) ? whole(AreaAt(n), kAreaLength) : std::span<const uint8_t>();
    // The chain is taken by the same rules as in ReadWsram, so links refused there are refused
    // here too. Only the step count is kept, which holds the memory to one sequence's steps at a
    // time.
    const size_t steps = TakeAreaChain(header, area, n).steps.size();
    summary.sequencesWithSteps += steps > 0 ? 1 : 0;
    summary.steps += steps;
  }
  return summary;
}

// The reverse of ReadWsram. Sizes are checked before any copy, since the sections are written at
// fixed offsets and a longer vector would run over the next one.
std::vector<uint8_t> WriteWsram(const WsramBank& bank) {
  CheckLength(bank.performances, kPerformancesLength, "the performances");
  CheckLength(bank.patches, kPatchesLength, "the patches");
  if (bank.sequences.size() != kSequences) Fail("a bank holds 32 wave sequences");
  std::vector<uint8_t> out(kWsramLength, 0);
  std::copy(std::begin(kMagic), std::end(kMagic), out.begin());
  // Written high byte first, the order in which CheckHead puts the length together.
  out[4] = static_cast<uint8_t>(kWsramLength >> 24);
  out[5] = static_cast<uint8_t>(kWsramLength >> 16 & 0xFF);
  out[6] = static_cast<uint8_t>(kWsramLength >> 8 & 0xFF);
  out[7] = static_cast<uint8_t>(kWsramLength & 0xFF);
  out[8] = bank.fileMark[0];
  out[9] = bank.fileMark[1];
  std::copy(bank.performances.begin(), bank.performances.end(), out.begin() + kWsramPerformancesOffset);
  std::copy(bank.patches.begin(), bank.patches.end(), out.begin() + kWsramPatchesOffset);
  std::span<uint8_t> all(out);
  for (int n = 0; n < kSequences; ++n) {
    const ChainedSequence& seq = bank.sequences[static_cast<size_t>(n)];
    // The limit is for each sequence, not for the bank: one long sequence is refused even when the
    // other areas are empty.
    if (seq.steps.size() > kWsramMaxSteps) {
      Fail(SequenceText(n) + " has " + std::to_string(seq.steps.size()) + " steps; a software RAM file holds " +
           std::to_string(kWsramMaxSteps) + " a sequence");
    }
    std::span<uint8_t> area = all.subspan(kWsramAreasOffset + 16 * kWsramAreaSlots * n, 16 * kWsramAreaSlots);
    // Every slot is made a filler before the chain is placed, slot 0 included, so the slots the
    // chain does not take are left as unused ones rather than as zeros.
    for (size_t slot = 0; slot < kWsramAreaSlots; ++slot) Filler(area.subspan(16 * slot, 16));
    std::vector<uint16_t> slots;
    // Steps go into consecutive slots from 1 in playing order of the vector, whatever slots they
    // came from. A sequence of three steps takes slots 1, 2 and 3.
    for (size_t k = 0; k < seq.steps.size(); ++k) slots.push_back(static_cast<uint16_t>(k + 1));
    PlaceChain(seq, all.subspan(kWsramHeadersOffset + 16 * n, 16), area, slots, BrokenLinks::Refuse, 1);
    std::copy(seq.name.begin(), seq.name.end(), out.begin() + static_cast<std::ptrdiff_t>(kWsramNamesOffset + 8 * n));
  }
  return out;
}

// Takes the 32 chains out of a decoded wave sequence block, in either of its two lengths. The
// pool's last slot and the place of the names both follow from the block's length.
std::vector<ChainedSequence> ChainsFromBlock(std::span<const uint8_t> block) {
  // Reached only when the length is neither of the two, so CheckLength is sure to fail here; its
  // message names the ordinary length alone.
  if (block.size() != kSequenceBlockLength && block.size() != kWideSequenceBlockLength)
    CheckLength(block, kSequenceBlockLength, "the wave sequence data");
  const uint16_t last = PoolLast(block);
  // Slots run from 0 to last inclusive, hence the one added: a last of 3 spans four slots, 64
  // bytes. The owner table below is sized the same way, so that a slot number indexes it directly.
  std::span<const uint8_t> pool = block.subspan(kPoolOffset, 16 * (static_cast<size_t>(last) + 1));
  std::vector<int> owner(static_cast<size_t>(last) + 1, -1);
  std::vector<ChainedSequence> out;
  for (int n = 0; n < kSequences; ++n) {
    ChainedSequence seq = TakeChain(block.subspan(16 * n, 16), pool, last, n, owner, BrokenLinks::Refuse, "the step pool");
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(SequenceNamesAt(block.size()) + 8 * n), 8, seq.name.begin());
    out.push_back(std::move(seq));
  }
  return out;
}

size_t StepCount(const std::vector<ChainedSequence>& sequences) {
  size_t total = 0;
  for (const ChainedSequence& s : sequences) total += s.steps.size();
  return total;
}

namespace {

// The chains laid out one after another from slot 1 of a block whose pool ends at last.
std::vector<uint8_t> LaidOut(const std::vector<ChainedSequence>& sequences, uint16_t last) {
  if (sequences.size() != kSequences) Fail("a bank holds 32 wave sequences");
  const size_t needed = StepCount(sequences);
  // This check also keeps next within the pool in the loop below. Exactly last steps still fit,
  // because slot 0 is not given out.
  if (needed > last) {
    Fail("the wave sequences need " + std::to_string(needed) + " steps; a bank holds " + std::to_string(last));
  }
  std::vector<uint8_t> block(SequenceBlockLength(last), 0);
  std::span<uint8_t> all(block);
  std::span<uint8_t> pool = all.subspan(kPoolOffset, 16 * (static_cast<size_t>(last) + 1));
  // Fillers start at slot 1 here; slot 0 keeps its zeros, unlike in the areas of WriteWsram.
  for (size_t slot = 1; slot <= last; ++slot) Filler(pool.subspan(16 * slot, 16));
  uint16_t next = 1;
  for (int n = 0; n < kSequences; ++n) {
    const ChainedSequence& seq = sequences[static_cast<size_t>(n)];
    std::vector<uint16_t> slots;
    // The counter runs on across sequences: with 2, 0 and 3 steps the first takes slots 1 and 2,
    // the second none, the third 3 to 5.
    for (size_t k = 0; k < seq.steps.size(); ++k) slots.push_back(next++);
    PlaceChain(seq, all.subspan(16 * n, 16), pool, slots, BrokenLinks::Refuse, 0);
    std::copy(seq.name.begin(), seq.name.end(),
              block.begin() + static_cast<std::ptrdiff_t>(SequenceNamesAt(block.size()) + 8 * n));
  }
  return block;
}

}  // namespace

// Fails when the steps of all sequences together exceed kPoolMaxSteps, which can happen to a bank
// whose every sequence fits its own step area.
std::vector<uint8_t> BlockFromChains(const std::vector<ChainedSequence>& sequences) {
  return LaidOut(sequences, static_cast<uint16_t>(kPoolMaxSteps));
}

// Lists what the performances' parts and the patches' oscillators point at, with sound and slot
// numbers counted from 0. The data must be whole records, since each loop goes on as long as a
// record's first byte lies inside it.
std::vector<BankReference> References(const WsramBank& bank) {
  std::vector<BankReference> out;
  for (size_t p = 0; p * kPerformanceRecord < bank.performances.size(); ++p) {
    std::span<const uint8_t> perf(bank.performances.data() + p * kPerformanceRecord, kPerformanceRecord);
    for (const PartRef& part : DecodePerformance(perf).parts)
      out.push_back({BankReference::From::Part, static_cast<int>(p), part.part, part.bank, part.patch});
  }
  for (size_t n = 0; n * kPatchRecord < bank.patches.size(); ++n) {
    std::span<const uint8_t> patch(bank.patches.data() + n * kPatchRecord, kPatchRecord);
    for (const OscillatorRef& osc : DecodePatch(patch).oscillators) {
      if (osc.ref.kind != WaveRef::Kind::Sequence) continue;  // PCM waves are the same in every bank
      out.push_back({BankReference::From::Oscillator, static_cast<int>(n), osc.oscillator, osc.ref.bank, osc.ref.w});
    }
  }
  return out;
}

// Moves references from the source's own banks to bank to and gives the number of fields changed.
// It reads the raw fields of all eight parts and four oscillators instead of going through
// References. With fromPatches 1, fromSequences 4 and to 0, a part on bank 1 and an oscillator
// playing a sequence of bank 4 both go to 0, while a part on bank 4 stays.
int RewriteBanks(WsramBank& bank, uint8_t fromPatches, uint8_t fromSequences, uint8_t to) {
  int changed = 0;
  for (size_t p = 0; p * kPerformanceRecord < bank.performances.size(); ++p) {
    std::span<uint8_t> perf(bank.performances.data() + p * kPerformanceRecord, kPerformanceRecord);
    for (int part = 0; part < 8; ++part) {
      if (fromPatches == to || PartBank(perf, part) != fromPatches) continue;
      SetPartBank(perf, part, to);
      ++changed;
    }
  }
  for (size_t n = 0; n * kPatchRecord < bank.patches.size(); ++n) {
    std::span<uint8_t> patch(bank.patches.data() + n * kPatchRecord, kPatchRecord);
    for (int k = 0; k < 4; ++k) {
      const WaveRef wave = OscillatorWave(patch, k);
      // From kFirstPcm on the wave is not a wave sequence, so its bank field is left untouched
      // even when it equals fromSequences.
      if (wave.w >= kFirstPcm || fromSequences == to || wave.bank != fromSequences) continue;
      SetOscillatorBank(patch, k, to);
      ++changed;
    }
  }
  return changed;
}

std::string ReferenceText(const BankReference& r, uint8_t ownBank) {
  if (r.from == BankReference::From::Part) {
    return SlotText(SoundKind::Performance, ownBank, r.sound) + " part " + std::to_string(r.slot + 1) + " plays " +
           SlotText(SoundKind::Patch, r.bank, r.target);
  }
  // Oscillators are lettered and parts numbered from 1: slot 2 shows as C here, but as part 3
  // above.
  return SlotText(SoundKind::Patch, ownBank, r.sound) + " " + std::string(1, static_cast<char>('A' + r.slot)) +
         " plays " + SlotText(SoundKind::WaveSequence, r.bank, r.target);
}

std::string OtherBankReferencesText(size_t count) {
  return std::to_string(count) +
         (count == 1 ? " reference to another bank, kept as it is" : " references to other banks, kept as they are");
}

std::vector<std::string> OtherBankReferenceTexts(const BankMove& move) {
  std::vector<std::string> out;
  for (const BankReference& r : move.outside) {
    // A reference to another bank that carries the file's own bank number lands on the file's
    // own sound once written: say so, since nothing can be rewritten to keep it apart.
    out.push_back(ReferenceText(r, move.fileBank) +
                  (r.bank == move.fileBank ? " (the file's own sound of that number)" : ""));
  }
  return out;
}

namespace {

constexpr uint8_t kPerformanceBank = kPerformanceBankType;
constexpr uint8_t kPatchBank = kPatchBankType;
constexpr uint8_t kSequenceBank = kSequenceBankType;

const char* KindText(uint8_t type) {
  // Any type other than the first two reads as a wave sequence bank, so it must be given one of
  // the three bank types.
  return type == kPerformanceBank ? "performance bank" : type == kPatchBank ? "patch bank" : "wave sequence bank";
}

// RAM references in play whose bank is not the one the file stands for.
std::vector<BankReference> Outside(const WsramBank& bank, uint8_t patchBank, uint8_t sequenceBank) {
  std::vector<BankReference> out;
  for (const BankReference& r : References(bank)) {
    // Banks 2 and 3, ROM and card, are left out; only the RAM banks 0, 1 and 4 count.
    const bool ram = r.bank == 0 || r.bank == 1 || r.bank == 4;
    const uint8_t own = r.from == BankReference::From::Part ? patchBank : sequenceBank;
    if (ram && r.bank != own) out.push_back(r);
  }
  return out;
}

// The decoded data of the one bank message of a type in a source, with its memory bank.
std::vector<uint8_t> TakeMessage(const MessageSource& source, uint8_t type, std::optional<uint8_t> bank,
                                 uint8_t& foundBank) {
  const SysexWalk walk = WalkSysex(source.bytes, 0);
  const SysexMessage* chosen = nullptr;
  std::vector<uint8_t> banksSeen;
  for (const SysexMessage& m : walk.messages) {
    if (!m.wavestation || m.type != type || !m.bank) continue;
    if (bank && *m.bank != *bank) {
      banksSeen.push_back(*m.bank);
      continue;
    }
    // Soundness is not looked at until the choice is made, so a damaged second message still makes
    // the choice ambiguous instead of being passed over.
    if (chosen != nullptr) {
      Fail(source.name + " holds more than one " + KindText(type) +
           (bank ? " of " + MemoryBankText(*bank) : std::string("; choose one with --bank")));
    }
    chosen = &m;
  }
  if (chosen == nullptr) {
    std::string text = source.name + " holds no " + KindText(type);
    if (bank) text += " of " + MemoryBankText(*bank);
    if (!banksSeen.empty()) {
      text += " (it has";
      for (uint8_t b : banksSeen) text += " " + MemoryBankText(b);
      text += ")";
    }
    Fail(text);
  }
  // Sound covers a known type and the table's length, which is what makes reading info and
  // subtracting the header length below valid.
  if (!chosen->Sound()) {
    std::string text = source.name + ": the " + KindText(type) + " is damaged:";
    for (const std::string& f : chosen->Faults()) text += " " + f + ";";
    // Drops the semicolon left after the last fault.
    text.pop_back();
    Fail(text);
  }
  foundBank = *chosen->bank;
  // The 2 taken off are the checksum and the F7 at the end; what remains is two nibbles for each
  // byte. A message of 28 bytes with a 6-byte header would give (28 - 6 - 2) / 2 = 10 bytes.
  return DecodeNibbles(source.bytes, chosen->offset + chosen->info->headerLength,
                       (chosen->length - chosen->info->headerLength - 2) / 2);
}

}  // namespace

// Builds one dump each for performances, patches and wave sequences, joined in that order in
// move.bytes and all addressed to the same bank. Within the file, bank 0 stands for the file
// itself, so references to 0 are the ones that move to bank.
BankMove SyxFromWsram(std::span<const uint8_t> file, uint8_t bank, int channel) {
  WsramBank sounds = ReadWsram(file);
  BankMove move;
  move.outside = Outside(sounds, 0, 0);
  move.steps = StepCount(sounds.sequences);
  const std::vector<uint8_t> block = BlockFromChains(sounds.sequences);
  move.rewritten = RewriteBanks(sounds, 0, 0, bank);
  move.patchBank = move.performanceBank = move.sequenceBank = move.fileBank = bank;
  // The spans view sounds directly, so this must follow RewriteBanks for the messages to carry the
  // new bank numbers. The block is not affected by it, as the rewrite touches only performances
  // and patches.
  for (const auto& [type, data] : {std::pair{kPerformanceBank, std::span<const uint8_t>(sounds.performances)},
                                   std::pair{kPatchBank, std::span<const uint8_t>(sounds.patches)},
                                   std::pair{kSequenceBank, std::span<const uint8_t>(block)}}) {
    DecodedMessage m;
    m.header = {kSysexStart, kKorgId, ChannelByteFor(channel), kWavestationId, type, bank};
    m.data.assign(data.begin(), data.end());
    std::vector<uint8_t> message = EncodeMessage(m);
    move.bytes.insert(move.bytes.end(), message.begin(), message.end());
  }
  return move;
}

// The three messages may come from different sources and, when no bank is given, from different
// banks. That is why patches and sequences each keep their own found bank, and why both are passed
// on to Outside and RewriteBanks, which brings them together on bank 0.
BankMove WsramFromSyx(const MessageSource& performances, const MessageSource& patches,
                      const MessageSource& sequences, std::optional<uint8_t> bank) {
  BankMove move;
  WsramBank sounds;
  sounds.performances = TakeMessage(performances, kPerformanceBank, bank, move.performanceBank);
  sounds.patches = TakeMessage(patches, kPatchBank, bank, move.patchBank);
  sounds.sequences = ChainsFromBlock(TakeMessage(sequences, kSequenceBank, bank, move.sequenceBank));
  move.steps = StepCount(sounds.sequences);
  move.outside = Outside(sounds, move.patchBank, move.sequenceBank);
  move.rewritten = RewriteBanks(sounds, move.patchBank, move.sequenceBank, 0);
  move.bytes = WriteWsram(sounds);
  return move;
}

Library LibraryFromWsram(const WsramBank& sounds) {
  Library library;
  // Laid out with the wide pool rather than through BlockFromChains, so the step limit here is
  // kWideSequenceLast. ChainsFromBlock takes that length as well, which lets WsramFromLibrary read
  // the block back.
  const std::vector<uint8_t> block = LaidOut(sounds.sequences, kWideSequenceLast);
  size_t index = 0;
  for (const auto& [kind, data] : {std::pair{SoundKind::Performance, std::span<const uint8_t>(sounds.performances)},
                                   std::pair{SoundKind::Patch, std::span<const uint8_t>(sounds.patches)},
                                   std::pair{SoundKind::WaveSequence, std::span<const uint8_t>(block)}}) {
    HeldBank held;
    held.kind = kind;
    held.bank = kRam1;
    held.index = ++index;
    held.message.header = {kSysexStart, kKorgId, ChannelByteFor(1), kWavestationId, BankMessageType(kind), kRam1};
    held.message.data.assign(data.begin(), data.end());
    library.banks.push_back(std::move(held));
  }
  library.messages = library.banks.size();
  return library;
}

// The file mark comes from the caller, since LibraryFromWsram does not store it in the library.
// Bank references are written as they stand, and WriteWsram checks the sizes and the steps of each
// sequence.
std::vector<uint8_t> WsramFromLibrary(const Library& library, const std::array<uint8_t, 2>& fileMark) {
  const HeldBank* performances = library.Find(SoundKind::Performance, kRam1);
  const HeldBank* patches = library.Find(SoundKind::Patch, kRam1);
  const HeldBank* sequences = library.Find(SoundKind::WaveSequence, kRam1);
  if (!performances || !patches || !sequences) Fail("a software RAM file holds one bank of each kind on RAM1");
  WsramBank sounds;
  sounds.fileMark = fileMark;
  sounds.performances.assign(performances->Data().begin(), performances->Data().end());
  sounds.patches.assign(patches->Data().begin(), patches->Data().end());
  sounds.sequences = ChainsFromBlock(sequences->Data());
  return WriteWsram(sounds);
}

// A performance or patch name is the first 16 bytes of its record. The sequences and sequenceSteps
// lists run in parallel, so one index fits both.
BankListing ListBank(const WsramBank& bank) {
  BankListing out;
  for (size_t p = 0; p * kPerformanceRecord < bank.performances.size(); ++p)
    out.performances.push_back(DisplayName(std::span(bank.performances).subspan(p * kPerformanceRecord, 16)));
  for (size_t n = 0; n * kPatchRecord < bank.patches.size(); ++n)
    out.patches.push_back(DisplayName(std::span(bank.patches).subspan(n * kPatchRecord, 16)));
  for (const ChainedSequence& s : bank.sequences) {
    out.sequences.push_back(DisplayName(s.name));
    out.sequenceSteps.push_back(s.steps.size());
  }
  return out;
}

// Counts records by dividing sizes, so a bank not yet filled gives zeros instead of the fixed
// counts SummariseWsram reports.
WsramSummary SummaryOf(const WsramBank& bank) {
  WsramSummary summary{bank.performances.size() / kPerformanceRecord, bank.patches.size() / kPatchRecord,
                       bank.sequences.size(), 0, StepCount(bank.sequences)};
  for (const ChainedSequence& s : bank.sequences) summary.sequencesWithSteps += s.steps.empty() ? 0 : 1;
  return summary;
}

std::string CountsText(const WsramSummary& summary) {
  return std::to_string(summary.performances) + " performances, " + std::to_string(summary.patches) + " patches, " +
         std::to_string(summary.sequences) + " wave sequences";
}

std::string StepsText(const WsramSummary& summary) {
  return std::to_string(summary.sequencesWithSteps) + " with steps, " + std::to_string(summary.steps) + " steps";
}

}  // namespace bw::banks
