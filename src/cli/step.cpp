// bankwright step: a step added to or taken from a wave sequence, the bank's step pool relinked.
#include "platform/cli11.h"

#include <ostream>

#include "banks/step_pool.h"
#include "cli/json.h"
#include "cli/library_file.h"
#include "cli/sound_params.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

// Inserts or removes one step of a wave sequence and rewrites the bank file. Run settles the
// command line first, then locks and loads the file, edits a copy of the bank's bytes, applies the
// new step's parameters to that copy, and copies it back before writing. A refusal on the way
// leaves the file unwritten. AddStep ties the options to the struct that Run later reads.
struct StepOptions {
  std::string file;
  std::string slot;
  std::string action;
  int at = 0;
  std::vector<std::string> assignments;
  bool force = false;
  bool json = false;
};

// Sets up the full set of keys before the run. Apart from file, Run fills them after the write, so
// a refused edit leaves written false.
Json Blank() {
  return Json{{"file", nullptr}, {"slot", nullptr}, {"name", nullptr}, {"action", nullptr}, {"step", nullptr},
              {"steps", nullptr}, {"changes", Json::array()}, {"written", false}};
}

int Run(const StepOptions& opt, Context& context) {
  FilesRef files(context);
  return RunReported(context, "step", opt.json, Blank(), [&](Report& report) {
    AddName(report.fields, "file", opt.file);
    // The checks from here to the lock need nothing but the command line, so a usage mistake is
    // refused before the file is locked or read.
    const banks::Slot slot = ParseSlotOrRefuse(opt.slot);
    if (slot.kind != banks::SoundKind::WaveSequence) throw Refusal(kExitUsage, "only wave sequences have steps (SLOT seq:N)");
    if (opt.action != "insert" && opt.action != "remove")
      throw Refusal(kExitUsage, "'" + opt.action + "': the action is insert or remove");
    if (opt.action == "remove" && !opt.assignments.empty())
      throw Refusal(kExitUsage, "remove takes no parameters");
    // Parameters of the new step, by their short names (duration=40) or whole (step.3.duration=40).
    const std::string prefix = "step." + std::to_string(opt.at) + ".";
    std::vector<Assignment> assignments;
    for (const std::string& a : opt.assignments) {
      Assignment one = SplitAssignment(a, "");
      if (one.name.rfind("step.", 0) != 0) one.name = prefix + one.name;
      // With AT 3, duration has become step.3.duration and passes, while step.4.duration is
      // refused. The prefix ends in a dot, so step.30.duration does not pass for step 3.
      if (one.name.rfind(prefix, 0) != 0) throw Refusal(kExitUsage, a + ": only the new step's parameters can be given");
      assignments.push_back(one);
    }
    // Held from before the load until the run ends, so the read, the edit and the write all happen
    // under one lock.
    const platform::Files::Lock lock = files->LockForWriting({opt.file});
    app::BankDocument file = LoadBankDocument(*files, opt.file);
    RequireSound(file, opt.force, context, "step");
    ResolvedSlot target = ResolveOrRefuse(file, slot);
    std::span<uint8_t> data = target.bank->Data();
    // The whole bank is copied, not one record, because relinking touches the step pool its
    // sequences share. A failed edit then leaves the loaded bank as it was.
    std::vector<uint8_t> work(data.begin(), data.end());
    try {
      // AT counts from 1 and the pool functions from 0: insert 2 passes 1, and the new step
      // becomes the second.
      if (opt.action == "insert") banks::InsertStep(work, slot.number, opt.at - 1);
      else banks::RemoveStep(work, slot.number, opt.at - 1);
    } catch (const banks::StepPoolFull& e) {
      // A full pool is a failure of the operation, not a mistake in the command, so it gets a
      // different exit status from a bad position.
      throw Refusal(kExitFailure, e.what());
    } catch (const banks::ParamError& e) {
      throw Refusal(kExitUsage, e.what());
    }
    banks::SoundData sound{slot.kind, work, slot.number};
    // This must follow the insertion, since the step.N names have to mean the new step and not the
    // one that held the position before. For remove the list is empty and nothing changes.
    std::vector<Change> changes = ApplyAssignments(sound, NamesFor(file), assignments);
    // The edit and the assignments have succeeded by now, so the bank takes both at once.
    std::copy(work.begin(), work.end(), data.begin());
    target.bank->changed = true;
    app::WriteBankDocuments(*files, {&file});
    // data views the bank just updated, so the count and the name describe the sequence after the
    // edit.
    const size_t steps = banks::WalkChain(data, slot.number).size();
    const std::string name = banks::SoundName(data, slot.kind, slot.number);
    report.fields["slot"] = target.Text();
    report.fields["name"] = JsonText(Printable(name));
    report.fields["action"] = opt.action;
    report.fields["step"] = opt.at;
    report.fields["steps"] = steps;
    Json list = Json::array();
    for (const Change& c : changes) list.push_back(ChangeJson(c));
    report.fields["changes"] = list;
    // Set after the write has returned; an exception from it skips this line.
    report.fields["written"] = true;
    if (!opt.json) {
      for (const Change& c : changes) context.out << c.name << ": " << c.oldShown << " -> " << c.newShown << "\n";
      context.out << target.Text() << " \"" << Printable(name) << "\": step " << opt.at
                  << (opt.action == "insert" ? " inserted" : " removed") << ", " << steps << " steps, "
                  << banks::FreeSteps(data) << " free in the bank\n";
    }
    return kExitOk;
  });
}

}  // namespace

Registered AddStep(CLI::App& app, Context& context) {
  // Shared because the parser fills these fields after this function has returned and the run
  // callback reads them later. The context is captured by reference and must outlive the callback.
  auto opt = std::make_shared<StepOptions>();
  CLI::App* sub = app.add_subcommand("step", "Insert or remove a step of a wave sequence");
  sub->add_option("FILE", opt->file, "The bank file, rewritten in place")->required();
  sub->add_option("SLOT", opt->slot, "[BANK:]seq:N")->required();
  // Any word is accepted here; Run refuses those other than insert and remove.
  sub->add_option("ACTION", opt->action, "insert or remove")->required();
  sub->add_option("AT", opt->at, "The step's position in play order, from 1 (insert: up to one past the last)")->required();
  sub->add_option("PARAM=VALUE", opt->assignments, "Insert: the new step's wave, coarse, fine, level, duration, crossfade, mod_index");
  sub->add_flag("--force", opt->force, "Work on a file with a damaged message or a broken chain");
  AddJsonFlag(sub, opt->json);
  sub->footer(
      "A new step starts as a copy of the step before it. Loop and start positions\n"
      "move with their steps, the start and total times are worked out again; a full\n"
      "step pool (500 steps a bank) is refused.\n"
      "\n"
      "  bankwright step bank.syx RAM1:seq:3 insert 2 wave=\"wave 13\" duration=48\n"
      "\n"
      "Exit status: 0 done, 1 failure, 2 usage error (a bad slot, position or value),\n"
      "3 no Wavestation dump.");
  return {sub, [opt, &context] { return Run(*opt, context); }, Blank};
}

}  // namespace bw::cli
