// A bank file held with its sound banks, as the Library screens and the sound subcommands work on
// it: read once, changed in memory, written back all or none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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
  // The file as read (or last written): one changed since then is not written over.
  std::optional<platform::FileIdentity> identity;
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
// its banks), then the files written all or none (Files::WriteAllOrNothing), each under its lock
// and only while it is still the file that was read (platform::FileChanged otherwise). A caller
// that changes what it read takes the files' lock (Files::LockForWriting) before reading them, so
// that a second writer waits for the first instead of being refused.
void WriteBankDocuments(platform::Files& files, const std::vector<BankDocument*>& changed);

}  // namespace bw::app
