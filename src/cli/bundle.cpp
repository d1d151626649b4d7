// bankwright bundle: a new combined bank (or software RAM file) of picked sounds from any files,
// each with what it plays, blanks in the rest, every reference rewritten.
#include "platform/cli11.h"

#include <iostream>
#include <iterator>
#include <sstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>

#include "banks/bank_join.h"
#include "banks/wsram.h"
#include "cli/sound_moves.h"
#include "cli/subcommand.h"
#include "platform/text.h"

namespace bw::cli {

namespace {

// Turns picks of sounds in other bank files into one new bank. Picks come as FILE:SLOT arguments
// or from standard input, and both routes end as file and slot text. Run loads every named file
// once, resolves the slots into roots for CopyPicks, and copies them into a blank library held in
// memory. Only after the copy has succeeded are the bytes made, converted when a .wsram is asked
// for, and written. Results are matched to picks by index, so the order of the picks has to be
// kept throughout.
struct BundleOptions {
  std::string output, bank = "RAM1";
  std::vector<std::string> specs;
  int channel = 1;
  bool force = false, json = false;
};

// Plain text as the user gave it, not yet resolved; banks::Pick, used in Run, points into a loaded
// library instead.
struct Pick {
  std::string file, slot;
};

// FILE:SLOT, the slot being the last one or two fields before the number ([BANK:]KIND:N).
Pick SplitSpec(const std::string& spec) {
  // Three fields are tried before two, or a.syx:RAM1:KIND:3 would be split as file a.syx:RAM1 and
  // slot KIND:3. A file name with colons of its own still works: when the three-field tail is no
  // slot, the two-field one is tried.
  for (int fields : {3, 2}) {
    size_t at = spec.size();
    // Steps back one colon per field from the end of the text. At position 0 nothing is left to
    // search, and at - 1 would wrap round and search the whole text again.
    for (int i = 0; i < fields && at != std::string::npos; ++i) at = at == 0 ? std::string::npos : spec.rfind(':', at - 1);
    // Too few colons, or a colon at the very start, which would leave an empty file name.
    if (at == std::string::npos || at == 0) continue;
    std::string error;
    if (banks::ParseSlot(spec.substr(at + 1), error)) return {spec.substr(0, at), spec.substr(at + 1)};
  }
  throw Refusal(kExitUsage, "'" + spec + "' is not FILE:SLOT (SLOT as [BANK:]KIND:N)");
}

// Where the file column of a find line starts: find prints the name padded to 16, two blanks,
// the kind padded to 5, two blanks, the file, two blanks, the slot. npos when the line is not one.
size_t FindLineFile(const std::string& line) {
  size_t best = std::string::npos;
  for (std::string_view kind : {"  patch  ", "  perf   ", "  seq    "}) {
    // Searching from column 16 skips the padded name, so a sound called "my perf 1" is not taken
    // for the kind column. With a 16-character name the kind match starts at 16 and, being 9 long,
    // puts the file at 25.
    const size_t at = line.find(kind, 16);
    if (at != std::string::npos && at < best) best = at + kind.size();
  }
  return best;
}

// A file name as JSON gives it: its exact bytes where the name is not UTF-8.
std::string JsonFileName(const Json& sound) {
  // fileBytes wins over file when both are there. Two hex digits make one byte, so "e9" gives the
  // single byte 0xE9; an odd digit at the end is ignored.
  if (sound.contains("fileBytes") && sound["fileBytes"].is_string()) {
    const std::string hex = sound["fileBytes"].get<std::string>();
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
  }
  return sound.value("file", "");
}

// The sounds to take from standard input: the JSON `find --json` prints (exact, whatever the
// names), find's own lines (NAME KIND FILE SLOT in its columns), or FILE SLOT lines, the last
// word of a line being the slot; blank lines skipped.
std::vector<Pick> ReadPicks(std::istream& in) {
  std::vector<Pick> picks;
  // Read whole, since the first character that is not blank decides between JSON and lines.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
    // turns into a usage error.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw Refusal(kExitUsage, "standard input is not the JSON find prints");
    // Either an object with a "sounds" member or a bare array will do; an object without that
    // member falls through to the array test and is refused.
    const Json& list = doc.is_object() && doc.contains("sounds") ? doc["sounds"] : doc;
    if (!list.is_array()) throw Refusal(kExitUsage, "standard input holds no list of sounds");
    for (const Json& s : list) {
      if (!s.is_object() || !s.contains("slot") || !s["slot"].is_string())
        throw Refusal(kExitUsage, "standard input: a sound without its file and slot");
      picks.push_back({JsonFileName(s), s["slot"].get<std::string>()});
    }
    return picks;
  }
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Blank lines are counted too, so the number in the error matches the line in the input.
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty()) continue;
    // Splitting at the last blank lets a file name hold blanks: "My bank.syx  KIND:3" gives "My
    // bank.syx" and "KIND:3".
    const size_t space = line.find_last_of(" \t");
    if (space == std::string::npos)
      throw Refusal(kExitUsage, "standard input line " + std::to_string(number) + ": not FILE SLOT");
    std::string file = line.substr(0, line.find_last_not_of(" \t", space) + 1);
    // Drops the name and kind columns of a find line; a plain FILE SLOT line has no such columns
    // and stays whole.
    if (const size_t at = FindLineFile(file); at != std::string::npos && at < file.size()) file = file.substr(at);
    picks.push_back({file, line.substr(space + 1)});
  }
  return picks;
}

