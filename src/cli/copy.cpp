// bankwright copy: one sound's record into another slot of the same or another bank file, or two
// sounds exchanged, with the references whose meaning changes told before anything is written.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "banks/references.h"
#include "banks/step_pool.h"
#include "cli/json.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

using banks::SoundKind;

struct CopyOptions {
  std::string source, sourceSlot, target, targetSlot;
  bool swap = false, dryRun = false, strict = false, json = false;
};

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return a == b || std::filesystem::equivalent(a, b, ec);
}

std::span<uint8_t> RecordOf(const ResolvedSlot& s) {
  const size_t length = s.kind == SoundKind::Patch ? banks::kPatchRecordLength : banks::kPerformanceRecordLength;
  return s.bank->Data().subspan(banks::RecordOffset(s.kind, s.number), length);
}

std::string Quoted(const std::string& name) { return "\"" + Printable(name) + "\""; }

// The sounds of a file that play slot n of a bank: patches' oscillators in use on a sequence,
// performances' used parts on a patch.
std::vector<std::string> UsersOf(const LibraryFile& file, SoundKind kind, uint8_t bank, int n) {
  std::vector<std::string> users;
  const SoundKind userKind = kind == SoundKind::WaveSequence ? SoundKind::Patch : SoundKind::Performance;
  if (kind == SoundKind::Performance) return users;
  for (const banks::SoundBank* b : file.library.OfKind(userKind)) {
    for (int i = 0; i < banks::SoundCount(userKind); ++i) {
      for (const banks::SoundReference& r : banks::SoundReferences(*b, i, file.library, ReferenceNames())) {
        const bool plays = r.bank && *r.bank == banks::BankWord(bank) && r.number == n &&
                           r.kind == (kind == SoundKind::WaveSequence ? "sequence" : "patch");
        if (plays) users.push_back(banks::SlotText(userKind, b->bank, i) + " " + r.role);
      }
    }
  }
  return users;
}

// A sound's RAM and CARD references, which name other sounds once it lies in another file.
void MovedReferences(const LibraryFile& from, const ResolvedSlot& sound, const LibraryFile& to,
                     const std::string& placeText, std::vector<std::string>& changes) {
  const banks::ReferenceNames& names = ReferenceNames();
  for (const banks::SoundReference& r : banks::SoundReferences(*sound.bank, sound.number, from.library, ReferenceNames())) {
    if (!r.bank || *r.bank == "ROM" || !r.number) continue;
    const uint8_t bank = *banks::ParseMemoryBank(*r.bank);
    const SoundKind kind = r.kind == "patch" ? SoundKind::Patch : SoundKind::WaveSequence;
    const std::string was = banks::SoundNameOf(kind, bank, *r.number, names, from.library);
    const std::string now = banks::SoundNameOf(kind, bank, *r.number, names, to.library);
    const bool heldThere = to.library.Find(kind, bank) != nullptr;
    std::string line = placeText + " " + r.role + " plays " + banks::SlotText(kind, bank, *r.number) + ": " +
                       (from.library.Find(kind, bank) ? Quoted(was) : std::string("not held")) + " in " + from.path + ", ";
    line += heldThere ? Quoted(now) + " in " + to.path : "not held in " + to.path;
    changes.push_back(line);
  }
}

// Users of a slot whose content is replaced.
void ReplacedReferences(const LibraryFile& file, const ResolvedSlot& slot, const std::string& oldName,
                        const std::string& newName, std::vector<std::string>& changes) {
  for (const std::string& user : UsersOf(file, slot.kind, slot.bank->bank, slot.number))
    changes.push_back(user + " plays " + slot.Text() + ": " + Quoted(oldName) + " is replaced by " + Quoted(newName));
}

void PlaceOrRefuse(banks::SoundBank& into, int n, const banks::LooseSequence& seq, const std::string& where) {
  const banks::PlaceResult r = banks::PlaceSequence(into.Data(), n, seq);
  if (!r.placed)
    throw Refusal(kExitFailure, where + " needs " + std::to_string(r.needed) + " steps, and its bank has " +
                                    std::to_string(r.free) + " free (500 in all); nothing written");
}

struct CopyReport {
  std::vector<std::string> changes;
  bool written = false;
  std::optional<std::string> error;
};

