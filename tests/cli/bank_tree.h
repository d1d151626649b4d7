// A folder of generated banks of every kind and container, a multi-message backup, a damaged and foreign files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/bank_sim.h"
#include "fixtures/wavestation.h"

namespace bw::test {

using banks::BankType;
using banks::ContainerFormat;
using fixtures::Bytes;

// Generates the banks the command-line tests run on, from single messages up to a folder with
// every container format. JoinParts and OnePart assemble messages into byte strings, from which
// Backup makes its nine-message file. WriteBankTree writes those files and others beside the plain
// banks, then dates them all alike. Content depends on fixed options and seeds, so golden outputs
// can be compared between runs.
inline Bytes JoinParts(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A bank type may span several messages; at() throws if the index is past the last one.
inline Bytes OnePart(BankType type, size_t index, const fixtures::DumpOptions& o = {}) { return fixtures::BankParts(type, o).at(index); }

// Nine messages back to back as a full backup from the synthesizer holds them (117102 bytes).
inline Bytes Backup() {
  fixtures::DumpOptions a;
  a.memoryBank = 0;
  fixtures::DumpOptions b;
  b.memoryBank = 1;
  // The second seed makes the two banks differ in content as well as in bank number.
  b.seed = 2;
  // Order and lengths are fixed by a test that expects the last message at offset 117027.
  return JoinParts({OnePart(BankType::Performance, 0, a), OnePart(BankType::Performance, 0, b), OnePart(BankType::Patch, 0, a),
               OnePart(BankType::Patch, 0, b), OnePart(BankType::WaveSequence, 0, a), OnePart(BankType::MultimodeSetup, 0),
               OnePart(BankType::Scales, 0), OnePart(BankType::PerformanceMap, 0), OnePart(BankType::GlobalData, 0)});
}

// A Patch bank whose checksum byte is one too high.
inline Bytes BadChecksumPatch() {
  Bytes bank = fixtures::SyxFile(BankType::Patch);
  // The checksum stands just before the closing F7. The mask keeps it a 7-bit data byte, so 0x7F
  // becomes 0x00 and still differs.
  bank[bank.size() - 2] = static_cast<uint8_t>((bank[bank.size() - 2] + 1) & 0x7F);
  return bank;
}

// Writes the whole tree into dir (created), every file dated 7 November 1996.
inline void WriteBankTree(const std::string& dir) {
  std::filesystem::create_directories(dir);
  struct Kind {
    BankType type;
    const char* stem;
  };
  const Kind kinds[] = {{BankType::Patch, "patch"},         {BankType::Performance, "performance"},
                        {BankType::WaveSequence, "waveseq"}, {BankType::PerformanceMap, "perfmap"},
                        {BankType::GlobalData, "global"},    {BankType::MultimodeSetup, "multimode"},
                        {BankType::Scales, "scales"},        {BankType::Combined, "combined"}};
  int n = 0;
  for (ContainerFormat format : {ContainerFormat::SX, ContainerFormat::SYX, ContainerFormat::BLK}) {
    const char* ext = format == ContainerFormat::SX ? ".sx" : format == ContainerFormat::SYX ? ".syx" : ".blk";
    for (const Kind& k : kinds) {
      // Skips kinds the format has no length for, before n is counted up. A new kind shifts the
      // channel, bank and seed of all later files, and with them the golden outputs. For n = 17
      // they are 2, 2 and 27.
      if (!banks::BankLength(k.type, format)) continue;
      fixtures::DumpOptions o;
      o.channel = 1 + (n % 16);
      o.memoryBank = static_cast<uint8_t>(n % 5);
      o.seed = static_cast<uint32_t>(10 + n);
      ++n;
      if (k.type == BankType::Combined) o.combinedOrder = {BankType::WaveSequence, BankType::Patch, BankType::Performance};
      fixtures::WriteBytes(dir + "/" + k.stem + ext, fixtures::BankFile(format, k.type, o));
    }
  }
  for (BankType type : {BankType::Patch, BankType::Performance, BankType::WaveSequence, BankType::GlobalData,
                        BankType::MultimodeSetup, BankType::All}) {
    fixtures::WriteBytes(dir + "/xor." + fixtures::XorExtension(type), fixtures::XorFile(type));
  }
  fixtures::WriteBytes(dir + "/backup.syx", Backup());
  fixtures::WriteBytes(dir + "/badsum.syx", BadChecksumPatch());
  fixtures::WriteBytes(dir + "/foreign-yamaha.syx", Bytes{0xF0, 0x43, 0x00, 0x09, 0x20, 0x00, 0x01, 0x02, 0x7D, 0xF7});
  fixtures::WriteBytes(dir + "/foreign-notes.txt", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  fixtures::WriteBytes(dir + "/empty.syx", Bytes{});
  fixtures::WriteBytes(dir + "/short.syx", Bytes{0xF0, 0x42, 0x30});
  // Has to come last, as writing a file would reset its date.
  for (const auto& e : std::filesystem::directory_iterator(dir)) SetDate(e.path().string(), 1996, 11, 7);
}

}  // namespace bw::test
