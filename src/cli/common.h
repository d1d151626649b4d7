// Helpers shared by the subcommands: file lists, formats by extension, names, dates, statuses.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "banks/formats.h"
#include "banks/sysex.h"
#include "cli/cli.h"
#include "midi/ports.h"
#include "platform/files.h"

namespace bw::cli {

// The format a file's extension names: .sx, .syx, .blk, .wsram, .w* (any case); nothing otherwise.
std::optional<banks::ContainerFormat> FormatFromExtension(std::string_view path);
// "sx", "syx", "blk", "xor", "wsram" as --format takes them.
std::optional<banks::ContainerFormat> FormatFromWord(std::string_view word);
std::string_view FormatWord(banks::ContainerFormat format);   // "sx" ...
std::string_view FormatTitle(banks::ContainerFormat format);  // "SX (Master Tracks)" ...
// "Patch", "WaveSequence", ... "NotRecognised": the stable names of the JSON output.
std::string_view KindWord(banks::BankType type);

// The files named, directories walked (in name order) when recursive. A name that cannot be
// used is reported on err and counted in failures.
std::vector<std::string> ExpandFiles(const std::vector<std::string>& names, bool recursive, std::ostream& err,
                                     int& failures);

// Size and last-write date (YYYY-MM-DD, local time) of a regular file, from one stat; throws
// std::system_error with the path as the file layer does.
struct FileFacts {
  uint64_t length = 0;
  std::string date;
};
FileFacts StatFile(const std::string& path);

// The message of a failure, for "bankwright: ..." lines and JSON "error" fields.
std::string ErrorText(const std::exception& e);

// Keeps the most serious status: failure, then damaged, then not recognised, then ok.
int WorseStatus(int a, int b);

// A message framed F0 to F7 that is not a Wavestation one (another device's, a universal
// message): listed and sent as it stands, never counted as a fault.
bool ForeignMessage(const banks::SysexMessage& m);
// The faults of a message that count: none for a well-framed foreign message.
std::vector<std::string> FaultsOf(const banks::SysexMessage& m);
inline bool Faulty(const banks::SysexMessage& m) { return !m.Sound() && !ForeignMessage(m); }

// Files of the context, or one owned here.
class FilesRef {
 public:
  explicit FilesRef(Context& context) : files_(context.files ? *context.files : own_) {}
  platform::Files& operator*() { return files_; }
  platform::Files* operator->() { return &files_; }

 private:
  platform::Files own_;
  platform::Files& files_;
};

// Text for people: code page 437 bytes (names from the banks) as UTF-8.
std::string Printable(std::string_view cp437);

// The two port lists as `ports` prints them: numbered lines, or one JSON object.
void PrintPortLists(std::ostream& out, const std::vector<midi::MidiPort>& inputs,
                    const std::vector<midi::MidiPort>& outputs, bool json);

}  // namespace bw::cli
