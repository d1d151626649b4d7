// The collection index: index of a new tree of bank files of real sizes against cat-ing every
// file, a second index of the unchanged tree against find -printf, the peak memory of both, and
// find by name and by use over an index of about a million sounds against grep -c of the names.
// BENCH_COLLECTION_FILES sets the size of the big tree (100,000 by default).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/collection.h"
#include "banks/records.h"
#include "fixtures/wavestation.h"
#include "launch.h"
#include "support/sim_app.h"

namespace {

namespace fs = std::filesystem;
using bw::banks::BankType;
using bw::fixtures::Bytes;

constexpr int kPerFolder = 100;
constexpr uint64_t kFindSounds = 1000000;

const char* const kWords[] = {"Bell", "Pad", "Glass", "Harp", "Vox", "Brass", "Drum", "Wave", "Solar", "Ice",
                              "Deep", "Lush", "Bass", "Lead", "Air", "Soft", "Dark", "Warm", "Pluck", "Str",
                              "Organ", "Choir", "Flute", "Sweep", "Tine", "Mallet", "Drops", "Wind", "Zen", "Noise",
                              "Hit", "Echo"};
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];

uint32_t Mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA6Bu;
  h ^= h >> 15;
  h *= 0xC2B2AE35u;
  return h ^ (h >> 13);
}

// A name of two words and a number, different across the tree as a collection's are.
std::string NameFor(uint32_t file, uint32_t sound, size_t width) {
  const uint32_t h = Mix(file, sound);
  std::string name = std::string(kWords[h % kWordCount]) + " " + kWords[(h >> 8) % kWordCount] + " " +
                     std::to_string((h >> 16) % 100);
  if (width == 8) name = std::string(kWords[h % kWordCount]).substr(0, 4) + std::to_string((h >> 16) % 100);
  name.resize(std::min(name.size(), width - 1));
  return name;
}

