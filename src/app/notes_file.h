// Turning the bytes of the notes file into the lines the viewer shows (pure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bw::app {

inline constexpr const char* kNotesFileName = "bkwrt24b.txt";
inline constexpr size_t kNoteWidth = 80;

// Lines end with CR LF or a bare LF; a last line without an end counts too. Tabs expand to
// the next multiple of 8 columns, other control codes show as blanks, and each line is cut to
// 80 characters. At most capacity lines are kept. The lines are code page 437 screen codes.
std::vector<std::string> ParseNoteLines(std::span<const uint8_t> bytes, size_t capacity);

}  // namespace bw::app
