// The Contents screen's a (audition) and w (store) on the highlighted sound.
#pragma once

#include <memory>
#include <string>

#include "app/app.h"
#include "midi/mpu_device.h"
#include "screens/library_view.h"

namespace bw::screens {

// Keeps the scratch slots, writes the sound there, selects it and plays C4 for a second, shows
// "Auditioning SLOT NAME - ESC ends" on the status row, and gives the synth its sounds back on
// ESC (and on Ctrl-C, a lost terminal, SIGTERM or SIGHUP, before the program ends).
void AuditionSound(App& app, LibraryDocument& doc, const SoundChoice& sound);
// Asks (OK/Abort, naming the slot replaced and where its old sound is kept), keeps the sound's
// own synth slot and writes the sound into it.
void StoreSound(App& app, LibraryDocument& doc, const SoundChoice& sound);

// An audition that lasts while the sound is edited: the scratch slots kept once, the sound as it
// is now written over them again on each Resend, the synth given back by End (or, whatever ends
// the editor, when the value goes).
class LiveAudition {
 public:
  // Connects, keeps, writes and plays as AuditionSound does; nothing when it could not start (the
  // reason shown, anything kept given back).
  static std::unique_ptr<LiveAudition> Start(App& app, LibraryDocument& doc, const SoundChoice& sound);
  ~LiveAudition();
  // The sound written again from the file's bytes as they are now and played; a slot the new
  // plan needs that was not kept yet is kept first. False when it failed (said; End follows).
  bool Resend();
  // Gives every kept slot back (failures shown); then raises SIGTERM if one arrived meanwhile.
  void End();
  // SIGTERM or SIGHUP arrived: the caller ends the audition.
  static bool Signalled();
  std::string StatusText() const { return status_; }

  struct State;

 private:
  explicit LiveAudition(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  std::string status_;
};

// The MIDI output chosen on the MIDI Ports screen as a sink, each message handed on whole.
std::unique_ptr<midi::MidiSink> ChosenOutputSink(App& app);

// Before Send SYSEX with an input chosen: asks once (for the run) whether to keep what the synth
// holds first, and then keeps what the file replaces. False when the send must not go ahead
// (the reason shown).
bool KeepBeforeSend(App& app, const std::string& path);

}  // namespace bw::screens
