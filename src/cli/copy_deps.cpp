// bankwright copy --with-deps: a sound with the patches and wave sequences it plays, into free
// (or named) slots of the target, each reference rewritten to where its sound went.
#include <charconv>
#include <ostream>

#include "cli/sound_moves.h"
#include "platform/text.h"

namespace bw::cli {

namespace {

std::string Quoted(const std::string& name) { return "\"" + Printable(name) + "\""; }

// Accepts only a whole, non-negative number. from_chars stops at the first character that does not
// fit, so "3x" fails the test of end; an empty text or one too large for int sets ec; "-1" parses
// but is below zero. range is there for the message alone, so that the user sees the argument as
// typed.
int Number(std::string_view text, const std::string& range) {
  int n = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < 0)
    throw Refusal(kExitUsage, "'" + range + "' is not a slot range ([BANK:]KIND:N-M)");
  return n;
}

}  // namespace

// Expands each range into single slots, kept per kind in the order given, which is the order they
// are used in. "patch:3-5" splits into the numbers "3-5", then first 3 and last 5, and adds patch
// slots 3, 4 and 5. The file must be loaded already, as the slots are resolved against it.
banks::TargetSlots ParseTargetSlots(app::BankDocument& file, const std::vector<std::string>& ranges) {
  banks::TargetSlots slots;
  for (const std::string& range : ranges) {
    // The last colon is the one before the numbers; an earlier one belongs to the optional bank.
    const size_t colon = range.rfind(':');
    if (colon == std::string::npos) throw Refusal(kExitUsage, "'" + range + "' is not a slot range ([BANK:]KIND:N-M)");
    const std::string numbers = range.substr(colon + 1);
    const size_t dash = numbers.find('-');
    // Without a dash substr takes the whole text, so "patch:7" gives first 7 and last 7. In
    // "patch:3-" the second number is empty and in "patch:1-2-3" it is "2-3"; Number refuses both.
    const int first = Number(std::string_view(numbers).substr(0, dash), range);
    const int last = dash == std::string::npos ? first : Number(std::string_view(numbers).substr(dash + 1), range);
    if (last < first) throw Refusal(kExitUsage, "'" + range + "': the range ends before it begins");
    for (int n = first; n <= last; ++n) {
      // Each number is put back behind the original prefix and goes through the same parsing and
      // resolving as a slot typed alone. One bad slot throws and drops the whole list.
      const banks::Slot slot = ParseSlotOrRefuse(range.substr(0, colon + 1) + std::to_string(n));
      const ResolvedSlot at = ResolveOrRefuse(file, slot);
      // Stores the bank that ResolveOrRefuse found, not the one typed, since the bank may have
      // been left out.
      slots.Of(slot.kind).push_back({slot.kind, at.bank->bank, n});
    }
  }
  return slots;
}

// Must be called before writing, since under --strict it throws to stop the run. The list is
// printed first, so the user sees which references caused the refusal. With json nothing is
// printed here; the caller has to have put the changes into its own report.
void TellMeaningChanges(Context& context, bool json, bool strict, const std::vector<std::string>& changes) {
  if (!json && !changes.empty()) {
    context.out << "References whose meaning changes:\n";
    for (const std::string& c : changes) context.out << "  " << Escaped(c) << "\n";
  }
  if (strict && !changes.empty())
    throw Refusal(kExitFailure, "--strict: " + std::to_string(changes.size()) + " references change meaning; nothing written");
}

// The name is made printable here, but the lines are not escaped; the caller does that when
// printing.
std::vector<std::string> PlacedLines(const banks::WholeCopy& copy) {
  std::vector<std::string> lines;
  for (const banks::PlacedSound& p : copy.placed) lines.push_back(banks::PlacedLine(p, Printable(p.name)));
  return lines;
}

// Reused sounds stay in the list with their flag set, so its length is not the number of sounds
// newly copied.
Json PlacedJson(const banks::WholeCopy& copy) {
  Json placed = Json::array();
  for (const banks::PlacedSound& p : copy.placed)
    placed.push_back({{"from", p.from.Text()}, {"name", JsonText(p.name)}, {"to", p.to.Text()}, {"reused", p.reused}});
  return placed;
}

