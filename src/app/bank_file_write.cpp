// Rewriting a bank file through a temporary file.
#include "app/bank_file_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace bw::app {

void RewriteBankFile(platform::Files& files, const std::string& path, const platform::Bytes& bytes) {
  std::error_code ec;
  std::string target = path;
  if (std::filesystem::is_symlink(path, ec)) {
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (!ec) target = real.string();
  }
  platform::Files::AtomicFile out(files, target);
  out.Append(bytes);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && ::chown(out.TempPath().c_str(), st.st_uid, st.st_gid) != 0) {
    // Not permitted for another user's file: the new file is the caller's, as any editor leaves it.
  }
  out.Commit();
}

}  // namespace bw::app
