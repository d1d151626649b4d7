// The strict UTF-8 coder and the ASCII case helpers.
#include "platform/text.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace bw::platform {
namespace {

TEST(Utf8, StrictDecoding) {
  using K = Utf8Step::Kind;
  struct Case {
    const char* bytes;
    K kind;
    char32_t code;
    size_t length;
  };
  const Case cases[] = {
      {"A", K::Char, 'A', 1},
      {"\xC3\xA9", K::Char, 0xE9, 2},
      {"\xE2\x94\x80", K::Char, 0x2500, 3},
      {"\xF4\x8F\xBF\xBF", K::Char, 0x10FFFF, 4},
      {"\xC0\xAF", K::Invalid, 0, 1},          // overlong "/"
      {"\xC1\xBF", K::Invalid, 0, 1},          // overlong
      {"\xE0\x80\xAF", K::Invalid, 0, 1},      // overlong, three bytes
      {"\xF0\x80\x80\xAF", K::Invalid, 0, 1},  // overlong, four bytes
      {"\xED\xA0\x80", K::Invalid, 0, 1},      // surrogate D800
      {"\xF4\x90\x80\x80", K::Invalid, 0, 1},  // above 10FFFF
      {"\xF5\x80\x80\x80", K::Invalid, 0, 1},
      {"\x80", K::Invalid, 0, 1},              // a lone continuation byte
      {"\xE2\x28\xA1", K::Invalid, 0, 1},      // broken after the lead byte
      {"\xE2\x94\x28", K::Invalid, 0, 2},      // broken after two bytes: both dropped
      {"\xE2\x94", K::Incomplete, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    Utf8Step s = DecodeUtf8(c.bytes);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.length, c.length);
    if (c.kind == K::Char) {
      EXPECT_EQ(s.code, c.code);
    }
  }
  EXPECT_EQ(ValidUtf8("a\xC0\xAFz\xED\xA0\x80"), "a\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  std::string round;
  for (char32_t c : {U'\u00E9', U'\u2500', U'\U0001F600'}) AppendUtf8(round, c);
  EXPECT_EQ(round, "\xC3\xA9\xE2\x94\x80\xF0\x9F\x98\x80");
  EXPECT_TRUE(IsValidUtf8(round));
}

// File names reach the screen through the same coder: an overlong slash is no slash.
TEST(Utf8, ScreenNamesUseTheStrictCoder) {
  EXPECT_EQ(Utf8ToCp437("a\xC0\xAF" "b"), "a??b");
  EXPECT_EQ(Utf8ToCp437("\xC3\xA9"), "\x82");
}

TEST(AsciiCase, OnlyAsciiLettersChange) {
  EXPECT_EQ(AsciiLower("RAM-1 \xC3\x89"), "ram-1 \xC3\x89");
  EXPECT_EQ(AsciiUpper("c:\\x\xE9"), "C:\\X\xE9");
}

}  // namespace
}  // namespace bw::platform
