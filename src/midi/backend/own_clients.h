// The MIDI system clients this process has open, so that its own ports stay out of the input
// list it offers (an output of the program is a port other programs can read from).
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace bw::midi {

class OwnClients {
 public:
  static void Add(const std::string& client) {
    std::lock_guard lock(Mutex());
    Names().insert(client);
  }
  static void Remove(const std::string& client) {
    std::lock_guard lock(Mutex());
    if (const auto it = Names().find(client); it != Names().end()) Names().erase(it);
  }
  // A listed port, "client:port" (ALSA adds its numbers), of one of those clients.
  static bool Owns(const std::string& portName) {
    const size_t colon = portName.find(':');
    if (colon == std::string::npos) return false;
    std::lock_guard lock(Mutex());
    return Names().count(portName.substr(0, colon)) > 0;
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::multiset<std::string>& Names() {
    static std::multiset<std::string> names;
    return names;
  }
};

}  // namespace bw::midi
