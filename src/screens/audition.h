// The Contents screen's a (audition) and w (store) on the highlighted sound.
#pragma once

#include "app/app.h"
#include "screens/library_view.h"

namespace bw::screens {

// Keeps the scratch slots, writes the sound there, selects it and plays C4 for a second, shows
// "Auditioning SLOT NAME - ESC ends" on the status row, and gives the synth its sounds back on
// ESC (and on Ctrl-C, a lost terminal, SIGTERM or SIGHUP, before the program ends).
void AuditionSound(App& app, LibraryDocument& doc, const SoundChoice& sound);
// Asks (OK/Abort, naming the slot replaced and where its old sound is kept), keeps the sound's
// own synth slot and writes the sound into it.
void StoreSound(App& app, LibraryDocument& doc, const SoundChoice& sound);

}  // namespace bw::screens