// Case does not matter, as the word is raised to upper case first. Words outside these four banks
// give nullopt, which Run refuses.
std::optional<uint8_t> BankByte(const std::string& word) {
  for (uint8_t b : {banks::kRam1, banks::kRam2, banks::kRam3, banks::kCard})
    if (platform::AsciiUpper(word) == banks::BankWord(b)) return b;
  return std::nullopt;
}

// Only the text is lowered, so the tail must be passed in lower case. The length test comes first
// because the subtraction would wrap for a text shorter than the tail.
bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && platform::AsciiLower(text.substr(text.size() - tail.size())) == tail;
}

int Run(const BundleOptions& opt, Context& context) {
  Json blank = {{"output", nullptr}, {"bank", nullptr}, {"sounds", Json::array()}, {"written", false}};
  return RunReported(context, "bundle", opt.json, blank, [&](Report& report) {
    FilesRef files(context);
    AddName(report.fields, "output", opt.output);
    const std::optional<uint8_t> bank = BankByte(opt.bank);
    if (!bank) throw Refusal(kExitUsage, "--bank: '" + opt.bank + "' is not RAM1, RAM2, RAM3 or CARD");
    report.fields["bank"] = std::string(banks::BankWord(*bank));
    // The extension of the output alone picks the format; there is no option for it.
    const bool wsram = EndsWith(opt.output, banks::DotExtension(banks::ContainerFormat::WSRAM));
    if (!wsram && !EndsWith(opt.output, banks::DotExtension(banks::ContainerFormat::SYX)))
      throw Refusal(kExitUsage, "-o names a .syx (combined bank) or a .wsram (software RAM file)");

    std::vector<Pick> picks;
    for (const std::string& s : opt.specs) {
      if (s == "-") {
        for (Pick& p : ReadPicks(context.in ? *context.in : std::cin)) picks.push_back(std::move(p));
      } else {
        picks.push_back(SplitSpec(s));
      }
    }
    if (picks.empty()) throw Refusal(kExitUsage, "no sound to bundle: give FILE:SLOT, or - to read FILE SLOT lines");

    banks::Library target = banks::BlankCombined(*bank, opt.channel);
    // Keyed by the file name as given, so ten picks from one file load it once. The documents must
    // live until CopyPicks is done, because the roots hold pointers to their libraries.
    std::map<std::string, std::unique_ptr<app::BankDocument>> sources;
    std::vector<banks::Pick> roots;
    for (const Pick& pick : picks) {
      auto& source = sources[pick.file];
      if (!source) {
        // Tested before loading, so that a source is not replaced by the bank made from it.
        if (files->SameFile(pick.file, opt.output))
          throw Refusal(kExitUsage, pick.file + " is the output itself; name another file with -o");
        source = std::make_unique<app::BankDocument>(LoadBankDocument(*files, pick.file));
        RequireSound(*source, opt.force, context, "bundle");
      }
      const ResolvedSlot from = ResolveOrRefuse(*source, ParseSlotOrRefuse(pick.slot));
      roots.push_back({&source->library, {from.kind, from.bank->bank, from.number}});
    }
    const banks::PicksCopy copied = banks::CopyPicks(roots, target, true);
    if (copied.Refused()) {
      // On a refusal the last entry of copies belongs to the pick that failed, so with three
      // entries picks[2] is the one to name.
      const Pick& pick = picks[copied.copies.size() - 1];
      // The new bank is full: bundle has no --into to offer, only fewer sounds.
      std::string why = copied.copies.back().refused;
      // This text and the one below must match the wording of the refusal exactly; if that wording
      // changes, nothing is found and the message goes out unedited.
      const std::string hint = " (name the slots to use with --into)";
      if (const size_t at = why.find(hint); at != std::string::npos) why.erase(at, hint.size());
      const std::string full = "no free slot left in the target";
      if (const size_t at = why.find(full); at != std::string::npos) why.insert(at + full.size(), " (bundle fewer sounds)");
      throw Refusal(kExitFailure, pick.file + " " + pick.slot + ": " + why + "; nothing written");
    }
    const std::set<banks::SoundId>& used = copied.taken;
    // Held back until the file is written, so that a failed write leaves no placements told on
    // standard output.
    std::vector<std::string> lines;
    Json sounds = Json::array();
    for (size_t i = 0; i < picks.size(); ++i) {
      const Pick& pick = picks[i];
      const banks::WholeCopy& c = copied.copies[i];
      for (const std::string& line : PlacedLines(c)) lines.push_back(Printable(pick.file) + " " + line);
      Json entry = {{"slot", JsonText(pick.slot)}, {"placed", PlacedJson(c)}, {"missing", c.missing}};
      AddName(entry, "file", pick.file);
      sounds.push_back(entry);
      // Sounds that are played but absent are only warned of; the bank is still written and the
      // exit status stays 0.
      for (const std::string& m : c.missing)
        context.err << ErrorLine("bundle", pick.file + ": played but not in the file: " + m);
    }
    report.fields["sounds"] = sounds;

    std::vector<uint8_t> bytes = banks::CombinedBytes(target);
    if (wsram) {
      // The conversion takes three inputs, and the one combined bank serves as all of them.
      const banks::BankMove move = banks::WsramFromSyx({bytes, opt.output}, {bytes, opt.output}, {bytes, opt.output}, *bank);
      bytes = move.bytes;
    }
    files->WriteAllOrNothing({{opt.output, bytes}});
    // Reached only when the write returned without throwing.
    report.fields["written"] = true;
    if (!opt.json) {
      for (const std::string& line : lines) context.out << Escaped(line) << "\n";
      context.out << "Wrote " << Escaped(opt.output) << ": " << used.size() << " sounds in "
                  << (wsram ? "a software RAM file" : "a combined bank on " + std::string(banks::BankWord(*bank))) << "\n";
    }
    return kExitOk;
  });
}

}  // namespace

