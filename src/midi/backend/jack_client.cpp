// Opening a JACK client, tried again for a moment when a busy server turns it away.
#include "midi/backend/jack_client.h"

#include <time.h>

namespace bw::midi {

// Gets JACK clients through one retry loop, lists ports with such a client and puts a failed open
// into words. JackServerFailed ends the tries at once; any other refusal is asked again, up to six
// tries.
jack_client_t* OpenJackClient(const std::string& name, jack_status_t& status) {
  constexpr int kTries = 6;
  long pauseMs = 20;
  for (int attempt = 1;; ++attempt) {
    status = jack_status_t{};
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (client != nullptr || (status & JackServerFailed) || attempt == kTries) return client;
    // Pauses of 20, 40, 80, 160 and 320 ms, 620 ms in all, lie between the six tries.
    const timespec pause{0, pauseMs * 1000000L};
    nanosleep(&pause, nullptr);
    pauseMs *= 2;
  }
}

bool ListJackMidiPorts(unsigned long flags, std::vector<std::string>& names, jack_status_t& status) {
  jack_client_t* client = OpenJackClient("bankwright-list", status);
  if (client == nullptr) return false;
  // A null list leaves names as it was, and the call still succeeds.
  if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
    for (const char** port = ports; *port != nullptr; ++port) names.emplace_back(*port);
    jack_free(ports);
  }
  jack_client_close(client);
  return true;
}

std::string JackOpenFailure(jack_status_t status) {
  if (status & JackServerFailed) return "no JACK server";
  return "the JACK server refused the client (status " + std::to_string(static_cast<int>(status)) + ")";
}

}  // namespace bw::midi
