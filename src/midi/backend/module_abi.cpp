// The module's side of the C table: each entry calls the MIDI system and turns every exception
// into a failure kind and text before it could reach the caller's frames.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "midi/backend/rtmidi_backend.h"
#include "midi/backend_abi.h"
#include "midi/midi_errors.h"

namespace bw::midi {

namespace {

// Exposes the MIDI system as a table of plain C functions. Each entry runs its work inside
// Guarded, which turns a throw into -1 and, where the caller gave a BwMidiError, into a kind and a
// text through Fail. Lists and pieces go back through callbacks, with pointers that hold only
// during the call. Open ports cross as void pointers that the caller owns until it hands them to
// CloseOutput or CloseInput.
void Fail(BwMidiError* error, int failure, const char* text) {
  if (error == nullptr) return;
  error->failure = failure;
  std::snprintf(error->text, sizeof error->text, "%s", text);
}

// Runs work; -1 with error set when it threw.
template <typename Work>
int Guarded(BwMidiError* error, Work work) noexcept {
  try {
    work();
    if (error != nullptr) error->failure = kBwMidiOk;
    return 0;
  } catch (const MidiStalled& e) {
    Fail(error, kBwMidiStalled, e.what());
  } catch (const MidiLost& e) {
    Fail(error, kBwMidiLost, e.what());
  } catch (const std::exception& e) {
    // Whatever is neither a stall nor a loss counts as unavailable, here and in the clause below.
    Fail(error, kBwMidiUnavailable, e.what());
  } catch (...) {
    Fail(error, kBwMidiUnavailable, "the MIDI module failed");
  }
  return -1;
}

int FindOutputs(void* context, BwMidiOutputFound found, BwMidiText unavailable, BwMidiError* error) {
  return Guarded(error, [&] {
    std::vector<std::string> why;
    for (const MidiOutputEntry& e : RtMidiSystem().FindOutputs(&why))
      found(context, e.name.c_str(), e.port.c_str(), e.api, e.index);
    // The reasons follow once every output has been reported.
    for (const std::string& reason : why) unavailable(context, reason.c_str());
  });
}

int ListInputs(void* context, BwMidiInputFound found, BwMidiError* error) {
  return Guarded(error, [&] {
    for (const MidiPort& p : RtMidiSystem().ListInputs()) found(context, p.api, p.index, p.name.c_str());
  });
}

void ApiWord(int api, void* context, BwMidiText word) {
  std::string text;
  Guarded(nullptr, [&] { text = RtMidiSystem().ApiWord(api); });
  // Called even after a failure, then with an empty text, so that the caller gets one answer
  // either way.
  word(context, text.c_str());
}

void* OpenOutput(const char* name, const char* port, int api, unsigned index, const char* clientName,
                 BwMidiError* error) {
  std::unique_ptr<RawMidiOutput> output;
  Guarded(error, [&] { output = RtMidiSystem().OpenOutput({name, port, api, index}, clientName); });
  // Null when the open threw; otherwise the caller now owns the output.
  return output.release();
}

int Write(void* output, const uint8_t* bytes, size_t size, BwMidiStop stop, void* stopContext, BwMidiError* error) {
  bool taken = false;
  const std::function<bool()> stopped = [stop, stopContext] { return stop(stopContext) != 0; };
  if (Guarded(error, [&] { taken = static_cast<RawMidiOutput*>(output)->Write({bytes, size}, stopped); }) != 0)
    return -1;
  // Three answers: 1 when Write took the bytes, 0 when stop ended the wait, -1 when Write threw.
  return taken ? 1 : 0;
}

// libjack gives the thread that closes its last client the signal mask of the thread that opened
// its first (which blocks every signal sent to the process): the caller's own is put back.
class CallersSignalMask {
 public:
  // A null new set changes nothing and only reads the current mask.
  CallersSignalMask() { pthread_sigmask(SIG_SETMASK, nullptr, &mask_); }
  ~CallersSignalMask() { pthread_sigmask(SIG_SETMASK, &mask_, nullptr); }
  CallersSignalMask(const CallersSignalMask&) = delete;
  CallersSignalMask& operator=(const CallersSignalMask&) = delete;

 private:
  sigset_t mask_{};
};

void CloseOutput(void* output) {
  // Declared before the delete so that it is destroyed after it, once the library has changed the
  // mask.
  CallersSignalMask kept;
  Guarded(nullptr, [&] { delete static_cast<RawMidiOutput*>(output); });
}

void* OpenInput(int api, unsigned index, const char* name, BwMidiError* error) {
  std::unique_ptr<MidiInput> input;
  Guarded(error, [&] { input = RtMidiSystem().OpenInput({api, index, 0, name, {}}); });
  return input.release();
}

void* OpenOwnInput(const char* portName, const char* only, void* context, BwMidiText named, BwMidiError* error) {
  std::unique_ptr<MidiInput> input;
  Guarded(error, [&] {
    input = RtMidiSystem().OpenOwnInput(portName, only);
    // The name is passed on here because the table has no entry to ask for it later.
    named(context, input->Name().c_str());
  });
  return input.release();
}

int Take(void* input, int waitMs, void* context, BwMidiPieceTaken piece, BwMidiError* error) {
  return Guarded(error, [&] {
    // A loss thrown by Take reaches the caller as kBwMidiLost, with no piece passed on in that
    // call.
    for (const MidiPiece& p : static_cast<MidiInput*>(input)->Take(waitMs))
      piece(context, p.atMs, p.bytes.data(), p.bytes.size());
  });
}

void CloseInput(void* input) {
  CallersSignalMask kept;
  Guarded(nullptr, [&] { delete static_cast<MidiInput*>(input); });
}

int ReadyFd(void* input) {
  // Stays -1 when the call throws.
  int fd = -1;
  Guarded(nullptr, [&] { fd = static_cast<MidiInput*>(input)->ReadyFd(); });
  return fd;
}

// The entries are matched by position, so their order must follow the fields of BwMidiModule.
constexpr BwMidiModule kModule = {
    kMidiModuleAbi, FindOutputs,  ListInputs, ApiWord,    OpenOutput, Write, CloseOutput,
    OpenInput,      OpenOwnInput, Take,       CloseInput, ReadyFd,
};

}  // namespace

}  // namespace bw::midi

// C linkage keeps the name unmangled, so that it can be looked up in the loaded module by its
// plain name.
extern "C" __attribute__((visibility("default"))) const BwMidiModule* BankwrightMidiModule() {
  return &bw::midi::kModule;
}
