// The kept-files folder: what a synth slot held before the program wrote over it, one file per
// write, created private, never overwritten and never removed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bw::app {

// $XDG_DATA_HOME/bankwright/kept, else ~/.local/share/bankwright/kept; empty when neither is known.
std::string KeptDirectory();

struct KeptSound {
  std::string path;     // the file, once written or read
  std::string date;     // "2027-01-02 19:40:12 UTC"
  std::string port;     // the MIDI output the dump came back through
  std::string slot;     // "RAM1:patch:34"
  std::string session;  // the same for every file one run keeps
  std::vector<uint8_t> dump;
  bool restored = false;  // a "<file>.restored" mark stands beside it
};

// A session name for this run: its date and process number.
std::string NewSession();

// Writes sound into dir (created 0700 when missing) as a new file (0600, never over another);
// sets and gives its path. Throws std::system_error when it cannot.
std::string WriteKept(const std::string& dir, KeptSound& sound);

// Reads a kept file: the header lines and the dump as they stand (the dump is checked by whoever
// sends it). Nothing, with error set, when the file is not one.
std::optional<KeptSound> ReadKept(const std::string& path, std::string& error);

// The kept files of dir, oldest first; unreadable ones are left out.
std::vector<KeptSound> ListKept(const std::string& dir);

// Marks a kept file as given back to the synth (a new file beside it; the kept file stays).
void MarkRestored(const std::string& path);

// Held while a run writes into the synth: two runs borrowing the same slots at once would keep
// each other's sounds and give the wrong one back last.
class SynthLock {
 public:
  ~SynthLock();
  SynthLock(const SynthLock&) = delete;
  SynthLock& operator=(const SynthLock&) = delete;
  // The lock of dir (a file "synth.lock" in it, created 0600); nothing, with error set, when
  // another run holds it or it cannot be made.
  static std::unique_ptr<SynthLock> Take(const std::string& dir, std::string& error);

 private:
  explicit SynthLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace bw::app
