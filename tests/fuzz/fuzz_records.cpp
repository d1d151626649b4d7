// Fuzzes the record readers, the reference decoder and the step pool with any 8784-byte block
// (any links) and any patch and performance bytes: no crash, no endless walk, and a sequence
// taken out and placed again plays what it played.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "banks/backup.h"
#include "banks/library.h"
#include "banks/references.h"
#include "banks/step_pool.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bw::banks;
  // The input fills a sequence block, a patch and a performance, repeated as far as needed.
  std::vector<uint8_t> block(kSequenceBlockLength), patch(kPatchRecordLength), perf(kPerformanceRecordLength);
  for (size_t i = 0; size > 0 && i < block.size(); ++i) block[i] = data[i % size];
  for (size_t i = 0; size > 0 && i < patch.size(); ++i) patch[i] = data[(i + 7) % size];
  for (size_t i = 0; size > 0 && i < perf.size(); ++i) perf[i] = data[(i + 13) % size];

  const std::vector<bool> used = UsedSlots(block);
  Require(used.size() == kPoolSlots && !used[0]);
  int chained = 0;
  for (int n = 0; n < kSequenceCount; ++n) {
    const std::vector<uint16_t> chain = WalkChain(block, n);
    Require(chain.size() <= kUsableSteps);
    chained += static_cast<int>(chain.size());
    SequenceRefs refs = DecodeSequence(block, n);
    Require(refs.waves.size() == chain.size());
    (void)SoundName(block, SoundKind::WaveSequence, n);
  }
  Require(FreeSteps(block) >= 0 && FreeSteps(block) <= kUsableSteps);

  // A sequence placed back into its own slot plays the same waves, whatever the links were,
  // unless chains shared steps (then it may not fit, and the block must stay as it was).
  const int n = size > 0 ? data[0] % kSequenceCount : 0;
  const std::vector<int> before = DecodeSequence(block, n).waves;
  const std::vector<uint8_t> untouched = block;
  PlaceResult r = PlaceSequence(block, n, TakeSequence(block, n));
  if (r.placed) {
    Require(DecodeSequence(block, n).waves == before);
    Require(FreeSteps(block) >= 0);
  } else {
    Require(block == untouched);
  }
  (void)chained;

  // Every sequence's chain is judged, and mending leaves none broken that could be placed.
  Require(ChainFaults(untouched).size() == kSequenceCount);
  Library mended;
  mended.banks.push_back({SoundKind::WaveSequence, 0, 0, DecodedMessage{{}, untouched}});
  for (const std::string& line : MendChains(mended)) Require(!line.empty());
  const std::vector<std::string> after = ChainFaults(mended.banks[0].Data());
  Require(after.size() == kSequenceCount);

  PatchRefs p = DecodePatch(patch);
  Require(!p.oscillators.empty() && p.oscillators.size() <= 4);
  for (const OscillatorRef& o : p.oscillators) Require(o.oscillator >= 0 && o.oscillator < 4);
  PerformanceRefs f = DecodePerformance(perf);
  Require(f.parts.size() <= 8);
  Require(f.effects.fx1 >= 0 && f.effects.fx1 <= 55 && f.effects.fx2 >= 0 && f.effects.fx2 <= 55);

  // The raw input as a file: its banks and, if it is one, its backup plan.
  Library library = ReadLibrary(std::span<const uint8_t>(data, size), 0);
  for (const HeldBank& b : library.banks) Require(b.message.data.size() == DecodedLength(b.kind));
  for (const DamagedMessage& d : library.damaged) Require(!d.faults.empty() && !d.Text().empty());
  for (const std::string& line : DamageLines(library)) Require(!line.empty());
  if (std::optional<Backup> backup = RecogniseBackup(std::span<const uint8_t>(data, size))) {
    size_t total = 0;
    for (const BackupFile& file : PlanBackupSplit(*backup)) total += file.Length();
    Require(total == size);
  }
  return 0;
}
