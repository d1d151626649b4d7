// File lists, formats by extension, names and statuses shared by the subcommands.
#include "cli/common.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/cp437.h"

namespace bw::cli {

using banks::BankType;
using banks::ContainerFormat;

namespace {

int Rank(int status) {
  switch (status) {
    case kExitOk: return 0;
    case kExitNotRecognised: return 1;
    case kExitDamaged: return 2;
    default: return 3;
  }
}

}  // namespace

std::optional<ContainerFormat> FormatFromExtension(std::string_view path) { return banks::FormatFromExtension(path); }

std::optional<ContainerFormat> FormatFromWord(std::string_view word) { return banks::FormatFromWord(word); }

std::string_view FormatWord(ContainerFormat format) { return banks::Format(format).word; }

std::string_view FormatTitle(ContainerFormat format) { return banks::Format(format).title; }

std::string_view KindWord(BankType type) {
  switch (type) {
    case BankType::Patch: return "Patch";
    case BankType::Performance: return "Performance";
    case BankType::WaveSequence: return "WaveSequence";
    case BankType::PerformanceMap: return "PerformanceMap";
    case BankType::GlobalData: return "GlobalData";
    case BankType::MultimodeSetup: return "MultimodeSetup";
    case BankType::Scales: return "Scales";
    case BankType::Combined: return "Combined";
    case BankType::All: return "All";
    case BankType::NotRecognised: break;
  }
  return "NotRecognised";
}

std::vector<std::string> ExpandFiles(const std::vector<std::string>& names, bool recursive, std::ostream& err,
                                     int& failures) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  for (const std::string& name : names) {
    std::error_code ec;
    fs::file_status st = fs::status(name, ec);
    if (!fs::is_directory(st)) {
      out.push_back(name);  // opening it reports what is wrong with it
      continue;
    }
    if (!recursive) {
      err << "bankwright: " << name << ": is a directory (use -r to walk it)\n";
      ++failures;
      continue;
    }
    std::vector<std::string> found;
    fs::recursive_directory_iterator it(name, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code typeError;
      if (it->is_regular_file(typeError)) found.push_back(it->path().string());
    }
    if (ec) {
      err << "bankwright: " << name << ": cannot walk the directory: " << ec.message() << "\n";
      ++failures;
    }
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

FileFacts StatFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) platform::ThrowErrno("length", path, errno);
  if (!S_ISREG(st.st_mode)) platform::ThrowErrno("length", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  FileFacts facts;
  facts.length = static_cast<uint64_t>(st.st_size);
  std::tm tm{};
  char text[16] = "N/A";
  if (localtime_r(&st.st_mtime, &tm) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  facts.date = text;
  return facts;
}

// Platform failures read "open x.syx: No such file or directory".
std::string ErrorText(const std::exception& e) { return e.what(); }

int WorseStatus(int a, int b) { return Rank(b) > Rank(a) ? b : a; }

bool ForeignMessage(const banks::SysexMessage& m) { return !m.wavestation && m.terminated; }

std::vector<std::string> FaultsOf(const banks::SysexMessage& m) {
  if (ForeignMessage(m)) return {};
  return m.Faults();
}

std::string Printable(std::string_view cp437) {
  std::string out;
  for (char c : cp437) out += platform::Cp437ToUtf8(static_cast<uint8_t>(c));
  return out;
}

}  // namespace bw::cli
