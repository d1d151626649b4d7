// Opening a JACK client, tried again for a moment when a busy server turns it away.
#include "midi/backend/jack_client.h"

#include <time.h>

namespace bw::midi {

jack_client_t* OpenJackClient(const std::string& name, jack_status_t& status) {
  constexpr int kTries = 6;
  long pauseMs = 20;
  for (int attempt = 1;; ++attempt) {
    status = jack_status_t{};
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (client != nullptr || (status & JackServerFailed) || attempt == kTries) return client;
    const timespec pause{0, pauseMs * 1000000L};
    nanosleep(&pause, nullptr);
    pauseMs *= 2;
  }
}

std::string JackOpenFailure(jack_status_t status) {
  if (status & JackServerFailed) return "no JACK server";
  return "the JACK server refused the client (status " + std::to_string(static_cast<int>(status)) + ")";
}

}  // namespace bw::midi
