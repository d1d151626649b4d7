// Lines of the notes file: line ends, tabs, control codes, the width and the capacity; and the
// guide that ships with the program fits the viewer.
#include <gtest/gtest.h>

#include "app/notes_file.h"
#include "support/sim_app.h"

namespace bw {
namespace {

using app::ParseNoteLines;

std::vector<std::string> Parse(const std::string& text, size_t capacity = 160) {
  return ParseNoteLines(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), capacity);
}

using Lines = std::vector<std::string>;

TEST(ParseNoteLines, LineEnds) {
  EXPECT_EQ(Parse(""), Lines{});
  EXPECT_EQ(Parse("\r\n"), Lines{""});
  EXPECT_EQ(Parse("a\r\nb\r\n"), (Lines{"a", "b"}));
  EXPECT_EQ(Parse("a\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(Parse("a\r\n\r\nb\r"), (Lines{"a", "", "b"}));
  // A CR inside a line is a control code like any other.
  EXPECT_EQ(Parse("a\rb\r\n"), Lines{"a b"});
}

TEST(ParseNoteLines, TabsExpandToEightColumnsAndControlCodesShowAsBlanks) {
  EXPECT_EQ(Parse("\tx"), Lines{"        x"});
  EXPECT_EQ(Parse("abc\tx\ty"), Lines{"abc     x       y"});
  EXPECT_EQ(Parse("1234567\tx"), Lines{"1234567 x"});
  EXPECT_EQ(Parse("12345678\tx"), Lines{"12345678        x"});
  EXPECT_EQ(Parse(std::string("a\x01\x1b\x7f" "b\0c", 7)), Lines{"a   b c"});
  // Code page 437 letters and lines pass unchanged.
  EXPECT_EQ(Parse("\x82\xc4\xff"), Lines{"\x82\xc4\xff"});
}

TEST(ParseNoteLines, CutTo80AfterTabs) {
  EXPECT_EQ(Parse(std::string(100, 'x')), Lines{std::string(80, 'x')});
  EXPECT_EQ(Parse(std::string(80, 'x')), Lines{std::string(80, 'x')});
  EXPECT_EQ(Parse(std::string(9, '\t') + "tail"), Lines{std::string(72, ' ') + "tail"});
  EXPECT_EQ(Parse(std::string(10, '\t') + "tail"), Lines{std::string(80, ' ')});
  EXPECT_EQ(Parse(std::string(76, 'x') + "\tend"), Lines{std::string(76, 'x') + "    "});
}

TEST(ParseNoteLines, KeepsAtMostCapacityLines) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += std::to_string(i) + "\r\n";
  auto lines = Parse(text);
  ASSERT_EQ(lines.size(), 160u);
  EXPECT_EQ(lines.front(), "0");
  EXPECT_EQ(lines.back(), "159");
  EXPECT_EQ(Parse("a\r\nb\r\nc", 2), (Lines{"a", "b"}));
  EXPECT_EQ(Parse("a", 0), Lines{});
}

TEST(NotesFile, TheGuideFitsTheViewer) {
  const std::string text = test::ReadFileText(std::string(BANKWRIGHT_SOURCE_DIR) + "/data/bkwrt24b.txt");
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  size_t lines = 0;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "line " << lines + 1 << " does not end with CR LF";
    const std::string line = text.substr(start, end - start);
    ++lines;
    EXPECT_LE(line.size(), 80u) << "line " << lines;
    for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << "line " << lines << " holds code " << int(c);
    start = end + 2;
  }
  // Fewer than 160 lines, so the header shows the count rather than "Out".
  EXPECT_LT(lines, 160u);
  EXPECT_GT(lines, 16u);
}

}  // namespace
}  // namespace bw
