// ports.cfg: read and written as two lines, output name then input name.
#include "app/ports_config.h"

#include <string_view>

namespace bw::app {

namespace {

// Port names are short; a larger file is not one of ours and only its start is looked at.
constexpr size_t kReadLimit = 4096;

std::string PathIn(const std::string& dir, const char* name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The line from pos up to CR LF or LF (either ends a line), without its end; pos moves past it.
std::string NextLine(std::string_view text, size_t& pos) {
  if (pos >= text.size()) return {};
  size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos = end + 1;
  return std::string(line);
}

}  // namespace

std::optional<PortChoice> ReadPortChoice(platform::Files& files, const std::string& dir) {
  const std::string path = PathIn(dir, kPortsFileName);
  if (!files.Exists(path)) return std::nullopt;
  const platform::Bytes bytes = files.ReadPrefix(path, kReadLimit);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t pos = 0;
  PortChoice choice;
  choice.output = NextLine(text, pos);
  choice.input = NextLine(text, pos);
  return choice;
}

void WritePortChoice(platform::Files& files, const std::string& dir, const PortChoice& choice) {
  // A line end inside a name would end its line early; no port name holds one.
  const auto line = [](std::string name) {
    std::erase_if(name, [](char c) { return c == '\r' || c == '\n'; });
    return name + "\r\n";
  };
  const std::string text = line(choice.output) + line(choice.input);
  platform::Files::AtomicFile out(files, PathIn(dir, kPortsFileName));
  out.Append(platform::Bytes(text.begin(), text.end()));
  out.Commit();
}

}  // namespace bw::app
