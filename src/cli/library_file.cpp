// Sound bank files read, resolved and written back; the names data file found.
#include "cli/library_file.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "banks/sysex.h"
#include "banks/wsram.h"

namespace bw::cli {

LibraryFile LoadLibraryFile(platform::Files& files, const std::string& path) {
  LibraryFile file;
  file.path = path;
  file.format = FormatFromExtension(path).value_or(banks::ContainerFormat::SYX);
  file.bytes = files.ReadAll(path);
  if (file.format == banks::ContainerFormat::WSRAM) {
    // A software RAM file is worked on as the bank messages it converts to (RAM1, channel 1)
    // and turned back into a software RAM file when saved.
    try {
      file.bytes = banks::SyxFromWsram(file.bytes, 0, 1).bytes;
    } catch (const banks::BankFault& e) {
      throw Refusal(kExitNotRecognised, path + ": " + e.what());
    }
  }
  const size_t start = banks::SysexStart(file.format);
  file.library = banks::ReadLibrary(file.bytes, start < file.bytes.size() ? start : file.bytes.size());
  if (file.library.messages == 0) throw Refusal(kExitNotRecognised, path + ": holds no Wavestation dump");
  return file;
}

void SaveLibraryFile(platform::Files& files, LibraryFile& file) {
  for (const banks::SoundBank& b : file.library.banks) banks::WriteBack(file.bytes, b);
  platform::Files::AtomicFile out(files, file.path);
  if (file.format == banks::ContainerFormat::WSRAM) {
    const banks::MessageSource all{file.bytes, file.path};
    try {
      out.Append(banks::WsramFromSyx(all, all, all, std::nullopt).bytes);
    } catch (const banks::BankFault& e) {
      throw Refusal(kExitFailure, file.path + ": " + e.what() + "; nothing written");
    }
  } else {
    out.Append(file.bytes);
  }
  out.Commit();
}

banks::Slot ParseSlotOrRefuse(const std::string& text) {
  std::string error;
  std::optional<banks::Slot> slot = banks::ParseSlot(text, error);
  if (!slot) throw Refusal(kExitUsage, error);
  return *slot;
}

ResolvedSlot ResolveOrRefuse(LibraryFile& file, const banks::Slot& slot) {
  std::string error;
  banks::SoundBank* bank = banks::ResolveSlot(file.library, slot, error);
  if (!bank) throw Refusal(kExitFailure, file.path + ": " + error);
  return {bank, slot.kind, slot.number};
}

namespace {

// The folder of the running program, from /proc/self/exe.
std::string ProgramFolder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

banks::ReferenceNames LoadNames() {
  const std::string dir = ProgramFolder();
  if (dir.empty()) return {};
  // A build folder inside the source tree (the program or a test one level further down),
  // then the installed data folder.
  for (const char* rel : {"/../data/", "/../../data/", "/../share/bankwright/"}) {
    std::ifstream in(dir + rel + banks::kReferenceNamesFile, std::ios::binary);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    return banks::ParseReferenceNames(text.str());
  }
  return {};
}

}  // namespace

const banks::ReferenceNames& ReferenceNames() {
  static const banks::ReferenceNames names = LoadNames();
  return names;
}

int ReportFailure(Context& context, std::string_view subcommand, const std::exception& e) {
  context.err << "bankwright " << subcommand << ": " << ErrorText(e) << "\n";
  if (const auto* r = dynamic_cast<const Refusal*>(&e)) return r->status;
  return kExitFailure;
}

}  // namespace bw::cli

