// .wsram reading and writing, and wave sequences moved between step areas and the bank pool.
#include "banks/wsram.h"

#include <algorithm>
#include <cstring>

#include "banks/formats.h"
#include "banks/sysex.h"

namespace bw::banks {

namespace {

constexpr uint8_t kMagic[4] = {'W', 'S', 'r', 'a'};
constexpr size_t kPoolOffset = 512;
constexpr size_t kBlockNamesOffset = 8528;
constexpr size_t kPoolSlots = 501;
constexpr uint16_t kLoopStart = 0xFFFE;
constexpr uint16_t kNoLoop = 0xFFFF;

constexpr size_t kPerformanceRecord = 181;
constexpr size_t kPatchRecord = 426;
constexpr size_t kPartsOffset = 37;
constexpr size_t kPartLength = 18;
constexpr size_t kOscillatorsOffset = 90;
constexpr size_t kOscillatorLength = 84;

uint16_t Get16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }
void Put16(std::span<uint8_t> b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

[[noreturn]] void Fail(const std::string& text) { throw BankFault(text); }

std::string SequenceText(int n) { return "wave sequence " + std::to_string(n + 1); }

// Slots of one chain through a step store, from `first` along the forward links. `valid` is
// the highest slot a link may name; `owner` marks slots already taken by earlier chains.
std::vector<uint16_t> Walk(std::span<const uint8_t> steps, uint16_t first, uint16_t valid, int n,
                           std::vector<int>& owner, const char* where) {
  std::vector<uint16_t> chain;
  for (uint16_t slot = first; slot != 0;) {
    if (slot > valid) {
      Fail(SequenceText(n) + ": link " + std::to_string(slot) + " is outside " + where + " (1-" +
           std::to_string(valid) + ")");
    }
    if (owner[slot] == n) Fail(SequenceText(n) + ": its chain comes back to step slot " + std::to_string(slot));
    if (owner[slot] >= 0) {
      Fail(SequenceText(n) + ": step slot " + std::to_string(slot) + " is also in " + SequenceText(owner[slot]));
    }
    owner[slot] = n;
    chain.push_back(slot);
    slot = Get16(steps, 16 * slot);
  }
  return chain;
}

// The chain position (1-based) of a slot, 0 when the slot is not in the chain.
uint16_t PositionOf(const std::vector<uint16_t>& chain, uint16_t slot) {
  auto it = std::find(chain.begin(), chain.end(), slot);
  return it == chain.end() ? 0 : static_cast<uint16_t>(it - chain.begin() + 1);
}

// Takes sequence n's header and steps out of a step store, all links made chain positions.
ChainedSequence Take(std::span<const uint8_t> header, std::span<const uint8_t> steps, uint16_t valid, int n,
                     std::vector<int>& owner, const char* where) {
  ChainedSequence seq;
  std::copy(header.begin(), header.end(), seq.header.begin());
  const uint16_t link = Get16(header, 0);
  if (link == 0) {
    Put16(seq.header, 2, 0);  // derived; an empty sequence's start-mod link means nothing
    return seq;
  }
  const std::vector<uint16_t> chain = Walk(steps, link, valid, n, owner, where);
  Put16(seq.header, 0, 1);
  const uint16_t startMod = Get16(header, 2);
  const uint16_t startModAt = PositionOf(chain, startMod);
  if (startModAt == 0) {
    Fail(SequenceText(n) + ": start-mod link " + std::to_string(startMod) + " is not a step of the sequence");
  }
  Put16(seq.header, 2, startModAt);
  for (size_t k = 0; k < chain.size(); ++k) {
    StepBytes step;
    std::copy_n(steps.begin() + static_cast<std::ptrdiff_t>(16 * chain[k]), 16, step.begin());
    Put16(step, 0, k + 1 < chain.size() ? static_cast<uint16_t>(k + 2) : 0);
    Put16(step, 2, static_cast<uint16_t>(k));
    const uint16_t loop = Get16(step, 4);
    if (loop != kLoopStart && loop != kNoLoop) {
      const uint16_t at = PositionOf(chain, loop);
      if (at == 0) {
        Fail(SequenceText(n) + " step " + std::to_string(k + 1) + ": loop link " + std::to_string(loop) +
             " is not a step of the sequence");
      }
      Put16(step, 4, at);
    }
    seq.steps.push_back(step);
  }
  return seq;
}

// Writes a sequence's steps at the given slots, its positions turned into those slots.
void Place(const ChainedSequence& seq, std::span<uint8_t> header, std::span<uint8_t> steps,
           const std::vector<uint16_t>& slots, uint16_t emptyStartMod) {
  std::copy(seq.header.begin(), seq.header.end(), header.begin());
  if (seq.steps.empty()) {
    Put16(header, 0, 0);
    Put16(header, 2, emptyStartMod);
    return;
  }
  auto slotAt = [&](uint16_t position) { return slots[position - 1]; };
  Put16(header, 0, slots[0]);
  Put16(header, 2, slotAt(Get16(seq.header, 2)));
  for (size_t k = 0; k < seq.steps.size(); ++k) {
    std::span<uint8_t> step = steps.subspan(16 * slots[k], 16);
    std::copy(seq.steps[k].begin(), seq.steps[k].end(), step.begin());
    Put16(step, 0, k + 1 < slots.size() ? slots[k + 1] : 0);
    Put16(step, 2, k > 0 ? slots[k - 1] : 0);
    const uint16_t loop = Get16(seq.steps[k], 4);
    if (loop != kLoopStart && loop != kNoLoop) Put16(step, 4, slotAt(loop));
  }
}

// A slot no chain uses: FFFF, then zeros.
void Filler(std::span<uint8_t> step) {
  std::fill(step.begin(), step.end(), 0);
  Put16(step, 0, 0xFFFF);
}

void CheckLength(std::span<const uint8_t> data, size_t length, const char* what) {
  if (data.size() != length) {
    Fail(std::string(what) + " hold " + std::to_string(data.size()) + " bytes, not " + std::to_string(length));
  }
}

// The memory bank a record's bank byte and RAM3 flag name.
uint8_t EffectiveBank(uint8_t bankByte, bool ram3Flag) { return bankByte == 2 && ram3Flag ? 4 : bankByte; }

// Sets a record's bank byte and RAM3 flag for a memory bank code.
void SetBank(uint8_t& bankByte, uint8_t& flags, uint8_t mask, uint8_t bank) {
  bankByte = bank == 4 ? 2 : bank;
  flags = static_cast<uint8_t>(bank == 4 ? flags | mask : flags & ~mask);
}

// Oscillators in play for a structure byte: A; A and C; A to D.
std::vector<int> OscillatorsInPlay(uint8_t structure) {
  if (structure == 0) return {0};
  if (structure == 1) return {0, 2};
  return {0, 1, 2, 3};
}

uint16_t OscillatorWave(std::span<const uint8_t> osc) { return static_cast<uint16_t>(Get16(osc, 3) + osc[83]); }

}  // namespace

SoundBank ReadWsram(std::span<const uint8_t> file) {
  if (file.size() != kWsramLength) {
    Fail("a software RAM file is " + std::to_string(kWsramLength) + " bytes long, this one " +
         std::to_string(file.size()));
  }
  if (!std::equal(std::begin(kMagic), std::end(kMagic), file.begin())) Fail("no \"WSra\" mark at the start");
  const uint32_t stated = static_cast<uint32_t>(file[4]) << 24 | file[5] << 16 | file[6] << 8 | file[7];
  if (stated != kWsramLength) Fail("the header gives length " + std::to_string(stated) + ", not " + std::to_string(kWsramLength));
  SoundBank bank;
  bank.fileMark = {file[8], file[9]};
  bank.performances.assign(file.begin() + kWsramPerformancesOffset, file.begin() + kWsramPatchesOffset);
  bank.patches.assign(file.begin() + kWsramPatchesOffset, file.begin() + kWsramHeadersOffset);
  for (int n = 0; n < kSequences; ++n) {
    std::span<const uint8_t> area = file.subspan(kWsramAreasOffset + 16 * kWsramAreaSlots * n, 16 * kWsramAreaSlots);
    std::vector<int> owner(kWsramAreaSlots, -1);
    owner[0] = kSequences;  // the filler slot is in no chain
    ChainedSequence seq = Take(file.subspan(kWsramHeadersOffset + 16 * n, 16), area,
                               static_cast<uint16_t>(kWsramMaxSteps), n, owner, "its step area");
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(kWsramNamesOffset + 8 * n), 8, seq.name.begin());
    bank.sequences.push_back(std::move(seq));
  }
  return bank;
}

