// Sound bank files read, resolved and written back; the names data file found.
#include "cli/library_file.h"

#include "app/reference_names.h"
#include "banks/sysex.h"
#include "banks/wsram.h"

namespace bw::cli {

LibraryFile LoadLibraryFile(platform::Files& files, const std::string& path) {
  LibraryFile file;
  file.path = path;
  file.format = FormatFromExtension(path).value_or(banks::ContainerFormat::SYX);
  // A synth's whole memory is well under a megabyte; far larger files are no bank and are not
  // read into memory.
  constexpr uint64_t kLargest = 64u << 20;
  if (files.Length(path) > kLargest) throw Refusal(kExitNotRecognised, path + ": too large to be a bank file");
  file.bytes = files.ReadAll(path);
  if (file.format == banks::ContainerFormat::WSRAM) {
    // A software RAM file is worked on as the combined bank it stands for, on RAM1 (the bank
    // its own references name), and written back as a software RAM file.
    try {
      file.sysex = banks::SyxFromWsram(file.bytes, banks::kRam1, 1).bytes;
    } catch (const banks::BankFault& e) {
      throw Refusal(kExitNotRecognised, path + ": " + e.what());
    }
    file.library = banks::ReadLibrary(file.sysex, 0);
    return file;
  }
  const size_t start = banks::SysexStart(file.format);
  file.library = banks::ReadLibrary(file.bytes, start < file.bytes.size() ? start : file.bytes.size());
  if (file.library.messages == 0) throw Refusal(kExitNotRecognised, path + ": holds no Wavestation dump");
  return file;
}

void SaveLibraryFiles(platform::Files& files, const std::vector<LibraryFile*>& changed) {
  std::vector<platform::Files::PendingFile> outputs;
  for (LibraryFile* file : changed) {
    if (file->format == banks::ContainerFormat::WSRAM) {
      for (const banks::HeldBank& b : file->library.banks) banks::WriteBack(file->sysex, b);
      const banks::MessageSource source{file->sysex, file->path};
      outputs.push_back({file->path, banks::WsramFromSyx(source, source, source, banks::kRam1).bytes});
      continue;
    }
    for (const banks::HeldBank& b : file->library.banks) banks::WriteBack(file->bytes, b);
    outputs.push_back({file->path, file->bytes});
  }
  files.WriteAllOrNothing(outputs);
}

void SaveLibraryFile(platform::Files& files, LibraryFile& file) { SaveLibraryFiles(files, {&file}); }

banks::Slot ParseSlotOrRefuse(const std::string& text) {
  std::string error;
  std::optional<banks::Slot> slot = banks::ParseSlot(text, error);
  if (!slot) throw Refusal(kExitUsage, error);
  return *slot;
}

ResolvedSlot ResolveOrRefuse(LibraryFile& file, const banks::Slot& slot) {
  std::string error;
  banks::HeldBank* bank = banks::ResolveSlot(file.library, slot, error);
  if (!bank) throw Refusal(kExitFailure, file.path + ": " + error);
  return {bank, slot.kind, slot.number};
}

const banks::ReferenceNames& ReferenceNames() { return app::SharedReferenceNames(); }

int RunSoundCommand(Context& context, std::string_view subcommand, bool json, Json blank,
                    const std::function<int(Report&)>& work) {
  return RunReported(
      context, subcommand, json, ReportShape::OneObject,
      [&](Report& report) {
        try {
          return work(report);
        } catch (const Refusal& r) {
          return report.Refuse(r.status, r.what());
        }
      },
      std::move(blank));
}

int ReportFailure(Context& context, std::string_view subcommand, const std::exception& e) {
  context.err << "bankwright " << subcommand << ": " << Escaped(ErrorText(e)) << "\n";
  if (const auto* r = dynamic_cast<const Refusal*>(&e)) return r->status;
  return kExitFailure;
}

}  // namespace bw::cli

