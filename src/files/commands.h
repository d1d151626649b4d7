// The file selector, the grid dialog, and the file-management commands.
#pragma once

#include <cstdint>
#include <string>

#include "shell/app.h"

namespace bw::files {

// The full name of the chosen file of the current directory, or empty when the user left.
std::string FileSelector(App& app, const std::string& fileFilter);
void DrawGridDialog(platform::TextScreen& s, int gridInk, int gridFrame, int gridField);

void ChangeDriveCommand(App& app);
void ChangeDirectoryCommand(App& app);
// One opening of the directory picker: keepPicking stays 1 after a move into another
// directory and becomes 0 when the user closes the picker. leftStillHeld: the left button is
// down from the click that made the last move, and counts again only once it has been let go.
void DirectoryPicker(App& app, int16_t& keepPicking, bool leftStillHeld = false);
void DeleteCommand(App& app);
void RenameCommand(App& app);

}  // namespace bw::files
