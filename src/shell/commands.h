// The configuration dialogs and information screens of the shell.
#pragma once

#include "shell/app.h"

namespace bw::shell {

void SetDefaultPath(App& app);
void ShowMidiConfiguration(App& app);
[[noreturn]] void NotesViewer(App& app);
void AboutBox(App& app);

}  // namespace bw::shell