Registered AddBundle(CLI::App& app, Context& context) {
  // Shared with the run function below, because CLI11 fills these fields during parsing, after
  // this function has returned.
  auto opt = std::make_shared<BundleOptions>();
  CLI::App* sub = app.add_subcommand(
      "bundle", "Make a new combined bank (or .wsram) of picked sounds, each with the patches and sequences it plays");
  // Not marked required: an empty list gets Run's own message, which also covers a standard input
  // without picks.
  sub->add_option("SPEC", opt->specs, "FILE:SLOT of a sound to take; - reads FILE SLOT lines from standard input");
  sub->add_option("-o,--output", opt->output, "The bank to write: NEW.syx, or NEW.wsram for the software instrument")
      ->required();
  sub->add_option("--bank", opt->bank, "Memory bank of the new bank's messages (default RAM1)");
  sub->add_option("--channel", opt->channel, "MIDI channel of the new bank's messages (default 1)")->check(CLI::Range(1, 16));
  sub->add_flag("--force", opt->force, "Take sounds from a file with a damaged message or a broken chain");
  AddJsonFlag(sub, opt->json);
  sub->footer(
      "Sounds go into the new bank in the order given, each followed by what it plays; a sound already put\n"
      "there is played where it is. The rest of the bank is blank. ROM and CARD sounds stay references.\n"
      "Exit status: 0 written, 1 failure or refusal (nothing written), 2 usage error, 3 a file is no bank.");
  return {sub, [opt, &context] { return Run(*opt, context); }};
}

}  // namespace bw::cli
