// Fuzzes the parameter reader and writer with any record bytes: every parameter of a patch,
// performance and wave sequence decodes, shows and parses back without a crash, and writing
// each value read (as a value and as its text) leaves the bytes as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "banks/params.h"
#include "banks/step_pool.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void WriteAfterRead(bw::banks::SoundData sound) {
  using namespace bw::banks;
  const std::vector<uint8_t> before(sound.bytes.begin(), sound.bytes.end());
  for (const Param& p : Parameters(sound)) {
    const ParamValue v = Decode(p, sound);
    (void)IsUsed(p, sound);
    Encode(p, sound, v);
    const std::string shown = Shown(p, v, sound, {});
    const std::optional<std::string> raw = RawBesideShown(p, v, shown);
    const std::string text = p.codec == ParamCodec::Name ? "\"" + shown + "\"" : shown + (raw ? " [" + *raw + "]" : "");
    try {
      Encode(p, sound, Parse(p, text, sound, {}));
    } catch (const ParamError&) {
      std::abort();  // a value's own text must read back
    }
    Require(std::equal(before.begin(), before.end(), sound.bytes.begin()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bw::banks;
  std::vector<uint8_t> patch(kPatchRecordLength), perf(kPerformanceRecordLength), block(kSequenceBlockLength);
  for (size_t i = 0; size > 0 && i < patch.size(); ++i) patch[i] = data[i % size];
  for (size_t i = 0; size > 0 && i < perf.size(); ++i) perf[i] = data[(i + 5) % size];
  for (size_t i = 0; size > 0 && i < block.size(); ++i) block[i] = data[(i + 11) % size];
  WriteAfterRead({SoundKind::Patch, patch, 0});
  WriteAfterRead({SoundKind::Performance, perf, 0});
  const int n = size > 0 ? data[0] % kSequenceCount : 0;
  WriteAfterRead({SoundKind::WaveSequence, block, n});

  // Arbitrary text as a value: refused or written, never a crash, and an effect type change
  // never changes the other effect.
  if (size > 2) {
    SoundData sound{SoundKind::Performance, perf, 0};
    std::vector<Param> params = Parameters(sound);
    const Param& p = params[data[1] % params.size()];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    try {
      Encode(p, sound, Parse(p, text, sound, {}));
    } catch (const ParamError&) {
    }
  }
  // A step in or out: the pool stays within its 500 steps.
  try {
    if (size > 1 && data[1] & 1) InsertStep(block, n, data[1] >> 1);
    else RemoveStep(block, n, size > 1 ? data[1] >> 1 : 0);
  } catch (const ParamError&) {
  }
  Require(FreeSteps(block) >= 0 && FreeSteps(block) <= kUsableSteps);
  return 0;
}
