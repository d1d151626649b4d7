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

// The MIDI output chosen on the MIDI Ports screen as a sink, each message handed on whole.
std::unique_ptr<midi::MidiSink> ChosenOutputSink(App& app);

// Before Send SYSEX with an input chosen: asks once (for the run) whether to keep what the synth
// holds first, and then keeps what the file replaces. False when the send must not go ahead
// (the reason shown).
bool KeepBeforeSend(App& app, const std::string& path);

}  // namespace bw::screens
