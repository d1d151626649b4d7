// What the Library screens share: a bank file chosen and read with its sounds, the screen of a
// bank's sounds with what each one plays, and the boxes that report or ask before a write.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/bank_document.h"
#include "banks/library.h"
#include "banks/sound_edit.h"

namespace bw::screens {

// A bank file as a Library screen holds it (path as the selector gave it).
struct LibraryDocument : app::BankDocument {
  std::string shown;  // the file's name as the screen writes it (code page 437)
};

// What a screen does with the file it asks for. A file with a damaged message or a broken wave
// sequence chain is shown with its damage told first; it is never edited nor a sound taken from
// it, so that no damage is made to look sound.
enum class LibraryUse { View, Edit };
// Asks for a bank file of the selected format with the selector, the prompt on row 5. Nothing
// when the user left; a file with no sound bank gets "Not recognizabled file!" and nothing; a
// damaged one to edit gets its damage and nothing.
std::optional<LibraryDocument> ChooseLibraryFile(App& app, std::string_view prompt, LibraryUse use = LibraryUse::View);
// Every changed bank encoded again and the files rewritten all or none, each through a temporary
// file, as the command line writes them. False, with the reason shown and nothing written, when
// the banks cannot be made into their file again.
bool SaveLibraryDocument(App& app, LibraryDocument& doc);
bool SaveLibraryDocuments(App& app, const std::vector<LibraryDocument*>& docs);

struct SoundChoice {
  banks::HeldBank* bank = nullptr;
  int number = 0;
};

// Keys a screen adds to the sounds screen: its help row, and what a character key does with the
// highlighted sound (true when it took the key; the screen is drawn again then).
// With marked, a marked sound shows a mark before its number and a click on that column passes
// Space for the sound clicked; note, when it says something, ends the bank line.
struct SoundKeys {
  std::string help;
  std::function<bool(uint8_t key, const SoundChoice& sound)> onKey;
  std::function<bool(const SoundChoice& sound)> marked = nullptr;
  std::function<std::string()> note = nullptr;
};

// The sounds of one bank at a time in columns as the synth numbers them, the highlighted one's
// references below. Arrows and a click move the highlight, PgDn/PgUp or a click on the bank line
// turn to the next bank, ESC or the right button leave (nothing). With choosing, Enter or a
// click on the highlighted sound gives it. only: show the banks of that kind alone. start: the
// bank and sound highlighted first (a choice refused and asked again).
std::optional<SoundChoice> SoundsScreen(App& app, LibraryDocument& doc, std::string_view title, bool choosing,
                                        std::optional<banks::SoundKind> only = std::nullopt,
                                        std::optional<SoundChoice> start = std::nullopt,
                                        const SoundKeys* extraKeys = nullptr);

// A framed box of lines above the OK/Abort buttons; true for OK. Lines past the box's room are
// told as "and N more". The focus starts on OK, or on Abort with abortFirst.
bool ConfirmLines(App& app, std::string_view heading, const std::vector<std::string>& lines, bool abortFirst = false);
// The framed box of lines alone, from row 4 to at most lastRow; the caller asks what follows.
void ShowReport(App& app, const std::vector<std::string>& lines, int lastRow);
// A framed box of lines and "Hit a key to continue"; the main screen back after the key.
void ShowLines(App& app, const std::vector<std::string>& lines);

// A bank file is read whole; one larger than this (far beyond a synth's whole memory) is refused
// so that the screens stay small whatever file is chosen.
inline constexpr uint64_t kLargestLibraryFile = 16u << 20;
// True when the file is small enough; otherwise the refusal has been shown.
bool FitsInMemory(App& app, const std::string& path, const std::string& shown);

// Names written as the screen shows them: code page 437 as stored.
std::string ScreenName(const std::string& name);

}  // namespace bw::screens
