// Number or part of a name, to a port of the list.
#include "midi/port_choice.h"

#include <algorithm>
#include <cctype>

#include "platform/text.h"

namespace bw::midi {

PortChoice ChoosePort(const std::vector<PortName>& ports, const std::string& selector) {
  PortChoice choice;
  if (ports.empty()) {
    choice.fault = PortChoice::Fault::NoPorts;
    return choice;
  }
  if (selector.empty()) {
    choice.index = 0;
    return choice;
  }
  if (std::all_of(selector.begin(), selector.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
    // Compared as digits, so that no number is too long to parse.
    const size_t first = std::min(selector.find_first_not_of('0'), selector.size());
    const std::string digits = selector.substr(first);
    for (size_t i = 0; i < ports.size(); ++i)
      if (std::to_string(ports[i].number) == digits) choice.index = i;
    if (!choice.index) choice.fault = PortChoice::Fault::NoNumber;
    return choice;
  }
  const std::string want = platform::AsciiLower(selector);
  for (size_t i = 0; i < ports.size() && !choice.index; ++i)
    if (platform::AsciiLower(ports[i].name).find(want) != std::string::npos) choice.index = i;
  if (!choice.index) choice.fault = PortChoice::Fault::NoName;
  return choice;
}

}  // namespace bw::midi