// Plans the copy, tells the plan, then repeats the call for real and writes the target. The fields
// are filled as soon as each value is known, so a refusal thrown later leaves everything found up
// to then in the report.
int RunCopyWithDeps(const WholeCopyRequest& r, Context& context) {
  Json blank = {{"source", nullptr}, {"sourceSlot", nullptr}, {"target", nullptr}, {"targetSlot", nullptr},
                {"withDeps", true},  {"dryRun", r.dryRun},   {"placed", Json::array()}, {"missing", Json::array()},
                {"changes", Json::array()}, {"written", false}};
  return RunReported(context, "copy", r.json, blank, [&](Report& report) {
    FilesRef files(context);
    AddName(report.fields, "source", r.source);
    report.fields["sourceSlot"] = JsonText(r.sourceSlot);
    AddName(report.fields, "target", r.target);
    report.fields["targetSlot"] = r.targetSlot.empty() ? Json() : JsonText(r.targetSlot);
    const banks::Slot fromSlot = ParseSlotOrRefuse(r.sourceSlot);
    // Stays empty when no target slot was given; the library then gets no place for the root sound
    // and has to find one.
    std::optional<banks::Slot> toSlot;
    if (!r.targetSlot.empty()) {
      toSlot = ParseSlotOrRefuse(r.targetSlot);
      if (toSlot->kind != fromSlot.kind)
        throw Refusal(kExitUsage, "a " + std::string(banks::SoundKindWord(fromSlot.kind)) + " cannot go into a " +
                                      std::string(banks::SoundKindWord(toSlot->kind)) + " slot");
    }
    const bool same = r.source == r.target || files->SameFile(r.source, r.target);
    // The file written stays locked from its read on.
    const platform::Files::Lock lock = files->LockForWriting({r.target});
    app::BankDocument a = LoadBankDocument(*files, r.source);
    app::BankDocument bOwn;
    if (!same) bOwn = LoadBankDocument(*files, r.target);
    // For one file b is another name for a, so both library arguments of CopyWithDependencies are
    // the same object and the write at the end includes every change.
    app::BankDocument& b = same ? a : bOwn;
    RequireSound(a, r.force, context, "copy");
    if (!same) RequireSound(b, r.force, context, "copy");
    const ResolvedSlot from = ResolveOrRefuse(a, fromSlot);
    std::optional<banks::SoundId> rootTo;
    if (toSlot) {
      // Resolved against the target document, while the root sound itself is resolved against the
      // source.
      const ResolvedSlot to = ResolveOrRefuse(b, *toSlot);
      rootTo = banks::SoundId{to.kind, to.bank->bank, to.number};
    }
    const banks::TargetSlots slots = ParseTargetSlots(b, r.into);
    const banks::SoundId root{from.kind, from.bank->bank, from.number};

    // Planned first, so that --strict can refuse before anything changes.
    banks::WholeCopy plan = banks::CopyWithDependencies(a.library, root, b.library, rootTo, slots, true);
    // Stored before the refusal is tested, so a refused plan still shows in the report what it had
    // placed and what was missing.
    report.fields["placed"] = PlacedJson(plan);
    report.fields["missing"] = plan.missing;
    report.fields["changes"] = Json::array();
    for (const std::string& c : plan.meaningChanges) report.fields["changes"].push_back(JsonText(c));
    if (!plan.refused.empty()) {
      // Depends on the wording of the refusal text: if it no longer began with "no room", the hint
      // about --into would vanish without an error.
      const bool noRoom = plan.refused.starts_with("no room");
      throw Refusal(kExitFailure, plan.refused + (noRoom ? " (name the slots to use with --into)" : "") + "; nothing written");
    }
    if (!r.json) {
      context.out << (r.dryRun ? "Would copy " : "Copying ") << from.Text() << " "
                  << Escaped(Quoted(banks::SoundName(from.bank->Data(), from.kind, from.number))) << " of "
                  << Escaped(a.path) << " with what it plays to " << Escaped(b.path) << ":\n";
      for (const std::string& line : PlacedLines(plan)) context.out << "  " << Escaped(line) << "\n";
      if (!plan.missing.empty()) {
        context.out << "Played but not in " << Escaped(a.path) << " (references left as they are):\n";
        for (const std::string& m : plan.missing) context.out << "  " << Escaped(m) << "\n";
      }
    }
    // Follows the printed plan, so under --strict the output may open with "Copying" and still end
    // in a refusal with nothing written.
    TellMeaningChanges(context, r.json, r.strict, plan.meaningChanges);
    if (r.dryRun) {
      if (!r.json) context.out << "Dry run: nothing written\n";
      return kExitOk;
    }
    const banks::WholeCopy done = banks::CopyWithDependencies(a.library, root, b.library, rootTo, slots, false);
    // The real pass can refuse as well. It has worked only in memory, so throwing before
    // WriteBankDocuments leaves the file as it was.
    if (!done.refused.empty()) throw Refusal(kExitFailure, done.refused + "; nothing written");
    app::WriteBankDocuments(*files, {&b});
    report.fields["written"] = true;
    // Counts reused sounds too, hence "in place" and not "copied".
    if (!r.json) context.out << "Done: " << done.placed.size() << (done.placed.size() == 1 ? " sound" : " sounds") << " in place\n";
    return kExitOk;
  });
}

}  // namespace bw::cli
