// The one rule for a port typed by number or by part of its name.
#include <gtest/gtest.h>

#include "midi/port_choice.h"

namespace bw::midi {
namespace {

TEST(ChoosePort, NumberOrPartOfTheName) {
  // Numbers are those of the whole list, so a filtered list may start anywhere.
  const std::vector<PortName> ports{{3, "synth-ear:listen"}, {4, "USB MIDI:out 1"}, {12, "rx:in"}};
  struct Case {
    const char* selector;
    std::optional<size_t> index;
    PortChoice::Fault fault;
  };
  using enum PortChoice::Fault;
  const Case cases[] = {
      {"", 0, None},        {"3", 0, None},          {"04", 1, None},    {"0012", 2, None},
      {"1", {}, NoNumber},  {"0", {}, NoNumber},     {"99999999999999999999999", {}, NoNumber},
      {"usb", 1, None},     {"EAR", 0, None},         {"rx:", 2, None},   {"piano", {}, NoName},
  };
  for (const Case& c : cases) {
    const PortChoice got = ChoosePort(ports, c.selector);
    EXPECT_EQ(got.index, c.index) << c.selector;
    EXPECT_EQ(got.fault, c.fault) << c.selector;
  }
  EXPECT_EQ(ChoosePort({}, "1").fault, NoPorts);
}

}  // namespace
}  // namespace bw::midi