std::vector<uint8_t> WriteWsram(const SoundBank& bank) {
  CheckLength(bank.performances, kPerformancesLength, "the performances");
  CheckLength(bank.patches, kPatchesLength, "the patches");
  if (bank.sequences.size() != kSequences) Fail("a bank holds 32 wave sequences");
  std::vector<uint8_t> out(kWsramLength, 0);
  std::copy(std::begin(kMagic), std::end(kMagic), out.begin());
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
    if (seq.steps.size() > kWsramMaxSteps) {
      Fail(SequenceText(n) + " has " + std::to_string(seq.steps.size()) + " steps; a software RAM file holds " +
           std::to_string(kWsramMaxSteps) + " a sequence");
    }
    std::span<uint8_t> area = all.subspan(kWsramAreasOffset + 16 * kWsramAreaSlots * n, 16 * kWsramAreaSlots);
    for (size_t slot = 0; slot < kWsramAreaSlots; ++slot) Filler(area.subspan(16 * slot, 16));
    std::vector<uint16_t> slots;
    for (size_t k = 0; k < seq.steps.size(); ++k) slots.push_back(static_cast<uint16_t>(k + 1));
    Place(seq, all.subspan(kWsramHeadersOffset + 16 * n, 16), area, slots, 1);
    std::copy(seq.name.begin(), seq.name.end(), out.begin() + static_cast<std::ptrdiff_t>(kWsramNamesOffset + 8 * n));
  }
  return out;
}

