// bankwright set and import: parameters of one sound changed, every value checked before the
// file is written.
#include "platform/cli11.h"

#include <ostream>

#include "cli/json.h"
#include "cli/library_file.h"
#include "cli/sound_params.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

// The list is empty and written is false instead of null, so a reader of the JSON can use both
// without a test even when the run was refused.
Json Blank() {
  return Json{{"file", nullptr}, {"slot", nullptr}, {"kind", nullptr}, {"name", nullptr},
              {"changes", Json::array()}, {"written", false}};
}

// Checks and applies the assignments to the slot, prints the changes and writes the file
// unless dry: the one path of set and import.
int Apply(Context& context, Report& report, platform::Files& files, HeldSound& held,
          const std::vector<Assignment>& assignments, bool dry, bool anyStored, bool json) {
  // The bytes here are a view of the held sound, which is why Save below needs no argument for
  // them. The old state therefore has to be copied before the assignments run.
  banks::SoundData sound = held.Data();
  const std::vector<uint8_t> before(sound.bytes.begin(), sound.bytes.end());
  std::vector<Change> changes = ApplyAssignments(sound, NamesFor(held.file), assignments, anyStored);
  // Decided by the bytes, not by the number of assignments: giving a parameter the value it
  // already has leaves the file unwritten.
  const bool changed = !std::equal(before.begin(), before.end(), sound.bytes.begin());
  report.fields["slot"] = held.Text();
  report.fields["kind"] = banks::ParamKindWord(held.kind);
  report.fields["name"] = JsonText(Printable(held.Name()));
  Json list = Json::array();
  for (const Change& c : changes) list.push_back(ChangeJson(c));
  report.fields["changes"] = list;
  // Saved only for a real change outside a dry run. The written member turns true after Save
  // returns, so it stays false if Save throws.
  if (changed && !dry) {
    held.Save(files);
    report.fields["written"] = true;
  }
  // In JSON form the changes are already in the report, and lines of text would spoil the single
  // object.
  if (json) return kExitOk;
  for (const Change& c : changes) context.out << c.name << ": " << c.oldShown << " -> " << c.newShown << "\n";
  // Tested before dry, so a dry run without an effect says that there is nothing to change.
  if (!changed) context.out << held.Text() << ": nothing to change\n";
  else if (dry) context.out << held.Text() << ": not written (--dry-run)\n";
  else context.out << held.Text() << ": " << changes.size() << (changes.size() == 1 ? " parameter" : " parameters")
                   << " changed, " << Escaped(held.file.path) << " written\n";
  return kExitOk;
}

// Apart from assignments the members have the names ImportOptions uses. AddWriteOptions and
// AddWriteFlags are templates that rely on this, so a member renamed here must be renamed there
// too.
struct SetOptions {
  std::string file;
  std::string slot;
  std::vector<std::string> assignments;
  bool dryRun = false;
  bool anyStored = false;
  bool force = false;
  bool json = false;
};

int RunSet(const SetOptions& opt, Context& context) {
  FilesRef files(context);
  return RunReported(context, "set", opt.json, Blank(), [&](Report& report) {
    AddName(report.fields, "file", opt.file);
    const banks::Slot slot = ParseSlotOrRefuse(opt.slot);
    std::vector<Assignment> assignments;
    // Split before the lock is taken and the bank opened, so a malformed assignment is refused
    // without touching the bank file. The empty text stands where import gives a file and line.
    for (const std::string& a : opt.assignments) assignments.push_back(SplitAssignment(a, ""));
    // Stays held until Apply has returned, so the bytes that Save writes back are based on a file
    // no other holder of the lock has changed since.
    const platform::Files::Lock lock = files->LockForWriting({opt.file});
    // The callback puts the loaded document through RequireSound, with --force passed on, before
    // any parameter is touched.
    HeldSound held = OpenSound(*files, opt.file, slot,
                               [&](app::BankDocument& file) { RequireSound(file, opt.force, context, "set"); });
    return Apply(context, report, *files, held, assignments, opt.dryRun, opt.anyStored, opt.json);
  });
}

