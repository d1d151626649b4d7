// Reference names: the data file parsed, and references told with the names to be had.
#include "banks/names.h"

namespace bw::banks {

namespace {

// Takes off the carriage return of CRLF files and trailing blanks; leading blanks stay part of the
// name.
std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  return line;
}

std::string Joined(std::string text, const std::string& name) { return name.empty() ? text : text + " " + name; }

}  // namespace

ReferenceNames ParseReferenceNames(std::string_view text) {
  ReferenceNames names;
  // Null until a known section opens, so lines before it are dropped.
  std::vector<std::string>* into = nullptr;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = Trimmed(text.substr(0, nl));
    // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop forever.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    // A blank line takes up no number: a name's index is its place among the name lines of its
    // section.
    if (line.empty() || line.front() == '#') continue;
    // A lone "[" fails the second test, so the line has at least two characters when the brackets
    // are cut off.
    if (line.front() == '[' && line.back() == ']') {
      const std::string_view section = line.substr(1, line.size() - 2);
      // A section that appears twice goes on filling the same list.
      into = section == "waves"              ? &names.waves
             : section == "rom-sequences"    ? &names.romSequences
             : section == "rom-patches"      ? &names.romPatches
             : section == "rom-performances" ? &names.romPerformances
                                             : nullptr;
      continue;
    }
    if (into) into->emplace_back(line);
  }
  return names;
}

std::string SoundNameOf(SoundKind kind, uint8_t bank, int n, const ReferenceNames& names, const Library& library) {
  // ROM sounds are looked up in the parsed lists alone, even if the library holds a bank with that
  // byte.
  if (bank == kRom) {
    const std::vector<std::string>& list = kind == SoundKind::Patch         ? names.romPatches
                                           : kind == SoundKind::Performance ? names.romPerformances
                                                                            : names.romSequences;
    return n >= 0 && static_cast<size_t>(n) < list.size() ? list[static_cast<size_t>(n)] : "";
  }
  // The range test must come before SoundName, which turns n into an offset unchecked.
  if (const HeldBank* b = library.Find(kind, bank); b && n >= 0 && n < SoundCount(kind))
    return SoundName(b->Data(), kind, n);
  return "";
}

std::string WaveRefText(const WaveRef& ref, const ReferenceNames& names, const Library& library) {
  const int n = ref.Number();
  // Looked up ahead of the switch because plain and expansion waves share one list and numbering;
  // past its end the name is empty and Joined leaves just the number.
  const std::string pcm = n >= 0 && static_cast<size_t>(n) < names.waves.size() ? names.waves[static_cast<size_t>(n)] : "";
  switch (ref.kind) {
    case WaveRef::Kind::Sequence:
      return Joined(std::string(BankWord(ref.bank)) + " " + std::to_string(n),
                    SoundNameOf(SoundKind::WaveSequence, ref.bank, n, names, library));
    case WaveRef::Kind::Wave: return Joined("wave " + std::to_string(n), pcm);
    case WaveRef::Kind::ExpansionWave: return Joined("expansion wave " + std::to_string(n), pcm);
    // Inputs are told from 1, so w equal to kFirstInput reads "input 1".
    case WaveRef::Kind::Input: return "input " + std::to_string(ref.w - kFirstInput + 1);
    case WaveRef::Kind::Unknown: break;
  }
  // Shows the raw w, not Number().
  return "unknown " + std::to_string(ref.w);
}

std::string PatchRefText(uint8_t bank, int patch, const ReferenceNames& names, const Library& library) {
  return Joined(std::string(BankWord(bank)) + " " + std::to_string(patch),
                SoundNameOf(SoundKind::Patch, bank, patch, names, library));
}

}  // namespace bw::banks