std::vector<ChainedSequence> ChainsFromBlock(std::span<const uint8_t> block) {
  CheckLength(block, kSequenceBlockBytes, "the wave sequence data");
  std::span<const uint8_t> pool = block.subspan(kPoolOffset, 16 * kPoolSlots);
  std::vector<int> owner(kPoolSlots, -1);
  owner[0] = kSequences;
  std::vector<ChainedSequence> out;
  for (int n = 0; n < kSequences; ++n) {
    ChainedSequence seq =
        Take(block.subspan(16 * n, 16), pool, static_cast<uint16_t>(kPoolMaxSteps), n, owner, "the step pool");
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(kBlockNamesOffset + 8 * n), 8, seq.name.begin());
    out.push_back(std::move(seq));
  }
  return out;
}

size_t StepCount(const std::vector<ChainedSequence>& sequences) {
  size_t total = 0;
  for (const ChainedSequence& s : sequences) total += s.steps.size();
  return total;
}

std::vector<uint8_t> BlockFromChains(const std::vector<ChainedSequence>& sequences) {
  if (sequences.size() != kSequences) Fail("a bank holds 32 wave sequences");
  const size_t needed = StepCount(sequences);
  if (needed > kPoolMaxSteps) {
    Fail("the wave sequences need " + std::to_string(needed) + " steps; a bank holds " + std::to_string(kPoolMaxSteps));
  }
  std::vector<uint8_t> block(kSequenceBlockBytes, 0);
  std::span<uint8_t> all(block);
  std::span<uint8_t> pool = all.subspan(kPoolOffset, 16 * kPoolSlots);
  for (size_t slot = 1; slot < kPoolSlots; ++slot) Filler(pool.subspan(16 * slot, 16));
  uint16_t next = 1;
  for (int n = 0; n < kSequences; ++n) {
    const ChainedSequence& seq = sequences[static_cast<size_t>(n)];
    std::vector<uint16_t> slots;
    for (size_t k = 0; k < seq.steps.size(); ++k) slots.push_back(next++);
    Place(seq, all.subspan(16 * n, 16), pool, slots, 0);
    std::copy(seq.name.begin(), seq.name.end(), block.begin() + static_cast<std::ptrdiff_t>(kBlockNamesOffset + 8 * n));
  }
  return block;
}

