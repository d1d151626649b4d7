// The references of one sound told for people and for JSON, with the names to be had.
#include "banks/sound_refs.h"

namespace bw::banks {

namespace {


// There is no default label, so a compiler can point out a kind added to the enum without a word
// here.
std::string_view WaveKindWord(WaveRef::Kind kind) {
  switch (kind) {
    case WaveRef::Kind::Sequence: return "sequence";
    case WaveRef::Kind::Wave: return "wave";
    case WaveRef::Kind::ExpansionWave: return "expansion wave";
    case WaveRef::Kind::Input: return "input";
    case WaveRef::Kind::Unknown: break;
  }
  return "unknown";
}

// The lookups give an empty string where they find no name. Turning it into nullopt keeps "no
// name" apart from a name in the entry.
std::optional<std::string> Known(std::string name) {
  return name.empty() ? std::nullopt : std::optional<std::string>(std::move(name));
}

// Shared by patch oscillators and sequence steps, which both refer to sounds through a WaveRef.
// Role says where the reference sits; everything else follows from the reference, the names and
// the model.
ReferenceEntry FromWave(std::string role, const WaveRef& ref, const Library& library, const ReferenceNames& names,
                        Model model) {
  ReferenceEntry r;
  r.role = std::move(role);
  r.text = WaveRefText(ref, names, library);
  r.needs = WaveProblem(ref, model);
  r.kind = WaveKindWord(ref.kind);
  r.number = ref.Number();
  // A sequence is named by its bank and number together, so this is the one kind of wave reference
  // that fills in the bank.
  if (ref.kind == WaveRef::Kind::Sequence) {
    r.bank = std::string(BankWord(ref.bank));
    r.name = Known(SoundNameOf(SoundKind::WaveSequence, ref.bank, ref.w, names, library));
  } else if (ref.kind == WaveRef::Kind::Unknown) {
    // An unknown reference replaces the number set above with its raw word, so the reader still
    // sees what is stored.
    r.number = ref.w;
  } else {
    // The cast lets one comparison cover both ends: a negative number becomes a huge one and fails
    // the bound test. A number past the end of the list gives an entry without a name.
    const size_t n = static_cast<size_t>(ref.Number());
    r.name = Known(n < names.waves.size() ? names.waves[n] : "");
  }
  return r;
}

}  // namespace

// The entries come in the order the sound stores them, and one that the model cannot play is kept,
// with the reason in needs. n is not checked and must be a sound of this bank.
std::vector<ReferenceEntry> SoundReferences(const HeldBank& bank, int n, const Library& library,
                                            const ReferenceNames& names, Model model) {
  std::vector<ReferenceEntry> out;
  const std::span<const uint8_t> data = bank.Data();
  switch (bank.kind) {
    case SoundKind::Patch: {
      const auto record = data.subspan(RecordOffset(bank.kind, n), kPatchRecordLength);
      // Oscillators count from 0, so oscillator 0 gets the role "A" and oscillator 3 the role "D".
      for (const OscillatorRef& o : DecodePatch(record).oscillators)
        out.push_back(FromWave(std::string(1, static_cast<char>('A' + o.oscillator)), o.ref, library, names, model));
      break;
    }
    case SoundKind::Performance: {
      const auto record = data.subspan(RecordOffset(bank.kind, n), kPerformanceRecordLength);
      const PerformanceRefs refs = DecodePerformance(record);
      for (const PartRef& p : refs.parts) {
        // Parts are built here and not in FromWave because they point at patches, which have their
        // own text, problem and name lookups.
        ReferenceEntry r;
        r.role = "part " + std::to_string(p.part + 1);
        r.text = PatchRefText(p.bank, p.patch, names, library);
        r.needs = PatchProblem(p.bank, p.patch, model);
        r.kind = "patch";
        r.bank = std::string(BankWord(p.bank));
        r.number = p.patch;
        r.name = Known(SoundNameOf(SoundKind::Patch, p.bank, p.patch, names, library));
        out.push_back(std::move(r));
      }
      // Both effect slots get an entry in every performance, after its parts, whichever effects
      // they hold.
      for (int slot = 1; slot <= 2; ++slot) {
        const int effect = slot == 1 ? refs.effects.fx1 : refs.effects.fx2;
        ReferenceEntry r;
        r.role = "FX" + std::to_string(slot);
        r.text = std::string(EffectName(effect));
        r.needs = EffectProblem(effect, model);
        r.kind = "effect";
        r.number = effect;
        // An effect's text is already its plain name, so the name is set directly and does not
        // pass through Known.
        r.name = r.text;
        out.push_back(std::move(r));
      }
      break;
    }
    case SoundKind::WaveSequence: {
      const SequenceRefs refs = DecodeSequence(data, n);
      for (size_t k = 0; k < refs.waves.size(); ++k) {
        // Steps play PCM waves only; a number below 32 names nothing.
        const int w = refs.waves[k];
        // The low numbers are caught before ClassifyWave sees them. The number travels in w, from
        // which FromWave reports it.
        WaveRef ref = w < kFirstPcm ? WaveRef{WaveRef::Kind::Unknown, kRom, w} : ClassifyWave(w, kRom);
        out.push_back(FromWave("step " + std::to_string(k + 1), ref, library, names, model));
      }
      break;
    }
  }
  return out;
}

// Patches and performances return from inside the switch; a wave sequence breaks out of it and is
// told by the code below.
std::string SoundSummary(const HeldBank& bank, int n) {
  const std::span<const uint8_t> data = bank.Data();
  switch (bank.kind) {
    case SoundKind::Patch:
      return std::string(StructureWord(
          DecodePatch(data.subspan(RecordOffset(bank.kind, n), kPatchRecordLength)).structure));
    case SoundKind::Performance:
      return DecodePerformance(data.subspan(RecordOffset(bank.kind, n), kPerformanceRecordLength))
                     .effects.series
                 ? "series"
                 : "parallel";
    case SoundKind::WaveSequence: break;
  }
  const SequenceRefs refs = DecodeSequence(data, n);
  // This must come before the loop text, since an empty sequence has no steps for a loop to name.
  if (refs.empty) return "empty";
  // The counts 0 and 127 are marks and not numbers of passes; a count of 3 reads "3 times".
  std::string loop = refs.loopCount == 0     ? "off"
                     : refs.loopCount == 127 ? "infinite"
                                             : std::to_string(refs.loopCount) + " times";
  // Loop ends are stored from 0 and shown from 1. With 8 steps, a loop from 2 to 5 and a count of
  // 3, the text is "8 steps, loop 3-6 3 times".
  return std::to_string(refs.waves.size()) + " steps, loop " + std::to_string(refs.loopStart + 1) + "-" +
         std::to_string(refs.loopEnd + 1) + " " + loop + (refs.backAndForth ? " back and forth" : "");
}

}  // namespace bw::banks