namespace bw::cli {

namespace {

using banks::SoundKind;
using banks::WaveRef;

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

std::optional<std::string> Known(std::string name) {
  return name.empty() ? std::nullopt : std::optional<std::string>(std::move(name));
}

SoundReference FromWave(std::string role, const WaveRef& ref, const banks::Library& library, banks::Model model) {
  const banks::ReferenceNames& names = ReferenceNames();
  SoundReference r;
  r.role = std::move(role);
  r.text = banks::WaveRefText(ref, names, library);
  r.needs = banks::WaveProblem(ref, model);
  r.kind = WaveKindWord(ref.kind);
  r.number = ref.Number();
  if (ref.kind == WaveRef::Kind::Sequence) {
    r.bank = std::string(banks::BankWord(ref.bank));
    r.name = Known(banks::SoundNameOf(SoundKind::WaveSequence, ref.bank, ref.w, names, library));
  } else if (ref.kind == WaveRef::Kind::Unknown) {
    r.number = ref.w;
  } else {
    const size_t n = static_cast<size_t>(ref.Number());
    r.name = Known(n < names.waves.size() ? names.waves[n] : "");
  }
  return r;
}

}  // namespace

std::vector<SoundReference> SoundReferences(const banks::SoundBank& bank, int n, const banks::Library& library,
                                            banks::Model model) {
  std::vector<SoundReference> out;
  const banks::ReferenceNames& names = ReferenceNames();
  const std::span<const uint8_t> data = bank.Data();
  switch (bank.kind) {
    case SoundKind::Patch: {
      const auto record = data.subspan(banks::RecordOffset(bank.kind, n), banks::kPatchRecordLength);
      for (const banks::OscillatorRef& o : banks::DecodePatch(record).oscillators)
        out.push_back(FromWave(std::string(1, static_cast<char>('A' + o.oscillator)), o.ref, library, model));
      break;
    }
    case SoundKind::Performance: {
      const auto record = data.subspan(banks::RecordOffset(bank.kind, n), banks::kPerformanceRecordLength);
      const banks::PerformanceRefs refs = banks::DecodePerformance(record);
      for (const banks::PartRef& p : refs.parts) {
        SoundReference r;
        r.role = "part " + std::to_string(p.part + 1);
        r.text = banks::PatchRefText(p.bank, p.patch, names, library);
        r.needs = banks::BankProblem(p.bank, model);
        r.kind = "patch";
        r.bank = std::string(banks::BankWord(p.bank));
        r.number = p.patch;
        r.name = Known(banks::SoundNameOf(SoundKind::Patch, p.bank, p.patch, names, library));
        out.push_back(std::move(r));
      }
      for (int slot = 1; slot <= 2; ++slot) {
        const int effect = slot == 1 ? refs.effects.fx1 : refs.effects.fx2;
        SoundReference r;
        r.role = "FX" + std::to_string(slot);
        r.text = std::string(banks::EffectName(effect));
        r.needs = banks::EffectProblem(effect, model);
        r.kind = "effect";
        r.number = effect;
        r.name = r.text;
        out.push_back(std::move(r));
      }
      break;
    }
    case SoundKind::WaveSequence: {
      const banks::SequenceRefs refs = banks::DecodeSequence(data, n);
      for (size_t k = 0; k < refs.waves.size(); ++k) {
        // Steps play PCM waves only; a number below 32 names nothing.
        const int w = refs.waves[k];
        WaveRef ref = w < banks::kFirstPcm ? WaveRef{WaveRef::Kind::Unknown, banks::kRom, w} : banks::ClassifyWave(w, banks::kRom);
        out.push_back(FromWave("step " + std::to_string(k + 1), ref, library, model));
      }
      break;
    }
  }
  return out;
}

std::string SoundSummary(const banks::SoundBank& bank, int n) {
  const std::span<const uint8_t> data = bank.Data();
  switch (bank.kind) {
    case SoundKind::Patch:
      return std::string(banks::StructureWord(
          banks::DecodePatch(data.subspan(banks::RecordOffset(bank.kind, n), banks::kPatchRecordLength)).structure));
    case SoundKind::Performance:
      return banks::DecodePerformance(data.subspan(banks::RecordOffset(bank.kind, n), banks::kPerformanceRecordLength))
                     .effects.series
                 ? "series"
                 : "parallel";
    case SoundKind::WaveSequence: break;
  }
  const banks::SequenceRefs refs = banks::DecodeSequence(data, n);
  if (refs.empty) return "empty";
  std::string loop = refs.loopCount == 0     ? "off"
                     : refs.loopCount == 127 ? "infinite"
                                             : std::to_string(refs.loopCount) + " times";
  return std::to_string(refs.waves.size()) + " steps, loop " + std::to_string(refs.loopStart + 1) + "-" +
         std::to_string(refs.loopEnd + 1) + " " + loop + (refs.backAndForth ? " back and forth" : "");
}

}  // namespace bw::cli