int Copy(const CopyOptions& opt, Context& context, CopyReport& report) {
  FilesRef files(context);
  const banks::Slot fromSlot = ParseSlotOrRefuse(opt.sourceSlot);
  const banks::Slot toSlot = ParseSlotOrRefuse(opt.targetSlot);
  if (fromSlot.kind != toSlot.kind)
    throw Refusal(kExitUsage, "a " + std::string(banks::SoundKindWord(fromSlot.kind)) + " cannot go into a " +
                                  std::string(banks::SoundKindWord(toSlot.kind)) + " slot");
  const bool same = SameFile(opt.source, opt.target);
  LibraryFile a = LoadLibraryFile(*files, opt.source);
  LibraryFile bOwn;
  if (!same) bOwn = LoadLibraryFile(*files, opt.target);
  LibraryFile& b = same ? a : bOwn;
  const ResolvedSlot from = ResolveOrRefuse(a, fromSlot);
  const ResolvedSlot to = ResolveOrRefuse(b, toSlot);
  const SoundKind kind = fromSlot.kind;
  const std::string fromName = banks::SoundName(from.bank->Data(), kind, from.number);
  const std::string toName = banks::SoundName(to.bank->Data(), kind, to.number);
  const bool itself = from.bank == to.bank && from.number == to.number;

  // What changes meaning, judged on the files as they are.
  if (!same) {
    MovedReferences(a, from, b, to.Text() + " of " + b.path, report.changes);
    if (opt.swap) MovedReferences(b, to, a, from.Text() + " of " + a.path, report.changes);
  }
  if (!itself) {
    ReplacedReferences(b, to, toName, fromName, report.changes);
    if (opt.swap) ReplacedReferences(a, from, fromName, toName, report.changes);
  }

  if (kind == SoundKind::WaveSequence) {
    if (opt.swap && from.bank == to.bank) {
      // One pool: exchanging headers and names keeps every chain where it is.
      auto data = to.bank->Data();
      const auto swapRange = [&](size_t x, size_t y, size_t length) {
        std::swap_ranges(data.begin() + static_cast<std::ptrdiff_t>(x), data.begin() + static_cast<std::ptrdiff_t>(x + length),
                         data.begin() + static_cast<std::ptrdiff_t>(y));
      };
      swapRange(banks::kSequenceHeaderLength * static_cast<size_t>(from.number),
                banks::kSequenceHeaderLength * static_cast<size_t>(to.number), banks::kSequenceHeaderLength);
      swapRange(banks::NameOffset(kind, from.number), banks::NameOffset(kind, to.number), banks::NameWidth(kind));
    } else {
      const banks::LooseSequence moving = banks::TakeSequence(from.bank->Data(), from.number);
      const banks::LooseSequence back = banks::TakeSequence(to.bank->Data(), to.number);
      PlaceOrRefuse(*to.bank, to.number, moving, from.Text() + " " + Quoted(fromName));
      if (opt.swap) PlaceOrRefuse(*from.bank, from.number, back, to.Text() + " " + Quoted(toName));
    }
  } else {
    std::span<uint8_t> src = RecordOf(from), dst = RecordOf(to);
    if (opt.swap) std::swap_ranges(src.begin(), src.end(), dst.begin());
    else if (!itself) std::copy(src.begin(), src.end(), dst.begin());
  }
  to.bank->changed = true;
  if (opt.swap) from.bank->changed = true;

  const std::string what = std::string(opt.swap ? "exchange " : "copy ") + from.Text() + " " + Quoted(fromName) + " of " +
                           a.path + (opt.swap ? " and " : " to ") + to.Text() + (opt.swap ? " " + Quoted(toName) : "") +
                           " of " + b.path;
  if (!opt.json) {
    if (!report.changes.empty()) {
      context.out << "References whose meaning changes:\n";
      for (const std::string& c : report.changes) context.out << "  " << c << "\n";
    }
  }
  if (opt.strict && !report.changes.empty())
    throw Refusal(kExitFailure, "--strict: " + std::to_string(report.changes.size()) +
                                    " references change meaning; nothing written");
  if (opt.dryRun) {
    if (!opt.json) context.out << "Would " << what << " (dry run, nothing written)\n";
    return kExitOk;
  }
  SaveLibraryFile(*files, b);
  if (!same && opt.swap) SaveLibraryFile(*files, a);
  report.written = true;
  if (!opt.json) {
    std::string done = what;
    done[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(done[0])));
    context.out << done << ": done\n";
  }
  return kExitOk;
}

int Run(const CopyOptions& opt, Context& context) {
  CopyReport report;
  int status = kExitOk;
  try {
    status = Copy(opt, context, report);
  } catch (const std::exception& e) {
    status = ReportFailure(context, "copy", e);
    report.error = ErrorText(e);
  }
  if (opt.json) {
    JsonArray changes;
    for (const std::string& c : report.changes) changes.Add(c);
    context.out << JsonObject()
                       .Add("source", opt.source)
                       .Add("sourceSlot", opt.sourceSlot)
                       .Add("target", opt.target)
                       .Add("targetSlot", opt.targetSlot)
                       .Add("swap", opt.swap)
                       .Add("dryRun", opt.dryRun)
                       .AddRaw("changes", changes.Text())
                       .Add("written", report.written)
                       .Add("status", status)
                       .AddOptional("error", report.error)
                       .Text()
                << "\n";
  }
  return status;
}

}  // namespace

Registered AddCopy(CLI::App& app, Context& context) {
  auto opt = std::make_shared<CopyOptions>();
  CLI::App* sub = app.add_subcommand("copy", "Copy one sound into another slot (of the same file or another), or exchange two");
  sub->add_option("SRC", opt->source, "The file the sound comes from")->required();
  sub->add_option("SRC_SLOT", opt->sourceSlot, "[BANK:]KIND:N, KIND patch, perf or seq")->required();
  sub->add_option("DST", opt->target, "The file written (may be SRC)")->required();
  sub->add_option("DST_SLOT", opt->targetSlot, "[BANK:]KIND:N of the same kind")->required();
  sub->add_flag("--swap", opt->swap, "Exchange the two sounds");
  sub->add_flag("--dry-run", opt->dryRun, "Tell what would change; write nothing");
  sub->add_flag("--strict", opt->strict, "Refuse (status 1) when a reference would change meaning");
  sub->add_flag("--json", opt->json, "Report as one JSON object");
  sub->footer(
      "A wave sequence's steps are relinked into the target bank's step pool (500 steps in all).\n"
      "Exit status: 0 copied, 1 failure or refusal (nothing written), 2 usage error, 3 no Wavestation dump.");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
