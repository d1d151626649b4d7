// Parameters as text lines and JSON; assignments applied all or none.
#include "cli/sound_params.h"

#include <algorithm>

#include "banks/sound_edit.h"
#include "banks/sysex.h"

namespace bw::cli {

namespace {

// Reads a sound's bytes out as text lines or JSON and writes typed assignments back into them.
// OpenSound fills a HeldSound with either a resolved bank slot or one decoded dump, and Data gives
// a view of its bytes that the listing functions read and ApplyAssignments changes. Those edits
// stay in memory until Save hands the file to the bank writer. Shown text and stored value travel
// side by side, so a change can be reported both ways.
Json ValueJson(const banks::Param& p, const banks::ParamValue& v) {
  if (p.codec == banks::ParamCodec::Name) return JsonText(Printable(v.text));
  return v.number;
}

// The carriage return is cut at the end alone, so a line from a text file with CRLF endings gives
// a clean value.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// A wave sequence needs the whole bank's data plus its number, since its steps lie in a pool
// shared by the bank. The other kinds get just their own record, with 0 as an unused sequence
// number.
banks::SoundData SoundOf(ResolvedSlot& slot) {
  if (slot.kind == banks::SoundKind::WaveSequence) return {slot.kind, slot.bank->Data(), slot.number};
  return {slot.kind, banks::RecordSpan(*slot.bank, slot.number), 0};
}

// The result points into the file's library, so the file must outlive it.
banks::NameSource NamesFor(const app::BankDocument& file) { return {&ReferenceNames(), &file.library}; }

// OpenSound sets exactly one of single and slot, which is why the methods here test single and
// otherwise use slot unchecked.
std::string HeldSound::Text() const {
  if (single) return banks::SlotText(kind, single->header[5], single->header[6]);
  return slot->Text();
}

// In a single dump the name is the first 16 data bytes; the data must be at least that long for
// the subspan to be valid.
std::string HeldSound::Name() const {
  if (single) return banks::DisplayName(std::span<const uint8_t>(single->data).subspan(0, 16));
  return banks::SoundName(slot->bank->Data(), kind, slot->number);
}

// The view refers to the bytes held here, so edits made through it are what Save writes, and it
// must not outlive this object.
banks::SoundData HeldSound::Data() {
  if (single) return {kind, single->data, 0};
  return SoundOf(*slot);
}

void HeldSound::Save(platform::Files& files) {
  // A single dump has no bank to mark, so its edited record is encoded back over the file's bytes;
  // a slot's edits already sit in its bank, which needs the changed mark set before the write.
  if (single) file.bytes = banks::EncodeMessage(*single);
  else slot->bank->changed = true;
  app::WriteBankDocuments(files, {&file});
}

HeldSound OpenSound(platform::Files& files, const std::string& path, const banks::Slot& slot,
                    const std::function<void(app::BankDocument&)>& checkBanks) {
  HeldSound held{LoadBankDocument(files, path), std::nullopt, std::nullopt, slot.kind};
  const bool noBank = held.file.library.OfKind(slot.kind).empty();
  // The single dump path is tried when the file has no bank of the kind asked for; with such a
  // bank present, the slot number decides.
  if (noBank && held.file.format == banks::ContainerFormat::SYX && slot.kind != banks::SoundKind::WaveSequence) {
    banks::SingleRecord one = banks::ReadSingleRecord(held.file.bytes, slot.kind);
    // Damage is refused at once. Another error means the file is no single record of this kind,
    // and falls through to the slot lookup, which gives the refusal.
    if (one.damaged) throw Refusal(kExitDamaged, path + ": " + one.error);
    if (one.error.empty()) {
      // This path returns before checkBanks, so a caller's check is not run for a single dump.
      held.single = banks::DecodeMessage(held.file.bytes);
      return held;
    }
  }
  if (checkBanks) checkBanks(held.file);
  held.slot = ResolveOrRefuse(held.file, slot);
  return held;
}

std::string ParameterLines(const banks::SoundData& sound, const banks::NameSource& names, bool all) {
  std::string out;
  std::string group;
  for (const banks::Param& p : banks::Parameters(sound)) {
    if (!all && !banks::IsUsed(p, sound)) continue;
    // Unused parameters were skipped above, so a group with nothing to show gets no heading.
    if (p.group != group) {
      group = p.group;
      out += "# " + group + "\n";
    }
    const banks::ParamValue v = banks::Decode(p, sound);
    const std::string shown = banks::Shown(p, v, sound, names);
    out += p.name + " = ";
    if (p.codec == banks::ParamCodec::Name) {
      out += "\"" + shown + "\"\n";
      continue;
    }
    out += shown;
    if (std::optional<std::string> raw = banks::RawBesideShown(p, v, shown)) out += " [" + *raw + "]";
    out += "\n";
  }
  return out;
}

Json ParametersJson(const banks::SoundData& sound, const banks::NameSource& names, bool all) {
  Json list = Json::array();
  for (const banks::Param& p : banks::Parameters(sound)) {
    const bool used = banks::IsUsed(p, sound);
    if (!all && !used) continue;
    const banks::ParamValue v = banks::Decode(p, sound);
    // A name is text, so it has no numeric limits and its range is null.
    Json range = p.codec == banks::ParamCodec::Name ? Json(nullptr) : Json::array({p.lo, p.hi});
    list.push_back(Json{{"name", p.name},
                        {"group", p.group},
                        {"value", ValueJson(p, v)},
                        {"shown", JsonText(banks::Shown(p, v, sound, names))},
                        {"range", range},
                        {"used", used}});
  }
  return list;
}

Assignment SplitAssignment(const std::string& text, const std::string& where) {
  const std::string place = where.empty() ? "" : where + ": ";
  // Later '=' signs belong to the value: "name = A=B" gives name and A=B. An empty value passes
  // here and is left to the parameter's parser.
  const size_t eq = text.find('=');
  if (eq == std::string::npos) throw Refusal(kExitUsage, place + "'" + text + "' is not NAME=VALUE");
  Assignment a{Trimmed(std::string_view(text).substr(0, eq)), Trimmed(std::string_view(text).substr(eq + 1)), where};
  if (a.name.empty()) throw Refusal(kExitUsage, place + "no parameter name before '='");
  return a;
}

std::vector<Change> ApplyAssignments(banks::SoundData& sound, const banks::NameSource& names,
                                     const std::vector<Assignment>& assignments, bool anyStored) {
  std::vector<uint8_t> work(sound.bytes.begin(), sound.bytes.end());
  // copy is a view of work, so each Encode below lands in work while the caller's bytes stay as
  // they were if a later assignment throws.
  banks::SoundData copy{sound.kind, work, sound.sequence};
  std::vector<Change> changes;
  // Names are looked up as the sound stands after the lines before: an effect type changed
  // earlier brings its own parameters.
  std::vector<banks::Param> params = banks::Parameters(copy);
  for (const Assignment& a : assignments) {
    const std::string place = a.where.empty() ? "" : a.where + ": ";
    const auto found = std::find_if(params.begin(), params.end(), [&](const banks::Param& q) {
      // Without the test for an empty alias, an assignment with an empty name would match the
      // first parameter that has none.
      return q.name == a.name || (!q.alias.empty() && q.alias == a.name);
    });
    // Held by value because params may be replaced further down while p is still needed to record
    // the change.
    const std::optional<banks::Param> p = found == params.end() ? std::nullopt : std::optional<banks::Param>(*found);
    if (!p) throw Refusal(kExitUsage, place + a.name + ": no such parameter of this " +
                                          std::string(banks::ParamKindWord(sound.kind)));
    // Taken before Encode overwrites the stored value. It includes earlier assignments: from 30,
    // setting 40 and then 50 records 30 to 40 and 40 to 50.
    const banks::ParamValue old = banks::Decode(*p, copy);
    const std::string oldShown = banks::Shown(*p, old, copy, names);
    try {
      banks::Encode(*p, copy, banks::Parse(*p, a.value, copy, names), anyStored);
    } catch (const banks::ParamError& e) {
      throw Refusal(kExitUsage, place + e.what());
    }
    const banks::ParamValue now = banks::Decode(*p, copy);
    // The value is compared as decoded again after storing, so an assignment that alters nothing
    // is accepted but not listed.
    if (now == old) continue;
    if (p->codec == banks::ParamCodec::FxType) params = banks::Parameters(copy);
    changes.push_back({p->name, oldShown, banks::Shown(*p, now, copy, names),
                       ValueJson(*p, old), ValueJson(*p, now)});
  }
  // Reached when no assignment was refused; this is the one place the caller's sound changes.
  std::copy(work.begin(), work.end(), sound.bytes.begin());
  return changes;
}

// The old and new keys carry the shown text, oldValue and newValue the number, or the text when
// the parameter is a name.
Json ChangeJson(const Change& c) {
  return Json{{"name", c.name}, {"old", JsonText(c.oldShown)}, {"new", JsonText(c.newShown)},
              {"oldValue", c.oldValue}, {"newValue", c.newValue}};
}

}  // namespace bw::cli
