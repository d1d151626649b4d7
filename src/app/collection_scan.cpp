// A file read for the index: recognised by its extension and content, its sounds with their
// fingerprints and references.
#include "app/collection_scan.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "app/reference_names.h"
#include "banks/backup.h"
#include "banks/formats.h"
#include "banks/library.h"
#include "banks/records.h"
#include "banks/sound_refs.h"
#include "banks/step_pool.h"
#include "banks/sysex.h"
#include "banks/wsram.h"

namespace bw::app {

namespace {

// A synth's whole memory is well under a megabyte; far larger files are no bank and are not read.
constexpr uint64_t kLargest = 64u << 20;

std::string KindText(banks::SoundKind kind) { return std::string(banks::SoundKindWord(kind)); }

// The record or sequence without its name, hashed with its kind, so a renamed copy has the same.
uint64_t Fingerprint(const banks::HeldBank& bank, int n) {
  // Adding the kind to the seed keeps a patch and a performance of equal bytes apart. Stored
  // fingerprints depend on this constant, so changing it would stop newly read sounds from
  // matching those already indexed.
  const uint64_t seed = 0x5157A71C0000ull + static_cast<uint64_t>(bank.kind);
  const std::span<const uint8_t> data = bank.Data();
  if (bank.kind == banks::SoundKind::WaveSequence) {
    // By header and steps in play order, not by where the pool keeps them.
    const banks::LooseSequence seq = banks::TakeSequence(data, n);
    // Kept per thread, so its capacity is reused from one sound to the next; assign replaces
    // whatever the last call left.
    thread_local std::vector<uint8_t> bytes;
    bytes.assign(seq.header.begin(), seq.header.end());
    for (const banks::Step& s : seq.steps) bytes.insert(bytes.end(), s.begin(), s.end());
    return ContentHash(bytes.data(), bytes.size(), seed);
  }
  const size_t length = bank.kind == banks::SoundKind::Patch ? banks::kPatchRecordLength : banks::kPerformanceRecordLength;
  thread_local std::vector<uint8_t> record;
  record.assign(data.begin() + static_cast<std::ptrdiff_t>(banks::RecordOffset(bank.kind, n)),
                data.begin() + static_cast<std::ptrdiff_t>(banks::RecordOffset(bank.kind, n) + length));
  // Both offsets count from the start of the bank, so their difference is the name's place in the
  // copied record: a record at 1000 with its name at 1010 gives 10.
  const size_t nameAt = banks::NameOffset(bank.kind, n) - banks::RecordOffset(bank.kind, n);
  std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(nameAt), banks::NameWidth(bank.kind), 0);
  return ContentHash(record.data(), record.size(), seed);
}

// Appends an entry for each slot of the bank, empty sequences included, so the numbers run without
// gaps.
void AddSounds(const banks::HeldBank& bank, const banks::Library& library, IndexedFile& out) {
  const banks::ReferenceNames& names = SharedReferenceNames();
  for (int n = 0; n < banks::SoundCount(bank.kind); ++n) {
    IndexedSound s;
    s.empty = bank.kind == banks::SoundKind::WaveSequence && banks::DecodeSequence(bank.Data(), n).empty;
    s.kind = KindText(bank.kind);
    s.bank = std::string(banks::BankWord(bank.bank));
    s.number = n;
    s.slot = banks::SlotText(bank.kind, bank.bank, n);
    s.name = banks::SoundName(bank.Data(), bank.kind, n);
    s.fingerprint = Fingerprint(bank, n);
    for (const banks::ReferenceEntry& r : banks::SoundReferences(bank, n, library, names)) {
      if (r.kind == "effect" || r.kind == "unknown") continue;
      // An absent number is stored as 0, the same as a real number 0.
      s.refs.push_back({r.kind, r.bank.value_or(""), r.number.value_or(0), r.name.value_or("")});
    }
    out.sounds.push_back(std::move(s));
  }
}

// The kinds that have a bank in the library, joined in the fixed order of the loop: patches and
// wave sequences without performances give "patch,seq".
std::string KindsOf(const banks::Library& library) {
  std::string kinds;
  for (banks::SoundKind k : {banks::SoundKind::Patch, banks::SoundKind::Performance, banks::SoundKind::WaveSequence}) {
    if (library.OfKind(k).empty()) continue;
    if (!kinds.empty()) kinds += ",";
    kinds += KindText(k);
  }
  return kinds;
}

// The state starts as NotBank, so a path that returns with only a problem set reports the file as
// not a bank.
void ReadContent(const platform::Bytes& bytes, banks::ContainerFormat format, const std::string& path, IndexedFile& out) {
  out.container = std::string(banks::Format(format).word);
  const std::string fileName = path.substr(path.rfind('/') + 1);
  if (format == banks::ContainerFormat::XOR) {
    // X-oR files hold raw data the index does not look into: the file is known by its kind.
    const banks::BankType type = banks::RecogniseBank(format, fileName, bytes.size());
    if (type == banks::BankType::NotRecognised) {
      out.problem = "not an X-oR file of a known kind";
      return;
    }
    out.state = FileState::Bank;
    out.kinds = std::string(banks::LongName(type));
    return;
  }
  if (format == banks::ContainerFormat::WSRAM) {
    // A parse failure caught here leaves the file as NotBank with its size and hash kept; passed
    // on to ScanFile it would become Unreadable and lose the hash.
    try {
      // Read whole as the sound commands read it: the file may hold more steps than a bank's pool.
      const banks::Library library = banks::LibraryFromWsram(banks::ReadWsram(bytes));
      out.state = FileState::Bank;
      out.kinds = KindsOf(library);
      for (const banks::HeldBank& b : library.banks) AddSounds(b, library, out);
    } catch (const std::exception& e) {
      out.problem = std::string("not a software RAM file: ") + e.what();
    }
    return;
  }
  // Clamped so that a file shorter than its format's header starts the walk at its end, not beyond
  // it.
  const size_t start = std::min<size_t>(banks::SysexStart(format), bytes.size());
  if (banks::RecogniseBackup(bytes)) out.container = "backup";
  const banks::SysexWalk walk = banks::WalkSysex(bytes, start);
  size_t wavestation = 0;
  for (const banks::SysexMessage& m : walk.messages) {
    if (m.wavestation) ++wavestation;
    // A complete message of another device is passed over, but one cut short counts as damage.
    // Only the first fault is kept, while the loop runs on to count the Wavestation messages.
    const bool foreign = !m.wavestation && m.terminated;
    if (m.Sound() || foreign || !out.problem.empty()) continue;
    const std::vector<std::string> faults = m.Faults();
    out.problem = "message at offset " + std::to_string(m.offset) + ": " + (faults.empty() ? "damaged" : faults.front());
  }
  // This replaces any fault noted in the loop: damage matters only in a file with at least one
  // Wavestation message.
  if (wavestation == 0) {
    out.problem = "holds no Wavestation dump";
    return;
  }
  // Damaged files are read too, so the sounds ReadLibrary finds in them are still indexed, under
  // the state Damaged.
  const banks::Library library = banks::ReadLibrary(bytes, start);
  out.state = out.problem.empty() ? FileState::Bank : FileState::Damaged;
  const banks::BankType type = banks::RecogniseBank(format, fileName, bytes.size());
  out.kinds = type != banks::BankType::NotRecognised ? std::string(banks::LongName(type)) : KindsOf(library);
  for (const banks::HeldBank& b : library.banks) AddSounds(b, library, out);
}

}  // namespace

