// The MIDI libraries' message hooks and the std::cerr capture around RtMidi construction.
#include "midi/backend/midi_quiet.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <iostream>

namespace bw::midi {

namespace {

std::mutex diagnosticsMutex;
std::string lastLibraryMessage;

// Recursive, so a thread already holding a capture can build another; nested captures unwind in
// reverse, each restoring the buffer it found.
std::recursive_mutex& CaptureMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Each message replaces the one before, so only the latest is kept. Null becomes an empty string,
// since a std::string must not be assigned a null pointer.
void Remember(const char* text) {
  std::lock_guard lock(diagnosticsMutex);
  lastLibraryMessage = text != nullptr ? text : "";
}

void JackMessage(const char* text) { Remember(text); }

__attribute__((format(printf, 5, 6))) void AlsaMessage(const char*, int, const char*, int, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 255 characters plus the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Remember(text);
}

}  // namespace

// The libraries are reached through librtmidi, so their hooks are looked up at run time.
void QuietMidiLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    using JackHook = void (*)(void (*)(const char*));
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"})
      if (auto hook = reinterpret_cast<JackHook>(dlsym(RTLD_DEFAULT, name))) hook(JackMessage);
    using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using AlsaHook = int (*)(AlsaHandler);
    if (auto hook = reinterpret_cast<AlsaHook>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))) hook(AlsaMessage);
  });
}

std::string TakeLibraryMessage() {
  std::lock_guard lock(diagnosticsMutex);
  std::string text;
  // The swap reads and clears under one lock, so a message is handed out once.
  text.swap(lastLibraryMessage);
  return text;
}

CerrCapture::CerrCapture() : lock_(CaptureMutex()), previous_(std::cerr.rdbuf(captured_.rdbuf())) {}

// This body runs before the members are destroyed, so std::cerr leaves captured_ while the buffer
// still exists and the lock is still held.
CerrCapture::~CerrCapture() { std::cerr.rdbuf(previous_); }

}  // namespace bw::midi