std::vector<uint8_t> EncodeBankMessage(uint8_t type, int channel, uint8_t bank, std::span<const uint8_t> data) {
  std::vector<uint8_t> out{0xF0, 0x42, ChannelByteFor(channel), 0x28, type, bank};
  out.reserve(8 + 2 * data.size());
  unsigned sum = 0;
  for (uint8_t b : data) {
    const uint8_t low = b & 0x0F, high = b >> 4;
    out.push_back(low);
    out.push_back(high);
    sum += low + high;
  }
  out.push_back(static_cast<uint8_t>(sum & 0x7F));
  out.push_back(0xF7);
  return out;
}

std::vector<SoundReference> References(const SoundBank& bank) {
  std::vector<SoundReference> out;
  for (size_t p = 0; p * kPerformanceRecord < bank.performances.size(); ++p) {
    std::span<const uint8_t> perf(bank.performances.data() + p * kPerformanceRecord, kPerformanceRecord);
    for (int part = 0; part < 8; ++part) {
      std::span<const uint8_t> pt = perf.subspan(kPartsOffset + kPartLength * part, kPartLength);
      if (pt[1] == 0xFF) continue;  // part unused
      out.push_back({SoundReference::From::Part, static_cast<int>(p), part, EffectiveBank(pt[0], pt[4] & 0x40), pt[1]});
    }
  }
  for (size_t n = 0; n * kPatchRecord < bank.patches.size(); ++n) {
    std::span<const uint8_t> patch(bank.patches.data() + n * kPatchRecord, kPatchRecord);
    for (int k : OscillatorsInPlay(patch[86])) {
      std::span<const uint8_t> osc = patch.subspan(kOscillatorsOffset + kOscillatorLength * k, kOscillatorLength);
      const uint16_t w = OscillatorWave(osc);
      if (w >= 32) continue;  // a PCM wave, the same in every bank
      out.push_back({SoundReference::From::Oscillator, static_cast<int>(n), k,
                     EffectiveBank(osc[2], patch[88] >> k & 1), w});
    }
  }
  return out;
}

int RewriteBanks(SoundBank& bank, uint8_t fromPatches, uint8_t fromSequences, uint8_t to) {
  int changed = 0;
  for (size_t p = 0; p * kPerformanceRecord < bank.performances.size(); ++p) {
    for (int part = 0; part < 8; ++part) {
      uint8_t* pt = bank.performances.data() + p * kPerformanceRecord + kPartsOffset + kPartLength * part;
      if (EffectiveBank(pt[0], pt[4] & 0x40) != fromPatches || fromPatches == to) continue;
      SetBank(pt[0], pt[4], 0x40, to);
      ++changed;
    }
  }
  for (size_t n = 0; n * kPatchRecord < bank.patches.size(); ++n) {
    uint8_t* patch = bank.patches.data() + n * kPatchRecord;
    for (int k = 0; k < 4; ++k) {
      uint8_t* osc = patch + kOscillatorsOffset + kOscillatorLength * k;
      if (OscillatorWave({osc, kOscillatorLength}) >= 32) continue;
      if (EffectiveBank(osc[2], patch[88] >> k & 1) != fromSequences || fromSequences == to) continue;
      SetBank(osc[2], patch[88], static_cast<uint8_t>(1 << k), to);
      ++changed;
    }
  }
  return changed;
}