// Bound by the same two templates as SetOptions; the path in text takes the place of the list of
// assignments.
struct ImportOptions {
  std::string file;
  std::string slot;
  std::string text;
  bool dryRun = false;
  bool anyStored = false;
  bool force = false;
  bool json = false;
};

// The lines of an exported text: the first names the kind, then NAME = VALUE lines; blank
// lines and lines starting with '#' are skipped.
std::vector<Assignment> ReadSoundText(const std::string& path, const std::string& text, banks::SoundKind kind) {
  std::vector<Assignment> out;
  size_t at = 0;
  int line = 0;
  while (at < text.size()) {
    // Text without a final newline still gives its last line. For "a\nb" the first pass takes "a"
    // and goes on at 2, the second finds no newline, takes "b" and sets at to the size. A newline
    // at the very end adds no empty line.
    const size_t nl = text.find('\n', at);
    std::string content = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    ++line;
    // Accepts files with Windows line ends, whose carriage return would otherwise become part of
    // the value.
    if (!content.empty() && content.back() == '\r') content.pop_back();
    // Has to go before the first line is compared, as the three bytes would hide the expected
    // beginning.
    if (line == 1 && content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);  // a byte order mark some editors add
    const std::string where = path + ":" + std::to_string(line);
    if (line == 1) {
      const std::string head = "# bankwright ";
      // Searching backwards from position 0 can match only there, so this tests for a prefix.
      if (content.rfind(head, 0) != 0)
        throw Refusal(kExitUsage, where + ": not a sound text (the first line is '# bankwright KIND')");
      // In "# bankwright patch RAM1:patch:0" the head is 13 characters long and the next space is
      // at 18, so 5 characters are taken: "patch". Without a further space the length is huge and
      // substr stops at the end. The slot after the word is not read, so a text can go into
      // another slot of its kind.
      const std::string word = content.substr(head.size(), content.find(' ', head.size()) - head.size());
      std::optional<banks::SoundKind> textKind = banks::ParamKindFromWord(word);
      if (!textKind) throw Refusal(kExitUsage, where + ": '" + word + "' is no kind of sound (patch, performance, wave_sequence)");
      if (*textKind != kind)
        throw Refusal(kExitUsage, where + ": a " + word + " text cannot go into a " +
                                      std::string(banks::ParamKindWord(kind)) + " slot");
      continue;
    }
    // A '#' counts as a comment only as the first character after the indentation; further on it
    // belongs to the value, as in C#4.
    const size_t first = content.find_first_not_of(" \t");
    if (first == std::string::npos || content[first] == '#') continue;
    // Passing the place along lets a refusal name the file and line.
    out.push_back(SplitAssignment(content, where));
  }
  // Only a text of zero bytes gets here. A file with nothing but a newline has a first line and is
  // refused above for its content.
  if (line == 0) throw Refusal(kExitUsage, path + ": empty, not a sound text");
  return out;
}

int RunImport(const ImportOptions& opt, Context& context) {
  FilesRef files(context);
  return RunReported(context, "import", opt.json, Blank(), [&](Report& report) {
    AddName(report.fields, "file", opt.file);
    const banks::Slot slot = ParseSlotOrRefuse(opt.slot);
    // Comes before the length is asked for, since a pipe or a device has no length that says how
    // much would be read.
    RequireRegularFile(opt.text);
    // An exported sound is a few kilobytes; anything far larger is not one.
    constexpr uint64_t kLargest = 1u << 20;
    // The limit is 1048576 bytes, and a file of just that size still passes. Testing before
    // ReadAll keeps a huge file out of memory.
    if (files->Length(opt.text) > kLargest) throw Refusal(kExitUsage, opt.text + ": too long for a sound text");
    const platform::Bytes bytes = files->ReadAll(opt.text);
    // The whole text is parsed before the bank file is locked, so one bad line ends the run with
    // the bank unopened.
    const std::vector<Assignment> assignments =
        ReadSoundText(opt.text, std::string(bytes.begin(), bytes.end()), slot.kind);
    const platform::Files::Lock lock = files->LockForWriting({opt.file});
    HeldSound held = OpenSound(*files, opt.file, slot,
                               [&](app::BankDocument& file) { RequireSound(file, opt.force, context, "import"); });
    return Apply(context, report, *files, held, assignments, opt.dryRun, opt.anyStored, opt.json);
  });
}

