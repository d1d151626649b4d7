// Sounds marked on the sounds screen of one file, and what is done with them: copied with what
// they play into another file, or made into a new bank.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "banks/sound_deps.h"
#include "screens/library_view.h"

namespace bw::screens {

// The marks of one open file, in the order they were made; they last as long as the screen.
class SoundMarks {
 public:
  void Toggle(const SoundChoice& sound);
  bool Has(const SoundChoice& sound) const;
  // The marked sounds, or the highlighted one when none is marked.
  std::vector<banks::SoundId> OrHighlighted(const SoundChoice& highlighted) const;
  // "3 marked" for the bank line, or nothing.
  std::string Note() const;

 private:
  std::vector<banks::SoundId> marked_;
};

// The marks' keys on a sounds screen: Space marks or unmarks the highlighted sound, c copies the
// marked ones with what they play into another file, n writes them as a new bank. True when the
// key was one of them.
bool MarkKey(App& app, LibraryDocument& doc, SoundMarks& marks, uint8_t key, const SoundChoice& highlighted);

// Copies sounds of doc with what they play into free slots of a file chosen with the selector
// (doc itself allowed): the report of what goes where, OK/Abort, then the target written through
// the Library's save. Nothing is written on Abort, on a refusal or without room.
void CopyWithWhatTheyPlay(App& app, LibraryDocument& doc, const std::vector<banks::SoundId>& sounds);

// Writes sounds of doc with what they play as a new combined bank (a .wsram when the typed name
// says so) under a typed name, blanks in the rest.
void NewBankOf(App& app, LibraryDocument& doc, const std::vector<banks::SoundId>& sounds);

}  // namespace bw::screens