std::string ReferenceText(const SoundReference& r) {
  const std::string bankText = MemoryBankText(r.bank);
  if (r.from == SoundReference::From::Part) {
    return "performance " + std::to_string(r.sound + 1) + " part " + std::to_string(r.slot + 1) + " plays " +
           bankText + " patch " + std::to_string(r.target + 1);
  }
  return "patch " + std::to_string(r.sound + 1) + " oscillator " + std::string(1, static_cast<char>('A' + r.slot)) +
         " plays " + bankText + " wave sequence " + std::to_string(r.target + 1);
}

namespace {

constexpr uint8_t kPerformanceBank = 0x4D;
constexpr uint8_t kPatchBank = 0x4C;
constexpr uint8_t kSequenceBank = 0x54;

const char* KindText(uint8_t type) {
  return type == kPerformanceBank ? "performance bank" : type == kPatchBank ? "patch bank" : "wave sequence bank";
}

// RAM references in play whose bank is not the one the file stands for.
std::vector<SoundReference> Outside(const SoundBank& bank, uint8_t patchBank, uint8_t sequenceBank) {
  std::vector<SoundReference> out;
  for (const SoundReference& r : References(bank)) {
    const bool ram = r.bank == 0 || r.bank == 1 || r.bank == 4;
    const uint8_t own = r.from == SoundReference::From::Part ? patchBank : sequenceBank;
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
  if (!chosen->Sound()) {
    std::string text = source.name + ": the " + KindText(type) + " is damaged:";
    for (const std::string& f : chosen->Faults()) text += " " + f + ";";
    text.pop_back();
    Fail(text);
  }
  foundBank = *chosen->bank;
  return DecodeNibbles(source.bytes, chosen->offset + chosen->info->headerLength,
                       (chosen->length - chosen->info->headerLength - 2) / 2);
}

}  // namespace

BankMove SyxFromWsram(std::span<const uint8_t> file, uint8_t bank, int channel) {
  SoundBank sounds = ReadWsram(file);
  BankMove move;
  move.outside = Outside(sounds, 0, 0);
  move.steps = StepCount(sounds.sequences);
  const std::vector<uint8_t> block = BlockFromChains(sounds.sequences);
  move.rewritten = RewriteBanks(sounds, 0, 0, bank);
  move.patchBank = move.performanceBank = move.sequenceBank = bank;
  for (const auto& [type, data] : {std::pair{kPerformanceBank, std::span<const uint8_t>(sounds.performances)},
                                   std::pair{kPatchBank, std::span<const uint8_t>(sounds.patches)},
                                   std::pair{kSequenceBank, std::span<const uint8_t>(block)}}) {
    std::vector<uint8_t> message = EncodeBankMessage(type, channel, bank, data);
    move.bytes.insert(move.bytes.end(), message.begin(), message.end());
  }
  return move;
}

BankMove WsramFromSyx(const MessageSource& performances, const MessageSource& patches,
                      const MessageSource& sequences, std::optional<uint8_t> bank) {
  BankMove move;
  SoundBank sounds;
  sounds.performances = TakeMessage(performances, kPerformanceBank, bank, move.performanceBank);
  sounds.patches = TakeMessage(patches, kPatchBank, bank, move.patchBank);
  sounds.sequences = ChainsFromBlock(TakeMessage(sequences, kSequenceBank, bank, move.sequenceBank));
  move.steps = StepCount(sounds.sequences);
  move.outside = Outside(sounds, move.patchBank, move.sequenceBank);
  move.rewritten = RewriteBanks(sounds, move.patchBank, move.sequenceBank, 0);
  move.bytes = WriteWsram(sounds);
  return move;
}

BankListing ListBank(const SoundBank& bank) {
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

}  // namespace bw::banks
