// Shared by the tree benchmarks: folders of generated banks of every kind and container.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/wavestation.h"

namespace bw::bench {

struct Sample {
  std::string ext;
  fixtures::Bytes bytes;
};

// Every kind in every container it exists in, X-oR files included; with smallOnly, only the
// banks of at most maxBytes.
inline std::vector<Sample> BankSamples(size_t maxBytes = SIZE_MAX) {
  using banks::BankType;
  using banks::ContainerFormat;
  std::vector<Sample> out;
  const BankType kinds[] = {BankType::Patch,          BankType::Performance, BankType::WaveSequence,
                            BankType::PerformanceMap, BankType::GlobalData,  BankType::MultimodeSetup,
                            BankType::Scales,         BankType::Combined};
  for (ContainerFormat f : {ContainerFormat::SX, ContainerFormat::SYX, ContainerFormat::BLK}) {
    for (BankType k : kinds) {
      if (!banks::BankLength(k, f)) continue;
      out.push_back({f == ContainerFormat::SX ? "sx" : f == ContainerFormat::SYX ? "syx" : "blk", fixtures::BankFile(f, k)});
    }
  }
  for (BankType k : {BankType::Patch, BankType::GlobalData})
    out.push_back({fixtures::XorExtension(k), fixtures::XorFile(k)});
  std::erase_if(out, [&](const Sample& s) { return s.bytes.size() > maxBytes; });
  return out;
}

// The mix of an owner's collection at real sizes: combined banks (65,512 bytes) and full backups
// (117,102) taken from the synth, software RAM files (155,820), single banks in every raw
// container; weighted as such a collection holds them (each entry stands for a share of ten).
inline std::vector<Sample> RealSizeSamples() {
  using banks::BankType;
  using banks::ContainerFormat;
  std::vector<Sample> out;
  auto add = [&](int share, Sample s) {
    for (int i = 0; i < share; ++i) out.push_back(s);
  };
  add(5, {"syx", fixtures::LibraryCombined()});
  add(3, {"syx", fixtures::FullBackup()});
  add(2, {"wsram", fixtures::WsramFile()});
  add(3, {"syx", fixtures::LibraryBank(BankType::Patch)});
  add(2, {"syx", fixtures::LibraryBank(BankType::Performance)});
  add(1, {"syx", fixtures::LibraryBank(BankType::WaveSequence)});
  add(2, {"sx", fixtures::SxFile(BankType::Patch)});
  add(1, {"blk", fixtures::BlkFile(BankType::Performance)});
  add(1, {fixtures::XorExtension(BankType::Patch), fixtures::XorFile(BankType::Patch)});
  return out;
}

// Writes files banks, perFolder to a folder, taking the samples in turn; the bytes written.
inline uint64_t WriteBankTree(const std::string& tree, int files, int perFolder, const std::vector<Sample>& samples) {
  uint64_t bytes = 0;
  for (int i = 0; i < files; ++i) {
    const Sample& s = samples[static_cast<size_t>(i) % samples.size()];
    char folder[32];
    std::snprintf(folder, sizeof folder, "/d%04d", i / perFolder);
    char name[64];
    std::snprintf(name, sizeof name, "/bank%06d.%s", i, s.ext.c_str());
    if (i % perFolder == 0) std::filesystem::create_directories(tree + folder);
    fixtures::WriteBytes(tree + folder + name, s.bytes);
    bytes += s.bytes.size();
  }
  return bytes;
}

}  // namespace bw::bench
