// Lines of the notes file as the viewer shows them.
#include "app/notes_file.h"

namespace bw::app {

namespace {

// Turns the file's bytes into display lines in one forward pass: each round of the outer loop
// makes one line, and the inner loop consumes everything up to the LF, so text past the width is
// dropped, not wrapped.
constexpr size_t kTabStop = 8;

bool Printable(uint8_t code) { return code >= 32 && code != 127; }

}  // namespace

std::vector<std::string> ParseNoteLines(std::span<const uint8_t> bytes, size_t capacity) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size() && lines.size() < capacity) {
    std::string line;
    for (; pos < bytes.size() && bytes[pos] != '\n'; ++pos) {
      const uint8_t code = bytes[pos];
      // A CR vanishes only right before an LF or as the very last byte; elsewhere it falls through
      // and shows as a blank.
      if (code == '\r' && (pos + 1 == bytes.size() || bytes[pos + 1] == '\n')) continue;
      if (line.size() >= kNoteWidth) continue;
      if (code == '\t') {
        // From 5 columns this adds 8 - 5 = 3 blanks; from 8 columns it adds a full 8.
        line.append(kTabStop - line.size() % kTabStop, ' ');
      } else {
        line += static_cast<char>(Printable(code) ? code : ' ');
      }
    }
    if (pos < bytes.size()) ++pos;  // the LF
    if (line.size() > kNoteWidth) line.resize(kNoteWidth);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace bw::app
