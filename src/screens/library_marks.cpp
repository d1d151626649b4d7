// Marked sounds: copied with the patches and wave sequences they play into another file, or made
// into a new bank; and Library New Bank from Marked, the sounds screen on which they are marked.
#include "screens/library_marks.h"

#include <algorithm>
#include <set>

#include "banks/bank_join.h"
#include "banks/wsram.h"
#include "screens/audition.h"
#include "screens/commands.h"
#include "screens/output_name.h"

namespace bw::screens {

namespace {

using banks::SoundId;

SoundId IdOf(const SoundChoice& c) { return {c.bank->kind, c.bank->bank, c.number}; }

std::string NameOf(const banks::Library& library, const SoundId& id) {
  const banks::HeldBank* bank = library.Find(id.kind, id.bank);
  return bank ? banks::SoundName(bank->Data(), id.kind, id.number) : "";
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// No sound is taken from a damaged file, so that no damage is made to look sound.
bool RefusedAsDamaged(App& app, const LibraryDocument& doc) {
  if (banks::DamageLines(doc.library).empty()) return false;
  ShowLines(app, {doc.shown + " is damaged: nothing is changed in a damaged file, nor a sound taken from it."});
  return true;
}

// "Copy RAM1:perf:10 "Soft EP" of A.SYX" or "Copy 3 marked sounds of A.SYX".
std::string WhatIsTaken(const std::string& verb, const LibraryDocument& doc, const std::vector<SoundId>& sounds) {
  if (sounds.size() == 1) return verb + " " + sounds[0].Text() + " " + Quoted(NameOf(doc.library, sounds[0])) + " of " + doc.shown;
  return verb + " " + std::to_string(sounds.size()) + " marked sounds of " + doc.shown;
}

// The sounds copied one after another into `to`; the refusal shown (nothing is written then).
std::optional<banks::PicksCopy> CopyAll(App& app, banks::Library& source, const std::vector<SoundId>& sounds,
                                        banks::Library& to, bool anySlot) {
  std::vector<banks::Pick> picks;
  for (const SoundId& id : sounds) picks.push_back({&source, id});
  banks::PicksCopy copied = banks::CopyPicks(picks, to, anySlot);
  if (!copied.Refused()) return copied;
  const SoundId& refused = sounds[copied.copies.size() - 1];
  ShowLines(app, {refused.Text() + " " + Quoted(NameOf(source, refused)) + ": " + copied.copies.back().refused +
                  "; nothing written"});
  return std::nullopt;
}

// What goes where, what the source could not give, and what changes meaning in the target. A
// sound an earlier pick of the same copy brought is not told again.
std::vector<std::string> ReportLines(const banks::PicksCopy& copied, const std::string& sourceShown) {
  std::vector<std::string> lines, missing, changes;
  std::set<SoundId> brought;
  for (const banks::WholeCopy& c : copied.copies) {
    for (const banks::PlacedSound& p : c.placed) {
      if (p.reused && brought.count(p.to)) continue;
      if (!p.reused) brought.insert(p.to);
      lines.push_back("  " + banks::PlacedLine(p, ScreenName(p.name)));
    }
    for (const std::string& m : c.missing)
      if (std::find(missing.begin(), missing.end(), "  " + m) == missing.end()) missing.push_back("  " + m);
    for (const std::string& m : c.meaningChanges) changes.push_back("  " + m);
  }
  if (!missing.empty()) {
    lines.push_back("Played but not in " + sourceShown + " (references left as they are):");
    lines.insert(lines.end(), missing.begin(), missing.end());
  }
  if (!changes.empty()) {
    lines.push_back("References whose meaning changes:");
    lines.insert(lines.end(), changes.begin(), changes.end());
  }
  return lines;
}

bool EndsWith(const std::string& text, std::string_view tail) {
  if (text.size() <= tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char t, char c) { return t == (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
}

// A name ending with .syx or .wsram (in any case) keeps it; any other is given .syx.
std::string NewBankName(const std::string& typed) {
  return EndsWith(typed, ".syx") || EndsWith(typed, ".wsram") ? typed : typed + ".syx";
}

}  // namespace

void SoundMarks::Toggle(const SoundChoice& sound) {
  const SoundId id = IdOf(sound);
  const auto at = std::find(marked_.begin(), marked_.end(), id);
  if (at == marked_.end()) marked_.push_back(id);
  else marked_.erase(at);
}

bool SoundMarks::Has(const SoundChoice& sound) const {
  return std::find(marked_.begin(), marked_.end(), IdOf(sound)) != marked_.end();
}

std::vector<SoundId> SoundMarks::OrHighlighted(const SoundChoice& highlighted) const {
  return marked_.empty() ? std::vector<SoundId>{IdOf(highlighted)} : marked_;
}

std::string SoundMarks::Note() const { return marked_.empty() ? "" : std::to_string(marked_.size()) + " marked"; }

bool MarkKey(App& app, LibraryDocument& doc, SoundMarks& marks, uint8_t key, const SoundChoice& highlighted) {
  if (key == ' ') marks.Toggle(highlighted);
  else if (key == 'c' || key == 'C') CopyWithWhatTheyPlay(app, doc, marks.OrHighlighted(highlighted));
  else if (key == 'n' || key == 'N') NewBankOf(app, doc, marks.OrHighlighted(highlighted));
  else return false;
  return true;
}

void CopyWithWhatTheyPlay(App& app, LibraryDocument& doc, const std::vector<SoundId>& sounds) {
  if (RefusedAsDamaged(app, doc)) return;
  std::optional<LibraryDocument> other = ChooseLibraryFile(app, "Select file to copy the sounds to", LibraryUse::Edit);
  if (!other) return;
  const bool same = other->path == doc.path || app.platform.files.SameFile(other->path, doc.path);
  // One file is edited once: a copy inside the open file goes into the file shown.
  LibraryDocument& target = same ? doc : *other;
  // Worked out on copies, so that Abort or a refusal leaves both files as they were; the sounds
  // are taken as they were marked, whatever an earlier one puts into the file.
  banks::Library source = doc.library;
  banks::Library result = target.library;
  const std::optional<banks::PicksCopy> copied = CopyAll(app, source, sounds, result, false);
  if (!copied) return;
  const bool changesMeaning = std::any_of(copied->copies.begin(), copied->copies.end(),
                                          [](const banks::WholeCopy& c) { return !c.meaningChanges.empty(); });
  const std::string heading = WhatIsTaken("Copy", doc, sounds) + (sounds.size() == 1 ? " with what it plays to "
                                                                                      : " with what they play to ") +
                              target.shown + ":";
  if (!ConfirmLines(app, heading, ReportLines(*copied, doc.shown), changesMeaning)) return;
  // The banks take the new data in place: the screen holds them while it stays open.
  std::vector<std::pair<std::vector<uint8_t>, bool>> before;
  for (size_t i = 0; i < target.library.banks.size(); ++i) {
    banks::HeldBank& b = target.library.banks[i];
    before.push_back({b.message.data, b.changed});
    b.message.data = result.banks[i].message.data;
    b.changed = result.banks[i].changed;
  }
  if (!SaveLibraryDocument(app, target)) {
    for (size_t i = 0; i < before.size(); ++i) {
      target.library.banks[i].message.data = std::move(before[i].first);
      target.library.banks[i].changed = before[i].second;
    }
    return;
  }
  ReportDone(app);
}

void NewBankOf(App& app, LibraryDocument& doc, const std::vector<SoundId>& sounds) {
  if (RefusedAsDamaged(app, doc)) return;
  const std::optional<OutputChoice> output = AskOutputName(app, doc.path, NewBankName);
  app.screen.RestorePage();
  if (!output) return;
  const bool wsram = EndsWith(output->path, ".wsram");
  // On RAM1, as bundle makes it, and on the source's MIDI channel.
  const int channel = (doc.library.banks.front().message.header[2] & 0x0F) + 1;
  banks::Library source = doc.library;
  banks::Library bank = banks::BlankCombined(banks::kRam1, channel);
  const std::optional<banks::PicksCopy> copied = CopyAll(app, source, sounds, bank, true);
  if (!copied) return;
  std::vector<uint8_t> bytes = banks::CombinedBytes(bank);
  if (wsram) {
    try {
      bytes = banks::WsramFromSyx({bytes, output->shown}, {bytes, output->shown}, {bytes, output->shown}, banks::kRam1).bytes;
    } catch (const banks::BankFault& e) {
      ShowLines(app, {output->shown + ": " + e.what() + "; nothing written"});
      return;
    }
  }
  const std::string heading = WhatIsTaken("Write", doc, sounds) + (sounds.size() == 1 ? " with what it plays" : " with what they play") +
                              " as a new " + (wsram ? "software RAM file " : "combined bank ") + output->shown + ":";
  if (!ConfirmLines(app, heading, ReportLines(*copied, doc.shown))) return;
  app.platform.files.WriteAllOrNothing({{output->path, bytes}});
  ReportDone(app);
}

void LibraryNewBankFromMarked(App& app) {
  std::optional<LibraryDocument> doc = ChooseLibraryFile(app, "Select file to take the sounds from", LibraryUse::Edit);
  if (!doc) return;
  SoundMarks marks;
  // Enter writes the bank of the marked sounds, as n does on the Contents screen.
  const SoundKeys keys{" PgDn/PgUp: bank  Space: mark  Enter: write the bank  a: audition  ESC: close",
                       [&](uint8_t key, const SoundChoice& sound) {
                         if (key == platform::keys::kEnter) key = 'n';
                         if (key == 'a' || key == 'A') AuditionSound(app, *doc, sound);
                         else if (key == 'c' || key == 'C' || !MarkKey(app, *doc, marks, key, sound)) return false;
                         return true;
                       },
                       [&](const SoundChoice& sound) { return marks.Has(sound); }, [&] { return marks.Note(); }};
  SoundsScreen(app, *doc, "New Bank from Marked", false, std::nullopt, std::nullopt, &keys);
}

}  // namespace bw::screens