bool IndexableName(const std::string& path) {
  return banks::FormatFromExtension(path.substr(path.rfind('/') + 1)).has_value();
}

// Failures derived from std::exception while reading or parsing come back as a state and a
// problem, so one bad file does not end a run over many.
IndexedFile ScanFile(platform::Files& files, const std::string& path, uint64_t size, int64_t mtime) {
  IndexedFile out;
  out.path = path;
  out.size = size;
  out.mtime = mtime;
  const std::optional<banks::ContainerFormat> format = banks::FormatFromExtension(path.substr(path.rfind('/') + 1));
  if (!format) {
    out.problem = "no bank file extension";
    return out;
  }
  // Judged by the caller's size before reading: 67108864 bytes is still read, one more is not, and
  // the hash stays 0.
  if (size > kLargest) {
    out.problem = "too large to be a bank file";
    return out;
  }
  try {
    const platform::Bytes bytes = files.ReadAll(path);
    // The file may have changed since the caller took its size, so the length actually read is
    // recorded, in step with the hash.
    out.size = bytes.size();
    out.hash = FileHash(bytes.data(), bytes.size());
    ReadContent(bytes, *format, path, out);
  } catch (const std::exception& e) {
    // Starts afresh because ReadContent may have filled in the container, kinds or some sounds
    // before it threw.
    out = IndexedFile();
    out.path = path;
    out.size = size;
    out.mtime = mtime;
    out.state = FileState::Unreadable;
    out.problem = e.what();
  }
  return out;
}

}  // namespace bw::app
