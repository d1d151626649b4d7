// Start-up, the main screen, the menu loop and the three ways state is thrown away.
#pragma once

#include <exception>

#include "app/app.h"

namespace bw::screens {

inline constexpr const char* kMenuBarText =
    "File        Select      Configure                       Table     Note  F1=Info";

// Runs the program until ExitProgram; returns the exit status and message.
ExitSignal RunProgram(App& app);

[[noreturn]] void StartUp(App& app);
// Fresh state: the configuration read again, the constants, SYX selected.
void InitialiseState(App& app);
void DrawMainScreen(App& app);
[[noreturn]] void MenuLoop(App& app);
[[noreturn]] void Restart(App& app);
// Shows the two boxes and waits for a key; the caller then runs StartUp again.
void RecoverFromError(App& app, std::exception_ptr failure);
[[noreturn]] void ExitProgram(App& app);
void ReturnToDefaultPath(App& app);

// Sets selectedFormat and fileFilter together.
void SelectFormat(App& app, banks::ContainerFormat format);

}  // namespace bw::screens
