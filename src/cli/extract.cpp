// bankwright extract: one patch or performance of a bank file as a single dump.
#include "platform/cli11.h"

#include <ostream>

#include "banks/references.h"
#include "banks/sysex.h"
#include "cli/library_file.h"
#include "cli/subcommand.h"

namespace bw::cli {

namespace {

// The texts are taken as typed; Run parses slot and as itself, so a bad one is refused there and
// not by CLI11. An empty as means the dump keeps the slot's own bank and number.
struct ExtractOptions {
  std::string file;
  std::string slot;
  std::string output;
  std::string as;
  bool json = false;
  bool force = false;
};

// --as BANK:N: the bank and number the single dump carries.
std::pair<uint8_t, int> ParseAs(const std::string& text, banks::SoundKind kind) {
  // For RAM2:7 the colon is at 4: the kind's word goes in between, giving RAM2, a colon, the word
  // and then :7, which ParseSlot can read. A slot without a bank is refused below, as both halves
  // are needed for the return value.
  const size_t colon = text.find(':');
  std::string error;
  // One colon only: the errors of the slot made of it then quote the parts as typed.
  std::optional<banks::Slot> slot =
      colon == std::string::npos || text.find(':', colon + 1) != std::string::npos
          ? std::nullopt
          : banks::ParseSlot(text.substr(0, colon) + ":" + std::string(banks::SoundKindWord(kind)) + text.substr(colon), error);
  if (!slot || !slot->bank) throw Refusal(kExitUsage, "--as '" + text + "': write BANK:N, for example RAM2:7" + (error.empty() ? "" : " (" + error + ")"));
  return {*slot->bank, slot->number};
}

// Run starts its report from these nulls and the registration hands out the same function, so a
// new field has to be added here once to appear in both.
Json Blank() {
  return Json{{"file", nullptr}, {"slot", nullptr}, {"name", nullptr}, {"output", nullptr}, {"as", nullptr}, {"length", nullptr}};
}

// Whatever can be refused from the command line alone is checked before the bank is loaded, and
// the output is written last, so a refusal leaves no file behind.
int Run(const ExtractOptions& opt, Context& context) {
  FilesRef files(context);
  return RunReported(context, "extract", opt.json, Blank(), [&](Report& report) {
    AddName(report.fields, "file", opt.file);
    AddName(report.fields, "output", opt.output);
    const banks::Slot slot = ParseSlotOrRefuse(opt.slot);
    // This also lets the choice of record length below treat whatever is not a patch as a
    // performance.
    if (slot.kind == banks::SoundKind::WaveSequence)
      throw Refusal(kExitUsage, "a wave sequence has no single dump; only patches and performances do");
    std::optional<std::pair<uint8_t, int>> as;
    if (!opt.as.empty()) as = ParseAs(opt.as, slot.kind);
    // The plain comparison catches the same path typed twice; SameFile is asked when the two are
    // spelled differently.
    if (opt.output == opt.file || files->SameFile(opt.output, opt.file))
      throw Refusal(kExitUsage, "the output would replace the bank file itself; name another file with -o");
    app::BankDocument file = LoadBankDocument(*files, opt.file);
    RequireSound(file, opt.force, context, "extract");
    ResolvedSlot source = ResolveOrRefuse(file, slot);
    const size_t length = slot.kind == banks::SoundKind::Patch ? banks::kPatchRecordLength : banks::kPerformanceRecordLength;
    // A view and not a copy: the bytes of the bank must stay in place until BuildSingle has read
    // them.
    const auto record = std::span<const uint8_t>(source.bank->Data()).subspan(banks::RecordOffset(slot.kind, slot.number), length);
    const uint8_t bank = as ? as->first : source.bank->bank;
    const int number = as ? as->second : slot.number;
    // The low four bits hold the channel from 0, and the sum below counts it from 1: a low nibble
    // of 0 gives 1, F gives 16.
    const uint8_t channelByte = source.bank->message.header[2];
    std::vector<uint8_t> single = banks::BuildSingle(slot.kind, record, (channelByte & 0x0F) + 1, bank, static_cast<uint8_t>(number));
    files->WriteAllOrNothing({{opt.output, single}});
    // Filled in after the write, so a write that throws leaves slot, name, as and length at null.
    report.fields["slot"] = source.Text();
    report.fields["name"] = banks::SoundName(source.bank->Data(), slot.kind, slot.number);
    report.fields["as"] = banks::SlotText(slot.kind, bank, number);
    report.fields["length"] = single.size();
    if (!opt.json)
      context.out << source.Text() << " \"" << Printable(banks::SoundName(source.bank->Data(), slot.kind, slot.number))
                << "\" written to " << Escaped(opt.output) << " as " << banks::SlotText(slot.kind, bank, number) << " ("
                << single.size() << " bytes)\n";
    return kExitOk;
  });
}

}  // namespace

// The options are shared with the returned function because CLI11 fills them after this has
// returned; context is held by reference and must outlive that function.
Registered AddExtract(CLI::App& app, Context& context) {
  auto opt = std::make_shared<ExtractOptions>();
  CLI::App* sub = app.add_subcommand("extract", "Write one patch or performance of a bank file as a single dump");
  sub->add_option("FILE", opt->file, "The bank file")->required();
  sub->add_option("SLOT", opt->slot, "[BANK:]patch:N or [BANK:]perf:N")->required();
  sub->add_option("-o,--output", opt->output, "The single dump to write (861 bytes for a patch, 371 for a performance)")->required();
  sub->add_option("--as", opt->as, "BANK:N the dump carries (default: the slot's own)");
  AddJsonFlag(sub, opt->json);
  sub->add_flag("--force", opt->force, "Take the sound from a file with a damaged message or a broken wave sequence chain");
  sub->footer("Exit status: 0 written, 1 failure (a damaged file: nothing written), 2 usage error, 3 no Wavestation dump.");
  return {sub, [opt, &context] { return Run(*opt, context); }, Blank};
}

}  // namespace bw::cli
