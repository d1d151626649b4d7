// Keeps the MIDI libraries' own messages off the terminal and hands them to the caller instead.
#pragma once

#include <iosfwd>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace bw::midi {

// Sets the JACK and ALSA message hooks once; what they say is kept for TakeLibraryMessage.
void QuietMidiLibraries();
std::string TakeLibraryMessage();

// Catches what RtMidi prints on std::cerr while a port object is built, before an error callback
// can be set. Captures are serialised process-wide: threads that swapped std::cerr's buffer in
// turn could otherwise restore each other's buffers out of order and leave std::cerr on a dead one.
class CerrCapture {
 public:
  CerrCapture();
  ~CerrCapture();
  CerrCapture(const CerrCapture&) = delete;
  CerrCapture& operator=(const CerrCapture&) = delete;
  std::string Text() const { return captured_.str(); }

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  std::ostringstream captured_;
  std::streambuf* previous_;
};

}  // namespace bw::midi
