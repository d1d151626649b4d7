// Sound bank files read, resolved and written back; the names data file found.
#include "cli/library_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/reference_names.h"
#include "banks/sysex.h"

namespace bw::cli {

LibraryFile LoadLibraryFile(platform::Files& files, const std::string& path) {
  LibraryFile file;
  file.path = path;
  file.format = FormatFromExtension(path).value_or(banks::ContainerFormat::SYX);
  file.bytes = files.ReadAll(path);
  const size_t start = banks::SysexStart(file.format);
  file.library = banks::ReadLibrary(file.bytes, start < file.bytes.size() ? start : file.bytes.size());
  if (file.library.messages == 0) throw Refusal(kExitNotRecognised, path + ": holds no Wavestation dump");
  return file;
}

void SaveLibraryFile(platform::Files& files, LibraryFile& file) {
  for (const banks::SoundBank& b : file.library.banks) banks::WriteBack(file.bytes, b);
  // A symbolic link stays a link: the file it leads to is the one rewritten.
  std::error_code ec;
  std::string target = file.path;
  if (std::filesystem::is_symlink(file.path, ec)) {
    const std::filesystem::path real = std::filesystem::canonical(file.path, ec);
    if (!ec) target = real.string();
  }
  platform::Files::AtomicFile out(files, target);
  out.Append(file.bytes);
  // The owner and group of the file replaced are kept where the user may set them.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && ::chown(out.TempPath().c_str(), st.st_uid, st.st_gid) != 0) {
    // Not permitted for another user's file: the new file is the caller's, as any editor leaves it.
  }
  out.Commit();
}

banks::Slot ParseSlotOrRefuse(const std::string& text) {
  std::string error;
  std::optional<banks::Slot> slot = banks::ParseSlot(text, error);
  if (!slot) throw Refusal(kExitUsage, error);
  return *slot;
}

ResolvedSlot ResolveOrRefuse(LibraryFile& file, const banks::Slot& slot) {
  std::string error;
  banks::SoundBank* bank = banks::ResolveSlot(file.library, slot, error);
  if (!bank) throw Refusal(kExitFailure, file.path + ": " + error);
  return {bank, slot.kind, slot.number};
}

const banks::ReferenceNames& ReferenceNames() { return app::SharedReferenceNames(); }

int ReportFailure(Context& context, std::string_view subcommand, const std::exception& e) {
  context.err << "bankwright " << subcommand << ": " << ErrorText(e) << "\n";
  if (const auto* r = dynamic_cast<const Refusal*>(&e)) return r->status;
  return kExitFailure;
}

}  // namespace bw::cli