constexpr const char* kSlotHelp = "[BANK:]KIND:N, KIND patch, perf or seq; BANK RAM1, RAM2, RAM3, ROM, CARD";
// Ends with a newline because both footers append their own text to it directly.
constexpr const char* kValueHelp =
    "VALUE as shown (C#4, lfo1, 0.66 Hz, RAM2:patch:5, \"A Name\") or the stored\n"
    "number; every assignment is checked before anything is written, and a value\n"
    "outside its range is refused.\n";

// The options set and import share: the file, the slot, and how the values are taken.
template <typename Options>
void AddWriteOptions(CLI::App* sub, Options& opt) {
  // CLI11 fills positional arguments in the order they were added. That is why the flags are in a
  // second function: each command adds its own third positional between the two calls.
  sub->add_option("FILE", opt.file, "The bank file, rewritten in place")->required();
  sub->add_option("SLOT", opt.slot, kSlotHelp)->required();
}
template <typename Options>
void AddWriteFlags(CLI::App* sub, Options& opt) {
  sub->add_flag("--dry-run", opt.dryRun, "Print each change as NAME: OLD -> NEW and write nothing");
  sub->add_flag("--any-stored", opt.anyStored,
                "Also take values outside a range that the field's bits can hold, as some real banks do");
  sub->add_flag("--force", opt.force, "Work on a file with a damaged message or a broken chain");
  AddJsonFlag(sub, opt.json);
}

}  // namespace

Registered AddSet(CLI::App& app, Context& context) {
  auto opt = std::make_shared<SetOptions>();
  CLI::App* sub = app.add_subcommand("set", "Change parameters of one sound of a bank file");
  AddWriteOptions(sub, *opt);
  // Bound to a vector, so one or more assignments may follow the slot.
  sub->add_option("NAME=VALUE", opt->assignments, "Parameters as 'bankwright show' names them")->required();
  AddWriteFlags(sub, *opt);
  sub->footer(std::string(kValueHelp) +
              "\n"
              "  bankwright set bank.syx RAM1:patch:0 osc.A.filter.cutoff=45\n"
              "\n"
              "Exit status: 0 done, 1 failure, 2 usage error (a bad slot, name or value),\n"
              "3 no Wavestation dump.");
  return {sub, [opt, &context] { return RunSet(*opt, context); }, Blank};
}

Registered AddImport(CLI::App& app, Context& context) {
  auto opt = std::make_shared<ImportOptions>();
  CLI::App* sub = app.add_subcommand("import", "Set one sound from a text file written by 'bankwright export'");
  AddWriteOptions(sub, *opt);
  // Added third, so on the command line it comes after FILE and SLOT.
  sub->add_option("SOUND.txt", opt->text, "The sound's text: '# bankwright KIND', then NAME = VALUE lines")->required();
  AddWriteFlags(sub, *opt);
  sub->footer(std::string(kValueHelp) +
              "A line that does not read is refused with its line number, and nothing is\n"
              "written.\n"
              "\n"
              "Exit status: 0 done, 1 failure, 2 usage error (a bad slot, line or value),\n"
              "3 no Wavestation dump.");
  // The callback holds its own copy of the pointer, which keeps the options alive until the import
  // runs.
  return {sub, [opt, &context] { return RunImport(*opt, context); }, Blank};
}

}  // namespace bw::cli