void PutName(Bytes& decoded, size_t at, size_t width, const std::string& name) {
  for (size_t i = 0; i < width; ++i) decoded[at + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : ' ';
  decoded[at + width - 1] = 0;
}

// The library fixture's bank of a kind, every sound renamed for this file.
Bytes Named(BankType type, uint32_t file, uint8_t bank) {
  const bw::banks::SoundKind kind = type == BankType::Patch         ? bw::banks::SoundKind::Patch
                                    : type == BankType::Performance ? bw::banks::SoundKind::Performance
                                                                    : bw::banks::SoundKind::WaveSequence;
  Bytes decoded = bw::fixtures::LibraryDecoded(type);
  for (int n = 0; n < bw::banks::SoundCount(kind); ++n)
    PutName(decoded, bw::banks::NameOffset(kind, n), bw::banks::NameWidth(kind),
            NameFor(file, static_cast<uint32_t>(n + 100 * bank + 1000 * static_cast<int>(kind)), bw::banks::NameWidth(kind)));
  return bw::fixtures::Message(bw::banks::BankMessageType(kind), decoded, 1, true, bank);
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// File i: a combined bank (65,512 bytes), a full backup (117,102), a patch, performance or wave
// sequence bank (29,828, 18,108, 17,576), in turn; every file of its own content.
Bytes FileFor(uint32_t i, const Bytes& backupTail) {
  switch (i % 5) {
    case 0: return Join({Named(BankType::Patch, i, 0), Named(BankType::Performance, i, 0), Named(BankType::WaveSequence, i, 0)});
    case 1:
      return Join({Named(BankType::Performance, i, 0), Named(BankType::Performance, i, 1), Named(BankType::Patch, i, 0),
                   Named(BankType::Patch, i, 1), Named(BankType::WaveSequence, i, 0), backupTail});
    case 2: return Named(BankType::Patch, i, 0);
    case 3: return Named(BankType::Performance, i, 0);
  }
  return Named(BankType::WaveSequence, i, 0);
}

uint64_t WriteTree(const std::string& tree, int files) {
  const Bytes backup = bw::fixtures::FullBackup();
  const size_t head = 2 * 18108 + 2 * 29828 + 17576;
  const Bytes tail(backup.begin() + static_cast<std::ptrdiff_t>(head), backup.end());
  uint64_t bytes = 0;
  for (int i = 0; i < files; ++i) {
    char folder[32];
    std::snprintf(folder, sizeof folder, "/d%04d", i / kPerFolder);
    if (i % kPerFolder == 0) fs::create_directories(tree + folder);
    char name[32];
    std::snprintf(name, sizeof name, "/bank%06d.syx", i);
    const Bytes b = FileFor(static_cast<uint32_t>(i), tail);
    if (i < 5 && !bw::fixtures::MessagesValid(b)) throw std::runtime_error("a generated bank is not valid");
    bw::fixtures::WriteBytes(tree + folder + name, b);
    bytes += b.size();
  }
  return bytes;
}

// Every sound's name, and every name a sound uses, once for each file holding it: grep's input.
std::pair<uint64_t, uint64_t> WriteNameFiles(const std::string& db, const std::string& names, const std::string& refs) {
  bw::app::Collection c = bw::app::Collection::Open(db, bw::app::Collection::Mode::Read);
  std::ofstream namesOut(names), refsOut(refs);
  uint64_t sounds = 0, used = 0;
  c.EachSound([&](const std::string& name, const std::vector<std::string>& uses) {
    namesOut << name << "\n";
    ++sounds;
    for (const std::string& u : uses) refsOut << u << "\n";
    used += uses.size();
  });
  return {sounds, used};
}

void PrintLoad() {
  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

double Seconds(const std::vector<std::string>& args, std::vector<int> statuses = {0}) {
  return bw::bench::LaunchExpecting(args, std::move(statuses)).seconds;
}

}  // namespace

int main() {
  try {
    const char* sized = std::getenv("BENCH_COLLECTION_FILES");
    const int files = sized ? std::atoi(sized) : 100000;
    // BENCH_COLLECTION_WRITE=DIR: only write the tree there, for looking at one run closely.
    if (const char* only = std::getenv("BENCH_COLLECTION_WRITE")) {
      WriteTree(only, files);
      return 0;
    }
    // Timed as a user runs it: installed, its names data found as installed.
    const bw::bench::Installed installed(bw::bench::BuildDir());
    const std::string binary = installed.Program();
    bw::test::TempDir dir;
    const std::string tree = (dir.Path() / "tree").string();
    const std::string db = (dir.Path() / "collection.db").string();
    const uint64_t bytes = WriteTree(tree, files);
    std::printf("bench_collection: %d bank files (%.1f MB) in %d folders\n", files, static_cast<double>(bytes) / 1e6,
                (files + kPerFolder - 1) / kPerFolder);
    PrintLoad();

    // A new tree: the index made from nothing, beside cat of every file (both with the files cached).
    // BENCH_COLLECTION_ROUNDS paired rounds (3 by default), each index made from nothing.
    const char* roundsText = std::getenv("BENCH_COLLECTION_ROUNDS");
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 3;
    const std::vector<std::string> cat = {"find", tree, "-type", "f", "-exec", "cat", "{}", "+"};
    long peak = 0;
    const auto first = bw::bench::PairedRounds(
        rounds,
        [&] {
          for (const char* side : {"", "-wal", "-shm"}) fs::remove(db + side);
          const bw::bench::Launched r = bw::bench::LaunchExpecting({binary, "index", tree, "--db", db}, {0});
          peak = std::max(peak, r.maxRssKiB);
          return r.seconds;
        },
        [&] { return Seconds(cat); });
    bw::bench::PrintBeside("index, a new tree", first, "find -exec cat {} +", "s", 2.0);

    // The same tree unchanged.
    const auto again = bw::bench::PairedRounds(
        rounds,
        [&] {
          const bw::bench::Launched r = bw::bench::LaunchExpecting({binary, "index", tree, "--db", db}, {0});
          peak = std::max(peak, r.maxRssKiB);
          return r.seconds;
        },
        [&] { return Seconds({"find", tree, "-type", "f", "-printf", "%s %T@\n"}); });
    bw::bench::PrintBeside("index again, unchanged", again, "find -printf '%s %T@\\n'", "s", 1.0);
    std::printf("%-34s %10.1f MiB (goal < 64 MiB): %s\n", "peak memory of index", static_cast<double>(peak) / 1024,
                peak < 64 * 1024 ? "met" : "NOT met");
    std::printf("index file: %.1f MB\n", static_cast<double>(fs::file_size(db)) / 1e6);

    // An index of about a million sounds: the first folders of the tree.
    const std::string small = (dir.Path() / "million.db").string();
    std::vector<std::string> args = {binary, "index", "--db", small};
    const int folders = std::min((files + kPerFolder - 1) / kPerFolder, static_cast<int>(kFindSounds / (73 * kPerFolder)) + 1);
    for (int f = 0; f < folders; ++f) {
      char folder[32];
      std::snprintf(folder, sizeof folder, "/d%04d", f);
      args.push_back(tree + folder);
    }
    bw::bench::LaunchExpecting(args, {0});
    const std::string names = (dir.Path() / "names.txt").string();
    const std::string refs = (dir.Path() / "refs.txt").string();
    const auto [sounds, used] = WriteNameFiles(small, names, refs);
    std::printf("find over %llu sounds (%llu named references), median of %d paired rounds\n",
                static_cast<unsigned long long>(sounds), static_cast<unsigned long long>(used), rounds);
    struct Query {
      const char* figure;
      std::vector<std::string> find;
      std::vector<std::string> grep;
    };
    const std::vector<Query> queries = {
        {"find 'glass harp 7'", {binary, "find", "glass harp 7", "--db", small}, {"grep", "-c", "-i", "glass harp 7", names}},
        {"find 'ice*zen'", {binary, "find", "ice*zen", "--db", small}, {"grep", "-c", "-i", "ice.*zen", names}},
        // Which patches play the wave PipeOrg2; which performances play the ROM patch Motion.
        {"find --uses PipeOrg2 --kind patch", {binary, "find", "--uses", "PipeOrg2", "--kind", "patch", "--db", small},
         {"grep", "-c", "-i", "-x", "PipeOrg2", refs}},
        {"find --uses Motion --kind perf", {binary, "find", "--uses", "Motion", "--kind", "perf", "--db", small},
         {"grep", "-c", "-i", "-x", "Motion", refs}},
    };
    for (const Query& q : queries) {
      const auto p = bw::bench::PairedRounds(
          rounds, [&] { return Seconds(q.find, {0, 1}); }, [&] { return Seconds(q.grep, {0, 1}); });
      bw::bench::PrintBeside(q.figure, p, "grep -c", "s", 0.2);
    }
    PrintLoad();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_collection: %s\n", e.what());
    return 1;
  }
}
