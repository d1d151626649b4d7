// One file read for the collection index: its container, kinds, content hash, state and sounds.
#pragma once

#include <cstdint>
#include <string>

#include "app/collection.h"
#include "platform/files.h"

namespace bw::app {

// Whether the index reads a file of this name at all: the extensions of the containers.
bool IndexableName(const std::string& path);

// Reads path (size and mtime as the walk found them). A file no container names, or one holding
// no Wavestation dump, is NotBank; framing or checksum faults make it Damaged with its sounds
// that can be read; a file that cannot be read is Unreadable. Never throws for the file's content.
IndexedFile ScanFile(platform::Files& files, const std::string& path, uint64_t size, int64_t mtime);

}  // namespace bw::app
