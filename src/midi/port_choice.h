// The one rule for choosing a MIDI port from what the user typed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace bw::midi {

struct PortName {
  size_t number = 0;  // as listed, from 1
  std::string name;
};

struct PortChoice {
  enum class Fault { None, NoPorts, NoNumber, NoName };
  std::optional<size_t> index;  // into the list given
  Fault fault = Fault::None;
};

// Empty: the first port. Digits only: the port listed with that number (leading zeros allowed,
// any number of digits). Anything else: the first port whose name holds it, letter case ignored.
PortChoice ChoosePort(const std::vector<PortName>& ports, const std::string& selector);

}  // namespace bw::midi
