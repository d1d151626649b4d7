// A bank file held with its sound banks, as the Library screens and the sound subcommands work on
// it: read once, changed in memory, written back all or none.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "banks/formats.h"
#include "banks/library.h"
#include "platform/files.h"

namespace bw::app {

struct BankDocument {
  std::string path;
  banks::ContainerFormat format = banks::ContainerFormat::SYX;
  platform::Bytes bytes;  // the file as read
  banks::Library library;
  std::array<uint8_t, 2> wsramMark{};  // a software RAM file's bytes 8-9, written back as read
};

// Reads path as a file of format. A software RAM file is held as the combined bank it stands for,
// on RAM1 (the bank its own references name), as it is: however many steps its sequences have. Throws banks::BankFault, its text the reason, when
// the file is longer than limit (before reading it), holds no Wavestation dump, or is a software
// RAM file that cannot be read as one.
BankDocument ReadBankDocument(platform::Files& files, const std::string& path, banks::ContainerFormat format,
                              uint64_t limit);

// Every changed bank encoded again into its file's bytes (a software RAM file made again from
// its banks), then the files written all or none (Files::WriteAllOrNothing).
void WriteBankDocuments(platform::Files& files, const std::vector<BankDocument*>& changed);

}  // namespace bw::app
