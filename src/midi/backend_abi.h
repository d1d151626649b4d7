// The boundary between the program and its MIDI module, in C terms only. The program carries its
// own copy of the C++ runtime, so that a run without MIDI loads no shared C++ library; the
// module and the MIDI libraries use the system's. No C++ object, allocation or exception crosses
// here: strings and bytes are handed over through callbacks while the call lasts, failures come
// back as a kind and a text in the caller's buffer.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {

// Raised whenever a function, an argument or a meaning changes; a module of another version is
// refused when it is loaded.
constexpr unsigned kMidiModuleAbi = 2;

enum BwMidiFailure : int {
  kBwMidiOk = 0,
  kBwMidiUnavailable = 1,  // could not be opened, or broke down
  kBwMidiStalled = 2,      // an output took nothing for the stall bound, or its server went away
  kBwMidiLost = 3,         // an input's server shut down or its port went away
};

struct BwMidiError {
  int failure;
  char text[1024];  // the reason, cut short if it must be
};

using BwMidiText = void (*)(void* context, const char* text);
using BwMidiOutputFound = void (*)(void* context, const char* name, const char* port, int api, unsigned index);
using BwMidiInputFound = void (*)(void* context, int api, unsigned index, const char* name);
using BwMidiPieceTaken = void (*)(void* context, int64_t atMs, const uint8_t* bytes, size_t size);
using BwMidiStop = int (*)(void* context);  // nonzero: stop waiting

struct BwMidiModule {
  unsigned abi;  // kMidiModuleAbi of the module

  // A function that returns int gives 0, or -1 with error set. The callbacks it is given must
  // not throw.

  // Every output of every API; unavailable is told why an API gave nothing.
  int (*findOutputs)(void* context, BwMidiOutputFound found, BwMidiText unavailable, BwMidiError* error);
  int (*listInputs)(void* context, BwMidiInputFound found, BwMidiError* error);
  void (*apiWord)(int api, void* context, BwMidiText word);

  // Null with error set on a failure.
  void* (*openOutput)(const char* name, const char* port, int api, unsigned index, const char* clientName,
                      BwMidiError* error);
  // 1: taken; 0: stop said so while waiting for room; -1: failed, with error set.
  int (*write)(void* output, const uint8_t* bytes, size_t size, BwMidiStop stop, void* stopContext,
               BwMidiError* error);
  void (*closeOutput)(void* output);

  // An input: an existing port, or one of the program's own on the first API of only (empty:
  // any) that can make one. named is told the input's name.
  void* (*openInput)(int api, unsigned index, const char* name, BwMidiError* error);
  void* (*openOwnInput)(const char* portName, const char* only, void* context, BwMidiText named,
                        BwMidiError* error);
  // Hands over the pieces that came since the last call; when none has, waits up to waitMs.
  int (*take)(void* input, int waitMs, void* context, BwMidiPieceTaken piece, BwMidiError* error);
  void (*closeInput)(void* input);
  // A descriptor readable while pieces wait to be taken or the input is lost (-1: none); it
  // stays the module's, valid until the input is closed.
  int (*readyFd)(void* input);
};

using BwMidiModuleEntry = const BwMidiModule* (*)();
}

namespace bw::midi {
constexpr const char* kMidiModuleEntry = "BankwrightMidiModule";
}
