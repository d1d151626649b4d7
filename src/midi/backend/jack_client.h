// Opening a JACK client, tried again for a moment when a busy server turns it away.
#pragma once

#include <jack/jack.h>

#include <string>
#include <vector>

namespace bw::midi {

// jack_client_open without starting a server. A server that answered but could not take the
// client (a busy machine delays its replies past its own timeout) is asked again a few times
// within about a second; a missing server is told at once. status is the last answer.
jack_client_t* OpenJackClient(const std::string& name, jack_status_t& status);

// The names of the server's MIDI ports that have flags (JackPortIsInput: the ports a program
// sends to), in the server's order, listed by a client of its own that is never activated (so
// the server runs no graph change for it). False, with status set, when no client can be opened.
bool ListJackMidiPorts(unsigned long flags, std::vector<std::string>& names, jack_status_t& status);

// "no JACK server", or "the JACK server refused the client (status N)".
std::string JackOpenFailure(jack_status_t status);

}  // namespace bw::midi
