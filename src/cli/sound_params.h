// What show, set, export, import and step share: a sound's parameters as text lines and JSON,
// and assignments checked all together before anything is written.
#pragma once

#include <functional>

#include <optional>
#include <string>
#include <vector>

#include "banks/params.h"
#include "cli/json.h"
#include "cli/library_file.h"

namespace bw::cli {

// A sound of a held file as the parameter layer reads it.
banks::SoundData SoundOf(ResolvedSlot& slot);
banks::NameSource NamesFor(const app::BankDocument& file);

// A sound to read or change: a slot of a bank file, or the record of a file that is one single
// patch or performance dump (any slot of its kind names it; it shows as the slot it carries).
struct HeldSound {
  app::BankDocument file;
  std::optional<ResolvedSlot> slot;
  std::optional<banks::DecodedMessage> single;
  banks::SoundKind kind = banks::SoundKind::Patch;
  std::string Text() const;
  std::string Name() const;
  banks::SoundData Data();
  // Writes the file back through the bank file's save path (a single dump encoded again).
  void Save(platform::Files& files);
};
// Refusals as the sound commands give them: a bad slot 2, no such bank 1, no dump at all 3.
// checkBanks, when given, sees the file read before a bank's slot is resolved (a refusal of a
// damaged file there comes before the slot's own errors).
HeldSound OpenSound(platform::Files& files, const std::string& path, const banks::Slot& slot,
                    const std::function<void(app::BankDocument&)>& checkBanks = {});

// "name = shown" or "name = shown [raw]", grouped under "# Group" lines; unused parameters only
// with all.
std::string ParameterLines(const banks::SoundData& sound, const banks::NameSource& names, bool all);
Json ParametersJson(const banks::SoundData& sound, const banks::NameSource& names, bool all);

// One assignment as typed or as a line of a text file.
struct Assignment {
  std::string name;
  std::string value;
  std::string where;  // "sound.txt:12" for messages; empty for the command line
};
struct Change {
  std::string name;
  std::string oldShown, newShown;
  Json oldValue, newValue;
};
// Applies every assignment in order to a copy of the sound's bytes; the first refused stops all
// with Refusal 2 (its place named) and the sound as it was. On success the bytes are the
// sound's and the changes (values that differed) are returned.
std::vector<Change> ApplyAssignments(banks::SoundData& sound, const banks::NameSource& names,
                                     const std::vector<Assignment>& assignments, bool anyStored = false);
// "NAME=VALUE" split at the first '='; Refusal 2 when there is none or the name is empty.
Assignment SplitAssignment(const std::string& text, const std::string& where);

Json ChangeJson(const Change& c);

}  // namespace bw::cli
