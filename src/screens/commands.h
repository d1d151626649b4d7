// The commands and screens of the full-screen program, each a free function on App.
#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"

namespace bw::screens {

// File menu: bank commands.
void AnalyseCommand(App& app);
void ChangeChannelCommand(App& app);
void ConvertBankFile(App& app);
void SplitCombinedBank(App& app);
void BanksTableScreen(App& app);

// "Not recognizabled file!" / "Done !" box, bell, "Hit a key to continue", key, main screen back.
void ReportNotRecognised(App& app);
void ReportDone(App& app);

// The file selector and the file-management commands.
// The most names the selector and the picker list, in pages; a folder holding more shows
// its first ones in name order of those read.
inline constexpr size_t kListedNamesLimit = 10000;
// The full name of the chosen file of the current directory, or empty when the user left.
std::string FileSelector(App& app, const std::string& fileFilter);
void ChangeDriveCommand(App& app);
void ChangeDirectoryCommand(App& app);
// One opening of the directory picker: keepPicking stays 1 after a move into another
// directory and becomes 0 when the user closes the picker. leftStillHeld: the left button is
// down from the click that made the last move, and counts again only once it has been let go.
// movedByKeys: set when the move was made with the keys, so the next opening highlights a cell.
void DirectoryPicker(App& app, int16_t& keepPicking, bool leftStillHeld = false, bool* movedByKeys = nullptr);
void DeleteCommand(App& app);
void RenameCommand(App& app);

// Configuration dialogs and information screens.
void SetDefaultPath(App& app);
void ShowMidiConfiguration(App& app);
// Chooses the MIDI output and input and keeps them in ports.cfg in the default path.
void MidiPortsCommand(App& app);
[[noreturn]] void NotesViewer(App& app);
void AboutBox(App& app);

// Library menu: the sounds inside bank files.
void LibraryContents(App& app);
// A sound of a bank file chosen and edited on the full screen, written only when saved.
void LibraryEditSound(App& app);
void LibraryCopySound(App& app);
void LibrarySwapSounds(App& app);
void LibraryRenameSound(App& app);
void LibraryExtractSingle(App& app);
void LibraryInsertSingle(App& app);
void LibraryMoveToBank(App& app);
void LibraryCompare(App& app);
// A file's sounds marked on its sounds screen, written with what they play as a new bank.
void LibraryNewBankFromMarked(App& app);
// Asks the synth for a dump (or waits for one sent from it), records it and saves it.
void LibraryReceiveSysex(App& app);
// Sounds of the collection index by name; Enter opens one on its file's Contents screen.
void LibraryFindSound(App& app);
// A folder chosen with the directory picker, its bank files brought into the collection index.
void LibraryIndexFolder(App& app);

// Sending a bank to the synthesizer.
void SendBankFile(App& app);
// Sends the file through the MPU-401 on app.platform.ports; ends back in the menu loop.
[[noreturn]] void InternalTransmitter(App& app, const std::string& fileName);

}  // namespace bw::screens
