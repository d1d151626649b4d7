// Start-up, the main screen, the menu loop and the three ways state is thrown away.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace bw::screens {

// The menu bar's text: every title at its column.
std::string MenuBarText();
// The screen row of a menu's item whose text holds itemText, for scripts that choose by name.
std::optional<int> MenuItemRow(std::string_view menuTitle, std::string_view itemText);

// Runs the program until ExitProgram; returns the exit status and message.
ExitSignal RunProgram(App& app);

[[noreturn]] void StartUp(App& app);
// Fresh state: the configuration read again, the constants, SYX selected.
void InitialiseState(App& app);
void DrawMainScreen(App& app);
// The current folder on the main screen's bottom frame line, drawn again after each command.
void DrawCurrentFolder(App& app);
[[noreturn]] void MenuLoop(App& app);
[[noreturn]] void Restart(App& app);
// Shows the two boxes and waits for a key; the caller then runs StartUp again.
void RecoverFromError(App& app, std::exception_ptr failure);
[[noreturn]] void ExitProgram(App& app);
void ReturnToDefaultPath(App& app);

// Sets selectedFormat and fileFilter together.
void SelectFormat(App& app, banks::ContainerFormat format);

}  // namespace bw::screens
