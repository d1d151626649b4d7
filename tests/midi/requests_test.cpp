// Dump requests typed as KIND[:BANK], and the errors for what is none.
#include <gtest/gtest.h>

#include "midi/requests.h"

namespace bw::midi {
namespace {

TEST(ParseRequest, KindBankAndChannel) {
  struct Case {
    const char* text;
    int channel;
    std::vector<uint8_t> bytes;  // empty: refused
    const char* error;
  };
  // The third byte is 0x30 plus the channel less one: channel 3 gives 0x32 and channel 16 gives
  // 0x3F. A patch request with no bank gets bank byte 0x00, and a system request has no bank byte,
  // so it is six bytes long instead of seven.
  const Case cases[] = {
      {"patch:card", 3, {0xF0, 0x42, 0x32, 0x28, 0x1C, 0x03, 0xF7}, ""},
      {"patch", 1, {0xF0, 0x42, 0x30, 0x28, 0x1C, 0x00, 0xF7}, ""},
      {"system", 16, {0xF0, 0x42, 0x3F, 0x28, 0x0E, 0xF7}, ""},
      {"piano", 1, {}, "unknown request kind \"piano\""},
      {"patch:ram9", 1, {}, "unknown memory bank \"ram9\""},
      {"system:ram1", 1, {}, "a system request takes no bank"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> got;
    std::string error;
    EXPECT_EQ(ParseRequest(c.text, c.channel, got, error), !c.bytes.empty()) << c.text;
    if (!c.bytes.empty()) {
      EXPECT_EQ(got, c.bytes) << c.text;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
  }
}

}  // namespace
}  // namespace bw::midi

namespace bw::midi {
namespace {

TEST(ParseRequest, OneSoundBySlot) {
  std::vector<uint8_t> got;
  std::string error;
  ASSERT_TRUE(ParseRequest("patch:RAM1:5", 2, got, error)) << error;
  // A third part asks for one sound: the bank byte is followed by the slot number, and the
  // function byte is 0x10 instead of the whole bank's 0x1C.
  EXPECT_EQ(got, (std::vector<uint8_t>{0xF0, 0x42, 0x31, 0x28, 0x10, 0x00, 0x05, 0xF7}));
  ASSERT_TRUE(ParseRequest("performance:card:49", 1, got, error)) << error;
  // Slots are typed in decimal, so 49 goes out as 0x31.
  EXPECT_EQ(got, (std::vector<uint8_t>{0xF0, 0x42, 0x30, 0x28, 0x19, 0x03, 0x31, 0xF7}));
  // 35 is the first number past the last patch slot, 34.
  EXPECT_FALSE(ParseRequest("patch:RAM1:35", 1, got, error));
  EXPECT_NE(error.find("not a patch number (0-34)"), std::string::npos) << error;
  EXPECT_FALSE(ParseRequest("system:RAM1:3", 1, got, error));
  EXPECT_NE(error.find("patch BANK:N or performance BANK:N"), std::string::npos) << error;
}

}  // namespace
}  // namespace bw::midi
